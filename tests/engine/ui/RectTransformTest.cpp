/*
 * Checks how a RectTransform works out its rectangle from anchors, pivot, anchored position and
 * size delta, and how parents and canvases affect the result. The fixture builds a 400 x 200 panel
 * without a canvas, and most tests hang a child from it and compare its world rectangle with
 * numbers worked out by hand. Later tests set a screen source and add canvases, where scale and
 * screen size come in. Rectangles are given as the lower-left corner followed by width and height.
 */
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"

namespace engine {
namespace {

// Compares within a thousandth, since scaling and rotation leave small rounding errors in the
// floats.
void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

class RectTransformTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        // Removes any screen source, so tests that need a screen have to set their own.
        Canvas::SetScreenSource({});
        // A 400 x 200 panel whose local space is world space.
        panel = RectTransform::Add(GameObject::Create("Panel"), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 200});
    }
    void TearDown() override { Canvas::SetScreenSource({}); }

    RectTransform* Child(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 position,
                         Vector2 size) {
        return RectTransform::Add(GameObject::Create("Child", panel), anchorMin, anchorMax, pivot, position,
                                  size);
    }

    RectTransform* panel = nullptr;
};

struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    // The rectangle in world space, which matches the panel's own space as long as the panel is
    // neither moved, scaled nor turned.
    Rect expected;
};

class RectTransformLayout : public RectTransformTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(RectTransformLayout, PlacesTheRectangleByAnchorsPivotAndOffsets) {
    const LayoutCase& c = GetParam();
    RectTransform* child = Child(c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition, c.sizeDelta);
    ExpectRect(child->worldRect(), c.expected);
}

// The size is the span between the anchors plus the size delta, and the pivot lies at the anchor
// point plus the anchored position. TopRight: (400, 200) plus (-10, -20) puts the upper-right
// corner at (390, 180), and taking off 100 x 50 gives (290, 130). StretchedWithInsets: 400 - 20 =
// 380 by 200 - 40 = 160 around the centre (200, 100) starts at (10, 20). TopBar: its top edge is
// at 200 - 10 = 190, and 30 less is 160.
INSTANTIATE_TEST_SUITE_P(
    AnchorsAndPivots, RectTransformLayout,
    testing::Values(
        LayoutCase{
            "Centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {150, 75, 100, 50}},
        LayoutCase{"BottomLeft", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        LayoutCase{"TopRight", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {290, 130, 100, 50}},
        LayoutCase{
            "StretchedWithInsets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 380, 160}},
        LayoutCase{"TopBar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 30}, {0, 160, 400, 30}},
        LayoutCase{
            "RightEdgePivot", {0, 0.5f}, {0, 0.5f}, {1, 0.5f}, {250, 0}, {100, 20}, {150, 90, 100, 20}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST_F(RectTransformTest, FollowsItsParentsSizeThroughStretchedAnchors) {
    RectTransform* child = Child({0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 40});
    // The child was placed first, so its width has to follow the panel's new one: a span of 600
    // plus a delta of 0.
    panel->SetSizeDelta({600, 200});
    ExpectRect(child->worldRect(), {0, 0, 600, 40});
}

TEST_F(RectTransformTest, SetSizeWithCurrentAnchorsGivesTheRequestedSize) {
    RectTransform* stretched = Child({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    stretched->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    stretched->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 50);
    // The anchors span the 400 x 200 panel, so the delta has to make up the difference: 100 - 400
    // = -300 and 50 - 200 = -150.
    EXPECT_EQ(stretched->sizeDelta(), Vector2(-300, -150));
    // The local rectangle is measured from the pivot, here the centre, so it starts at minus half
    // the size.
    ExpectRect(stretched->rect(), {-50, -25, 100, 50});
}

TEST_F(RectTransformTest, OffsetsInsetAStretchedRectangle) {
    RectTransform* stretched = Child({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    stretched->SetOffsetMin({10, 20});
    stretched->SetOffsetMax({-30, -40});
    // The offsets are measured from the anchored corners: the lower-left goes to (10, 20) and the
    // upper-right to (400 - 30, 200 - 40) = (370, 160), which leaves 360 x 140.
    ExpectRect(stretched->worldRect(), {10, 20, 360, 140});
    EXPECT_EQ(stretched->offsetMin(), Vector2(10, 20));
}

TEST_F(RectTransformTest, WorldPositionRoundTripsThroughAScaledRotatedParent) {
    panel->SetLocalScale({2, 2, 1});
    panel->SetLocalEulerAngles({0, 0, 90});
    RectTransform* child = Child({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {20, 20});
    // The panel's centre (200, 100) turned a quarter and doubled: (-200, 400); the child 20 above.
    Vector3 world = child->position();
    EXPECT_NEAR(world.x, -200, 1e-3f);
    EXPECT_NEAR(world.y, 420, 1e-3f);
    child->SetPosition({-240, 400, 0});
    // The new place is 40 to the left of the panel's centre at (-200, 400). Undoing the quarter
    // turn makes that 40 upwards in the panel's space, and undoing the scale makes it 20.
    EXPECT_NEAR(child->anchoredPosition().x, 0, 1e-3f);
    EXPECT_NEAR(child->anchoredPosition().y, 20, 1e-3f);
}

TEST_F(RectTransformTest, KeepsItsWorldPlaceWhenReparented) {
    RectTransform* child = Child({1, 1}, {1, 1}, {0.5f, 0.5f}, {-50, -50}, {20, 20});
    auto* other = RectTransform::Add(GameObject::Create("Other"), {0, 0}, {0, 0}, {0, 0}, {100, 0}, {50, 50});
    // Passing true keeps the world rectangle: the centre stays at (400 - 50, 200 - 50) = (350,
    // 150), so the lower-left corner stays at (340, 140) although the new parent's origin and size
    // differ.
    child->SetParent(other, true);
    ExpectRect(child->worldRect(), {340, 140, 20, 20});
}

TEST_F(RectTransformTest, APlainTransformUnderItFollowsItsPlace) {
    RectTransform* child = Child({1, 1}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {20, 20});
    GameObject* marker = GameObject::Create("Marker", child);
    marker->transform()->SetLocalPosition({5, 0, 0});
    // The child's pivot lies on the panel's corner (400, 200), and the marker's local position
    // counts from that pivot, not from the child's lower-left corner.
    EXPECT_EQ(marker->transform()->position(), Vector3(405, 200, 0));
}

TEST_F(RectTransformTest, ARootCanvasCoversTheScreenAtItsScale) {
    Canvas::SetScreenSource([] { return Canvas::ScreenInfo{1080, 2340, 0}; });
    GameObject* root = GameObject::Create("Canvas");
    auto* canvasRect = root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    // At 1 the height alone sets the scale: 2340 / 1920 = 1.21875.
    scaler->matchWidthOrHeight = 1;

    ExpectRect(canvasRect->worldRect(), {0, 0, 1080, 2340});
    // The world rectangle is in pixels, while the local one is in canvas units: 2340 pixels at
    // that scale are 1920 units.
    EXPECT_NEAR(canvasRect->rect().height, 1920, 1e-2f);
    // A 100-unit top bar is 121.875 pixels tall.
    RectTransform* bar = RectTransform::Add(GameObject::Create("Bar", canvasRect), {0, 1}, {1, 1}, {0.5f, 1},
                                            {0, 0}, {0, 100});
    ExpectRect(bar->worldRect(), {0, 2340 - 121.875f, 1080, 121.875f});
}

TEST_F(RectTransformTest, AReparentedObjectFindsItsNewCanvas) {
    Canvas::SetScreenSource([] { return Canvas::ScreenInfo{1000, 2000, 0}; });
    // Builds a root canvas with a fixed scale factor, so that the same 100 units come out at
    // different pixel sizes.
    auto rootCanvas = [](const char* name, float scale) {
        auto* rect = GameObject::Create(name)->AddComponent<RectTransform>();
        rect->gameObject()->AddComponent<Canvas>()->SetScaleFactor(scale);
        return rect;
    };
    RectTransform* small = rootCanvas("Small", 1);
    RectTransform* large = rootCanvas("Large", 2);
    // A 100-unit square at the lower-left corner of its canvas.
    RectTransform* square =
        RectTransform::Add(GameObject::Create("Square", small), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100});
    ExpectRect(square->worldRect(), {0, 0, 100, 100});

    // Passing false keeps the local layout values instead of the world place, so the 100 units
    // become 200 pixels under the canvas at scale 2.
    square->SetParent(large, false);
    ExpectRect(square->worldRect(), {0, 0, 200, 200});

    // Alone it is laid out in world space, until a canvas of its own makes it cover the screen.
    square->SetParent(nullptr, false);
    ExpectRect(square->worldRect(), {0, 0, 100, 100});
    square->gameObject()->AddComponent<Canvas>();
    ExpectRect(square->worldRect(), {0, 0, 1000, 2000});

    // Under a canvas its own no longer drives it, until that canvas is switched off.
    square->SetParent(small, false);
    ExpectRect(square->worldRect(), {0, 0, 100, 100});
    // The parent canvas component is switched off, not its object, so the square stays active and
    // its own canvas counts as the root again.
    small->GetComponent<Canvas>()->SetEnabled(false);
    ExpectRect(square->worldRect(), {0, 0, 1000, 2000});
}

}  // namespace
}  // namespace engine
