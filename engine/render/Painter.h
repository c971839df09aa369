#pragma once
// Internal to engine_render: one graphic at a time with Cairo and Pango.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/image/Color.h"
#include "engine/render/Forward.h"
#include "engine/ui/Forward.h"
#include "engine/ui/Text.h"

namespace engine {

// What the widget around a graphic adds to its look.
struct GraphicStyle {
    Color tint = Color::white();  // multiplies the graphic's colour
    float corner = 0;             // a plain shape's corner radius, a share of its shorter side
    bool selected = false;        // Theme::selectedOverlay over it
    bool outlined = false;        // Theme::listOutline around it and Theme::listShadow under it
    bool focused = false;         // Theme::focusOutline around it, a little outside

    bool operator==(const GraphicStyle&) const = default;
};

// Label layouts are kept from one paint to the next while they are asked for (a label that
// did not change is not laid out again); Sweep drops those nobody asked for since the last.
class Painter {
public:
    Painter();
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Draws into `frame` (already sized) until End, inside `regions` only (screen pixels, origin
    // at the bottom-left; none: the whole frame), which it first fills with `background`.
    void Begin(FrameBuffer& frame, Color background, const std::vector<Rect>& regions = {});
    void End();

    // What is drawn from now on shows only inside `clip` as well (screen pixels, origin at the
    // bottom-left); nullopt lifts it.
    void SetClip(std::optional<Rect> clip);
    // Makes a rectangle the drawing space: its world corners (lower-left, upper-left, upper-right,
    // lower-right, as RectTransform::GetWorldCorners gives them) and its own size. The origin is at
    // its upper-left corner, y down, in its own units, so that scale and rotation apply to whatever
    // is drawn. False, and nothing changed, when it covers no area on screen or inside the clip.
    bool Place(const std::array<Vector3, 4>& corners, Vector2 size);

    // Inside the placed rectangle. `color` is the graphic's colour with the style's tint;
    // `opacity` the canvas groups' alpha.
    void DrawImage(const Image& image, Color color, float opacity, const GraphicStyle& style);
    void DrawText(const Text& text, Color color, float opacity, bool wrap);
    void DrawDropdownArrow(Color color, float opacity);

    // The box a label's ink covers when drawn in a rectangle of `size`, in the rectangle's own
    // units with the origin at its upper-left corner and y down; it may reach outside.
    Rect TextInk(const Text& text, Vector2 size, bool wrap);
    // Drops the label layouts not asked for since the last Sweep.
    void Sweep();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
