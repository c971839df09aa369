/*
 * Works out a canvas scale from the screen's size or density and the scaler's mode. It keeps no
 * state, so each call reads the scaler's fields afresh; Canvas::scaleFactor calls it and bounds
 * the result below at 0.01.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float UnitsPerInch(CanvasScaler::Unit unit) {
    switch (unit) {
        case CanvasScaler::Unit::Centimeters:
            return 2.54f;
        case CanvasScaler::Unit::Millimeters:
            return 25.4f;
        case CanvasScaler::Unit::Inches:
            return 1;
        case CanvasScaler::Unit::Points:
            return 72;
        case CanvasScaler::Unit::Picas:
            return 6;
    }
    return 72;
}

}  // namespace

float CanvasScaler::ScaleFactorFor(const Canvas::ScreenInfo& screen) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            return scaleFactor;
        case ScaleMode::ScaleWithScreenSize: {
            // A zero reference side gives infinity, or NaN for 0 / 0; the negated test below
            // catches NaN too, as comparisons with it are false.
            float width = screen.width / referenceResolution.x;
            float height = screen.height / referenceResolution.y;
            // A screen or reference without area has no ratio to match.
            if (!(width > 0 && height > 0) || std::isinf(width) || std::isinf(height)) return 1;
            switch (screenMatchMode) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
                    // Ratios 2 and 8 have logs 1 and 3; a match of 0.5 gives 2, so the scale is 4.
                    float logWidth = std::log2(width), logHeight = std::log2(height);
                    return std::exp2(logWidth + (logHeight - logWidth) * match);
                }
                case ScreenMatchMode::Expand:
                    return std::min(width, height);
                case ScreenMatchMode::Shrink:
                    return std::max(width, height);
            }
            return 1;
        }
        case ScaleMode::ConstantPhysicalSize: {
            float dpi = screen.dpi > 0 ? screen.dpi : fallbackScreenDPI;
            // At 96 dpi a point is 96 / 72, about 1.33 pixels.
            return dpi / UnitsPerInch(physicalUnit);
        }
    }
    return 1;
}

}  // namespace engine
