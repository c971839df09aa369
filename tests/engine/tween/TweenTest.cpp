/*
 * Checks a single tween's timing, easing, loops, killing and completion on a plain float, without
 * engine frames. ValueTo makes a tween that reads and writes the fixture's value, and Run feeds
 * Tweens::Update equal steps until the given span has passed. The tween lives in the shared list
 * that Update steps, so a test may drop the returned handle and the tween still plays. KillAll on
 * both sides of a test keeps a tween from writing into a fixture that is gone.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/tween/Tweens.h"

namespace engine {
namespace {

class TweenTest : public testing::Test {
protected:
    void SetUp() override { Tweens::KillAll(); }
    void TearDown() override { Tweens::KillAll(); }

    Tween ValueTo(float end, float duration) {
        return Tweens::To([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
    void Run(float seconds, int frames) {
        for (int i = 0; i < frames; ++i) Tweens::Update(seconds / frames);
    }

    float value = 0;
};

struct TimedValue {
    const char* name;
    Ease ease;
    // Seconds played of a 2 s tween that goes from 0 to 100.
    float elapsed;
    float expected;
};

class TweenEases : public TweenTest, public testing::WithParamInterface<TimedValue> {};

TEST_P(TweenEases, ReachesTheEasedValueAtAKnownTime) {
    const TimedValue& c = GetParam();
    ValueTo(100, 2).SetEase(c.ease);
    Run(c.elapsed, 10);
    EXPECT_NEAR(value, c.expected, 1e-3f);
}

// At half time OutQuad gives 1 - 0.5 * 0.5 = 0.75. InBack gives 2.70158 * 0.125 - 1.70158 * 0.25 =
// -0.0876975, hence a value below the start, and OutBack mirrors it as 1 + 0.0876975. The last
// case plays 3 s, past the end, and must rest on 100.
INSTANTIATE_TEST_SUITE_P(HalfWayAndEnd, TweenEases,
                         testing::Values(TimedValue{"LinearHalfWay", Ease::Linear, 1, 50},
                                         TimedValue{"OutQuadHalfWay", Ease::OutQuad, 1, 75},
                                         TimedValue{"InBackHalfWayIsBelowTheStart", Ease::InBack, 1,
                                                    -8.76975f},
                                         TimedValue{"OutBackHalfWayOvershoots", Ease::OutBack, 1, 108.76975f},
                                         TimedValue{"OutBounceHalfWay", Ease::OutBounce, 1, 76.5625f},
                                         TimedValue{"OutBackAtTheEnd", Ease::OutBack, 2, 100},
                                         TimedValue{"InBackPastTheEnd", Ease::InBack, 3, 100}),
                         [](const testing::TestParamInfo<TimedValue>& info) { return info.param.name; });

TEST_F(TweenTest, EasesOutQuadWhenNoEaseIsSet) {
    ValueTo(100, 1);
    Run(0.5f, 5);
    EXPECT_NEAR(value, 75, 1e-3f);
}

TEST_F(TweenTest, TakesItsStartValueWhenItFirstPlaysNotWhenMade) {
    ValueTo(100, 1).SetEase(Ease::Linear);
    value = 50;
    // The start is read here as 50, so half way is 50 + (100 - 50) / 2 = 75; a start taken when
    // the tween was made would give 50.
    Run(0.5f, 1);
    EXPECT_NEAR(value, 75, 1e-3f);
}

TEST_F(TweenTest, WaitsOutItsDelayBeforeStarting) {
    int starts = 0;
    ValueTo(100, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++starts; });
    Run(0.4f, 4);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(starts, 0);
    // 0.75 s in all, less the 0.5 s delay, is a quarter of the tween.
    Run(0.35f, 7);
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(value, 25, 1e-3f);
}

TEST_F(TweenTest, CompletesOnTheFrameItsDurationIsReached) {
    int completions = 0;
    Tween tween = ValueTo(1, 0.35f).OnComplete([&] { ++completions; });
    // Twenty-one float steps of 0.35 / 21 need not add up to exactly 0.35, yet the tween must
    // complete by the last of them and land on exactly 1.
    Run(0.35f, 21);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
    Run(1, 10);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillStopsWhereItIsWithoutRunningOnComplete) {
    int completions = 0;
    Tween tween = ValueTo(100, 1).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    Run(0.5f, 5);
    tween.Kill();
    Run(1, 5);
    EXPECT_NEAR(value, 50, 1e-3f);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndRunsOnComplete) {
    int completions = 0;
    Tween tween = ValueTo(100, 1).OnComplete([&] { ++completions; });
    Run(0.2f, 1);
    tween.Kill(true);
    EXPECT_EQ(value, 100);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ZeroDurationAppliesItsEndValueAtOnceAndCompletesInTheNextFrame) {
    int completions = 0;
    Tween tween = ValueTo(1, 0).OnComplete([&] { ++completions; });
    EXPECT_EQ(value, 1);
    // OnComplete is attached after ValueTo has already written the end value; completing in the
    // next update is what lets the callback run at all.
    EXPECT_EQ(completions, 0);
    value = 0.5f;  // a change made before that frame stands
    Tweens::Update(0.016f);
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, RestartLoopsBeginAgainFromTheStartValue) {
    int completions = 0;
    ValueTo(100, 1).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++completions; });
    // A quarter into the second loop, which starts from 0 again.
    Run(1.25f, 5);
    EXPECT_NEAR(value, 25, 1e-3f);
    // At 3 s the last loop is over: the value rests on the end instead of going back to the start,
    // and OnComplete has run once for all three loops.
    Run(1.75f, 7);
    EXPECT_EQ(value, 100);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, AnEmptyHandleDoesNothing) {
    Tween tween;
    // A default handle refers to no tween, yet the setters must still return something that can be
    // chained.
    tween.SetEase(Ease::Linear).OnComplete([] {}).Kill();
    EXPECT_FALSE(tween.IsActive());
}

}  // namespace
}  // namespace engine
