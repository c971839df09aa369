/*
 * Drives the shell's open, close and dialog pop animations on one bare panel and checks its
 * position, scale and image alpha at chosen moments. Each test starts an animation and then moves
 * engine time on with Advance or AdvanceFrames, so a check made before the first advance sees just
 * what the starting call did at once. SetUp gives every test a fresh panel without an Image, and
 * the tests about fading or alpha add one.
 */
#include "shell/AnimationController.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/device/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

class AnimationControllerTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        panel = engine::GameObject::Create("Panel")->AddComponent<engine::RectTransform>();
    }

    engine::Image* AddImage(float alpha) {
        auto* image = panel->gameObject()->AddComponent<engine::Image>();
        image->SetColor({1, 1, 1, alpha});
        return image;
    }

    float X() const { return panel->anchoredPosition().x; }
    float Scale() const { return panel->localScale().x; }

    engine::RectTransform* panel = nullptr;
    std::vector<std::string> calls;
};

TEST_F(AnimationControllerTest, ASlideInCallsOpenBeforeItsFirstFrameAndEndsAtZeroAfterSpeed) {
    const float width = static_cast<float>(engine::Screen::width());
    struct Case {
        AnimationStyle style;
        float from;
    };
    for (Case c : {Case{AnimationStyle::LeftSlide, -width}, Case{AnimationStyle::RightSlide, width}}) {
        // A leftover scale other than 1 shows that a slide resets the scale itself, before any
        // time passes.
        panel->SetLocalScale({0.3f, 0.3f, 0.3f});
        // 1 is neither start position, so the check below fails if the callback has not run inside
        // OpenAnimate.
        float xWhenOpened = 1;
        AnimationController::OpenAnimate(panel, c.style, [&] { xWhenOpened = X(); });
        EXPECT_EQ(xWhenOpened, c.from);
        EXPECT_EQ(Scale(), 1);
        engine::Engine::Advance(0.2);
        EXPECT_NE(X(), c.from);
        EXPECT_NE(X(), 0);
        // 0.2 + 0.15 = 0.35 s, the full length of the slide.
        engine::Engine::Advance(0.15);
        EXPECT_FLOAT_EQ(X(), 0);
    }
}

TEST_F(AnimationControllerTest, APopOpenCallsOpenWhenItStartsAndGrowsFromHalfSize) {
    // Off centre on purpose: the pop has to bring the panel back to x = 0 itself.
    panel->SetAnchoredPosition({500, 0});
    int opened = 0;
    AnimationController::OpenAnimate(panel, AnimationStyle::Pop, [&] { ++opened; });
    EXPECT_EQ(opened, 0);
    // Unlike a slide, a pop calls back with its first frame and not inside OpenAnimate.
    engine::Engine::AdvanceFrames(1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(X(), 0);
    EXPECT_LT(Scale(), 1);
    EXPECT_EQ(panel->localScale().z, 1);
    engine::Engine::Advance(0.35);
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_EQ(opened, 1);
}

TEST_F(AnimationControllerTest, OpeningDuringASlideOutStopsTheCloseAndItsCallback) {
    AnimationController::OpenAnimate(panel, AnimationStyle::LeftSlide);
    // Longer than the 0.35 s slide, so the close starts from a panel at rest.
    engine::Engine::Advance(0.4);
    bool closed = false;
    AnimationController::CloseAnimate(panel, AnimationStyle::RightSlide, [&] { closed = true; });
    // The slide out is still under way here. The full second after reopening would let a close
    // that was not stopped finish and call back.
    engine::Engine::Advance(0.1);
    AnimationController::OpenAnimate(panel, AnimationStyle::LeftSlide);
    engine::Engine::Advance(1);
    EXPECT_FALSE(closed);
    EXPECT_FLOAT_EQ(X(), 0);
}

TEST_F(AnimationControllerTest, ASlideOutEndsOneScreenAwayAndThenCallsClose) {
    const float width = static_cast<float>(engine::Screen::width());
    for (auto [style, to] :
         {std::pair{AnimationStyle::LeftSlide, -width}, std::pair{AnimationStyle::RightSlide, width}}) {
        // The case before leaves the panel one screen away, so it goes back to the centre first.
        panel->SetAnchoredPosition({0, 0});
        bool closed = false;
        AnimationController::CloseAnimate(panel, style, [&] { closed = true; });
        // Just short of 0.35 s: the callback must wait for the end of the slide.
        engine::Engine::Advance(0.3);
        EXPECT_FALSE(closed);
        engine::Engine::Advance(0.05);
        EXPECT_TRUE(closed);
        EXPECT_FLOAT_EQ(X(), to);
    }
}

TEST_F(AnimationControllerTest, APopCloseSwellsThenShrinksAndFadesTheImage) {
    engine::Image* image = AddImage(1);
    bool closed = false;
    AnimationController::CloseAnimate(panel, AnimationStyle::Pop, [&] { closed = true; });
    // Half of 0.35 s: the swell from 1 to 1.05 ends here, and the second half shrinks to 0.5.
    engine::Engine::Advance(0.175);
    EXPECT_FLOAT_EQ(Scale(), 1.05f);
    EXPECT_FALSE(closed);
    engine::Engine::Advance(0.175);
    EXPECT_TRUE(closed);
    EXPECT_FLOAT_EQ(Scale(), 0.5f);
    EXPECT_GT(image->color().a, 0.2f);  // the fade takes 0.35 / 1.5 s
    // A fade of about 0.233 s that starts with the shrink at 0.175 s ends near 0.408 s: unfinished
    // at 0.35 s, done at 0.45 s.
    engine::Engine::Advance(0.1);
    EXPECT_FLOAT_EQ(image->color().a, 0.2f);
}

TEST_F(AnimationControllerTest, APopCloseWithoutAnImageOnlyScales) {
    bool closed = false;
    AnimationController::CloseAnimate(panel, AnimationStyle::Pop, [&] { closed = true; });
    engine::Engine::Advance(0.4);
    EXPECT_TRUE(closed);
    EXPECT_FLOAT_EQ(Scale(), 0.5f);
    EXPECT_EQ(panel->GetComponent<engine::Image>(), nullptr);
}

TEST_F(AnimationControllerTest, AnUndefinedStyleOnlyResetsTheImageAlphaAndNeverCallsBack) {
    engine::Image* image = AddImage(0.3f);
    panel->SetAnchoredPosition({42, 0});
    const auto undefined = static_cast<AnimationStyle>(7);
    bool called = false;
    AnimationController::OpenAnimate(panel, undefined, [&] { called = true; });
    EXPECT_EQ(image->color().a, 1);
    // Lowered again to show that closing, unlike opening, leaves the alpha alone.
    image->SetColor({1, 1, 1, 0.3f});
    AnimationController::CloseAnimate(panel, undefined, [&] { called = true; });
    engine::Engine::Advance(1);
    EXPECT_FALSE(called);
    EXPECT_EQ(X(), 42);
    EXPECT_EQ(Scale(), 1);
    EXPECT_EQ(image->color().a, 0.3f);
}

TEST_F(AnimationControllerTest, PopDialogBouncesFromNineTenthsToFullSize) {
    AnimationController::PopDialog(panel->gameObject());
    // One frame in, the scale has to be inside the range from 0.9 up to 1 already; a start at half
    // size, as in the pop open, would fail here.
    engine::Engine::AdvanceFrames(1);
    EXPECT_GE(Scale(), 0.9f);
    EXPECT_LT(Scale(), 1);
    engine::Engine::Advance(0.35);
    EXPECT_FLOAT_EQ(Scale(), 1);
}

}  // namespace
