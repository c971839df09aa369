/*
 * Checks the scale a CanvasScaler computes for a given screen, then that it drives the canvas on
 * its own object. The parameterised part needs no objects: it fills in a bare scaler and passes
 * the screen to ScaleFactorFor. The last test goes through Canvas, whose screen source is replaced
 * for its duration.
 */
#include "engine/ui/CanvasScaler.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

using ScaleMode = CanvasScaler::ScaleMode;
using Match = CanvasScaler::ScreenMatchMode;
using Unit = CanvasScaler::Unit;

struct ScaleCase {
    const char* name;
    ScaleMode mode;
    Match match;
    float matchWidthOrHeight;
    Unit unit;
    Canvas::ScreenInfo screen;
    float expected;
};

class CanvasScalerFactor : public testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScalerFactor, ComputesTheStandardScale) {
    const ScaleCase& c = GetParam();
    CanvasScaler scaler;
    scaler.uiScaleMode = c.mode;
    // Set in every case, though just the ConstantPixelSize mode answers with it; the other modes
    // must ignore it.
    scaler.scaleFactor = 2;
    scaler.referenceResolution = {1080, 1920};
    scaler.screenMatchMode = c.match;
    scaler.matchWidthOrHeight = c.matchWidthOrHeight;
    scaler.physicalUnit = c.unit;
    EXPECT_NEAR(scaler.ScaleFactorFor(c.screen), c.expected, 1e-4f);
}

// Width, height and dpi, where a dpi of 0 means unknown.
constexpr Canvas::ScreenInfo kTallPhone{1080, 2340, 0};

// Against 1080 x 1920 the tall phone gives 1080 / 1080 = 1 by width and 2340 / 1920 = 1.21875 by
// height; matching half way gives sqrt(1 * 1.21875) = 1.10397. With a width of 540 the ratios are
// 0.5 and 1.21875: Expand takes the smaller, Shrink the larger. The physical modes divide dpi by
// units per inch: 144 / 72 = 2 for points, 254 / 2.54 = 100 for centimetres, and an unknown dpi
// counts as 96.
INSTANTIATE_TEST_SUITE_P(
    Modes, CanvasScalerFactor,
    testing::Values(
        ScaleCase{"MatchWidth", ScaleMode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0, Unit::Points,
                  kTallPhone, 1},
        ScaleCase{"MatchHeight", ScaleMode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 1, Unit::Points,
                  kTallPhone, 1.21875f},
        ScaleCase{"MatchHalfWayIsTheGeometricMean", ScaleMode::ScaleWithScreenSize, Match::MatchWidthOrHeight,
                  0.5f, Unit::Points, kTallPhone, 1.1039701f},
        ScaleCase{
            "Expand", ScaleMode::ScaleWithScreenSize, Match::Expand, 0, Unit::Points, {540, 2340, 0}, 0.5f},
        ScaleCase{"Shrink",
                  ScaleMode::ScaleWithScreenSize,
                  Match::Shrink,
                  0,
                  Unit::Points,
                  {540, 2340, 0},
                  1.21875f},
        ScaleCase{"NoScreenAreaScalesByOne",
                  ScaleMode::ScaleWithScreenSize,
                  Match::MatchWidthOrHeight,
                  0.5f,
                  Unit::Points,
                  {0, 0, 0},
                  1},
        ScaleCase{"ConstantPixelSize", ScaleMode::ConstantPixelSize, Match::MatchWidthOrHeight, 0,
                  Unit::Points, kTallPhone, 2},
        ScaleCase{"PhysicalPoints",
                  ScaleMode::ConstantPhysicalSize,
                  Match::MatchWidthOrHeight,
                  0,
                  Unit::Points,
                  {1080, 2340, 144},
                  2},
        ScaleCase{"PhysicalWithUnknownDpiUsesTheFallback", ScaleMode::ConstantPhysicalSize,
                  Match::MatchWidthOrHeight, 0, Unit::Inches, kTallPhone, 96},
        ScaleCase{"PhysicalCentimetres",
                  ScaleMode::ConstantPhysicalSize,
                  Match::MatchWidthOrHeight,
                  0,
                  Unit::Centimeters,
                  {1080, 2340, 254},
                  100}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST(CanvasScaler, DrivesTheScaleOfItsCanvasOnlyWhileEnabled) {
    Engine::Reset();
    Canvas::SetScreenSource([] { return kTallPhone; });
    GameObject* root = GameObject::Create("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    // The canvas's own factor: hidden while the scaler is enabled, it must come back unchanged
    // when the scaler is disabled.
    canvas->SetScaleFactor(3);
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 1;
    EXPECT_NEAR(canvas->scaleFactor(), 1.21875f, 1e-5f);
    scaler->SetEnabled(false);
    EXPECT_EQ(canvas->scaleFactor(), 3);
    // The source is shared by all canvases, so it is emptied here to keep the phone's size out of
    // later tests.
    Canvas::SetScreenSource({});
}

}  // namespace
}  // namespace engine
