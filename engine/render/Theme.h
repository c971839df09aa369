#pragma once
#include "engine/image/Color.h"

namespace engine {

// The renderer's own look: what shows where the app paints nothing, and how widgets the app
// leaves unstyled show their state.
struct Theme {
    // Under every canvas.
    static constexpr Color background{0.11f, 0.13f, 0.17f, 1};
    // Multiplies the graphic of a widget that does not react (the usual disabled tint).
    static constexpr Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
    // Laid over the background of a toggle that is on but has no check mark of its own, as
    // the rows of an open drop-down list are.
    static constexpr Color selectedOverlay{0.22f, 0.52f, 0.95f, 0.28f};
    // Around an open drop-down list, so that it stands out from what it covers.
    static constexpr Color listOutline{0, 0, 0, 0.45f};
    // Around the background of the text field that has the focus.
    static constexpr Color focusOutline{0.22f, 0.52f, 0.95f, 1};
    // The arrow of a drop-down list without a caption (else it takes the caption's colour).
    static constexpr Color dropdownArrow{0.25f, 0.25f, 0.28f, 1};
    // Corner radius of a widget's plain background, as a fraction of its shorter side.
    static constexpr float cornerRadius = 0.2f;
    static constexpr const char* fontFamily = "DejaVu Sans";
};

}  // namespace engine
