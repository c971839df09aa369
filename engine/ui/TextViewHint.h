#pragma once
#include "engine/core/Component.h"

namespace engine {

// How an object and what lies under it read in the screen's text view (see TextView). An
// object without a hint reads as its widgets and labels do.
enum class TextViewRole {
    // Not in the view: what changes all the time and says little (a clock, animated dots).
    Skip,
    // One line of cells: the object's own toggle, then each label, button and toggle under it;
    // consecutive rows of as many cells line up as a table. A hidden label keeps its cell, empty.
    Row,
    // Covers the screen: what was read before it is hidden.
    Screen,
    // A framed block, as a dialog's panel is.
    Box,
    // Stands out (reverse video on a terminal), as a small badge does.
    Badge,
};

class TextViewHint : public Component {
    ENGINE_COMPONENT(TextViewHint)

public:
    TextViewHint() = default;
    explicit TextViewHint(TextViewRole role) : role(role) {}
    TextViewHint(const TextViewHint&) = default;

    TextViewRole role = TextViewRole::Skip;
};

}  // namespace engine
