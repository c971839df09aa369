/*
 * Checks that a horizontal layout group centres its active children as one block, and centres them
 * anew when one is hidden. Positions are read after a frame has been advanced, since that is when
 * the test expects the layout to have been applied.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// A dialog's button row, 900 wide on a 1000 x 1000 screen: one button sits in the middle,
// two share it evenly, a hidden one takes no room.
TEST(HorizontalLayoutGroupTest, CentresTheShownChildrenAsAGroup) {
    Engine::Reset();
    Canvas::SetScreenSource([] { return Canvas::ScreenInfo{1000, 1000, 0}; });
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* buttons = GameObject::Create("Buttons", canvas->transform());
    RectTransform::Add(buttons, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 100}, {900, 120});
    // With a spacing of 60 the two buttons take 390 + 60 + 390 = 840, so the block reaches 420 to
    // either side of the screen's middle at 500: from 80 to 920.
    buttons->AddComponent<HorizontalLayoutGroup>(60.0f);
    GameObject* left = GameObject::Create("BtnLeft", buttons->transform());
    auto* leftRect = RectTransform::Add(left, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {390, 120});
    GameObject* right = GameObject::Create("BtnRight", buttons->transform());
    auto* rightRect = RectTransform::Add(right, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {390, 120});

    Engine::AdvanceFrames(1);
    EXPECT_FLOAT_EQ(leftRect->worldRect().xMin(), 500 - 420);
    EXPECT_FLOAT_EQ(rightRect->worldRect().xMax(), 500 + 420);
    EXPECT_FLOAT_EQ(leftRect->worldRect().height, 120);

    left->SetActive(false);
    Engine::AdvanceFrames(1);
    // The hidden button takes its spacing with it: 390 alone is 195 to either side, from 305 to
    // 695.
    EXPECT_FLOAT_EQ(rightRect->worldRect().xMin(), 500 - 195);
    EXPECT_FLOAT_EQ(rightRect->worldRect().width, 390);
    Engine::Reset();
    Canvas::SetScreenSource({});
}

}  // namespace
}  // namespace engine
