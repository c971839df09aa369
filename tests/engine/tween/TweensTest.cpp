/*
 * Checks the list of tweens as a whole, mostly inside real engine frames: killing by target, when
 * in a frame tweens step and by which clock, tweens made during a step, engine reset, and the
 * requests for further frames. Two panels let a test show that one target's tweens stop while the
 * other's go on. Engine::Reset on both sides of a test clears objects and tweens together.
 */
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/NetworkPump.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Records in Update what the tweened panel shows at that point of the frame.
class Watcher : public Component {
    ENGINE_COMPONENT(Watcher)

public:
    Watcher() = default;
    Watcher(const Watcher&) = default;
    RectTransform* watched = nullptr;
    std::vector<float> seen;

protected:
    void Update() override { seen.push_back(watched->anchoredPosition().x); }
};

class TweensTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        panel = GameObject::Create("Panel")->AddComponent<RectTransform>();
        other = GameObject::Create("Other")->AddComponent<RectTransform>();
    }
    void TearDown() override { Engine::Reset(); }

    RectTransform* panel = nullptr;
    RectTransform* other = nullptr;
};

TEST_F(TweensTest, KillingByTargetStopsARunningSlideAndSparesTheRest) {
    bool completed = false;
    DOAnchorPosX(panel, 100, 1).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    DOAnchorPosX(other, 100, 1).SetEase(Ease::Linear);
    Engine::Advance(0.5);
    // The result counts what was killed; the panel then stays at the 50 it had reached.
    EXPECT_EQ(Tweens::Kill(panel), 1);
    Engine::Advance(1);
    EXPECT_NEAR(panel->anchoredPosition().x, 50, 1e-3f);
    EXPECT_FALSE(completed);
    EXPECT_EQ(other->anchoredPosition().x, 100);
}

TEST_F(TweensTest, KillingByTargetLeavesSequencesUnlessTheyAreGivenThatTarget) {
    Tweens::Sequence().Append(DOAnchorPosX(panel, 100, 1));
    Sequence targeted = Tweens::Sequence().Append(DOAnchorPosX(other, 100, 1)).SetTarget(other);
    // A tween inside a sequence is not found by its own target, so this kills nothing and the
    // panel still reaches 100. The second sequence was given the target itself and counts as one,
    // however many tweens it holds.
    EXPECT_EQ(Tweens::Kill(panel), 0);
    EXPECT_EQ(Tweens::Kill(other), 1);
    EXPECT_FALSE(targeted.IsActive());
    Engine::Advance(1);
    EXPECT_EQ(panel->anchoredPosition().x, 100);
    EXPECT_EQ(other->anchoredPosition().x, 0);
}

TEST_F(TweensTest, TweensStepAfterUpdateByScaledTime) {
    auto* watcher = GameObject::Create("Watcher")->AddComponent<Watcher>();
    watcher->watched = panel;
    Engine::Tick(0.1);  // the watcher starts
    DOAnchorPosX(panel, 100, 1).SetEase(Ease::Linear);
    Time::SetTimeScale(0.5);
    // 0.2 s at time scale 0.5 is 0.1 s for the tween, a tenth of the way to 100.
    Engine::Tick(0.2);
    EXPECT_EQ(watcher->seen.back(), 0) << "Update comes before the tween's step";
    EXPECT_NEAR(panel->anchoredPosition().x, 10, 1e-3f);
}

TEST_F(TweensTest, ATweenMadeInATweenCallbackStartsInTheNextFrame) {
    Tweens::Sequence().AppendCallback([this] { DOAnchorPosX(panel, 100, 1).SetEase(Ease::Linear); });
    // The callback fires during this frame's tween step, and the tween it makes must not join that
    // same step. The next frame gives it 0.25 s, hence 25.
    Engine::Tick(0.25);
    EXPECT_EQ(panel->anchoredPosition().x, 0);
    Engine::Tick(0.25);
    EXPECT_NEAR(panel->anchoredPosition().x, 25, 1e-3f);
}

TEST_F(TweensTest, AResetOfTheEngineKillsEveryTween) {
    Tween tween = Tweens::To([] { return 0.0f; }, [](float) {}, 1, 1);
    Engine::Reset();
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(Tweens::PlayingCount(), 0);
}

// The event-driven loop runs frames only when asked: a tween asks while it plays, and its end
// lets the loop sleep.
TEST_F(TweensTest, APlayingTweenAsksForEveryFrameUntilItEnds) {
    // After one frame with nothing playing, no further frame is due.
    Engine::AdvanceFrames(1);
    EXPECT_EQ(Engine::NextFrameTime(), NetworkPump::kNever);
    Tweens::To([] { return 0.0f; }, [](float) {}, 1, 0.5f);
    // A due time no later than now means that a frame is wanted at once.
    EXPECT_LE(Engine::NextFrameTime(), Time::unscaledTime());
    Engine::Advance(0.25);
    EXPECT_LE(Engine::NextFrameTime(), Time::unscaledTime());
    // 0.75 s in all, past the tween's 0.5 s, so its request for frames must be gone.
    Engine::Advance(0.5);
    EXPECT_EQ(Tweens::PlayingCount(), 0);
    EXPECT_EQ(Engine::NextFrameTime(), NetworkPump::kNever);
}

}  // namespace
}  // namespace engine
