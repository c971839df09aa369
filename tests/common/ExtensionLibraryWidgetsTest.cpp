/*
 * Checks helpers for text labels: colour, font size and a coroutine that animates loading dots.
 * The animation depends on engine time and on the shared flag IsStartLoader, which is raised when
 * a routine starts and ends all running routines once it is lowered. The tests therefore begin
 * with a reset engine and a lowered flag, and move time forward themselves instead of waiting.
 */
#include "common/ExtensionLibraryWidgets.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"

namespace ExtensionLibrary {
namespace {

class ExtensionLibraryWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        // The flag is not part of the engine, so it is lowered by hand here and again in TearDown.
        IsStartLoader = false;
        label = engine::GameObject::Create("Dots")->AddComponent<engine::Text>();
    }
    void TearDown() override {
        IsStartLoader = false;
        engine::Engine::Reset();
    }
    // Frames of 1 ms, so a wait ends at most one millisecond late.
    static void AdvanceTo(double seconds) { engine::Engine::Advance(seconds - engine::Time::time(), 1000); }

    engine::Text* label = nullptr;
};

TEST_F(ExtensionLibraryWidgetsTest, FormatColorGivesTheThreeLabelColoursOrWhite) {
    struct Case {
        int colors;
        engine::Color32 color;
    };
    // 4 and 5 have tag colours of their own in ToCustomFormatString, but a label turns white for
    // them.
    const Case cases[] = {
        {1, {255, 0, 0, 255}},     {2, {0, 255, 0, 255}},     {3, {51, 252, 255, 255}},
        {0, {255, 255, 255, 255}}, {4, {255, 255, 255, 255}}, {5, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        // Comparing addresses shows that the label itself comes back, not a copy.
        EXPECT_EQ(&FormatColor(*label, static_cast<CustomColors>(c.colors)), label);
        EXPECT_EQ(engine::Color32(label->color()), c.color) << c.colors;
    }
}

// Sizes without a case of their own get 20, whether they are smaller or larger.
TEST_F(ExtensionLibraryWidgetsTest, FormatSizeKnowsFortyAndSixtyOnly) {
    const std::pair<CustomTextSize, int> cases[] = {
        {CustomTextSize::FOURTY, 40}, {CustomTextSize::SIXTY, 60},       {CustomTextSize::TEN, 20},
        {CustomTextSize::EIGHTY, 20}, {CustomTextSize::TWO_HUNDRED, 20},
    };
    for (const auto& [size, fontSize] : cases) EXPECT_EQ(FormatSize(*label, size).fontSize, fontSize);
}

TEST_F(ExtensionLibraryWidgetsTest, DotsCountOneTwoThreeOneEveryThreeTenths) {
    // The text passed in does not appear: the label holds the dots alone.
    label->StartCoroutine(AnimateLoadingText(label, "Loading"));
    EXPECT_TRUE(IsStartLoader);
    // The times lie 10 ms to either side of the changes at 0.3, 0.6 and 0.9 s, more than the 1 ms
    // a frame can be late.
    const std::pair<double, const char*> expected[] = {
        {0, "."}, {0.29, "."}, {0.31, ".."}, {0.59, ".."}, {0.61, "..."}, {0.89, "..."}, {0.91, "."},
    };
    for (const auto& [time, dots] : expected) {
        AdvanceTo(time);
        EXPECT_EQ(label->text, dots) << "at " << time;
    }
}

TEST_F(ExtensionLibraryWidgetsTest, ClearingTheFlagStopsEveryInstanceAndKeepsTheLabel) {
    auto* other = engine::GameObject::Create("Other")->AddComponent<engine::Text>();
    engine::Coroutine first = label->StartCoroutine(AnimateLoadingText(label, ""));
    engine::Coroutine second = other->StartCoroutine(AnimateLoadingText(other, ""));
    AdvanceTo(0.31);
    IsStartLoader = false;
    // Passes the step due at 0.6, which must no longer add a third dot.
    AdvanceTo(0.62);
    EXPECT_FALSE(first.IsRunning());
    EXPECT_FALSE(second.IsRunning());
    EXPECT_EQ(label->text, "..");
    AdvanceTo(1.5);
    EXPECT_EQ(label->text, "..");
}

TEST_F(ExtensionLibraryWidgetsTest, TheRoutineEndsWhenItsLabelIsDestroyed) {
    // The routine runs on this second component, so destroying the label does not take its host
    // away; the routine has to end because its target is gone.
    auto* host = engine::GameObject::Create("Host")->AddComponent<engine::Text>();
    engine::Coroutine dots = host->StartCoroutine(AnimateLoadingText(label, ""));
    engine::Object::Destroy(label->gameObject());
    AdvanceTo(0.5);
    EXPECT_FALSE(dots.IsRunning());
    EXPECT_EQ(host->text, "");
}

}  // namespace
}  // namespace ExtensionLibrary
