/*
 * Turns screen points into calls on the pointer interfaces that components implement. A point is
 * raycast to the topmost graphic, the search climbs from that graphic's object to the nearest one
 * with an enabled handler, and the handlers there are called. One static PointerState carries a
 * press from PointerDown through PointerMove to PointerUp, so moves and the release act on what
 * the press chose rather than on what lies under the pointer later. It holds objects weakly,
 * because a widget may be destroyed while it is pressed.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

struct PointerState {
    // Empty when nothing took the press, and again once it became a drag, which is how PointerUp
    // knows to stop early.
    WeakRef<GameObject> press;
    Vector2 pressPosition;
    WeakRef<GameObject> drag;  // what takes a drag of this press, until the release
    bool dragging = false;
    Vector2 lastPosition;  // of the press, then of the last drag move
};

PointerState& Pointer() {
    static PointerState state;
    return state;
}

float s_dragThreshold = EventSystem::kDragThreshold;

// Measures the straight line from the press point, not the path travelled. With the threshold at
// 10, an offset of (6, 8) is exactly 10 and already counts.
bool Wobbled(Vector2 point) {
    const Vector2 moved = point - Pointer().pressPosition;
    return std::hypot(moved.x, moved.y) >= s_dragThreshold;
}

// Reverse draw order: children from the last, each before its parent.
void CollectTargets(GameObject* object, Vector2 point, bool layerRoot, std::vector<Graphic*>& out) {
    if (!object->activeSelf()) return;
    // The canvas a search starts from is exempt, or a layer with overrideSorting would skip
    // itself.
    if (!layerRoot) {
        // A nested canvas with its own sorting is a layer of its own, searched on its own.
        for (auto* canvas : object->GetComponents<Canvas>())
            if (canvas->enabled() && canvas->overrideSorting) return;
    }
    // Outside the mask the whole subtree is dropped, the masking object's own graphics included.
    for (auto* mask : object->GetComponents<RectMask2D>())
        if (mask->enabled() && !mask->IsRaycastLocationValid(point)) return;
    const auto& children = object->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        CollectTargets(it->get(), point, false, out);
    auto graphics = object->GetComponents<Graphic>();
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it)
        if ((*it)->Raycast(point)) out.push_back(*it);
}

// The list is complete before a caller invokes anything, so a handler that adds components does
// not disturb the walk over them.
template <class Handler>
std::vector<Handler*> HandlersOn(GameObject* object) {
    std::vector<Handler*> handlers;
    for (Component* component : object->GetAllComponents()) {
        auto* handler = dynamic_cast<Handler*>(component);
        if (handler && component->isActiveAndEnabled()) handlers.push_back(handler);
    }
    return handlers;
}

// A null start gives nullptr, so callers can pass a raycast miss straight in. An object whose
// handlers are all disabled is passed over in favour of its parents.
template <class Handler>
GameObject* HandlerObject(GameObject* from) {
    for (GameObject* o = from; o; o = o->parent())
        if (!HandlersOn<Handler>(o).empty()) return o;
    return nullptr;
}

// Reads press and lastPosition from the shared state, so build the data before resetting or
// updating either. With lastPosition (100, 100), a point at (100, 112) gives a delta of (0, 12).
PointerEventData EventData(Vector2 point, GameObject* hit) {
    PointerEventData data;
    data.position = point;
    data.pressPosition = Pointer().pressPosition;
    data.rawPointerPress = hit;
    data.pointerPress = Pointer().press.Get();
    data.delta = point - Pointer().lastPosition;
    return data;
}

// Once a press turns into a drag, the pressed widget is let go: it gets its release, and
// the final release makes no click.
void BeginDrag(Vector2 point) {
    PointerState& pointer = Pointer();
    if (GameObject* pressed = pointer.press.Get()) {
        PointerEventData data = EventData(point, nullptr);
        // Cleared before the handlers run, so one that calls back into PointerUp cannot release
        // the same press twice.
        pointer.press.Reset();
        for (auto* handler : HandlersOn<IPointerUpHandler>(pressed)) handler->OnPointerUp(data);
    }
    pointer.dragging = true;
}

GameObject* HitObject(Vector2 point) {
    Graphic* target = EventSystem::Raycast(point);
    return target ? target->gameObject() : nullptr;
}

}  // namespace

void EventSystem::PointerDown(Vector2 screenPoint) {
    // A pointer press takes the focus from the keyboard. KeyboardFocus::Press clicks through here
    // too and therefore sets its focus again afterwards.
    KeyboardFocus::Clear();
    GameObject* hit = HitObject(screenPoint);
    // The edit ends before the pressed widget's handlers run, so they come after onEndEdit. A
    // press on the field or its children keeps it focused.
    if (InputField* field = InputField::focused()) {
        if (!hit || !hit->transform()->IsChildOf(field->transform())) field->DeactivateInputField();
    }
    PointerState& pointer = Pointer();
    pointer.pressPosition = screenPoint;
    pointer.lastPosition = screenPoint;
    pointer.dragging = false;
    pointer.drag.Reset();
    // Just the nearest object with a drag handler is asked. If it cannot drag now, drag stays
    // empty and parents further up are not tried.
    if (GameObject* dragged = HandlerObject<IDragHandler>(hit)) {
        for (auto* handler : HandlersOn<IDragHandler>(dragged))
            if (handler->CanDrag()) pointer.drag = dragged;
    }
    pointer.press.Reset();
    if (GameObject* pressed = HandlerObject<IPointerDownHandler>(hit)) {
        pointer.press = pressed;
        PointerEventData data = EventData(screenPoint, hit);
        for (auto* handler : HandlersOn<IPointerDownHandler>(pressed)) handler->OnPointerDown(data);
    } else {
        // Nothing here handles a press, so no handler is called yet; the object is kept for
        // PointerUp to click.
        pointer.press = HandlerObject<IPointerClickHandler>(hit);
    }
}

void EventSystem::PointerMove(Vector2 screenPoint) {
    PointerState& pointer = Pointer();
    GameObject* dragged = pointer.drag.Get();
    if (!dragged) return;
    if (!pointer.dragging) {
        // Smaller moves leave lastPosition at the press point. After a press at (50, 50) with
        // threshold 10, (50, 56) is ignored and (50, 62) starts the drag with a delta of (0, 12).
        if (!Wobbled(screenPoint)) return;
        BeginDrag(screenPoint);
    }
    PointerEventData data = EventData(screenPoint, nullptr);
    pointer.lastPosition = screenPoint;
    for (auto* handler : HandlersOn<IDragHandler>(dragged)) handler->OnDrag(data);
}

void EventSystem::PointerUp(Vector2 screenPoint) {
    PointerState& pointer = Pointer();
    // The drag ends before the early return below, since a press that became a drag has no pressed
    // object left.
    pointer.dragging = false;
    pointer.drag.Reset();
    GameObject* pressed = pointer.press.Get();
    if (!pressed) return;
    GameObject* hit = HitObject(screenPoint);
    PointerEventData data = EventData(screenPoint, hit);
    pointer.press.Reset();
    for (auto* handler : HandlersOn<IPointerUpHandler>(pressed)) handler->OnPointerUp(data);
    // Either condition is enough for a click. If the widget slid away but the pointer went just
    // from (100, 100) to (103, 104), that is 5 pixels, below a threshold of 10, and the click
    // still goes through.
    if (HandlerObject<IPointerClickHandler>(hit) != pressed && Wobbled(screenPoint)) return;
    for (auto* handler : HandlersOn<IPointerClickHandler>(pressed)) handler->OnPointerClick(data);
}

void EventSystem::SetDragThreshold(float screenPixels) {
    // The static initialiser runs once, so repeated calls register a single reset hook.
    static bool hooked = [] {
        Engine::AddResetHook([] { s_dragThreshold = kDragThreshold; });
        return true;
    }();
    (void)hooked;
    s_dragThreshold = screenPixels > 0 ? screenPixels : kDragThreshold;
}

float EventSystem::dragThreshold() {
    return s_dragThreshold;
}

void EventSystem::Scroll(Vector2 screenPoint, Vector2 delta) {
    GameObject* hit = HitObject(screenPoint);
    GameObject* target = HandlerObject<IScrollHandler>(hit);
    if (!target) return;
    PointerEventData data = EventData(screenPoint, hit);
    // EventData measured the distance from the last press or drag, which means nothing for a
    // wheel.
    data.delta = {};
    data.scrollDelta = delta;
    for (auto* handler : HandlersOn<IScrollHandler>(target)) handler->OnScroll(data);
}

void EventSystem::Click(Vector2 screenPoint) {
    PointerDown(screenPoint);
    PointerUp(screenPoint);
}

// The hit is tested before anything is sent, so a covered object causes no press on whatever
// covers it. True means the click was sent, not that a widget reacted to it.
bool EventSystem::Click(const GameObject* object) {
    auto* rect = object ? ComponentCast<RectTransform>(object->transform()) : nullptr;
    if (!rect || !object->activeInHierarchy()) return false;
    Vector3 centre = rect->TransformPoint({rect->rect().center().x, rect->rect().center().y, 0});
    Vector2 point{centre.x, centre.y};
    GameObject* hit = HitObject(point);
    if (!hit || !hit->transform()->IsChildOf(object->transform())) return false;
    Click(point);
    return true;
}

Graphic* EventSystem::Raycast(Vector2 screenPoint) {
    auto all = RaycastAll(screenPoint);
    return all.empty() ? nullptr : all.front();
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 screenPoint) {
    std::vector<Graphic*> hits;
    auto layers = Canvas::Layers();
    // Walked backwards to put the top layer's hits first; Raycast relies on this when it takes the
    // front.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        CollectTargets((*it)->gameObject(), screenPoint, true, hits);
    return hits;
}

void EventSystem::TypeText(const std::string& text) {
    // Going through SetText applies characterLimit and runs onValueChanged.
    if (InputField* field = InputField::focused()) field->SetText(field->text() + text);
}

void EventSystem::Submit() {
    if (InputField* field = InputField::focused()) field->DeactivateInputField();
}

}  // namespace engine
