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
    // Around an open drop-down list and under it, so that it stands out from what it covers.
    static constexpr Color listOutline{0.62f, 0.68f, 0.80f, 1};
    static constexpr Color listShadow{0, 0, 0, 0.55f};
    static constexpr float shadowReach = 18;  // pixels
    // Around the widget that has the keyboard's focus (and the text field being edited): a
    // ring a little outside its edge, in pixels.
    static constexpr Color focusOutline{0.49f, 0.83f, 0.99f, 1};
    static constexpr float focusWidth = 4;
    static constexpr float focusGap = 4;
    // The arrow of a drop-down list without a caption (else it takes the caption's colour).
    static constexpr Color dropdownArrow{0.25f, 0.25f, 0.28f, 1};
    // Corner radius of a widget's plain background and of a rounded image, as a fraction of
    // its shorter side (a pill's is a half).
    static constexpr float cornerRadius = 0.2f;
    // ... but no more than this, in the units of the image's rectangle.
    static constexpr float maxCornerRadius = 32;
    static constexpr const char* fontFamily = "DejaVu Sans";
};

}  // namespace engine
