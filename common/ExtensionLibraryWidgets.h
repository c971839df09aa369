#pragma once
#include <functional>
#include <string>

#include "common/ExtensionLibrary.h"
#include "engine/core/Forward.h"
#include "engine/core/Routine.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Forward.h"

// The application helper set's operations on labels, scene objects and timed text.
namespace ExtensionLibrary {

// Run flag of every AnimateLoadingText routine: clearing it stops them all at their next step.
inline bool IsStartLoader = false;

// RED, GREEN and BLUE give their opaque label colours, anything else opaque white.
engine::Text& FormatColor(engine::Text& text, CustomColors customColors);
// Font size 40 for FOURTY, 60 for SIXTY, 20 for every other size.
engine::Text& FormatSize(engine::Text& text, CustomTextSize customSize);

// Same as Orvel::Library::Extensions::ToAddEvent: one more pointer-down handler on the object.
void ToAddEvent(engine::GameObject& obj, engine::EventTriggerType eventTriggerType,
                std::function<void()> callback);

// Sets IsStartLoader, then while it stays set shows ".", "..", "...", "." ... in the label,
// one step every 0.3 s; when it is cleared the label keeps its last dots. `content` is not
// shown. Start it on a host: host->StartCoroutine(AnimateLoadingText(label, text)). The routine
// also ends when the label is destroyed.
engine::Routine AnimateLoadingText(engine::Text* TxtLoadingDot, std::string content);

}  // namespace ExtensionLibrary
