#pragma once
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"

namespace engine {

class RectTransform;

// A list taller than its place, moved up and down with the pointer or the wheel. `viewport`
// is the place (give it a RectMask2D so what lies outside neither shows nor takes presses);
// `content`, a child of the viewport, holds the rows and is as tall as they are (a
// VerticalLayoutGroup with a ContentSizeFitter). A drag moves the content with the pointer, a
// wheel notch by scrollSensitivity viewport units; either way it stays clamped: its top never
// below the viewport's top, its bottom never above the viewport's bottom while it is taller,
// and a content that fits stays at the top. A content that grows or shrinks is clamped again
// after each frame's layout. A press that does not move far enough to drag stays a click on
// the row under it (see EventSystem).
class ScrollRect : public Component, public IDragHandler, public IScrollHandler {
    ENGINE_COMPONENT(ScrollRect)

public:
    ScrollRect() = default;
    // A copy clamps on its own once it is enabled.
    ScrollRect(const ScrollRect& other)
        : Component(other),
          content(other.content),
          viewport(other.viewport),
          scrollSensitivity(other.scrollSensitivity) {}

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // none: the ScrollRect's own rectangle
    float scrollSensitivity = 100;

    // 1 with the content's top at the viewport's top, 0 with its bottom at the viewport's
    // bottom; 1 while the content fits.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float position);
    // Moves the content up by `amount` viewport units (down when negative), clamped.
    void ScrollBy(float amount);
    // Scrolls the least that brings a rectangle of the content wholly into view (its top, when
    // it is taller than the viewport).
    void Reveal(const RectTransform& rect);

    void OnDrag(PointerEventData& eventData) override;
    // Only a content taller than the viewport scrolls.
    bool CanDrag() const override { return Range() > 0; }
    void OnScroll(PointerEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    RectTransform* View() const;
    // How far the content is scrolled (0 at the top) and how far it can be.
    float Offset() const;
    float Range() const;
    void Clamp();

    // What a clamp reads besides the placements: a clamp changes nothing until one of these, a
    // placement or the tree's shape changed.
    struct Inputs {
        uint64_t placements = 0, shape = 0;
        const RectTransform* content = nullptr;
        const RectTransform* view = nullptr;
        Canvas::ScreenInfo screen;
        float scale = 0;
        bool operator==(const Inputs&) const = default;
    };
    Inputs Current() const;

    Engine::HookId m_clampPass = 0;
    Inputs m_clamped;
};

}  // namespace engine
