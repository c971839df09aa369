#pragma once
// Internal to engine_render: one graphic at a time with Cairo and Pango.
#include <memory>
#include <optional>

#include "engine/core/Vector.h"
#include "engine/image/Color.h"
#include "engine/render/Forward.h"
#include "engine/ui/Forward.h"
#include "engine/ui/Text.h"

namespace engine {

// What the widget around a graphic adds to its look.
struct GraphicStyle {
    Color tint = Color::white();  // multiplies the graphic's colour
    bool rounded = false;         // a plain background gets rounded corners
    bool selected = false;        // Theme::selectedOverlay over it
    bool outlined = false;        // Theme::listOutline around it
    bool focused = false;         // Theme::focusOutline around it

    bool operator==(const GraphicStyle&) const = default;
};

class Painter {
public:
    Painter();
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Draws into `frame` (already sized) from a background of `background` until End.
    void Begin(FrameBuffer& frame, Color background);
    void End();

    // What is drawn from now on shows only inside `clip` (screen pixels, origin at the
    // bottom-left); nullopt lifts it.
    void SetClip(std::optional<Rect> clip);
    // Makes the rectangle the drawing space: origin at its upper-left corner, y down, in its
    // own units, so that scale and rotation apply to whatever is drawn. False, and nothing
    // changed, when the rectangle covers no area on screen or inside the clip.
    bool Place(const RectTransform& rect);

    // Inside the placed rectangle. `color` is the graphic's colour with the style's tint;
    // `opacity` the canvas groups' alpha.
    void DrawImage(const Image& image, Color color, float opacity, const GraphicStyle& style);
    void DrawText(const Text& text, Color color, float opacity, bool wrap);
    void DrawDropdownArrow(Color color, float opacity);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
