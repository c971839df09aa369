/*
 * Turns anchors, pivot, anchored position and size delta into a rectangle, and converts points
 * between that rectangle's space and the screen. LocalIn does the layout; Placed feeds it the
 * parent's rectangle, found by asking up the chain. Points go through LocalToParent or
 * ParentToLocal one level at a time, until there is no parent or a root canvas that stands for the
 * screen is reached. Such a canvas ignores its parents and takes its size, position and scale from
 * the screen.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

RectTransform* RectTransform::Add(GameObject* object, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                                  Vector2 anchoredPosition, Vector2 sizeDelta) {
    auto* rect = object->AddComponent<RectTransform>();
    rect->SetAnchorMin(anchorMin);
    rect->SetAnchorMax(anchorMax);
    rect->SetPivot(pivot);
    rect->SetAnchoredPosition(anchoredPosition);
    rect->SetSizeDelta(sizeDelta);
    return rect;
}

namespace {

Vector2 Size(const Rect& r) {
    return {r.width, r.height};
}

float Radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180;
}

}  // namespace

// With anchoredPosition 10, sizeDelta 100 and pivot 0.5 on an axis, this gives 10 - 50 = -40 and
// offsetMax gives 10 + 50 = 60.
Vector2 RectTransform::offsetMin() const {
    return m_anchoredPosition - Vector2::Scale(m_sizeDelta, m_pivot);
}

// Moves the lower-left corner and keeps offsetMax where it is. From the offsets -40 and 60 with
// pivot 0.5, setting -20 makes the change 20, the size 80 and the position 10 + 10 = 20, so
// offsetMax is still 20 + 40 = 60. The change has to be worked out before the size is stored,
// since offsetMin() reads the size.
void RectTransform::SetOffsetMin(Vector2 offset) {
    Vector2 change = offset - offsetMin();
    Place(m_sizeDelta, m_sizeDelta - change);
    Place(m_anchoredPosition, m_anchoredPosition + Vector2::Scale(change, Vector2::one() - m_pivot));
}

Vector2 RectTransform::offsetMax() const {
    return m_anchoredPosition + Vector2::Scale(m_sizeDelta, Vector2::one() - m_pivot);
}

// The mirror of SetOffsetMin: the size grows by the change and the position moves by the pivot's
// share of it, so that offsetMin stays put.
void RectTransform::SetOffsetMax(Vector2 offset) {
    Vector2 change = offset - offsetMax();
    Place(m_sizeDelta, m_sizeDelta + change);
    Place(m_anchoredPosition, m_anchoredPosition + Vector2::Scale(change, m_pivot));
}

Rect RectTransform::rect() const {
    return Placed().rect;
}

RectTransform::Local RectTransform::LocalIn(const Rect& parentRect) const {
    Local local;
    Vector2 size;
    // The canvas's size is in its own units but its position is in screen pixels. On a 1920 x 1080
    // screen with scale 2 and a centred pivot, the size is 960 x 540 and the position (960, 540);
    // the left edge at -480 then lands on 960 - 480 * 2 = 0.
    if (const Canvas* canvas = DrivingCanvas()) {
        const auto screen = Canvas::screen();
        const float scale = canvas->scaleFactor();
        size = Vector2(screen.width, screen.height) / scale;
        local.position = {m_pivot.x * screen.width, m_pivot.y * screen.height, m_localPosition.z};
        local.scale = {scale, scale, scale};
        local.screen = true;
    } else {
        // Anchors that are apart stretch with the parent: anchors 0 and 1 in a parent 400 wide
        // with sizeDelta -20 give 380. Anchors that coincide leave sizeDelta as the whole size.
        size = Vector2::Scale(m_anchorMax - m_anchorMin, Size(parentRect)) + m_sizeDelta;
        const Vector2 xy = AnchorReference(parentRect) + m_anchoredPosition;
        local.position = {xy.x, xy.y, m_localPosition.z};
        local.scale = m_localScale;
    }
    local.rect = {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
    return local;
}

// Solves the size formula for sizeDelta: for a size of 300 between anchors 0.25 and 0.75 of a
// parent 400 wide, it stores 300 - 200 = 100. A later change of the parent's size changes the
// result again.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Vector2 parent = Size(ParentRect());
    if (axis == Axis::Horizontal) {
        Place(m_sizeDelta.x, size - parent.x * (m_anchorMax.x - m_anchorMin.x));
    } else {
        Place(m_sizeDelta.y, size - parent.y * (m_anchorMax.y - m_anchorMin.y));
    }
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    Rect r = rect();
    return {TransformPoint({r.xMin(), r.yMin(), 0}), TransformPoint({r.xMin(), r.yMax(), 0}),
            TransformPoint({r.xMax(), r.yMax(), 0}), TransformPoint({r.xMax(), r.yMin(), 0})};
}

Rect RectTransform::worldRect() const {
    auto corners = GetWorldCorners();
    float xMin = corners[0].x, xMax = corners[0].x, yMin = corners[0].y, yMax = corners[0].y;
    // Every corner is looked at because a rotation or a negative scale can make any of them the
    // outermost one.
    for (const Vector3& c : corners) {
        xMin = std::min(xMin, c.x);
        xMax = std::max(xMax, c.x);
        yMin = std::min(yMin, c.y);
        yMax = std::max(yMax, c.y);
    }
    return {xMin, yMin, xMax - xMin, yMax - yMin};
}

bool RectTransform::ContainsScreenPoint(Vector2 point) const {
    Vector3 local = InverseTransformPoint({point.x, point.y, 0});
    // A scale of zero makes ParentToLocal divide by zero; the infinite or NaN result counts as
    // outside.
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
    return rect().Contains({local.x, local.y});
}

Vector3 RectTransform::localPosition() const {
    return Placed().position;
}

// Stores the position relative to the anchor reference, so that localPosition() gives it back:
// with the reference at 200, a position of 250 is kept as anchoredPosition 50. A root canvas on
// the screen ignores the call, as its place is not its own to set.
void RectTransform::SetLocalPosition(Vector3 position) {
    if (DrivingCanvas()) return;
    Place(m_anchoredPosition, Vector2(position.x, position.y) - AnchorReference(ParentRect()));
    Place(m_localPosition.z, position.z);
}

Vector3 RectTransform::localScale() const {
    if (const Canvas* canvas = DrivingCanvas()) {
        float s = canvas->scaleFactor();
        return {s, s, s};
    }
    return m_localScale;
}

Vector3 RectTransform::position() const {
    return TransformPoint({0, 0, 0});
}

void RectTransform::SetPosition(Vector3 position) {
    Transform* up = DrivingCanvas() ? nullptr : parent();
    SetLocalPosition(up ? up->InverseTransformPoint(position) : position);
}

Vector3 RectTransform::TransformPoint(Vector3 local) const {
    Vector3 point = LocalToParent(local);
    Transform* up = DrivingCanvas() ? nullptr : parent();
    return up ? up->TransformPoint(point) : point;
}

// Undoes the steps of TransformPoint in the opposite order: the ancestors' placement first, then
// this object's.
Vector3 RectTransform::InverseTransformPoint(Vector3 world) const {
    Transform* up = DrivingCanvas() ? nullptr : parent();
    return ParentToLocal(up ? up->InverseTransformPoint(world) : world);
}

// Every transformed point asks this, so whether the object has a canvas at all is kept until the
// tree changes (a canvas added, removed, enabled, disabled; the object moved).
const Canvas* RectTransform::DrivingCanvas() const {
    if (!gameObject()) return nullptr;
    if (const uint64_t version = GameObject::hierarchyVersion(); m_canvasVersion != version) {
        m_hasCanvas = GetComponent<Canvas>() != nullptr;
        m_canvasVersion = version;
    }
    if (!m_hasCanvas) return nullptr;
    // Only the presence of a canvas is remembered. Its enabled state, render mode and place as a
    // root are read on each call.
    for (auto* canvas : GetComponents<Canvas>()) {
        if (canvas->enabled() && canvas->renderMode != RenderMode::WorldSpace && canvas->isRootCanvas())
            return canvas;
    }
    return nullptr;
}

// The parent's rectangle is not asked for under a driving canvas, where LocalIn does not use it;
// otherwise the request climbs through the parents' own rect().
RectTransform::Local RectTransform::Placed() const {
    return LocalIn(DrivingCanvas() ? Rect{} : ParentRect());
}

Rect RectTransform::ParentRect() const {
    auto* up = ComponentCast<RectTransform>(parent());
    return up ? up->rect() : Rect{};
}

// The point anchoredPosition is measured from, in the parent's space. For a parent starting at
// -200 and 400 wide, anchors 0.25 and 0.75 with pivot 0 give the fraction 0.25, so -200 + 100 =
// -100.
Vector2 RectTransform::AnchorReference(const Rect& parent) const {
    Vector2 anchor = m_anchorMin + Vector2::Scale(m_anchorMax - m_anchorMin, m_pivot);
    return Vector2(parent.x, parent.y) + Vector2::Scale(anchor, Size(parent));
}

// Scales, then rotates, then moves; another order would give other points. With scale 2 and a turn
// of 90 degrees, (10, 0) becomes (20, 0), then (0, 20), and then the origin is added. Only the
// rotation about z counts.
Vector3 RectTransform::LocalToParent(Vector3 local) const {
    const Local placed = Placed();
    const Vector3 scale = placed.scale, origin = placed.position;
    float angle = Radians(localEulerAngles().z);
    float c = std::cos(angle), s = std::sin(angle);
    float x = local.x * scale.x, y = local.y * scale.y;
    return {origin.x + c * x - s * y, origin.y + s * x + c * y, origin.z + local.z * scale.z};
}

// The inverse of LocalToParent: moves back, rotates by the opposite angle, then divides by the
// scale. A z scale of zero gives z = 0, so flattened objects still get usable x and y.
Vector3 RectTransform::ParentToLocal(Vector3 point) const {
    const Local placed = Placed();
    const Vector3 scale = placed.scale, origin = placed.position;
    float angle = Radians(localEulerAngles().z);
    float c = std::cos(angle), s = std::sin(angle);
    float x = point.x - origin.x, y = point.y - origin.y;
    float rx = c * x + s * y, ry = -s * x + c * y;
    return {rx / scale.x, ry / scale.y, scale.z != 0 ? (point.z - origin.z) / scale.z : 0};
}

}  // namespace engine
