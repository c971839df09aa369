#pragma once
#include "engine/core/Component.h"

// Pops its object in each time it is shown. A content-size fitter on the object is held off
// while the pop settles, so the layout does not fight the scale.
class PopDialog : public engine::Component {
    ENGINE_COMPONENT(PopDialog)

protected:
    void OnEnable() override;
};
