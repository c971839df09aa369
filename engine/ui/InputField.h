#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UnityEvent.h"

namespace engine {

class Text;

// A one-line text entry. A click focuses it while interactable; typed text (EventSystem::
// TypeText) goes to the focused field; focus ends with EventSystem::Submit, a press anywhere
// else, or DeactivateInputField, and then onEndEdit runs with the text. textComponent shows
// the text; placeholder is shown while it is empty.
class InputField : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(InputField)

public:
    InputField() = default;
    InputField(const InputField&) = default;

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;  // 0: none
    UnityEvent<const std::string&> onValueChanged;
    UnityEvent<const std::string&> onEndEdit;

    const std::string& text() const { return m_text; }
    // Cut to characterLimit; runs onValueChanged when the text changes.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);

    bool isFocused() const;
    void ActivateInputField();
    void DeactivateInputField();
    // The field that has the focus, if any.
    static InputField* focused();

    void OnPointerClick(PointerEventData& eventData) override;

protected:
    void OnDisable() override;

private:
    void Apply(std::string text, bool notify);

    std::string m_text;
};

}  // namespace engine
