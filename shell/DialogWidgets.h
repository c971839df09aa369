#pragma once
#include <string>

#include "engine/core/Forward.h"
#include "engine/ui/Forward.h"

// Small steps the overlays share.
namespace DialogWidgets {

// Shows or hides a widget's object; a missing widget is skipped.
void SetShown(engine::Component* widget, bool shown);
// Sets the label of a button: the text of its first child.
void SetButtonLabel(engine::Component* button, const std::string& label);
// The dialogs' open and close: the panel slides in from the left with the dialog's object
// activated at once, and slides out to the right before the object is deactivated.
void OpenDialog(engine::Component* dialog, engine::RectTransform* panel);
void CloseDialog(engine::Component* dialog, engine::RectTransform* panel);

}  // namespace DialogWidgets
