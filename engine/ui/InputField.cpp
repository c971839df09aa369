/*
 * Keeps one weak, static focus shared by all fields, so at most one is being edited. Both setters
 * go through Apply, which cuts the text, stores it and updates the label and placeholder before
 * listeners hear of it.
 */
#include "engine/ui/InputField.h"

#include "engine/core/GameObject.h"
#include "engine/ui/ShownValues.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

WeakRef<InputField>& Focus() {
    static WeakRef<InputField> focus;
    return focus;
}

// Keeps whole UTF-8 sequences when cutting to a limit counted in characters.
std::string Limit(std::string text, int limit) {
    if (limit <= 0) return text;
    int characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes are not counted. With limit 2, "aéb" is cut at byte 3, where the
        // third character starts, leaving "aé".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (characters++ == limit) return text.substr(0, i);
    }
    return text;
}

}  // namespace

void InputField::OnDisable() {
    DeactivateInputField();
}

void InputField::SetText(std::string text) {
    Apply(std::move(text), true);
}

void InputField::SetTextWithoutNotify(std::string text) {
    Apply(std::move(text), false);
}

bool InputField::isFocused() const {
    return Focus().Get() == this;
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || isFocused()) return;
    // The other field's onEndEdit runs before this one takes the focus.
    if (InputField* other = focused()) other->DeactivateInputField();
    Focus() = this;
}

void InputField::DeactivateInputField() {
    if (!isFocused()) return;
    // Reset first, so a listener that deactivates the field again does not run onEndEdit twice.
    Focus().Reset();
    onEndEdit.Invoke(m_text);
}

InputField* InputField::focused() {
    return Focus().Get();
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::Apply(std::string text, bool notify) {
    text = Limit(std::move(text), characterLimit);
    bool changed = text != m_text;
    m_text = std::move(text);
    if (changed) ShownValues::Changed(this);
    // Refreshed even when the text is unchanged, which brings a newly assigned label into line.
    if (Text* shown = textComponent.Get()) shown->text = m_text;
    if (Graphic* hint = placeholder.Get()) hint->SetEnabled(m_text.empty());
    if (changed && notify) onValueChanged.Invoke(m_text);
}

}  // namespace engine
