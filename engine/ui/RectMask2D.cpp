/*
 * Answers a mask's clip and hit questions from its RectTransform; without one the clip is an empty
 * rectangle and no point is accepted.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* RectMask2D::rectTransform() const {
    return ComponentCast<RectTransform>(transform());
}

Rect RectMask2D::clipRect() const {
    RectTransform* rect = rectTransform();
    return rect ? rect->worldRect() : Rect{};
}

// Tests the rectangle in its own space, so a rotated mask can refuse points that lie within
// clipRect().
bool RectMask2D::IsRaycastLocationValid(Vector2 screenPoint) const {
    RectTransform* rect = rectTransform();
    return rect && rect->ContainsScreenPoint(screenPoint);
}

}  // namespace engine
