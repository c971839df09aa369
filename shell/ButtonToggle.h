#pragma once
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/image/Forward.h"
#include "engine/ui/Forward.h"

// An on/off image button. A switching toggle flips on every click; one that cannot switch
// turns on once and then ignores clicks. Clicks compare the state with the one remembered at
// registration (or at the last click), so writing isOn from code does not count as a click.
class ButtonToggle : public engine::Component {
    ENGINE_COMPONENT(ButtonToggle)

public:
    std::shared_ptr<engine::Sprite> ImgOn;
    std::shared_ptr<engine::Sprite> ImgOff;
    engine::Ref<engine::Image> SwitchImage;
    bool IsCanSwitch = false;

    bool isOn() const { return m_isOn; }
    // The state clicks compare with: the one remembered at registration or at the last click.
    bool PreviousState() const { return m_previousState; }
    // Shows the state's image; remembers nothing and calls nothing.
    void SetIsOn(bool value);
    void SetActive(bool value);
    void SetIsInteractable(bool value);
    void SetIsEnable(bool value);

    // Registers the callback; with SetDefaultValue the state is inverted first. The state
    // afterwards is the one clicks compare with.
    void OnClick(std::function<void(bool)> OnClick, bool SetDefaultValue);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnButtonClicked();
    void Switch();

    bool m_previousState = false;
    bool m_isOn = true;
    std::function<void(bool)> m_onClick;
};
