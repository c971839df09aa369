/*
 * Resizes the object's RectTransform on each axis that has a fit mode, when enabled and again in
 * Update. Either axis skips an unconstrained mode, measures the content through Fitted and sets
 * the size. The horizontal pass runs first, so the height is measured with the width already set.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

namespace {

// Text and stacks have no minimum size of their own, so MinSize fits to 0.
float Fitted(const GameObject* object, ContentSizeFitter::FitMode mode, bool horizontal) {
    if (mode != ContentSizeFitter::FitMode::PreferredSize) return 0;
    // An enabled stack wins over a Text beside it; only its height is fitted, so its width comes
    // out as 0.
    if (const auto* stack = object->GetComponent<VerticalLayoutGroup>(); stack && stack->enabled())
        return horizontal ? 0 : stack->preferredHeight();
    const Text* text = object->GetComponent<Text>();
    if (!text || !text->enabled()) return 0;
    return horizontal ? text->preferredWidth() : text->preferredHeight();
}

}  // namespace

void ContentSizeFitter::OnEnable() {
    SetLayoutHorizontal();
    SetLayoutVertical();
}

void ContentSizeFitter::Update() {
    SetLayoutHorizontal();
    SetLayoutVertical();
}

void ContentSizeFitter::SetLayoutHorizontal() {
    // Null when the transform is not a RectTransform; nothing is resized then.
    auto* rect = ComponentCast<RectTransform>(transform());
    if (!rect || horizontalFit == FitMode::Unconstrained) return;
    rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal,
                                    Fitted(gameObject(), horizontalFit, true));
}

void ContentSizeFitter::SetLayoutVertical() {
    auto* rect = ComponentCast<RectTransform>(transform());
    if (!rect || verticalFit == FitMode::Unconstrained) return;
    rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, Fitted(gameObject(), verticalFit, false));
}

}  // namespace engine
