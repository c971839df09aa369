#pragma once
#include "engine/core/Component.h"
#include "engine/core/Vector.h"

namespace engine {

class RectTransform;

// Clips everything under its object to its RectTransform's rectangle: the renderer draws
// nothing of it outside, and presses outside do not reach it (see EventSystem). A nested
// canvas that sorts on its own (an open drop-down list) is a layer of its own and is not
// clipped, as it shows over everything.
class RectMask2D : public Component {
    ENGINE_COMPONENT(RectMask2D)

public:
    RectMask2D() = default;
    RectMask2D(const RectMask2D&) = default;

    RectTransform* rectTransform() const;
    // The clip on screen: the smallest axis-aligned rectangle around the object's rectangle.
    Rect clipRect() const;
    bool IsRaycastLocationValid(Vector2 screenPoint) const;
};

}  // namespace engine
