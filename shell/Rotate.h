#pragma once
#include "engine/core/Component.h"
#include "engine/core/Vector.h"

// A steady turn of 100 degrees per second about the Y axis.
class Rotate : public engine::Component {
    ENGINE_COMPONENT(Rotate)

public:
    engine::Vector3 angle;

protected:
    void Start() override;
    void Update() override;
};
