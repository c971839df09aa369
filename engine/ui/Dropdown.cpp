/*
 * Keeps a chosen index into a list of options, shows that option in a caption and image, and opens
 * a pop-up list to choose another. A click leads to Show, which builds the list and a full-screen
 * blocker beneath it afresh; a row's toggle leads to OnSelectItem, which sets the value and
 * closes, while the blocker's button only closes. SetValue and SetValueWithoutNotify share Set,
 * which refreshes the caption before it notifies. The references in m_open tell whether the list
 * is open.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

// Above every canvas of the app, as the open list must be.
constexpr int kBlockerSortingOrder = 29999;
// One above the blocker, so that the rows stay on top of it.
constexpr int kListSortingOrder = 30000;

Canvas* AddLayer(GameObject* object, int sortingOrder) {
    auto* canvas = object->AddComponent<Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = sortingOrder;
    return canvas;
}

// Gives the topmost enabled canvas from the object up: the walk goes on to the top, so a later
// find replaces a nearer one. Null when there is none.
Canvas* RootCanvas(const GameObject* object) {
    Canvas* root = nullptr;
    for (const GameObject* o = object; o; o = o->parent()) {
        for (auto* canvas : o->GetComponents<Canvas>())
            if (canvas->enabled()) root = canvas;
    }
    return root;
}

void Close(const WeakRef<GameObject>& object) {
    if (GameObject* o = object.Get()) {
        o->SetActive(false);
        Object::Destroy(o);
    }
}

}  // namespace

// The blocker hangs under the root canvas, not under the dropdown, so it has to be closed
// explicitly.
void Dropdown::OnDisable() {
    Hide();
}

void Dropdown::SetValue(int value) {
    Set(value, true);
}

void Dropdown::SetValueWithoutNotify(int value) {
    Set(value, false);
}

void Dropdown::RefreshShownValue() {
    // The index is clamped only for display: a value of 5 with three options shows the last one,
    // and m_value stays 5.
    const OptionData* shown =
        options.empty() ? nullptr : &options[std::clamp<int>(m_value, 0, options.size() - 1)];
    if (Text* caption = captionText.Get()) caption->text = shown ? shown->text : "";
    if (Image* image = captionImage.Get()) {
        image->sprite = shown ? shown->image : nullptr;
        image->SetEnabled(image->sprite != nullptr);
    }
}

void Dropdown::ClearOptions() {
    options.clear();
    m_value = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    options.insert(options.end(), texts.begin(), texts.end());
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& added) {
    options.insert(options.end(), added.begin(), added.end());
    RefreshShownValue();
}

void Dropdown::Show() {
    if (!IsInteractable() || IsExpanded()) return;
    auto* self = ComponentCast<RectTransform>(transform());
    Canvas* root = RootCanvas(gameObject());
    if (!self || !root) return;

    GameObject* blocker = GameObject::Create("Blocker", root->transform());
    RectTransform::Add(blocker, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    AddLayer(blocker, kBlockerSortingOrder);
    blocker->AddComponent<Image>()->SetColor(Color::clear());
    blocker->AddComponent<Button>()->onClick.AddListener({this, &Dropdown::Hide});

    const float itemHeight = self->rect().height;
    const int count = static_cast<int>(options.size());
    const float wanted = itemHeight * count;
    // The room between the dropdown and either edge of the screen, in the dropdown's units.
    const Rect placed = self->worldRect();
    // Screen pixels per unit of the dropdown: at scale 2, 300 pixels below it are 150 units. A
    // dropdown without height takes 1, to avoid dividing by zero.
    const float scale = self->rect().height > 0 ? placed.height / self->rect().height : 1;
    const float below = std::max(0.0f, placed.yMin()) / scale;
    const float above = std::max(0.0f, Canvas::screen().height - placed.yMax()) / scale;
    // Opens upwards only when the list does not fit below and there is more room above: 400
    // wanted, with 150 below and 500 above, goes up at full height; with 100 above it goes down,
    // cut to 150.
    const bool up = wanted > below && above > below;
    const float height = std::min(wanted, up ? above : below);

    GameObject* list = GameObject::Create("Dropdown List", transform());
    auto* listRect = up ? RectTransform::Add(list, {0, 1}, {1, 1}, {0.5f, 0}, {0, 0}, {0, height})
                        : RectTransform::Add(list, {0, 0}, {1, 0}, {0.5f, 1}, {0, 0}, {0, height});
    AddLayer(list, kListSortingOrder);
    list->AddComponent<Image>()->SetColor(listColor);
    list->AddComponent<RectMask2D>();
    GameObject* content = GameObject::Create("Content", list->transform());
    auto* contentRect = RectTransform::Add(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, wanted});

    const Text* caption = captionText.Get();
    const Text plain;
    const Text& look = caption ? *caption : plain;
    // The caption's own margins inside the dropdown, when it is laid out in it.
    Vector2 margin{0, 0};
    // Here x is the left inset and y the right one, both taken from horizontal offsets.
    if (auto* rect = caption ? caption->rectTransform() : nullptr; rect && rect->parent() == transform())
        margin = {rect->offsetMin().x, rect->offsetMax().x};
    for (int i = 0; i < count; ++i) {
        GameObject* item =
            GameObject::Create("Item " + std::to_string(i) + ": " + options[i].text, content->transform());
        RectTransform::Add(item, {0, 1}, {1, 1}, {0.5f, 1}, {0, -itemHeight * i}, {0, itemHeight});
        auto* background = item->AddComponent<Image>();
        background->SetColor(itemColor);
        auto* toggle = item->AddComponent<Toggle>();
        toggle->targetGraphic = background;
        toggle->SetIsOnWithoutNotify(i == m_value);
        // The toggle's new state is ignored, so a click that turns off the row already chosen
        // still counts as a selection and closes the list.
        toggle->onValueChanged.AddListener([self = WeakRef<Dropdown>(this), i](bool) {
            if (Dropdown* dropdown = self.Get()) dropdown->OnSelectItem(i);
        });
        GameObject* label = GameObject::Create("Item Label", item->transform());
        auto* labelRect = RectTransform::Add(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        labelRect->SetOffsetMin({margin.x, 0});
        labelRect->SetOffsetMax({margin.y, 0});
        auto* text = label->AddComponent<Text>(options[i].text);
        text->SetColor(look.color());
        text->fontSize = look.fontSize;
        text->fontStyle = look.fontStyle;
        text->alignment = look.alignment;
        text->raycastTarget = false;
    }
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->viewport = listRect;
    scroll->content = contentRect;
    scroll->scrollSensitivity = itemHeight;
    scroll->ScrollBy(itemHeight * m_value);  // the selected option in view, at the top if it can be
    // IsExpanded reads this reference, so from here on Show does nothing until Hide resets it.
    m_open.list = list;
    m_open.blocker = blocker;
}

void Dropdown::Hide() {
    Close(m_open.list);
    Close(m_open.blocker);
    m_open.list.Reset();
    m_open.blocker.Reset();
}

bool Dropdown::IsExpanded() const {
    return m_open.list.Get() != nullptr;
}

void Dropdown::OnPointerClick(PointerEventData&) {
    Show();
}

void Dropdown::Set(int value, bool notify) {
    if (value == m_value || options.empty()) return;
    // With three options, -1 becomes 0 and 7 becomes 2.
    m_value = std::clamp<int>(value, 0, options.size() - 1);
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(m_value);
}

void Dropdown::OnSelectItem(int index) {
    // Listeners run in here, while the list is still open. For the current value SetValue does
    // nothing, but the list closes all the same.
    SetValue(index);
    Hide();
}

}  // namespace engine
