#pragma once
#include <array>
#include <cstdint>

#include "engine/core/Transform.h"
#include "engine/core/Vector.h"

namespace engine {

class Canvas;

// The placement of a UI object: a rectangle laid out inside its parent's rectangle.
//
// The anchors (fractions of the parent's rectangle) give a reference rectangle; the object's
// rectangle is that one grown by sizeDelta, and its pivot (a fraction of its own rectangle)
// sits at anchoredPosition from the point the pivot names in the reference rectangle:
//     size          = (anchorMax - anchorMin) * parentSize + sizeDelta
//     localPosition = parentMin + (anchorMin + (anchorMax - anchorMin) * pivot) * parentSize
//                     + anchoredPosition
//     rect          = (-pivot * size, size), in the object's own space
// A parent that is not a RectTransform counts as an empty rectangle at its origin.
//
// The rectangle of a root canvas (a Canvas with no canvas above it) is the screen: its size
// is the screen's divided by the canvas's scale factor, its scale is that factor, and its
// lower-left corner is the screen's, whatever its parents. World space is therefore screen
// pixels with the origin at the bottom-left.
//
// Everything is computed from the fields when asked, so a change anywhere up the chain
// (a screen size, a parent's size) shows at once.
class RectTransform : public Transform {
    ENGINE_COMPONENT(RectTransform)

public:
    enum class Axis { Horizontal, Vertical };

    RectTransform() = default;
    RectTransform(const RectTransform&) = default;

    // Gives the object a rectangle laid out at once, as builders of widgets do.
    static RectTransform* Add(GameObject* object, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                              Vector2 anchoredPosition, Vector2 sizeDelta);

    Vector2 anchorMin() const { return m_anchorMin; }
    void SetAnchorMin(Vector2 anchor) { Place(m_anchorMin, anchor); }
    Vector2 anchorMax() const { return m_anchorMax; }
    void SetAnchorMax(Vector2 anchor) { Place(m_anchorMax, anchor); }
    Vector2 pivot() const { return m_pivot; }
    void SetPivot(Vector2 pivot) { Place(m_pivot, pivot); }
    Vector2 anchoredPosition() const { return m_anchoredPosition; }
    void SetAnchoredPosition(Vector2 position) { Place(m_anchoredPosition, position); }
    Vector2 sizeDelta() const { return m_sizeDelta; }
    void SetSizeDelta(Vector2 size) { Place(m_sizeDelta, size); }
    // Offsets of the lower-left and upper-right corners from their anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 offset);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 offset);

    Rect rect() const;
    // Sets sizeDelta on one axis so that the rectangle gets `size` with the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Lower-left, upper-left, upper-right, lower-right, in world space (screen pixels).
    std::array<Vector3, 4> GetWorldCorners() const;
    // The smallest axis-aligned rectangle holding the world corners.
    Rect worldRect() const;
    // Whether a screen point falls inside the rectangle (in its own space, so rotation and
    // scale count).
    bool ContainsScreenPoint(Vector2 point) const;

    // The rectangle and the placement in the parent's space worked out from the parent's
    // rectangle, which a walk down the tree has at hand: what rect(), localPosition() and
    // localScale() give, without asking up the chain. `screen`: a root canvas's rectangle, placed
    // on the screen whatever its parents.
    struct Local {
        Rect rect;
        Vector3 position;
        Vector3 scale;
        bool screen = false;
    };
    Local LocalIn(const Rect& parentRect) const;

    Vector3 localPosition() const override;
    void SetLocalPosition(Vector3 position) override;
    Vector3 localScale() const override;
    Vector3 position() const override;
    void SetPosition(Vector3 position) override;
    Vector3 TransformPoint(Vector3 local) const override;
    Vector3 InverseTransformPoint(Vector3 world) const override;

private:
    // The canvas whose rectangle is the screen, when this is such a root canvas.
    const Canvas* DrivingCanvas() const;
    Local Placed() const;
    Rect ParentRect() const;
    Vector2 AnchorReference(const Rect& parent) const;
    Vector3 LocalToParent(Vector3 local) const;
    Vector3 ParentToLocal(Vector3 point) const;

    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_anchoredPosition;
    Vector2 m_sizeDelta{100, 100};
    // Whether the object has a canvas, as of a GameObject::hierarchyVersion.
    mutable uint64_t m_canvasVersion = 0;
    mutable bool m_hasCanvas = false;
};

}  // namespace engine
