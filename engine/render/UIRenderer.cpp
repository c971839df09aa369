#include "engine/render/UIRenderer.h"

#include <unordered_map>
#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/device/File.h"
#include "engine/device/Screen.h"
#include "engine/image/ScreenCapture.h"
#include "engine/image/Texture2D.h"
#include "engine/render/Painter.h"
#include "engine/render/Theme.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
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

}  // namespace

struct UIRenderer::Impl {
    void Render() {
        const int width = Screen::width(), height = Screen::height();
        if (frame.width() != width || frame.height() != height) frame.Resize(width, height);
        if (frame.empty()) return;
        styles.clear();
        hidden.clear();
        flat.clear();
        arrows.clear();
        auto layers = Canvas::Layers();
        for (Canvas* layer : layers)
            if (layer->isRootCanvas()) CollectStyles(layer->gameObject());
        painter.Begin(frame, Theme::background);
        for (Canvas* layer : layers) Draw(layer->gameObject(), true);
        painter.End();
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
            if (auto* toggle = dynamic_cast<Toggle*>(widget)) {
                if (Graphic* mark = toggle->graphic.Get()) {
                    if (!toggle->isOn()) hidden.insert(mark);
                } else if (style && toggle->isOn()) {
                    style->selected = true;
                }
            } else if (auto* field = dynamic_cast<InputField*>(widget)) {
                if (style && field->isFocused()) style->focused = true;
            } else if (auto* dropdown = dynamic_cast<Dropdown*>(widget)) {
                arrows.insert(object);
                if (Transform* list =
                        dropdown->IsExpanded() ? object->transform()->Find("Dropdown List") : nullptr)
                    MarkList(list->gameObject(), dropdown->captionText.Get());
            }
        }
        for (const auto& child : object->children()) CollectStyles(child.get());
    }

    // An open list (as Dropdown builds it) is a framed box of square rows. Their labels come
    // plain (white, upper-left, edge to edge), so they show like the caption: its colour and
    // alignment, a margin from the row's edges.
    void MarkList(GameObject* list, const Text* caption) {
        if (auto* background = list->GetComponent<Image>()) styles[background].outlined = true;
        for (const auto& item : list->children()) {
            if (auto* background = item->GetComponent<Image>()) flat.insert(background);
            auto* row = dynamic_cast<RectTransform*>(item->transform());
            for (const auto& child : item->children()) {
                auto* label = child->GetComponent<Text>();
                if (!label) continue;
                GraphicStyle& style = styles[label];
                style.tint = caption ? caption->color : Theme::dropdownArrow;
                style.alignment = caption ? caption->alignment : TextAnchor::MiddleLeft;
                style.inset = row ? row->rect().height * Theme::listLabelInset : 0;
            }
        }
    }

    void Draw(GameObject* object, bool layerRoot) {
        if (!object->activeSelf()) return;
        if (!layerRoot) {
            // A nested canvas that sorts on its own is a layer, drawn in its turn.
            for (auto* canvas : object->GetComponents<Canvas>())
                if (canvas->enabled() && canvas->overrideSorting) return;
        }
        for (Graphic* graphic : object->GetComponents<Graphic>())
            if (graphic->enabled() && !hidden.contains(graphic)) DrawGraphic(*graphic);
        if (arrows.contains(object)) {
            auto* rect = dynamic_cast<RectTransform*>(object->transform());
            if (rect && painter.Place(*rect)) painter.DrawDropdownArrow(CanvasGroup::EffectiveAlpha(object));
        }
        for (const auto& child : object->children()) Draw(child.get(), false);
    }

    void DrawGraphic(Graphic& graphic) {
        RectTransform* rect = graphic.rectTransform();
        if (!rect) return;
        const float opacity = CanvasGroup::EffectiveAlpha(graphic.gameObject());
        if (opacity <= 0) return;
        GraphicStyle style;
        if (auto it = styles.find(&graphic); it != styles.end()) style = it->second;
        if (flat.contains(&graphic)) style.rounded = false;
        const Color color = graphic.color * style.tint;
        if (!painter.Place(*rect)) return;
        if (auto* image = dynamic_cast<Image*>(&graphic)) {
            painter.DrawImage(*image, color, opacity, style);
        } else if (auto* text = dynamic_cast<Text*>(&graphic)) {
            painter.DrawText(*text, color, opacity, style, WrapsInItsRect(*text));
        }
    }

    FrameBuffer frame;
    Painter painter;
    std::unordered_map<const Graphic*, GraphicStyle> styles;
    std::unordered_set<const Graphic*> hidden;  // check marks of toggles that are off
    std::unordered_set<const Graphic*> flat;    // rows of open lists
    std::unordered_set<const GameObject*> arrows;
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

const FrameBuffer& UIRenderer::frame() const {
    return m_impl->frame;
}

bool UIRenderer::SaveScreenshot(const std::string& path, std::string* error) {
    if (m_impl->frame.empty()) Render();
    if (m_impl->frame.empty()) {
        if (error) *error = "the screen has no pixels";
        return false;
    }
    std::vector<uint8_t> png = m_impl->frame.ToTexture()->EncodeToPNG();
    if (png.empty()) {
        if (error) *error = "the frame could not be encoded as PNG";
        return false;
    }
    return File::WriteAllBytes(path, png, error);
}

}  // namespace engine
