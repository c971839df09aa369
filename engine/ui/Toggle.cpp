/*
 * Flips the switch on a click; both setters ignore an unchanged state, and a real change is
 * counted before the listeners run.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/ShownValues.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    if (m_isOn == on) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    if (m_isOn == on) return;
    m_isOn = on;
    ShownValues::Changed(this);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!m_isOn);
}

}  // namespace engine
