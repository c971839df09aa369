/*
 * Changes label colours and sizes, forwards event hookups to the Extensions helpers and animates
 * loading dots. The animation is steered through the shared IsStartLoader flag, which it raises
 * itself and which is cleared from outside to stop it.
 */
#include "common/ExtensionLibraryWidgets.h"

#include "common/ExtensionsWidgets.h"
#include "engine/core/Object.h"
#include "engine/image/Color.h"
#include "engine/ui/Text.h"

namespace ExtensionLibrary {

// These label colours are separate from the codes ToCustomFormatString writes: RED is 255, 0, 0
// here and #C80000 there.
engine::Text& FormatColor(engine::Text& text, CustomColors customColors) {
    switch (customColors) {
        case CustomColors::RED:
            text.SetColor(engine::Color32(255, 0, 0, 255));
            break;
        case CustomColors::GREEN:
            text.SetColor(engine::Color32(0, 255, 0, 255));
            break;
        case CustomColors::BLUE:
            text.SetColor(engine::Color32(51, 252, 255, 255));
            break;
        default:
            text.SetColor(engine::Color32(255, 255, 255, 255));
            break;
    }
    return text;
}

engine::Text& FormatSize(engine::Text& text, CustomTextSize customSize) {
    switch (customSize) {
        case CustomTextSize::FOURTY:
            text.fontSize = 40;
            break;
        case CustomTextSize::SIXTY:
            text.fontSize = 60;
            break;
        default:
            text.fontSize = 20;
            break;
    }
    return text;
}

void ToAddEvent(engine::GameObject& obj, engine::EventTriggerType eventTriggerType,
                std::function<void()> callback) {
    Orvel::Library::Extensions::ToAddEvent(obj, eventTriggerType, std::move(callback));
}

engine::Routine AnimateLoadingText(engine::Text* TxtLoadingDot, std::string) {
    engine::WeakRef<engine::Text> label(TxtLoadingDot);
    // The flag is shared, so a new start also keeps alive an older routine that has not yet seen
    // it cleared.
    IsStartLoader = true;
    int dots = 1;
    while (IsStartLoader) {
        // Looked up anew at each step because the label can be destroyed during the wait.
        engine::Text* text = label.Get();
        if (!text) co_return;
        text->text = std::string(static_cast<size_t>(dots), '.');
        // Cycles through 1, 2, 3 and back to 1.
        dots = dots % 3 + 1;
        co_await engine::WaitForSeconds{0.3};
    }
}

}  // namespace ExtensionLibrary
