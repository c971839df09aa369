/*
 * Keeps an on/off state, shows its image and reports clicks to one registered callback.
 * OnButtonClicked decides whether a click counts, and Switch then flips the state, remembers it
 * and calls back. Register through OnClick first, since that also sets the remembered state.
 */
#include "shell/ButtonToggle.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

void ButtonToggle::OnEnable() {
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.AddListener({this, &ButtonToggle::OnButtonClicked});
}

void ButtonToggle::OnDisable() {
    if (auto* button = GetComponent<engine::Button>()) button->onClick.RemoveAllListeners();
}

void ButtonToggle::SetIsOn(bool value) {
    m_isOn = value;
    if (SwitchImage) SwitchImage->sprite = value ? ImgOn : ImgOff;
}

void ButtonToggle::SetActive(bool value) {
    gameObject()->SetActive(value);
}

void ButtonToggle::SetIsInteractable(bool value) {
    if (auto* button = GetComponent<engine::Button>()) button->interactable = value;
}

void ButtonToggle::SetIsEnable(bool value) {
    if (auto* button = GetComponent<engine::Button>()) button->SetEnabled(value);
}

void ButtonToggle::OnClick(std::function<void(bool)> OnClick, bool SetDefaultValue) {
    m_onClick = std::move(OnClick);
    if (SetDefaultValue) SetIsOn(!isOn());
    m_previousState = isOn();
}

void ButtonToggle::OnButtonClicked() {
    // Example without IsCanSwitch: registering with SetDefaultValue turns the initial on to off
    // and remembers off. The first click passes through the second test and remembers on; later
    // clicks then fail both tests.
    if ((IsCanSwitch && m_previousState == isOn()) || !m_previousState) Switch();
}

void ButtonToggle::Switch() {
    SetIsOn(!isOn());
    m_previousState = isOn();
    // A click before anyone registered changes the state with nobody to tell.
    if (m_onClick) m_onClick(isOn());
}
