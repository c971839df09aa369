/*
 * Steps sequences by hand with Tweens::Update and checks what their items did to two floats and a
 * log string. Getters, setters and callbacks capture the fixture or a test's locals, so KillAll
 * empties the shared tween list before and after a test, while the fixture still exists. The Run
 * calls here come to steps of 0.25 s, which a float holds exactly, so the times add up without
 * rounding.
 */
#include "engine/tween/Sequence.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/tween/Tweens.h"

namespace engine {
namespace {

class SequenceTest : public testing::Test {
protected:
    void SetUp() override { Tweens::KillAll(); }
    void TearDown() override { Tweens::KillAll(); }

    Tween ATo(float end, float duration) {
        return Tweens::To([this] { return a; }, [this](float v) { a = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
    Tween BTo(float end, float duration) {
        return Tweens::To([this] { return b; }, [this](float v) { b = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
    void Run(float seconds, int frames) {
        for (int i = 0; i < frames; ++i) Tweens::Update(seconds / frames);
    }

    float a = 0, b = 0;
    std::string log;
};

TEST_F(SequenceTest, PlaysAppendedItemsOneAfterAnother) {
    Tweens::Sequence()
        .Append(ATo(10, 1))
        .AppendInterval(0.5f)
        .AppendCallback([&] { log += "c"; })
        .Append(BTo(10, 1));
    Run(1.25f, 5);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(log, "");
    // The callback is due at 1 + 0.5 = 1.5 s; at 2 s b has played half of its second, hence 5.
    Run(0.75f, 3);
    EXPECT_EQ(log, "c");
    EXPECT_NEAR(b, 5, 1e-3f);
}

TEST_F(SequenceTest, JoinedTweensPlayTogether) {
    Tweens::Sequence().Append(ATo(10, 1)).Join(BTo(20, 2));
    Run(1, 4);
    EXPECT_EQ(a, 10);
    EXPECT_NEAR(b, 10, 1e-3f);
}

TEST_F(SequenceTest, ATweensDelayBecomesAPauseBeforeIt) {
    Tweens::Sequence().Append(ATo(10, 1).SetDelay(1));
    Run(1, 4);
    EXPECT_EQ(a, 0);
    // 1.5 s in all, less the 1 s pause, is half the tween.
    Run(0.5f, 2);
    EXPECT_NEAR(a, 5, 1e-3f);
}

TEST_F(SequenceTest, AThreeLoopRestartSequenceRunsItsCallbacksThreeTimes) {
    Sequence sequence = Tweens::Sequence();
    sequence.OnStart([&] { log += "s"; })
        .AppendInterval(0.5f)
        .Append(ATo(10, 1))
        .AppendCallback([&] { log += "c"; })
        .SetLoops(3, LoopType::Restart)
        .OnComplete([&] { log += "e"; });
    // A loop lasts 0.5 + 1 = 1.5 s, so 2 s is 0.5 s into the second loop, where the interval ends
    // and the tween has yet to move.
    Run(2, 8);
    EXPECT_EQ(log, "sc");
    EXPECT_NEAR(a, 0, 1e-3f) << "the restart puts the tween back to its start";
    // 4.5 s is three loops; OnStart runs once for the whole run, not once per loop.
    Run(2.5f, 10);
    EXPECT_EQ(log, "sccce");
    EXPECT_EQ(a, 10);
    EXPECT_FALSE(sequence.IsActive());
}

TEST_F(SequenceTest, KillingItFromItsOwnCallbackStopsItWithoutCompleting) {
    Sequence sequence = Tweens::Sequence();
    // The callback is the first item, so the kill lands before the appended tween moves a.
    sequence.AppendCallback([&] { sequence.Kill(); }).Append(ATo(10, 1)).OnComplete([&] { log += "e"; });
    Run(1, 4);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(log, "");
    EXPECT_FALSE(sequence.IsActive());
}

TEST_F(SequenceTest, ATweenInsideItIsPlayedByItAndCannotBeKilledAlone) {
    Tween inner = ATo(10, 1);
    Sequence sequence = Tweens::Sequence().Append(inner);
    inner.Kill();
    // Kill has no effect on a nested tween, which ends along with its sequence.
    EXPECT_TRUE(inner.IsActive());
    Run(1, 4);
    EXPECT_EQ(a, 10);
    EXPECT_FALSE(inner.IsActive());
}

}  // namespace
}  // namespace engine
