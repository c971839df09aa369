#pragma once
#include "engine/core/Component.h"
#include "engine/core/Vector.h"
#include "engine/ui/Canvas.h"

namespace engine {

// Sets the scale factor of the root canvas on its object from the screen:
// - ConstantPixelSize: scaleFactor as it stands;
// - ScaleWithScreenSize: the screen against referenceResolution; with MatchWidthOrHeight
//   the width and height ratios are blended in log space by matchWidthOrHeight (0: width
//   only, 1: height only), so 0.5 gives their geometric mean; Expand takes the smaller ratio
//   (all of the reference fits), Shrink the larger;
// - ConstantPhysicalSize: the screen's dots per physicalUnit, from its dpi (fallbackScreenDPI
//   when unknown).
class CanvasScaler : public Component {
    ENGINE_COMPONENT(CanvasScaler)

public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
    enum class Unit { Centimeters, Millimeters, Inches, Points, Picas };

    CanvasScaler() = default;
    CanvasScaler(const CanvasScaler&) = default;

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;
    Unit physicalUnit = Unit::Points;
    float fallbackScreenDPI = 96;

    float ScaleFactorFor(const Canvas::ScreenInfo& screen) const;
};

}  // namespace engine
