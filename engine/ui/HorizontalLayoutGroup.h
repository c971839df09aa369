#pragma once
#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine {

// Lays the active children of its object side by side, each at its own width and the object's
// full height, `spacing` apart, the whole group centred across the object: one button sits in
// the middle, two share it evenly. It lays out once a frame after the routines and timers, as
// VerticalLayoutGroup does, so that a child shown or hidden in a frame is in place when drawn.
class HorizontalLayoutGroup : public Component {
    ENGINE_COMPONENT(HorizontalLayoutGroup)

public:
    HorizontalLayoutGroup() = default;
    explicit HorizontalLayoutGroup(float spacing) : spacing(spacing) {}
    // A copy lays out on its own once it is enabled.
    HorizontalLayoutGroup(const HorizontalLayoutGroup& other) : Component(other), spacing(other.spacing) {}

    float spacing = 0;

    void SetLayout();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::HookId m_layoutPass = 0;
};

}  // namespace engine
