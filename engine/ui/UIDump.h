#pragma once
#include <cstdint>
#include <memory>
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
//
// An instance keeps the screen's dump for a runner that shows it whenever it changes: the dump
// is made again only when the tree's shape (GameObject::hierarchyVersion) or a value it shows
// changed, so watching a screen that stays the same costs a comparison of those values.
class UIDump {
public:
    static std::string Dump(const GameObject& root);
    // Every root canvas on screen, bottom first (Canvas::Layers order).
    static std::string DumpScreen();

    UIDump();
    ~UIDump();
    UIDump(const UIDump&) = delete;
    UIDump& operator=(const UIDump&) = delete;

    // Brings screen() up to date with DumpScreen(); true when it changed.
    bool Update();
    const std::string& screen() const { return m_screen; }

private:
    struct Shown;
    static void DumpObject(const GameObject& object, int depth, std::string& out, Shown* shown);
    static std::string DumpScreen(Shown* shown);

    std::unique_ptr<Shown> m_shown;
    std::string m_screen;
    uint64_t m_version = 0;
};

}  // namespace engine
