#pragma once
#include <functional>

#include "common/Colors.h"
#include "common/TransformClone.h"
#include "engine/core/Forward.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Forward.h"

// The shared helper library's operations on widgets and scene objects.
namespace Orvel::Library::Extensions {

// The label turns opaque red when its text holds a "-", otherwise opaque green.
engine::Text& ToColor(engine::Text& value);
// The image takes the colour `color` names, alpha included; a code that does not parse
// leaves it as it was.
engine::Image& ToColor(engine::Image& image, Colors color);

bool IsNullOrEmpty(const engine::Text& textField);
bool IsNullOrEmpty(const engine::InputField& textField);

// Adds one more event trigger to the object with one entry that calls `callback` when a
// pointer is pressed on it, whatever `eventTriggerType` says. Earlier handlers stay.
void ToAddEvent(engine::GameObject& obj, engine::EventTriggerType eventTriggerType,
                std::function<void()> callback);

// World position, local scale, world rotation, pivot and the rectangle's current size.
TransformClone Clone(const engine::RectTransform& transform);

}  // namespace Orvel::Library::Extensions
