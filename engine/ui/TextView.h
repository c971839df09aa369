#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// The screen as a person reads it, in text: for the headless runner and scripts. Where
// UIDump shows every object, this shows what is on screen, compactly:
//
//     Brivane Results  [Monthly Report]
//     My Markets
//     [Share]
//     [x]  45  Kalyan Morning  LAST - 12  10:30 AM  NEW
//     [x]  -   Milan Day                  01:00 PM
//     [+ Add More Markets]
//     +--------------------------------+
//     | Alert                          |
//     | Cannot connect to the service. |
//     | [Ok]                           |
//     +--------------------------------+
//
// Root canvases are read bottom layer first, each tree depth first; inactive objects, disabled
// widgets and what a canvas group makes invisible are left out. A label reads as its lines
// (rich-text tags dropped, empty lines skipped), a button with a label as [label], a toggle as
// [x] or [ ] with its labels, a text field as [its text], a drop-down list as <its choice> and,
// while open, its options below it. TextViewHint changes how an object reads: rows of cells
// (consecutive rows of as many cells line up as a table), framed boxes, screens that hide what lies under
// them, badges, and what is left out.
//
// With `colour`, bold labels and buttons are bold, badges in reverse video and toggles that
// are on green (ANSI escapes, for a terminal); the layout is the same either way.
//
// An instance keeps the last view, for a runner that prints it whenever it changes. As with
// UIDump, it is made again only when the tree's shape (GameObject::hierarchyVersion) or a value
// it read changed; a screen that stays the same costs a comparison of those values.
class TextView {
public:
    static std::string Render(bool colour = false);

    explicit TextView(bool colour = false);
    ~TextView();
    TextView(const TextView&) = delete;
    TextView& operator=(const TextView&) = delete;

    // Brings view() up to date with Render(); true when it changed.
    bool Update();
    const std::string& view() const { return m_view; }

    struct Shown;

private:
    static std::string Render(bool colour, Shown* shown);

    bool m_colour;
    std::unique_ptr<Shown> m_shown;
    std::string m_view;
    uint64_t m_version = 0;
};

}  // namespace engine
