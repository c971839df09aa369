/*
 * Declares a Selectable that also takes pointer clicks and passes them on to onClick, an event
 * whose listeners get no arguments.
 */
#pragma once
#include "engine/ui/EventData.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UnityEvent.h"

namespace engine {

// Runs onClick when clicked while interactable.
class Button : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(Button)

public:
    Button() = default;
    Button(const Button&) = default;

    UnityEvent<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine
