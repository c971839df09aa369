/*
 * Scrolls content vertically inside a view and keeps it within its limits. Offset() says how far
 * the content's top is above the view's top, and Range() how far it may go. Dragging, the wheel,
 * revealing a row and setting a normalized position all become an amount for ScrollBy, which
 * clamps it and moves the content. While enabled, a LateUpdate hook applies the same clamp when
 * the layout has changed.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

struct Span {
    float bottom = 0, top = 0;
};

// The content's extent along the viewport's vertical axis, in viewport units.
Span ContentSpan(const RectTransform& content, const RectTransform& view) {
    Span span{0, 0};
    bool first = true;
    for (const Vector3& corner : content.GetWorldCorners()) {
        const float y = view.InverseTransformPoint(corner).y;
        span.bottom = first ? y : std::min(span.bottom, y);
        span.top = first ? y : std::max(span.top, y);
        first = false;
    }
    return span;
}

}  // namespace

void ScrollRect::OnEnable() {
    Clamp();
    m_clampPass = Engine::AddFrameHook(FramePhase::LateUpdate, [this] { Clamp(); });
}

void ScrollRect::OnDisable() {
    // The hook's callback holds `this`, so it must not outlive the enabled state.
    Engine::RemoveFrameHook(m_clampPass);
    m_clampPass = 0;
}

// Without a viewport set, the object's own rectangle serves as the view.
RectTransform* ScrollRect::View() const {
    if (RectTransform* view = viewport.Get()) return view;
    return ComponentCast<RectTransform>(transform());
}

float ScrollRect::Offset() const {
    RectTransform* view = View();
    if (!content || !view) return 0;
    return ContentSpan(*content, *view).top - view->rect().yMax();
}

float ScrollRect::Range() const {
    RectTransform* view = View();
    if (!content || !view) return 0;
    const Span span = ContentSpan(*content, *view);
    // Content shorter than the view has nothing to scroll, so the range is 0 rather than negative.
    return std::max(0.0f, span.top - span.bottom - view->rect().height);
}

void ScrollRect::ScrollBy(float amount) {
    RectTransform* moved = content.Get();
    if (!moved || !View()) return;
    const float offset = Offset();
    // With content 500 tall in a view of 300 the range is 200; from offset 150, an amount of 100
    // stops at 200 and moves the content up by 50. An amount of 0 still pulls content that lies
    // outside the limits back in.
    const float target = std::clamp(offset + amount, 0.0f, Range());
    if (target == offset) return;
    // The content is the viewport's child, so its position is in viewport units.
    Vector2 position = moved->anchoredPosition();
    position.y += target - offset;
    moved->SetAnchoredPosition(position);
}

void ScrollRect::Reveal(const RectTransform& rect) {
    RectTransform* view = View();
    if (!view) return;
    const Span span = ContentSpan(rect, *view);
    const Rect shown = view->rect();
    if (span.top > shown.yMax()) {
        ScrollBy(shown.yMax() - span.top);
    } else if (span.bottom < shown.yMin()) {
        // Scrolls just far enough to show the bottom, but never pushes the top out of view. In a
        // view from -300 to 0, a row from -340 to -300 needs min(40, 300) = 40; one from -500 to
        // -100, taller than the view, moves by min(200, 100) = 100 and shows its top.
        ScrollBy(std::min(shown.yMin() - span.bottom, shown.yMax() - span.top));
    }
}

// Once a frame, after the layout: the clamp is worked out again only when what it reads changed
// (its own move counts, so the frame after a move looks once more).
void ScrollRect::Clamp() {
    if (m_clamped == Current()) return;
    ScrollBy(0);
    m_clamped = Current();
}

ScrollRect::Inputs ScrollRect::Current() const {
    const RectTransform* view = View();
    const Canvas* canvas = view ? view->gameObject()->GetComponentInParent<Canvas>() : nullptr;
    return {Transform::placementVersion(),
            GameObject::hierarchyVersion(),
            content.Get(),
            view,
            Canvas::screen(),
            canvas ? canvas->scaleFactor() : 0};
}

// 1 is the top and 0 the bottom; content that cannot scroll counts as at the top.
float ScrollRect::verticalNormalizedPosition() const {
    const float range = Range();
    return range > 0 ? 1 - std::clamp(Offset() / range, 0.0f, 1.0f) : 1;
}

void ScrollRect::SetVerticalNormalizedPosition(float position) {
    // The wanted offset less the present one: with a range of 200, position 0.25 means offset 150.
    ScrollBy((1 - std::clamp(position, 0.0f, 1.0f)) * Range() - Offset());
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    RectTransform* view = View();
    if (!view) return;
    const Vector2 from = eventData.position - eventData.delta;
    // Both ends of the move are converted to view units so that the content keeps up with the
    // pointer: at a scale of 2, a drag of 30 pixels scrolls by 15.
    const float moved = view->InverseTransformPoint({eventData.position.x, eventData.position.y, 0}).y -
                        view->InverseTransformPoint({from.x, from.y, 0}).y;
    ScrollBy(moved);
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
    // The sign is turned because a positive amount moves the content up, towards its end.
    ScrollBy(-eventData.scrollDelta.y * scrollSensitivity);
}

}  // namespace engine
