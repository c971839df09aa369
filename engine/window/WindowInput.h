#pragma once
#include <string_view>

#include "engine/core/Vector.h"
#include "engine/ui/Input.h"

namespace engine {

// The desktop window's input, as the UI receives it. Presses and releases of the pointer
// become EventSystem::PointerDown / PointerUp at the screen point under the pointer (see
// WindowLayout, the screen being Screen::width × Screen::height), so a click is a press and a
// release on the same widget, as on the phone. Moves while the button is held drag (a list
// scrolls with the pointer), and the wheel scrolls what is under the pointer. Keys go to Input (Escape is the
// back key); typing goes to the focused text field. Closing the window asks the application to quit. Kept
// apart from SDL, so that tests drive it without a display.
class WindowInput {
public:
    static void PointerDown(Vector2 windowPoint, Vector2 windowSize);
    static void PointerMove(Vector2 windowPoint, Vector2 windowSize);
    static void PointerUp(Vector2 windowPoint, Vector2 windowSize);
    // Wheel notches (y > 0: away from the user) with the pointer at windowPoint.
    static void Scroll(Vector2 windowPoint, Vector2 windowSize, Vector2 notches);
    // Return also ends the edit of the focused field; Backspace deletes its last character.
    // Outside a field the keys move and use the keyboard's focus (see KeyboardFocus): Tab and
    // Shift-Tab, the arrows, Enter and Space; Escape closes an open drop-down list first, and is
    // the back key otherwise.
    static void KeyDown(KeyCode key, bool shift = false);
    static void TypeText(std::string_view text);
    static void CloseRequested();
    // A minimised or hidden window is the desktop's app in the background: the application
    // pauses, as a phone app does when the user leaves it, and resumes when it is shown again.
    static void Backgrounded(bool background);
};

}  // namespace engine
