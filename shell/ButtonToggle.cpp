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
    _IsOn = value;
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
    _OnClick = std::move(OnClick);
    if (SetDefaultValue) SetIsOn(!isOn());
    _PreviousState = isOn();
}

void ButtonToggle::OnButtonClicked() {
    if ((IsCanSwitch && _PreviousState == isOn()) || !_PreviousState) Switch();
}

void ButtonToggle::Switch() {
    SetIsOn(!isOn());
    _PreviousState = isOn();
    // A click before anyone registered changes the state with nobody to tell.
    if (_OnClick) _OnClick(isOn());
}
