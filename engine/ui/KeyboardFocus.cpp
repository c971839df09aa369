#include "engine/ui/KeyboardFocus.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

WeakRef<Selectable> s_focused;

Rect ScreenRect(const GameObject& object) {
    auto* rect = ComponentCast<RectTransform>(object.transform());
    return rect ? rect->worldRect() : Rect{};
}

// The scrolled list a widget is a row of, if any.
ScrollRect* ListOf(const GameObject& object) {
    for (const GameObject* o = object.parent(); o; o = o->parent())
        if (auto* scroll = o->GetComponent<ScrollRect>(); scroll && scroll->isActiveAndEnabled())
            return scroll;
    return nullptr;
}

// Something to see: a graphic that is not transparent, or a label.
bool Shows(const Selectable& widget) {
    const Graphic* target = widget.targetGraphic.Get();
    if (!target) target = widget.GetComponent<Image>();
    if (target && target->enabled() && target->color().a > 0) return true;
    for (const Text* label : widget.GetComponentsInChildren<Text>())
        if (label->enabled() && !label->text.empty()) return true;
    return false;
}

// What a tap at the centre of the widget (of its list, for a row) would reach.
bool Reachable(const Selectable& widget) {
    const GameObject& object = *widget.gameObject();
    const ScrollRect* list = ListOf(object);
    const Transform* place = list ? list->transform() : object.transform();
    const Rect area = list ? ScreenRect(*list->gameObject()) : ScreenRect(object);
    if (!(area.width > 0 && area.height > 0)) return false;
    const Graphic* hit = EventSystem::Raycast(area.center());
    return hit && hit->transform()->IsChildOf(place);
}

// Every widget the focus can go to, in reading order.
std::vector<Selectable*> Reachables() {
    std::vector<Selectable*> found;
    for (Canvas* layer : Canvas::Layers()) {
        if (!layer->isRootCanvas()) continue;
        for (Selectable* widget : layer->GetComponentsInChildren<Selectable>())
            if (widget->IsInteractable() && Shows(*widget) && Reachable(*widget)) found.push_back(widget);
    }
    // Top to bottom by centre (whole rows of ten pixels, so that a row's widgets go together),
    // then left to right.
    auto key = [](const Selectable* widget) {
        const Vector2 centre = ScreenRect(*widget->gameObject()).center();
        return std::pair(-std::round(centre.y / 10), centre.x);
    };
    std::stable_sort(found.begin(), found.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
    return found;
}

// The widget in sight: a row of a scrolled list is scrolled into view.
void Focus(Selectable* widget) {
    s_focused = widget;
    if (!widget) return;
    if (ScrollRect* list = ListOf(*widget->gameObject()))
        if (auto* rect = ComponentCast<RectTransform>(widget->transform())) list->Reveal(*rect);
}

// The nearest reachable widget above (up) or below the focused one.
Selectable* Nearest(const std::vector<Selectable*>& reachable, Selectable* from, bool up) {
    const Vector2 origin = ScreenRect(*from->gameObject()).center();
    Selectable* best = nullptr;
    float bestDy = 0, bestDx = 0;
    for (Selectable* widget : reachable) {
        const Vector2 centre = ScreenRect(*widget->gameObject()).center();
        const float dy = up ? centre.y - origin.y : origin.y - centre.y;
        if (dy <= 1) continue;
        const float dx = std::abs(centre.x - origin.x);
        if (!best || dy < bestDy - 1 || (std::abs(dy - bestDy) <= 1 && dx < bestDx)) {
            best = widget;
            bestDy = dy;
            bestDx = dx;
        }
    }
    return best;
}

Dropdown* OpenDropdown() {
    for (Canvas* layer : Canvas::Layers())
        for (Dropdown* dropdown : layer->GetComponentsInChildren<Dropdown>())
            if (dropdown->IsExpanded()) return dropdown;
    return nullptr;
}

}  // namespace

Selectable* KeyboardFocus::current() {
    Selectable* focused = s_focused.Get();
    return focused && focused->isActiveAndEnabled() ? focused : nullptr;
}

void KeyboardFocus::Set(Selectable* widget) {
    Focus(widget);
}

void KeyboardFocus::Clear() {
    s_focused.Reset();
}

void KeyboardFocus::Move(FocusMove move) {
    const std::vector<Selectable*> reachable = Reachables();
    if (reachable.empty()) return Clear();
    Selectable* from = current();
    const auto at = std::find(reachable.begin(), reachable.end(), from);
    if (at == reachable.end()) {
        // Nothing in reach has it yet: the first, or the last going backwards.
        const bool backwards = move == FocusMove::Previous || move == FocusMove::Up;
        return Focus(backwards ? reachable.back() : reachable.front());
    }
    const size_t index = static_cast<size_t>(at - reachable.begin()), count = reachable.size();
    switch (move) {
        case FocusMove::Next:
            return Focus(reachable[(index + 1) % count]);
        case FocusMove::Previous:
            return Focus(reachable[(index + count - 1) % count]);
        case FocusMove::Up:
        case FocusMove::Down:
            if (Selectable* nearest = Nearest(reachable, from, move == FocusMove::Up)) Focus(nearest);
            return;
    }
}

bool KeyboardFocus::Press() {
    Selectable* widget = current();
    if (!widget) return false;
    WeakRef<Selectable> pressed(widget);
    // An option of an open list hands the focus back to its list once it is picked.
    Dropdown* owner = ComponentCast<Toggle>(widget) ? widget->GetComponentInParent<Dropdown>() : nullptr;
    Focus(widget);  // a row half out of sight comes into it, where the click lands
    EventSystem::Click(widget->gameObject());
    if (owner) {
        Focus(owner);
        return true;
    }
    if (auto* dropdown = ComponentCast<Dropdown>(pressed.Get()); dropdown && dropdown->IsExpanded()) {
        // The open list: the focus on its chosen option.
        GameObject* list = dropdown->openList();
        Transform* rows = list ? list->transform()->Find("Content") : nullptr;
        Transform* chosen =
            rows && dropdown->value() < rows->childCount() ? rows->GetChild(dropdown->value()) : nullptr;
        Focus(chosen ? chosen->GetComponent<Toggle>() : nullptr);
        return true;
    }
    Focus(pressed.Get());
    return true;
}

bool KeyboardFocus::Cancel() {
    Dropdown* open = OpenDropdown();
    if (!open) return false;
    const bool keyboard = current() != nullptr;
    open->Hide();
    if (keyboard) Focus(open);
    return true;
}

}  // namespace engine
