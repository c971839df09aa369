#pragma once
#include "engine/core/Component.h"

namespace engine {

// Sizes its RectTransform to the content on the same object (a VerticalLayoutGroup's stack,
// else a Text's preferred size; other content counts as 0), on each axis by its fit mode. It
// lays out once a frame, in Update, as a layout pass does: a text changed now is fitted by
// the next frame (a stack is fitted as it lays out). A disabled fitter leaves the size as it
// last set it.
class ContentSizeFitter : public Component {
    ENGINE_COMPONENT(ContentSizeFitter)

public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    ContentSizeFitter() = default;
    ContentSizeFitter(const ContentSizeFitter&) = default;

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // Applies the fit at once.
    void SetLayoutHorizontal();
    void SetLayoutVertical();

protected:
    void OnEnable() override;
    void Update() override;
};

}  // namespace engine
