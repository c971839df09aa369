#include "engine/render/UIRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/device/File.h"
#include "engine/device/Screen.h"
#include "engine/image/ScreenCapture.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/render/Painter.h"
#include "engine/render/Theme.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

// The renderer whose frames ScreenCapture hands out.
UIRenderer* s_current = nullptr;

// Pixels a graphic may reach past what it measures: antialiased edges, outlines.
constexpr float kBleed = 2;
// Damage spread over more rectangles than this is painted as their bounding box; damage that
// covers most of the frame repaints the frame.
constexpr size_t kMaxRegions = 16;
constexpr float kFullShare = 0.5f;
constexpr float kTouch = 0.01f;

// A label sized to its text keeps to one line per line break: its width came from the
// layout's own measure, which need not match the font's.
bool WrapsInItsRect(const Text& text) {
    for (const auto& component : text.gameObject()->components())
        if (auto* fitter = ComponentCast<ContentSizeFitter>(component.get());
            fitter && fitter->enabled() && fitter->horizontalFit != ContentSizeFitter::FitMode::Unconstrained)
            return false;
    return true;
}

Rect Intersection(const Rect& a, const Rect& b) {
    const float x = std::max(a.xMin(), b.xMin()), y = std::max(a.yMin(), b.yMin());
    return {x, y, std::max(0.0f, std::min(a.xMax(), b.xMax()) - x),
            std::max(0.0f, std::min(a.yMax(), b.yMax()) - y)};
}

Rect Union(const Rect& a, const Rect& b) {
    const float x = std::min(a.xMin(), b.xMin()), y = std::min(a.yMin(), b.yMin());
    return {x, y, std::max(a.xMax(), b.xMax()) - x, std::max(a.yMax(), b.yMax()) - y};
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

bool Empty(const Rect& r) {
    return !(r.width > 0 && r.height > 0);
}

// Whole pixels covering `r`.
Rect RoundedOut(const Rect& r) {
    const float x = std::floor(r.xMin()), y = std::floor(r.yMin());
    return {x, y, std::ceil(r.xMax()) - x, std::ceil(r.yMax()) - y};
}

// The smallest axis-aligned rectangle holding the points.
template <class Points>
Rect Bounds(const Points& points) {
    float xMin = points[0].x, xMax = xMin, yMin = points[0].y, yMax = yMin;
    for (const auto& p : points) {
        xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
    }
    return {xMin, yMin, xMax - xMin, yMax - yMin};
}

// From an object's own space to the screen: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vector3 Apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty, 0}; }
    // `local` first, then this.
    Affine After(const Affine& l) const {
        return {a * l.a + c * l.b, b * l.a + d * l.b,        a * l.c + c * l.d,
                b * l.c + d * l.d, a * l.tx + c * l.ty + tx, b * l.tx + d * l.ty + ty};
    }
    // Scale, then a turn about z, then the position: what Transform::TransformPoint does.
    static Affine Of(Vector3 position, Vector3 scale, float degrees) {
        const float radians = degrees * std::numbers::pi_v<float> / 180;
        const float cos = std::cos(radians), sin = std::sin(radians);
        return {cos * scale.x, sin * scale.x, -sin * scale.y, cos * scale.y, position.x, position.y};
    }
    // The map a transform's TransformPoint makes, asked at three points.
    static Affine From(const Transform& transform) {
        const Vector3 o = transform.TransformPoint({0, 0, 0});
        const Vector3 x = transform.TransformPoint({1, 0, 0}) - o,
                      y = transform.TransformPoint({0, 1, 0}) - o;
        return {x.x, x.y, y.x, y.y, o.x, o.y};
    }
};

// Where an object is: its map to the screen and its rectangle (empty at its origin without a
// RectTransform, which is what its children are laid out in then).
struct Placement {
    Affine toScreen;
    Rect rect;
};

Placement PlacementOf(const Transform& transform) {
    const auto* rect = ComponentCast<RectTransform>(&transform);
    return {Affine::From(transform), rect ? rect->rect() : Rect{}};
}

// Worked out from the parent's placement, as the walk goes down the tree.
Placement PlacementIn(const Transform& transform, const Placement& parent) {
    if (const auto* rect = ComponentCast<RectTransform>(&transform)) {
        const RectTransform::Local local = rect->LocalIn(parent.rect);
        const Affine map = Affine::Of(local.position, local.scale, rect->localEulerAngles().z);
        return {local.screen ? map : parent.toScreen.After(map), local.rect};
    }
    const Affine map =
        Affine::Of(transform.localPosition(), transform.localScale(), transform.localEulerAngles().z);
    return {parent.toScreen.After(map), Rect{}};
}

std::array<Vector3, 4> Corners(const Placement& place) {
    const Rect& r = place.rect;
    const Affine& m = place.toScreen;
    return {m.Apply(r.xMin(), r.yMin()), m.Apply(r.xMin(), r.yMax()), m.Apply(r.xMax(), r.yMax()),
            m.Apply(r.xMax(), r.yMin())};
}

// The canvas groups' alpha of an object, from its parent's.
float GroupAlpha(const GameObject& object, float parentAlpha) {
    float own = 1;
    bool alone = false;
    for (const auto& component : object.components()) {
        auto* group = ComponentCast<CanvasGroup>(component.get());
        if (!group || !group->enabled()) continue;
        own *= group->alpha;
        alone = alone || group->ignoreParentGroups;
    }
    return alone ? own : own * parentAlpha;
}

}  // namespace

// One thing to paint, with everything its pixels depend on: a command equal to one of the
// last painted frame, in the same order, comes out the same, so its pixels need no painting.
struct Command {
    const void* key = nullptr;   // what it draws: the graphic, or the dropdown of an arrow
    Graphic* graphic = nullptr;  // nullptr: the arrow of a dropdown
    std::array<Vector3, 4> corners;
    Vector2 size;
    Rect bounds;  // the screen pixels it may touch
    std::optional<Rect> clip;
    Color color;
    float opacity = 1;
    GraphicStyle style;
    // A label's
    std::string text;
    int fontSize = 0;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = false;
    float lineSpacing = 1;
    bool wrap = false;
    // An image's (the sprite is held, so that its texture's address is not reused meanwhile)
    std::shared_ptr<Sprite> sprite;
    uint64_t textureUpdate = 0;
    Image::Type type = Image::Type::Simple;
    Image::FillMethod fillMethod = Image::FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float fillAmount = 1;

    bool operator==(const Command&) const = default;
};

// Each frame the layers are walked from the top down, each object placed from its parent's
// placement (no search up the tree per point), skipping the rows of a scroll view that lie
// outside its viewport. What is to be painted becomes a list of commands; where they differ
// from the last painted list is the damage, and only that part of the frame is painted again.
struct UIRenderer::Impl {
    void Render() {
        const int width = Screen::width(), height = Screen::height();
        bool resized = false;
        if (frame.width() != width || frame.height() != height) {
            frame.Resize(width, height);
            resized = true;
        }
        if (frame.empty()) return;
        screenArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
        styles.clear();
        hidden.clear();
        flat.clear();
        scrolled.clear();
        commands.clear();
        for (Canvas* layer : Canvas::Layers()) {
            GameObject* root = layer->gameObject();
            const float alpha = root->parent() ? CanvasGroup::EffectiveAlpha(root->parent()) : 1;
            Collect(*root, PlacementOf(*root->transform()), alpha, std::nullopt, true);
        }
        ApplyStyles();
        painter.Sweep();
        laidOut = commands.size();

        const bool full = resized || painted == 0;
        std::vector<Rect> regions = full ? std::vector<Rect>{} : Damage();
        if (!full && regions.empty()) return;
        if (!regions.empty() && Area(regions) > kFullShare * width * height) regions.clear();
        painter.Begin(frame, Theme::background, regions);
        lastPaintedGraphics = 0;
        for (const Command& command : commands) {
            if (!regions.empty() && std::none_of(regions.begin(), regions.end(),
                                                 [&](const Rect& r) { return Overlaps(r, command.bounds); }))
                continue;
            Paint(command);
        }
        painter.End();
        std::swap(drawn, commands);
        ++painted;
        lastDamage = regions.empty() ? std::vector<Rect>{screenArea} : regions;
        if (regions.empty()) unpresentedFull = true;
        if (!unpresentedFull) unpresented.insert(unpresented.end(), regions.begin(), regions.end());
    }

    // `clip`: the masks above, in screen pixels; a layer starts unclipped.
    void Collect(GameObject& object, const Placement& place, float parentAlpha, std::optional<Rect> clip,
                 bool layerRoot) {
        if (!object.activeSelf()) return;
        const auto& components = object.components();
        if (!layerRoot) {
            // A nested canvas that sorts on its own is a layer, drawn in its turn.
            for (const auto& component : components)
                if (auto* canvas = ComponentCast<Canvas>(component.get());
                    canvas && canvas->enabled() && canvas->overrideSorting)
                    return;
        }
        const float alpha = GroupAlpha(object, parentAlpha);
        // A mask clips what lies under it; its own graphics (an open list's frame and shadow)
        // may reach past it.
        std::optional<Rect> inner = clip;
        for (const auto& component : components) {
            auto* mask = ComponentCast<RectMask2D>(component.get());
            if (!mask || !mask->enabled()) continue;
            const Rect area = Bounds(Corners(place));
            inner = inner ? Intersection(*inner, area) : area;
        }
        const Dropdown* dropdown = nullptr;
        for (const auto& component : components) {
            Component* c = component.get();
            if (auto* graphic = ComponentCast<Graphic>(c)) {
                if (graphic->enabled()) CollectGraphic(*graphic, place, alpha, clip);
            } else if (auto* widget = ComponentCast<Selectable>(c)) {
                if (widget->enabled()) CollectStyle(object, *widget, dropdown);
            } else if (auto* scroll = ComponentCast<ScrollRect>(c)) {
                if (scroll->enabled() && scroll->content) scrolled.push_back(scroll->content->gameObject());
            }
        }
        if (dropdown && alpha > 0) {
            const Text* caption = dropdown->captionText.Get();
            Command& command = Placed(dropdown, place, clip);
            command.color = caption ? caption->color() : Theme::dropdownArrow;
            command.opacity = alpha;
        }
        if (inner && Empty(*inner)) return;
        // The rows of a scroll view that lie wholly outside what shows of it are not visited.
        const bool rows = std::find(scrolled.begin(), scrolled.end(), &object) != scrolled.end();
        // Rows that only touch its edge, give or take rounding, do not show either.
        Rect visible = inner ? Intersection(*inner, screenArea) : screenArea;
        visible = {visible.x + kTouch, visible.y + kTouch, visible.width - 2 * kTouch,
                   visible.height - 2 * kTouch};
        for (const auto& child : object.children()) {
            if (!child->activeSelf()) continue;
            const Placement childPlace = PlacementIn(*child->transform(), place);
            if (rows && !Overlaps(Bounds(Corners(childPlace)), visible)) continue;
            Collect(*child, childPlace, alpha, inner, false);
        }
    }

    // What widgets add to the look of their graphics; applied once every graphic is collected,
    // as a widget's graphic may come before it.
    void CollectStyle(GameObject& object, Selectable& widget, const Dropdown*& dropdown) {
        Graphic* target = widget.targetGraphic.Get();
        if (!target) target = object.GetComponent<Image>();
        GraphicStyle* style = target ? &styles[target] : nullptr;
        if (style) {
            style->corner = Theme::cornerRadius;
            if (!widget.IsInteractable()) style->tint = Theme::disabledTint;
            if (&widget == KeyboardFocus::current()) style->focused = true;
        }
        if (auto* toggle = ComponentCast<Toggle>(&widget)) {
            Graphic* mark = toggle->graphic.Get();
            Graphic* offMark = toggle->offGraphic.Get();
            if (Graphic* shownOnlyInTheOtherState = toggle->isOn() ? offMark : mark)
                hidden.insert(shownOnlyInTheOtherState->gameObject());
            if (!mark && !offMark && style && toggle->isOn()) style->selected = true;
        } else if (auto* field = ComponentCast<InputField>(&widget)) {
            if (style && field->isFocused()) style->focused = true;
        } else if (auto* list = ComponentCast<Dropdown>(&widget)) {
            dropdown = list;
            if (GameObject* open = list->openList()) MarkList(open);
        }
    }

    // An open list (as Dropdown builds it) is a framed box of square rows.
    void MarkList(GameObject* list) {
        if (auto* background = list->GetComponent<Image>()) styles[background].outlined = true;
        if (Transform* rows = list->transform()->Find("Content"))
            for (const auto& item : rows->gameObject()->children())
                if (auto* background = item->GetComponent<Image>()) flat.insert(background);
    }

    Command& Placed(const void* key, const Placement& place, const std::optional<Rect>& clip) {
        Command& command = commands.emplace_back();
        command.key = key;
        command.corners = Corners(place);
        command.size = {place.rect.width, place.rect.height};
        command.bounds = Bounds(command.corners);
        command.clip = clip;
        return command;
    }

    void CollectGraphic(Graphic& graphic, const Placement& place, float opacity,
                        const std::optional<Rect>& clip) {
        if (opacity <= 0 || !ComponentCast<RectTransform>(graphic.transform())) return;
        Command& command = Placed(&graphic, place, clip);
        command.graphic = &graphic;
        command.opacity = opacity;
        if (auto* image = ComponentCast<Image>(&graphic)) {
            command.sprite = image->sprite;
            if (image->sprite && image->sprite->texture())
                command.textureUpdate = image->sprite->texture()->updateCount();
            command.type = image->type;
            command.fillMethod = image->fillMethod;
            command.fillOrigin = image->fillOrigin;
            command.fillClockwise = image->fillClockwise;
            command.preserveAspect = image->preserveAspect;
            command.fillAmount = image->fillAmount();
        } else if (auto* text = ComponentCast<Text>(&graphic)) {
            command.text = text->text;
            command.fontSize = text->fontSize;
            command.fontStyle = text->fontStyle;
            command.alignment = text->alignment;
            command.richText = text->supportRichText;
            command.lineSpacing = text->lineSpacing;
            command.wrap = WrapsInItsRect(*text);
            // Glyphs may reach past the label's rectangle.
            const Rect ink = painter.TextInk(*text, command.size, command.wrap);
            if (!Empty(ink)) {
                const Rect& r = place.rect;
                const Affine& m = place.toScreen;
                const std::array<Vector3, 4> inkCorners{
                    m.Apply(r.xMin() + ink.xMin(), r.yMax() - ink.yMin()),
                    m.Apply(r.xMin() + ink.xMax(), r.yMax() - ink.yMin()),
                    m.Apply(r.xMin() + ink.xMin(), r.yMax() - ink.yMax()),
                    m.Apply(r.xMin() + ink.xMax(), r.yMax() - ink.yMax())};
                command.bounds = Union(command.bounds, Bounds(inkCorners));
            }
        }
    }

    // Under an object that a toggle shows only in its other state.
    bool Hidden(const Graphic& graphic) const {
        if (hidden.empty()) return false;
        for (const GameObject* o = graphic.gameObject(); o; o = o->parent())
            if (hidden.contains(o)) return true;
        return false;
    }

    void ApplyStyles() {
        std::erase_if(commands, [this](const Command& c) { return c.graphic && Hidden(*c.graphic); });
        for (Command& command : commands) {
            float reach = kBleed;
            if (command.graphic) {
                if (auto it = styles.find(command.graphic); it != styles.end()) command.style = it->second;
                if (auto* image = ComponentCast<Image>(command.graphic)) {
                    if (image->shape == Image::Shape::Rectangle) command.style.corner = 0;
                    if (image->shape == Image::Shape::Rounded) command.style.corner = Theme::cornerRadius;
                    if (image->shape == Image::Shape::Pill) command.style.corner = 0.5f;
                }
                if (flat.contains(command.graphic)) command.style.corner = 0;
                command.color = command.graphic->color() * command.style.tint;
                if (command.style.outlined) reach += Theme::shadowReach * 4 / 3;
                if (command.style.focused) reach += Theme::focusWidth + Theme::focusGap;
            }
            Rect bounds = command.bounds;
            bounds = {bounds.x - reach, bounds.y - reach, bounds.width + 2 * reach,
                      bounds.height + 2 * reach};
            if (command.clip) bounds = Intersection(bounds, *command.clip);
            command.bounds = Intersection(RoundedOut(bounds), screenArea);
        }
    }

    // Where this frame's commands differ from the last painted ones: what changed, came, went or
    // moved in the drawing order, where it was and where it is.
    std::vector<Rect> Damage() const {
        std::vector<Rect> damage;
        auto add = [&](const Rect& r) {
            if (!Empty(r)) damage.push_back(r);
        };
        std::unordered_map<const void*, size_t> before;
        before.reserve(drawn.size());
        for (size_t i = 0; i < drawn.size(); ++i) before.emplace(drawn[i].key, i);
        std::vector<bool> kept(drawn.size(), false);
        size_t latest = 0;  // the furthest position in the last list matched so far
        for (const Command& now : commands) {
            auto it = before.find(now.key);
            if (it == before.end()) {
                add(now.bounds);
                continue;
            }
            const Command& was = drawn[it->second];
            kept[it->second] = true;
            if (!(was == now) || it->second < latest) {
                add(was.bounds);
                add(now.bounds);
            }
            latest = std::max(latest, it->second);
        }
        for (size_t i = 0; i < drawn.size(); ++i)
            if (!kept[i]) add(drawn[i].bounds);
        return Merged(std::move(damage));
    }

    // Overlapping rectangles joined, and few of them.
    static std::vector<Rect> Merged(std::vector<Rect> rects) {
        for (bool joined = true; joined;) {
            joined = false;
            for (size_t i = 0; i < rects.size() && !joined; ++i)
                for (size_t j = i + 1; j < rects.size() && !joined; ++j)
                    if (Overlaps(rects[i], rects[j])) {
                        rects[i] = Union(rects[i], rects[j]);
                        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                        joined = true;
                    }
        }
        if (rects.size() > kMaxRegions) {
            Rect all = rects.front();
            for (const Rect& r : rects) all = Union(all, r);
            rects = {all};
        }
        return rects;
    }

    static float Area(const std::vector<Rect>& rects) {
        float area = 0;
        for (const Rect& r : rects) area += r.width * r.height;
        return area;
    }

    void Paint(const Command& command) {
        painter.SetClip(command.clip);
        if (!painter.Place(command.corners, command.size)) return;
        ++lastPaintedGraphics;
        if (!command.graphic) {
            painter.DrawDropdownArrow(command.color, command.opacity);
        } else if (auto* image = ComponentCast<Image>(command.graphic)) {
            painter.DrawImage(*image, command.color, command.opacity, command.style);
        } else if (auto* text = ComponentCast<Text>(command.graphic)) {
            painter.DrawText(*text, command.color, command.opacity, command.wrap);
        }
    }

    FrameBuffer frame;
    Painter painter;
    Rect screenArea;
    std::unordered_map<const Graphic*, GraphicStyle> styles;
    std::unordered_set<const GameObject*> hidden;  // what toggles show only in their other state
    std::unordered_set<const Graphic*> flat;       // rows of open lists
    std::vector<const GameObject*> scrolled;       // the contents of scroll views
    std::vector<Command> commands, drawn;          // this frame's; the last painted
    uint64_t painted = 0;
    size_t laidOut = 0;
    size_t lastPaintedGraphics = 0;
    std::vector<Rect> lastDamage;
    // What was painted since the window last took it.
    std::vector<Rect> unpresented;
    bool unpresentedFull = false;
};

UIRenderer::UIRenderer() : m_impl(std::make_unique<Impl>()) {
    s_current = this;
    Canvas::SetScreenSource([] {
        return Canvas::ScreenInfo{static_cast<float>(Screen::width()), static_cast<float>(Screen::height()),
                                  0};
    });
    ScreenCapture::SetFrameProvider([this]() -> std::shared_ptr<Texture2D> {
        return m_impl->frame.empty() ? nullptr : m_impl->frame.ToTexture();
    });
    m_hook = Engine::AddFrameHook(FramePhase::EndOfFrame, [this] { Render(); });
}

UIRenderer::~UIRenderer() {
    Engine::RemoveFrameHook(m_hook);
    if (s_current != this) return;
    s_current = nullptr;
    ScreenCapture::SetFrameProvider({});
    Canvas::SetScreenSource({});
}

void UIRenderer::Render() {
    m_impl->Render();
}

uint64_t UIRenderer::paintedFrames() const {
    return m_impl->painted;
}

const std::vector<Rect>& UIRenderer::lastDamage() const {
    return m_impl->lastDamage;
}

size_t UIRenderer::lastPaintedGraphics() const {
    return m_impl->lastPaintedGraphics;
}

size_t UIRenderer::laidOutGraphics() const {
    return m_impl->laidOut;
}

std::vector<Rect> UIRenderer::TakeDamage() {
    Impl& r = *m_impl;
    std::vector<Rect> damage = r.unpresentedFull ? std::vector<Rect>{r.screenArea} : std::move(r.unpresented);
    r.unpresented.clear();
    r.unpresentedFull = false;
    return damage;
}

const FrameBuffer& UIRenderer::frame() const {
    return m_impl->frame;
}

Result<void> UIRenderer::SaveScreenshot(const std::string& path) {
    if (m_impl->frame.empty()) Render();
    if (m_impl->frame.empty()) return Failure("the screen has no pixels");
    std::vector<uint8_t> png = m_impl->frame.ToTexture()->EncodeToPNG();
    if (png.empty()) return Failure("the frame could not be encoded as PNG");
    return File::WriteAllBytes(path, png);
}

}  // namespace engine
