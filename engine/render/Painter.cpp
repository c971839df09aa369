/*
 * Draws images, labels and dropdown arrows into a FrameBuffer through Cairo and Pango. Begin wraps
 * the frame's memory and clips to the regions to repaint; SetClip narrows that further; Place maps
 * one rectangle to the drawing space, and the Draw calls then work in its own units, origin at the
 * upper left and y down. End releases the frame. Converted textures and laid-out labels stay
 * cached between frames: End drops textures that no longer exist, and Sweep drops labels no longer
 * asked for.
 */
#include "engine/render/Painter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <unordered_map>

#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/RichTextMarkup.h"
#include "engine/render/Theme.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// The pointer's type selects the matching release call. An Owned pointer gives up one reference
// when it goes, so it may only take a pointer whose reference belongs to the painter, never a
// borrowed one.
struct CairoDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
    void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};
struct GlibDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct PangoDeleter {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
    void operator()(PangoAttrList* attributes) const { pango_attr_list_unref(attributes); }
};
template <class T, class D>
using Owned = std::unique_ptr<T, D>;

// Half of one 8-bit step: anything fainter would round to no change in the frame, so drawing it is
// skipped.
constexpr float kMinAlpha = 0.5f / 255;

float Radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180;
}

uint8_t Scaled(uint8_t channel, float factor) {
    return static_cast<uint8_t>(std::lround(channel * std::clamp(factor, 0.0f, 1.0f)));
}

// Textures as Cairo surfaces, made again when a texture is applied anew (updateCount) or
// drawn with another tint. The tint is baked in, as Cairo has no per-pixel multiply.
class SpriteCache {
public:
    // Returns a surface the cache still owns. There is one entry per texture, so a texture drawn
    // with two tints in turn is converted each time the tint changes.
    cairo_surface_t* Get(const std::shared_ptr<Texture2D>& texture, Color32 tint) {
        Entry& entry = m_entries[texture.get()];
        // The map is keyed by address, and a new texture may be given the address of a destroyed
        // one. Comparing the locked weak pointer catches that, since the old one has expired and
        // locks to null.
        if (entry.surface && entry.texture.lock() == texture && entry.updateCount == texture->updateCount() &&
            entry.tint == tint)
            return entry.surface.get();
        entry.texture = texture;
        entry.updateCount = texture->updateCount();
        entry.tint = tint;
        entry.surface.reset(Convert(*texture, tint));
        return entry.surface.get();
    }

    void DropUnused() {
        std::erase_if(m_entries, [](const auto& item) { return item.second.texture.expired(); });
    }

private:
    // Holds the texture weakly, so the cache never keeps a texture alive, together with the update
    // count and tint its surface was made from.
    struct Entry {
        std::weak_ptr<Texture2D> texture;
        uint64_t updateCount = 0;
        Color32 tint;
        Owned<cairo_surface_t, CairoDeleter> surface;
    };

    // Cairo keeps premultiplied 0xAARRGGBB words, top row first; textures keep rows bottom first.
    static cairo_surface_t* Convert(const Texture2D& texture, Color32 tint) {
        const int width = texture.width(), height = texture.height();
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        // Cairo asks for a flush before its pixels are written directly and for mark_dirty
        // afterwards, so that it does not go on using stale contents.
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        auto pixels = texture.pixelData();
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(height - 1 - y) * stride);
            for (int x = 0; x < width; ++x) {
                Color32 p = pixels[static_cast<size_t>(y) * width + x];
                // Colour is multiplied by the pixel's own alpha as well as the tint: red 255 at
                // alpha 128 under a tint of 51 becomes 255 × 0.502 × 0.2, rounded to 26. The
                // tint's alpha is not used here; it is applied when painting.
                float a = p.a / 255.0f;
                uint32_t r = Scaled(p.r, a * tint.r / 255.0f), g = Scaled(p.g, a * tint.g / 255.0f),
                         b = Scaled(p.b, a * tint.b / 255.0f);
                row[x] = static_cast<uint32_t>(p.a) << 24 | r << 16 | g << 8 | b;
            }
        }
        cairo_surface_mark_dirty(surface);
        return surface;
    }

    std::unordered_map<const Texture2D*, Entry> m_entries;
};

}  // namespace

struct Painter::Impl {
    // The new context is ours to release, while the default font map it comes from belongs to
    // Pango and must not be unreferenced.
    Impl() : pango(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
        // Unhinted outlines at 72 dpi: a point is one unit of the label, and glyphs keep their
        // proportions under any canvas scale or rotation.
        Owned<cairo_font_options_t, CairoDeleter> options(cairo_font_options_create());
        cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(pango.get(), options.get());
        pango_cairo_context_set_resolution(pango.get(), 72);
    }

    // The shape grown by `out` units on every side, its corners growing with it.
    void ShapePath(const GraphicStyle& style, double out = 0) const {
        const double x = -out, y = -out, w = width + 2 * out, h = height + 2 * out;
        // Rounded corners keep to one size on large panels; a pill's ends stay round.
        double r = std::min(width, height) * std::clamp(style.corner, 0.0f, 0.5f);
        if (style.corner < 0.5f) r = std::min<double>(r, Theme::maxCornerRadius);
        // Square shapes stay square when grown; only a shape that asked for rounding gains radius.
        if (style.corner > 0) r += out;
        cairo_t* c = cr.get();
        if (r <= 0) {
            cairo_rectangle(c, x, y, w, h);
            return;
        }
        // Without a fresh sub-path, a leftover current point would be joined to the first arc by a
        // line. The arcs run from the upper right corner round to the upper left, and Cairo adds
        // the straight sides between them.
        cairo_new_sub_path(c);
        cairo_arc(c, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
        cairo_arc(c, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
        cairo_arc(c, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
        cairo_arc(c, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
        cairo_close_path(c);
    }

    // A soft shadow under the shape, falling a little downwards: rings of falling opacity.
    void Shadow(const GraphicStyle& style, float opacity) const {
        constexpr int kRings = 6;
        const double reach = Theme::shadowReach * unitsPerPixel;
        cairo_save(cr.get());
        cairo_translate(cr.get(), 0, reach / 3);
        // The rings are whole filled shapes, largest first, so they pile up towards the middle.
        // With a total alpha of 0.6 each adds 0.1: the outer rim shows 0.1, and the centre, under
        // all six, 1 − 0.9^6, about 0.47.
        for (int i = kRings; i >= 1; --i) {
            ShapePath(style, reach * i / kRings);
            Fill(Theme::listShadow, Theme::listShadow.a * opacity / kRings);
        }
        cairo_restore(cr.get());
    }

    // Filling also clears the current path, so the next shape starts afresh; a second fill needs
    // the path built again.
    void Fill(Color color, float alpha) const {
        cairo_set_source_rgba(cr.get(), color.r, color.g, color.b, alpha);
        cairo_fill(cr.get());
    }

    // A line of `pixels` along the shape, `out` pixels outside its edge.
    void Outline(const GraphicStyle& style, Color color, float opacity, double pixels, double out = 0) const {
        // A stroke spreads evenly to both sides of its path, so the path runs half a line further
        // out. With `out` 2 and `pixels` 2 it lies 3 pixels from the edge and the line covers 2 to
        // 4.
        ShapePath(style, (out + pixels / 2) * unitsPerPixel);
        cairo_set_line_width(cr.get(), pixels * unitsPerPixel);
        cairo_set_source_rgba(cr.get(), color.r, color.g, color.b, color.a * opacity);
        cairo_stroke(cr.get());
    }

    // Clips to the part a Filled image shows; false when it shows nothing.
    bool ClipToFill(const Image& image) const {
        const float amount = image.fillAmount();
        if (amount <= 0) return false;
        if (amount >= 1) return true;
        const float w = width, h = height;
        const int origin = image.fillOrigin;
        cairo_t* c = cr.get();
        switch (image.fillMethod) {
            case Image::FillMethod::Horizontal:
                // Origin 1 fills from the right: at width 200 and amount 0.25 the strip starts at
                // 150 and is 50 wide.
                cairo_rectangle(c, origin == 1 ? w * (1 - amount) : 0, 0, w * amount, h);
                cairo_clip(c);
                return true;
            case Image::FillMethod::Vertical:
                // With y down, filling from the bottom means starting at h × (1 − amount); origin
                // 1 starts at the top edge.
                cairo_rectangle(c, 0, origin == 1 ? 0 : h * (1 - amount), w, h * amount);
                cairo_clip(c);
                return true;
            default:
                break;
        }
        // A wedge from a centre: its first edge points at `start` (degrees, counter-clockwise
        // from +x with y up, as the screen shows it) and it turns through `sweep` degrees.
        float cx = w / 2, cy = h / 2, start = 0, sweep = 0;  // centre with y up
        if (image.fillMethod == Image::FillMethod::Radial90) {
            // Corners: bottom-left, top-left, top-right, bottom-right; the quarter they span.
            static constexpr float kX[] = {0, 0, 1, 1}, kY[] = {0, 1, 1, 0}, kFrom[] = {0, 270, 180, 90};
            // Clamping keeps an origin out of range from reading past the tables.
            int i = std::clamp(origin, 0, 3);
            cx = kX[i] * w;
            cy = kY[i] * h;
            // The quarter is the same in both directions, only the starting edge differs. From the
            // bottom-left corner at amount 0.5, clockwise shows 90 down to 45 degrees,
            // counter-clockwise 0 up to 45.
            start = image.fillClockwise ? kFrom[i] + 90 : kFrom[i];
            sweep = 90;
        } else if (image.fillMethod == Image::FillMethod::Radial180) {
            // Edges: bottom, left, top, right; the direction into the image from there.
            static constexpr float kX[] = {0.5f, 0, 0.5f, 1}, kY[] = {0, 0.5f, 1, 0.5f},
                                   kInward[] = {90, 0, 270, 180};
            int i = std::clamp(origin, 0, 3);
            cx = kX[i] * w;
            cy = kY[i] * h;
            // The half turn starts along the edge, 90 degrees to one side of the inward direction.
            // From the bottom, clockwise starts at 180 (left) and counter-clockwise at 0 (right);
            // both pass through 90.
            start = image.fillClockwise ? kInward[i] + 90 : kInward[i] - 90;
            sweep = 180;
        } else {
            // From the bottom, right, top or left.
            static constexpr float kStart[] = {270, 0, 90, 180};
            start = kStart[std::clamp(origin, 0, 3)];
            sweep = 360;
        }
        // Only the sweep shrinks with the amount, so the first edge stays put while the fill
        // grows.
        sweep *= amount;
        // Drawing space has y down, so its angles turn the other way.
        const double radius = 2 * (w + h), from = -Radians(start);
        cairo_move_to(c, cx, h - cy);
        if (image.fillClockwise) {
            // With y down, rising angles turn clockwise on the screen. From the bottom with amount
            // 0.25, start 270 becomes −270, which points down, and a turn of 90 ends pointing
            // left: the lower left quarter shows.
            cairo_arc(c, cx, h - cy, radius, from, from + Radians(sweep));
        } else {
            cairo_arc_negative(c, cx, h - cy, radius, from, from - Radians(sweep));
        }
        cairo_close_path(c);
        cairo_clip(c);
        return true;
    }

    void DrawSprite(const Sprite& sprite, Color color, float alpha, bool preserveAspect) {
        const auto& texture = sprite.texture();
        Rect source = sprite.rect();
        if (source.width <= 0 || source.height <= 0) return;
        double x = 0, y = 0, w = width, h = height;
        if (preserveAspect) {
            double aspect = source.width / source.height;
            // The sprite is fitted inside the rectangle and centred. A square sprite in 200 × 100
            // has w / h = 2 above its aspect of 1, so it is drawn 100 wide from x = 50.
            if (w / h > aspect) {
                w = h * aspect;
                x = (width - w) / 2;
            } else {
                h = w / aspect;
                y = (height - h) / 2;
            }
        }
        // The tint is taken with full alpha and the real alpha applied at the end, so fading an
        // image does not convert its texture again every frame.
        cairo_surface_t* surface = sprites.Get(texture, Color32(Color(color.r, color.g, color.b, 1)));
        // The sprite's rectangle has y up but the surface is top row first: in a texture 256 high,
        // a sprite at y = 0 and 64 high starts at surface row 192.
        Owned<cairo_surface_t, CairoDeleter> part(cairo_surface_create_for_rectangle(
            surface, source.x, texture->height() - source.y - source.height, source.width, source.height));
        Owned<cairo_pattern_t, CairoDeleter> pattern(cairo_pattern_create_for_surface(part.get()));
        // A pattern matrix maps drawing space to the pattern, the inverse of placing it. The
        // translation, though added last, acts first: for a 64-wide sprite drawn 128 wide from x =
        // 50, point 114 becomes 64, then sprite column 32.
        cairo_matrix_t toSprite;
        cairo_matrix_init_scale(&toSprite, source.width / w, source.height / h);
        cairo_matrix_translate(&toSprite, -x, -y);
        cairo_pattern_set_matrix(pattern.get(), &toSprite);
        // Repeating the border pixels keeps the filter from blending the edges of a scaled sprite
        // with transparency.
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_GOOD);
        cairo_rectangle(cr.get(), x, y, w, h);
        // Painting covers everything inside the clip, and the padded pattern has no end, so
        // without this clip the border pixels would smear across the frame. DrawImage's restore
        // removes it.
        cairo_clip(cr.get());
        cairo_set_source(cr.get(), pattern.get());
        cairo_paint_with_alpha(cr.get(), alpha);
    }

    // A label laid out, as kept between paints.
    struct LaidOut {
        Owned<PangoLayout, GlibDeleter> layout;
        bool coloured = false;
        // Pango never gives a context the serial 0, so a new entry is always measured on first
        // use.
        guint serial = 0;  // of the Pango context when the extents were read
        PangoRectangle ink{}, logical{};
        // Set by each Layout call and cleared by Sweep, which removes entries it finds still
        // cleared.
        bool asked = true;
    };
    // Holds everything NewLayout reads from the label. A property that comes to affect the layout
    // must be added here and to the hash, or labels differing only in it would share one layout.
    // Colour, opacity and vertical alignment are left out because they apply only when drawing.
    struct LayoutKey {
        std::string text;
        int fontSize;
        FontStyle fontStyle;
        int column;
        bool richText;
        float lineSpacing;
        float wrapWidth;  // negative: no wrapping
        bool operator==(const LayoutKey&) const = default;
    };
    struct LayoutKeyHash {
        size_t operator()(const LayoutKey& k) const {
            size_t h = std::hash<std::string>{}(k.text);
            for (size_t part : {static_cast<size_t>(k.fontSize), static_cast<size_t>(k.fontStyle),
                                static_cast<size_t>(k.column), static_cast<size_t>(k.richText),
                                std::hash<float>{}(k.lineSpacing), std::hash<float>{}(k.wrapWidth)})
                h = h * 31 + part;
            return h;
        }
    };

    // Finds or makes the layout for a label. The reference stays valid while other labels are
    // added, as the map does not move its elements, but not past a Sweep that erases the entry.
    LaidOut& Layout(const Text& text, double width, bool wrap) {
        const int column = static_cast<int>(text.alignment) % 3;
        // Unwrapped labels all use −1, so resizing their rectangle reuses the layout. A wrap width
        // is never below 0 and cannot be taken for that mark.
        LayoutKey key{text.text,
                      text.fontSize,
                      text.fontStyle,
                      column,
                      text.supportRichText,
                      text.lineSpacing,
                      wrap ? static_cast<float>(std::max(0.0, width)) : -1.0f};
        auto [it, made] = layouts.try_emplace(std::move(key));
        LaidOut& laid = it->second;
        laid.asked = true;
        if (made) laid.layout = NewLayout(text, column, width, wrap, laid.coloured);
        // A changed serial means the scale, rotation or font settings moved on, so the extents are
        // read again even for a cached layout.
        if (const guint serial = pango_context_get_serial(pango.get()); laid.serial != serial) {
            pango_layout_get_extents(laid.layout.get(), &laid.ink, &laid.logical);
            laid.serial = serial;
        }
        return laid;
    }

    Owned<PangoLayout, GlibDeleter> NewLayout(const Text& text, int column, double width, bool wrap,
                                              bool& coloured) const {
        Owned<PangoLayout, GlibDeleter> layout(pango_layout_new(pango.get()));
        Owned<PangoFontDescription, PangoDeleter> font(pango_font_description_from_string(Theme::fontFamily));
        // Pango counts sizes in 1/PANGO_SCALE of a point; the floor of 1 keeps a size of zero or
        // less from reaching it.
        pango_font_description_set_size(font.get(), std::max(1, text.fontSize) * PANGO_SCALE);
        bool bold = text.fontStyle == FontStyle::Bold || text.fontStyle == FontStyle::BoldAndItalic;
        bool italic = text.fontStyle == FontStyle::Italic || text.fontStyle == FontStyle::BoldAndItalic;
        pango_font_description_set_weight(font.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(font.get(), italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_layout_set_font_description(layout.get(), font.get());

        // Labels show what the network sent; Pango wants valid UTF-8.
        gchar* valid = g_utf8_make_valid(text.text.data(), static_cast<gssize>(text.text.size()));
        std::string markup =
            text.supportRichText ? RichTextMarkup::ToPango(valid) : RichTextMarkup::Escape(valid);
        PangoAttrList* attributes = nullptr;
        gchar* plain = nullptr;
        // Splits the markup into bare text and attributes. On success both are ours to release;
        // the layout keeps its own copy of the text and its own reference to the attributes.
        if (pango_parse_markup(markup.c_str(), -1, 0, &attributes, &plain, nullptr, nullptr)) {
            pango_layout_set_text(layout.get(), plain, -1);
            pango_layout_set_attributes(layout.get(), attributes);
            pango_attr_list_unref(attributes);
            g_free(plain);
            coloured = markup.find("foreground=") != std::string::npos;
        } else {
            // Not expected once escaped, but a label never fails to show: then as it came.
            pango_layout_set_text(layout.get(), valid, -1);
            coloured = false;
        }
        g_free(valid);

        // Without a width Pango breaks only at the text's own line breaks, and the alignment below
        // then lines up those lines with each other; TextOrigin places the block as a whole.
        if (wrap) {
            pango_layout_set_width(layout.get(), static_cast<int>(std::max(0.0, width) * PANGO_SCALE));
            pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        }
        pango_layout_set_alignment(layout.get(), column == 0   ? PANGO_ALIGN_LEFT
                                                 : column == 1 ? PANGO_ALIGN_CENTER
                                                               : PANGO_ALIGN_RIGHT);
        if (text.lineSpacing > 0 && text.lineSpacing != 1)
            pango_layout_set_line_spacing(layout.get(), text.lineSpacing);
        return layout;
    }

    // Where a laid-out label starts in a rectangle of width × height (its origin at the upper
    // left, y down), by its alignment.
    static Vector2 TextOrigin(const LaidOut& laid, TextAnchor alignment, double width, double height,
                              bool wrap) {
        const double textWidth = static_cast<double>(laid.logical.width) / PANGO_SCALE;
        const double textHeight = static_cast<double>(laid.logical.height) / PANGO_SCALE;
        // The anchor counts through a 3 × 3 grid by rows: 5 gives row 1 and column 2, the middle
        // row at the right.
        const int row = static_cast<int>(alignment) / 3, column = static_cast<int>(alignment) % 3;
        double x = 0;
        // Wrapped text is already aligned by Pango inside its width and starts at 0. Unwrapped
        // text 80 wide, centred in 200, starts at 60; in a width of 50 it starts at −15 and
        // overhangs both sides equally.
        if (!wrap)
            x += (column == 0   ? 0
                  : column == 1 ? (width - textWidth) / 2
                                : width - textWidth) -
                 static_cast<double>(laid.logical.x) / PANGO_SCALE;
        const double y = row == 0 ? 0 : row == 1 ? (height - textHeight) / 2 : height - textHeight;
        return {static_cast<float>(x), static_cast<float>(y)};
    }

    // The Pango context follows the drawing space's scale and rotation; telling it anew lays
    // every label out again, so it is told only when they changed.
    void MatchContext() {
        cairo_matrix_t m;
        cairo_get_matrix(cr.get(), &m);
        // The translation is left out because it does not affect a layout, so a label that only
        // moves keeps its extents.
        const std::array<double, 4> linear{m.xx, m.yx, m.xy, m.yy};
        if (contextMatched && linear == contextLinear) return;
        pango_cairo_update_context(cr.get(), pango.get());
        contextLinear = linear;
        contextMatched = true;
    }

    void ClipToRegions() const {
        cairo_t* c = cr.get();
        // The regions are in frame pixels, so any placement is dropped first. It is not put back:
        // after Begin, or a SetClip that changes the clip, Place must run before anything is
        // drawn.
        cairo_identity_matrix(c);
        if (regions.empty()) return;
        // All rectangles go into one path so that the clip is their union; clipping one by one
        // would leave only their overlap. The top edge is flipped: 150 in a frame 600 high becomes
        // y = 450.
        for (const Rect& r : regions) cairo_rectangle(c, r.x, frameHeight - r.yMax(), r.width, r.height);
        cairo_clip(c);
    }

    // These two exist only between Begin and End, while the Pango context and both caches last
    // from frame to frame.
    Owned<cairo_surface_t, CairoDeleter> surface;
    Owned<cairo_t, CairoDeleter> cr;
    Owned<PangoContext, GlibDeleter> pango;
    SpriteCache sprites;
    std::unordered_map<LayoutKey, LaidOut, LayoutKeyHash> layouts;
    std::array<double, 4> contextLinear{};
    bool contextMatched = false;
    std::vector<Rect> regions;
    int frameWidth = 0, frameHeight = 0;
    float width = 0, height = 0;  // of the placed rectangle
    // Set by Place so that outlines and shadows keep their pixel size: at scale 2 it is 0.5, and a
    // line of 2 pixels is 1 unit wide.
    double unitsPerPixel = 1;
    std::optional<Rect> clip;
};

Painter::Painter() : m_impl(std::make_unique<Impl>()) {}
Painter::~Painter() = default;

// Drawing goes straight into the frame's memory without a copy, so the frame must stay alive and
// must not be resized until End. Pixels outside the regions keep their earlier contents; an empty
// list repaints the whole frame.
void Painter::Begin(FrameBuffer& frame, Color background, const std::vector<Rect>& regions) {
    Impl& p = *m_impl;
    p.frameWidth = frame.width();
    p.frameHeight = frame.height();
    p.surface.reset(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(frame.data()),
                                                        CAIRO_FORMAT_ARGB32, frame.width(), frame.height(),
                                                        frame.stride()));
    p.cr.reset(cairo_create(p.surface.get()));
    // A new Cairo context starts unclipped. A clip remembered from the last frame would make
    // SetClip skip an equal one as already set.
    p.clip.reset();
    p.regions = regions;
    p.ClipToRegions();
    cairo_set_source_rgb(p.cr.get(), background.r, background.g, background.b);
    cairo_paint(p.cr.get());
}

void Painter::End() {
    Impl& p = *m_impl;
    // Makes sure pending drawing has reached the frame before the surface goes.
    if (p.surface) cairo_surface_flush(p.surface.get());
    p.cr.reset();
    p.surface.reset();
    p.sprites.DropUnused();
}

void Painter::SetClip(std::optional<Rect> clip) {
    Impl& p = *m_impl;
    if (clip == p.clip) return;
    p.clip = clip;
    cairo_t* c = p.cr.get();
    // Cairo can only narrow a clip, so moving to another one means clearing it and building the
    // regions up again before the new rectangle cuts them down.
    cairo_reset_clip(c);
    p.ClipToRegions();
    if (!clip) return;
    cairo_rectangle(c, clip->x, p.frameHeight - clip->yMax(), clip->width, clip->height);
    cairo_clip(c);
}

// Returns false when there is nothing to draw, leaving the previous placement in force, so the
// caller must then skip its Draw calls.
bool Painter::Place(const std::array<Vector3, 4>& c, Vector2 size) {
    Impl& p = *m_impl;
    // Written as a negation so that NaN sizes are refused too.
    if (!(size.x > 0 && size.y > 0)) return false;
    // Corners: lower-left, upper-left, upper-right, lower-right, with y up.
    const double H = p.frameHeight;
    cairo_matrix_t m;
    // Three corners fix the mapping. For size 100 × 50 placed from (10, 20) to (210, 120) in a
    // frame 600 high, both scales are 2 and the origin lands at (10, 480), the upper left corner.
    cairo_matrix_init(&m, (c[2].x - c[1].x) / size.x, -(c[2].y - c[1].y) / size.x, (c[0].x - c[1].x) / size.y,
                      -(c[0].y - c[1].y) / size.y, c[1].x, H - c[1].y);
    double det = m.xx * m.yy - m.xy * m.yx;
    // A matrix without an inverse would put the Cairo context into an error state, and it would
    // ignore all further drawing in the frame.
    if (!std::isfinite(det) || std::abs(det) < 1e-9 || !std::isfinite(m.x0) || !std::isfinite(m.y0))
        return false;
    float xMin = c[0].x, xMax = c[0].x, yMin = c[0].y, yMax = c[0].y;
    for (const Vector3& corner : c) {
        xMin = std::min(xMin, corner.x), xMax = std::max(xMax, corner.x);
        yMin = std::min(yMin, corner.y), yMax = std::max(yMax, corner.y);
    }
    // The tests use the bounding box, so a rotated rectangle may pass although nothing of it
    // shows; Cairo's clip takes care of that.
    if (xMax <= 0 || yMax <= 0 || xMin >= p.frameWidth || yMin >= H) return false;
    if (const auto& clip = p.clip; clip && (xMax <= clip->xMin() || yMax <= clip->yMin() ||
                                            xMin >= clip->xMax() || yMin >= clip->yMax()))
        return false;
    cairo_set_matrix(p.cr.get(), &m);
    p.width = size.x;
    p.height = size.y;
    // The determinant is the area in pixels of one square unit, so its root is the average scale:
    // 4 gives 2 pixels per unit.
    p.unitsPerPixel = 1 / std::sqrt(std::abs(det));
    return true;
}

// Paints from back to front: shadow, image, selection, outline, focus ring. It needs a successful
// Place first.
void Painter::DrawImage(const Image& image, Color color, float opacity, const GraphicStyle& style) {
    Impl& p = *m_impl;
    const float alpha = color.a * opacity;
    if (style.outlined) p.Shadow(style, opacity);
    cairo_save(p.cr.get());
    if (image.type != Image::Type::Filled || p.ClipToFill(image)) {
        if (alpha >= kMinAlpha) {
            if (image.sprite && image.sprite->texture()) {
                p.DrawSprite(*image.sprite, color, alpha, image.preserveAspect);
            } else {
                p.ShapePath(style);
                p.Fill(color, alpha);
            }
        }
        // Drawn even when the image itself is too faint to paint, and still within the fill clip.
        if (style.selected) {
            p.ShapePath(style);
            p.Fill(Theme::selectedOverlay, Theme::selectedOverlay.a * opacity);
        }
    }
    cairo_restore(p.cr.get());
    // The outlines come after the restore because they lie outside the shape, where the fill and
    // sprite clips would cut them off.
    if (style.outlined) p.Outline(style, Theme::listOutline, opacity, 2);
    if (style.focused) p.Outline(style, Theme::focusOutline, opacity, Theme::focusWidth, Theme::focusGap);
}

void Painter::DrawText(const Text& text, Color color, float opacity, bool wrap) {
    Impl& p = *m_impl;
    opacity *= color.a;
    if (opacity < kMinAlpha || text.text.empty()) return;
    cairo_t* c = p.cr.get();
    // Must come before Layout, which reads the extents for the context's current scale and
    // rotation.
    p.MatchContext();
    Impl::LaidOut& laid = p.Layout(text, p.width, wrap);
    const Vector2 origin = Impl::TextOrigin(laid, text.alignment, p.width, p.height, wrap);
    const double x = origin.x, y = origin.y;

    cairo_save(c);
    // Coloured runs set their own colour, so a label's opacity reaches them only as a group.
    const bool group = laid.coloured && opacity < 1;
    if (group) {
        // The group is as large as the clip, so it is cut down to the label's ink, with 2 units to
        // spare on each side for soft glyph edges.
        PangoRectangle bounds = laid.ink;
        pango_extents_to_pixels(&bounds, nullptr);
        cairo_rectangle(c, x + bounds.x - 2, y + bounds.y - 2, bounds.width + 4, bounds.height + 4);
        cairo_clip(c);
        cairo_push_group(c);
    }
    // In a group the text is drawn at full strength and faded once below; using the opacity here
    // as well would fade uncoloured runs twice.
    cairo_set_source_rgba(c, color.r, color.g, color.b, group ? 1 : opacity);
    cairo_move_to(c, x, y);
    pango_cairo_show_layout(c, laid.layout.get());
    if (group) {
        cairo_pop_group_to_source(c);
        cairo_paint_with_alpha(c, opacity);
    }
    cairo_restore(c);
}

// Gives the ink's box relative to the rectangle's upper left corner, y down, rounded outwards to
// whole units. It uses only the Pango context and the label cache, so it works outside Begin and
// End, and it counts as asking for the label.
Rect Painter::TextInk(const Text& text, Vector2 size, bool wrap) {
    Impl& p = *m_impl;
    if (text.text.empty()) return {};
    Impl::LaidOut& laid = p.Layout(text, size.x, wrap);
    const Vector2 origin = Impl::TextOrigin(laid, text.alignment, size.x, size.y, wrap);
    PangoRectangle ink = laid.ink;
    pango_extents_to_pixels(&ink, nullptr);
    return {origin.x + ink.x, origin.y + ink.y, static_cast<float>(ink.width),
            static_cast<float>(ink.height)};
}

// A label survives if Layout asked for it since the previous sweep. One that falls out of use
// loses its mark at the first sweep and its layout at the second.
void Painter::Sweep() {
    auto& layouts = m_impl->layouts;
    for (auto it = layouts.begin(); it != layouts.end();) {
        if (!it->second.asked) {
            it = layouts.erase(it);
        } else {
            it->second.asked = false;
            ++it;
        }
    }
}

void Painter::DrawDropdownArrow(Color color, float opacity) {
    Impl& p = *m_impl;
    // On a 160 × 30 field the arrow is min(9, 19.2) = 9 wide and centred at 160 − 13.5 = 146.5, so
    // it spans 142 to 151 and points down. The width limit keeps it small on narrow fields.
    const double size = std::min(p.height * 0.3, p.width * 0.12);
    const double cx = p.width - std::max(size, p.height * 0.45), cy = p.height / 2;
    cairo_t* c = p.cr.get();
    cairo_move_to(c, cx - size / 2, cy - size / 4);
    cairo_line_to(c, cx + size / 2, cy - size / 4);
    cairo_line_to(c, cx, cy + size / 4);
    cairo_close_path(c);
    p.Fill(color, color.a * opacity);
}

}  // namespace engine
