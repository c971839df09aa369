#pragma once
#include <string>

#include "engine/core/Forward.h"

namespace engine {

// A text picture of the UI on screen, for tests and the headless runner.
//
// One line per active object, depth first in sibling order, indented two spaces per level
// below the object dumped; inactive objects and everything under them are left out. A line
// is the object's name followed by what its enabled widgets show, in this order:
//     text="..."          a Text: its text as given, rich-text tags kept
//     input="..."         an InputField: its text
//     toggle=on|off       a Toggle
//     dropdown=N:"..."    a Dropdown: the selected index and that option's text
//     disabled            a Button, Toggle, Dropdown or InputField that is not interactable
//     alpha=0.50          a CanvasGroup whose own alpha is not 1, two decimals
// Inside quotes, a backslash, a double quote and a line feed read \\, \" and \n.
//
//     Canvas
//       Dialog alpha=0.50
//         Title text="<b>Alert</b>"
//         Row toggle=on
//         Years dropdown=0:"2024"
//           Label text="2024"
//         Ok disabled
class UIDump {
public:
    static std::string Dump(const GameObject& root);
    // Every root canvas on screen, bottom first (Canvas::Layers order).
    static std::string DumpScreen();
};

}  // namespace engine
