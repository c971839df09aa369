#include "engine/render/UIRenderer.h"

#include <algorithm>
#include <array>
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
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

// The renderer whose frames ScreenCapture hands out.
UIRenderer* s_current = nullptr;

// A label sized to its text keeps to one line per line break: its width came from the
// layout's own measure, which need not match the font's.
bool WrapsInItsRect(const Text& text) {
    for (auto* fitter : text.GetComponents<ContentSizeFitter>())
        if (fitter->enabled() && fitter->horizontalFit != ContentSizeFitter::FitMode::Unconstrained)
            return false;
    return true;
}

Rect Intersection(const Rect& a, const Rect& b) {
    const float x = std::max(a.xMin(), b.xMin()), y = std::max(a.yMin(), b.yMin());
    return {x, y, std::max(0.0f, std::min(a.xMax(), b.xMax()) - x),
            std::max(0.0f, std::min(a.yMax(), b.yMax()) - y)};
}

}  // namespace

// One thing to paint, with everything its pixels depend on: a frame whose commands equal the
// last painted frame's would come out the same, so it is not painted again.
struct Command {
    Graphic* graphic = nullptr;  // nullptr: the arrow of a dropdown
    const RectTransform* rect = nullptr;
    std::array<Vector3, 4> corners;
    Rect area;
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

struct UIRenderer::Impl {
    void Render() {
        const int width = Screen::width(), height = Screen::height();
        bool resized = false;
        if (frame.width() != width || frame.height() != height) {
            frame.Resize(width, height);
            resized = true;
        }
        if (frame.empty()) return;
        styles.clear();
        hidden.clear();
        flat.clear();
        arrows.clear();
        commands.clear();
        auto layers = Canvas::Layers();
        for (Canvas* layer : layers)
            if (layer->isRootCanvas()) CollectStyles(layer->gameObject());
        for (Canvas* layer : layers) Collect(layer->gameObject(), true);
        if (!resized && painted > 0 && commands == drawn) return;
        painter.Begin(frame, Theme::background);
        for (const Command& command : commands) Paint(command);
        painter.End();
        std::swap(drawn, commands);
        ++painted;
    }

    // What widgets add to the look of their graphics, over every object on screen.
    void CollectStyles(GameObject* object) {
        if (!object->activeSelf()) return;
        for (Selectable* widget : object->GetComponents<Selectable>()) {
            if (!widget->enabled()) continue;
            Graphic* target = widget->targetGraphic.Get();
            if (!target) target = object->GetComponent<Image>();
            GraphicStyle* style = target ? &styles[target] : nullptr;
            if (style) {
                style->rounded = true;
                if (!widget->IsInteractable()) style->tint = Theme::disabledTint;
            }
            if (auto* toggle = ComponentCast<Toggle>(widget)) {
                if (Graphic* mark = toggle->graphic.Get()) {
                    if (!toggle->isOn()) hidden.insert(mark);
                } else if (style && toggle->isOn()) {
                    style->selected = true;
                }
            } else if (auto* field = ComponentCast<InputField>(widget)) {
                if (style && field->isFocused()) style->focused = true;
            } else if (auto* dropdown = ComponentCast<Dropdown>(widget)) {
                const Text* caption = dropdown->captionText.Get();
                arrows[object] = caption ? caption->color : Theme::dropdownArrow;
                if (Transform* list =
                        dropdown->IsExpanded() ? object->transform()->Find("Dropdown List") : nullptr)
                    MarkList(list->gameObject());
            }
        }
        for (const auto& child : object->children()) CollectStyles(child.get());
    }

    // An open list (as Dropdown builds it) is a framed box of square rows.
    void MarkList(GameObject* list) {
        if (auto* background = list->GetComponent<Image>()) styles[background].outlined = true;
        if (Transform* rows = list->transform()->Find("Content"))
            for (const auto& item : rows->gameObject()->children())
                if (auto* background = item->GetComponent<Image>()) flat.insert(background);
    }

    // `clip`: the masks above, in screen pixels; a layer starts unclipped.
    void Collect(GameObject* object, bool layerRoot, std::optional<Rect> clip = std::nullopt) {
        if (!object->activeSelf()) return;
        if (!layerRoot) {
            // A nested canvas that sorts on its own is a layer, drawn in its turn.
            for (auto* canvas : object->GetComponents<Canvas>())
                if (canvas->enabled() && canvas->overrideSorting) return;
        }
        for (auto* mask : object->GetComponents<RectMask2D>()) {
            if (!mask->enabled()) continue;
            clip = clip ? Intersection(*clip, mask->clipRect()) : mask->clipRect();
            if (clip->width <= 0 || clip->height <= 0) return;
        }
        for (Graphic* graphic : object->GetComponents<Graphic>())
            if (graphic->enabled() && !hidden.contains(graphic)) CollectGraphic(*graphic, clip);
        if (auto arrow = arrows.find(object); arrow != arrows.end()) {
            if (auto* rect = ComponentCast<RectTransform>(object->transform())) {
                Command& command = Placed(*rect, clip);
                command.color = arrow->second;
                command.opacity = CanvasGroup::EffectiveAlpha(object);
            }
        }
        for (const auto& child : object->children()) Collect(child.get(), false, clip);
    }

    Command& Placed(const RectTransform& rect, const std::optional<Rect>& clip) {
        Command& command = commands.emplace_back();
        command.rect = &rect;
        command.corners = rect.GetWorldCorners();
        command.area = rect.rect();
        command.clip = clip;
        return command;
    }

    void CollectGraphic(Graphic& graphic, const std::optional<Rect>& clip) {
        RectTransform* rect = graphic.rectTransform();
        if (!rect) return;
        const float opacity = CanvasGroup::EffectiveAlpha(graphic.gameObject());
        if (opacity <= 0) return;
        Command& command = Placed(*rect, clip);
        command.graphic = &graphic;
        command.opacity = opacity;
        if (auto it = styles.find(&graphic); it != styles.end()) command.style = it->second;
        if (flat.contains(&graphic)) command.style.rounded = false;
        command.color = graphic.color * command.style.tint;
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
        }
    }

    void Paint(const Command& command) {
        painter.SetClip(command.clip);
        if (!painter.Place(*command.rect)) return;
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
    std::unordered_map<const Graphic*, GraphicStyle> styles;
    std::unordered_set<const Graphic*> hidden;            // check marks of toggles that are off
    std::unordered_set<const Graphic*> flat;              // rows of open lists
    std::unordered_map<const GameObject*, Color> arrows;  // of dropdowns: the caption's colour
    std::vector<Command> commands, drawn;                 // this frame's; the last painted
    uint64_t painted = 0;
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
