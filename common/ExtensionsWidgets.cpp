/*
 * Small operations on widgets and scene objects: colouring labels and images, testing their text,
 * adding a press handler and copying a transform's state. Text tests and colour codes come from
 * the shared text helpers, and nothing is kept between calls. Both ToColor overloads return the
 * widget they were given, so calls can be chained.
 */
#include "common/ExtensionsWidgets.h"

#include <memory>

#include "common/Extensions.h"
#include "engine/core/GameObject.h"
#include "engine/image/ColorUtility.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Orvel::Library::Extensions {

engine::Text& ToColor(engine::Text& value) {
    // The minus is looked for anywhere in the text, which is not read as a number: "-5" and "1-2"
    // both turn red, and an empty label turns green.
    value.SetColor(value.text.find('-') != std::string::npos ? engine::Color(1, 0, 0, 1)
                                                             : engine::Color(0, 1, 0, 1));
    return value;
}

engine::Image& ToColor(engine::Image& image, Colors color) {
    engine::Color parsed;
    if (engine::ColorUtility::TryParseHtmlString(ColorCode(color), parsed)) image.SetColor(parsed);
    return image;
}

bool IsNullOrEmpty(const engine::Text& textField) {
    // The argument is plain text here, so this picks the text overload and does not call itself.
    return IsNullOrEmpty(textField.text);
}

bool IsNullOrEmpty(const engine::InputField& textField) {
    return IsNullOrEmpty(textField.text());
}

void ToAddEvent(engine::GameObject& obj, engine::EventTriggerType, std::function<void()> callback) {
    auto* trigger = obj.AddComponent<engine::EventTrigger>();
    auto entry = std::make_shared<engine::EventTrigger::Entry>();
    entry->eventID = engine::EventTriggerType::PointerDown;
    entry->callback.RemoveAllListeners();
    entry->callback.AddListener([callback = std::move(callback)](engine::BaseEventData*) {
        // An empty callback is accepted; the press then does nothing.
        if (callback) callback();
    });
    trigger->triggers.push_back(std::move(entry));
}

TransformClone Clone(const engine::RectTransform& transform) {
    TransformClone clone;
    clone.position = transform.position();
    clone.localScale = transform.localScale();
    clone.rotation = Quaternion::Euler(transform.eulerAngles());
    clone.pivot = transform.pivot();
    const engine::Rect rect = transform.rect();
    // The size comes from the computed rectangle, not from a sizeDelta of the source.
    clone.sizeDelta = {rect.width, rect.height};
    return clone;
}

}  // namespace Orvel::Library::Extensions
