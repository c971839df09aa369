#pragma once
#include "engine/ui/Forward.h"

namespace engine {

enum class FocusMove { Next, Previous, Up, Down };

// The widget the keyboard works on, for a desktop user (the renderer rings it). The widgets it
// can go to are those a tap could reach now: interactable buttons, toggles, drop-down lists and
// text fields that show something, whose centre is not covered (by a dialog, a loader, an open
// drop-down list's blocker) or, in a scrolled list, whose list is not covered. They are in
// reading order: top to bottom, then left to right.
//
//     Tab / Shift-Tab   Move(Next) / Move(Previous): the next or previous one, round again
//     Up / Down         Move(Up) / Move(Down): the nearest one above or below, in a list the
//                       neighbouring row; a row out of sight is scrolled into view
//     Left / Right      as Shift-Tab / Tab
//     Enter / Space     Press(): a click at its centre, as a tap makes; a drop-down list that
//                       opens takes the focus to its chosen option, and an option picked gives it
//                       back to the list
//     Escape            Cancel(): closes an open drop-down list, the focus back on it; without
//                       one it is the back key's
// A press of the pointer puts the focus away: the ring shows only while the keyboard is used.
class KeyboardFocus {
public:
    static Selectable* current();
    static void Set(Selectable* widget);
    static void Clear();
    static void Move(FocusMove move);
    // False when nothing has the focus.
    static bool Press();
    // False when there was no open drop-down list to close.
    static bool Cancel();
};

}  // namespace engine
