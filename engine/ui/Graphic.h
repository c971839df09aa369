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
    const Color& color() const { return m_color; }
    // A different colour is told to colorChanged; setting the same one is no change.
    void SetColor(const Color& color);
    bool raycastTarget = true;

    // Hears of each graphic whose colour changed, as it changes, so that what is worked out
    // from colours (ContrastText) is worked out again for those alone. One listener, or none;
    // colorMark is the listener's, to find what it keeps for a graphic without a search (a copy
    // starts with none).
    static inline void (*colorChanged)(const Graphic&) = nullptr;
    mutable uint64_t colorMark = 0;

    RectTransform* rectTransform() const;
    // Enabled, on an active object, marked as a raycast target, not under a group that lets
    // raycasts through, and covering the screen point.
    bool Raycast(Vector2 screenPoint) const;

protected:
    Graphic() = default;
    Graphic(const Graphic& other)
        : Component(other), raycastTarget(other.raycastTarget), m_color(other.m_color) {}

private:
    Color m_color = Color::white();
};

}  // namespace engine
