/*
 * Builds the UI objects a screen is made of on one pattern: a Placement says where a rectangle
 * sits, Place creates the object with it, and the builder adds the graphic and control components.
 * Canvas makes a root instead, with no parent. The functions keep no state, and the component or
 * object returned is what the caller goes on to adjust or wire up.
 */
#include "scenes/UiKit.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextViewHint.h"

namespace UiKit {

// Both anchors lie on the top edge, so a width of 0 means the parent's full width while the height
// is absolute. TopBand(100, 60) covers 100 to 160 below the top edge.
Placement TopBand(float top, float height) {
    return {{0, 1}, {1, 1}, {0.5f, 1}, {0, -top}, {0, height}};
}

// With the anchors at opposite corners the size is added to the parent's, hence the negative
// height, and the centre moves by half the difference of the bands. Between(200, 100) in a 2340
// tall parent is 2040 tall with its centre 50 below the middle, which leaves 200 above and 100
// below.
Placement Between(float top, float bottom) {
    return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, (bottom - top) / 2}, {0, -(top + bottom)}};
}

Placement Anchored(engine::Vector2 pivot, engine::Vector2 position, engine::Vector2 size) {
    return {pivot, pivot, pivot, position, size};
}

engine::GameObject* Place(const std::string& name, engine::Transform* parent, const Placement& placement) {
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    engine::RectTransform::Add(object, placement.anchorMin, placement.anchorMax, placement.pivot,
                               placement.position, placement.size);
    return object;
}

engine::GameObject* Canvas(const std::string& name, int sortingOrder) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->AddComponent<engine::RectTransform>();
    object->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
    auto* scaler = object->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = kReferenceResolution;
    scaler->matchWidthOrHeight = 0.5f;
    return object;
}

engine::Image* Panel(const std::string& name, engine::Transform* parent, const Placement& placement,
                     engine::Color color, bool blocks) {
    auto* image = Place(name, parent, placement)->AddComponent<engine::Image>();
    image->SetColor(color);
    image->raycastTarget = blocks;
    return image;
}

engine::Text* Label(const std::string& name, engine::Transform* parent, const Placement& placement,
                    const std::string& text, int fontSize, engine::Color color, engine::TextAnchor alignment,
                    bool bold) {
    auto* label = Place(name, parent, placement)->AddComponent<engine::Text>(text);
    label->fontSize = fontSize;
    label->SetColor(color);
    label->alignment = alignment;
    label->fontStyle = bold ? engine::FontStyle::Bold : engine::FontStyle::Normal;
    // Text catches no presses, so they reach the graphic beneath, such as the image of the button
    // the label sits on.
    label->raycastTarget = false;
    return label;
}

engine::Button* Button(const std::string& name, engine::Transform* parent, const Placement& placement,
                       const std::string& label, engine::Color color, int fontSize) {
    engine::GameObject* object = Place(name, parent, placement);
    auto* image = object->AddComponent<engine::Image>();
    image->SetColor(color);
    auto* button = object->AddComponent<engine::Button>();
    button->targetGraphic = image;
    Label("Text", object->transform(), kStretch, label, fontSize, kBackground,
          engine::TextAnchor::MiddleCenter, true);
    return button;
}

// The caption is 72 narrower than the box and its centre lies 20 left of the middle: 36 - 20 = 16
// free on the left, 36 + 20 = 56 on the right.
engine::Dropdown* Dropdown(const std::string& name, engine::Transform* parent, const Placement& placement) {
    engine::GameObject* object = Place(name, parent, placement);
    auto* image = object->AddComponent<engine::Image>();
    image->SetColor(kRow);
    auto* dropdown = object->AddComponent<engine::Dropdown>();
    dropdown->targetGraphic = image;
    dropdown->listColor = kPanel;
    dropdown->itemColor = kRaised;
    // Clear of the rounded corners on the left and of the arrow on the right; the open
    // list's rows keep the same margins.
    dropdown->captionText =
        Label("Label", object->transform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, 0}, {-72, 0}}, "", 38);
    return dropdown;
}

void ReadsAs(engine::GameObject* object, engine::TextViewRole role) {
    object->AddComponent<engine::TextViewHint>(role);
}

}  // namespace UiKit
