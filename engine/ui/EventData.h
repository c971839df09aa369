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

}  // namespace engine
