#pragma once
#include "engine/core/Forward.h"
#include "engine/core/Vector.h"

namespace engine {

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
};

// One pointer's press, as the handlers below receive it. Positions are screen pixels with
// the origin at the bottom-left.
class PointerEventData : public BaseEventData {
public:
    Vector2 position;
    Vector2 pressPosition;
    GameObject* rawPointerPress = nullptr;  // the raycast target that was pressed
    GameObject* pointerPress = nullptr;     // the object handling the press
    Vector2 delta;                          // the move since the last event of this press
    Vector2 scrollDelta;                    // wheel notches; y > 0 is away from the user
};

// Components that react to the pointer implement these. A press goes to the first object,
// from the target up its parents, with an enabled handler; the release goes to that same
// object wherever the pointer is released; a click follows when the release lands on an
// object whose click handler is that object.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

// A drag starts when a pressed pointer has moved EventSystem::dragThreshold() pixels from where
// it went down; it goes to the nearest object, from the pressed target up its parents, with an
// enabled IDragHandler that can drag. From then on the press is no click: the pressed object gets its release
// at once and the drag handler every move (the first carrying the whole way from the press).
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
    // Whether a drag would do anything now; a press on one that would not stays a click
    // however the pointer wobbles (a list whose rows all fit does not scroll).
    virtual bool CanDrag() const { return true; }
};

// The mouse wheel, at the nearest object from the target under the pointer up its parents.
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& eventData) = 0;
};

}  // namespace engine
