#pragma once
#include "engine/core/Component.h"
#include "engine/core/Vector.h"
#include "engine/image/Color.h"

namespace engine {

class RectTransform;

// Something drawn in its RectTransform's rectangle: the base of Text and Image. Raycast
// targets are what pointer presses hit (see EventSystem).
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // Enabled, on an active object, marked as a raycast target, not under a group that lets
    // raycasts through, and covering the screen point.
    bool Raycast(Vector2 screenPoint) const;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
};

}  // namespace engine
