#pragma once
#include "engine/core/Ref.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UnityEvent.h"

namespace engine {

// An on/off switch; a click while interactable flips it. `graphic` (the check mark) is
// drawn, with what lies under it, only while it is on, and `offGraphic` only while it is off,
// so that a switch can show either state as a whole (a green track with the knob at the right,
// a grey one with the knob at the left).
class Toggle : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(Toggle)

public:
    Toggle() = default;
    Toggle(const Toggle&) = default;

    Ref<Graphic> graphic;
    Ref<Graphic> offGraphic;
    UnityEvent<bool> onValueChanged;

    bool isOn() const { return m_isOn; }
    // Runs onValueChanged with the new state when the state changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(PointerEventData& eventData) override;

private:
    bool m_isOn = true;
};

}  // namespace engine
