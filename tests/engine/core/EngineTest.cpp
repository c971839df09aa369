/*
 * Steps the engine's virtual clock by hand and checks what one frame, a pause or a reset does to
 * the world. Probes, hooks, timers and routines write lines to a shared journal, and the tests
 * that compare it empty it with TakeJournal after their setup, so that just the calls under test
 * remain. Hooks and the network pump are registered through static functions and outlive the
 * objects of a test, so the tests remove them by id.
 */
#include "engine/core/Engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/NetworkPump.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/time/DateTime.h"

using engine::Engine;
using engine::FramePhase;
using engine::Time;
using ::testing::DoubleNear;
using ::testing::ElementsAre;

namespace {

using FrameTest = EngineTest;

// The co_await suspends the routine, so the text is noted when the engine resumes it in the chosen
// phase, not when StartCoroutine is called.
engine::Routine Note(const char* text, bool endOfFrame) {
    if (endOfFrame) {
        co_await engine::WaitForEndOfFrame{};
    } else {
        co_await engine::NextFrame{};
    }
    Probe::Note(text);
}

TEST_F(FrameTest, AFrameRunsItsPhasesInOrder) {
    auto* probe = MakeProbe("a");
    probe->StartCoroutine(Note("routine", false));
    probe->StartCoroutine(Note("end-of-frame routine", true));
    probe->Invoke([] { Probe::Note("timer"); }, 0);
    std::vector<Engine::HookId> hooks{
        Engine::AddFrameHook(FramePhase::EarlyUpdate, [] { Probe::Note("early hook"); }),
        Engine::AddFrameHook(FramePhase::LateUpdate, [] { Probe::Note("late hook"); }),
        Engine::AddFrameHook(FramePhase::EndOfFrame, [] { Probe::Note("end hook"); }),
    };
    auto pump = engine::NetworkPump::Add([] { Probe::Note("network"); });
    // The tiny delay runs out within the single frame below, so the probe still gets its Start and
    // Update before it is torn down at the end.
    engine::Object::Destroy(probe->gameObject(), 0.001);
    TakeJournal();

    Engine::AdvanceFrames(1);

    engine::NetworkPump::Remove(pump);
    for (auto id : hooks) Engine::RemoveFrameHook(id);
    // Phases set this order, not registration: the network pump is added last yet runs first, and
    // the end-of-frame routine follows the end hook although it was started earlier.
    EXPECT_THAT(TakeJournal(),
                ElementsAre("network", "early hook", "a:Start", "a:Update", "routine", "timer", "late hook",
                            "end hook", "end-of-frame routine", "a:OnDisable", "a:OnDestroy"));
}

TEST_F(FrameTest, TheVirtualClockStepsFixedFramesAndMovesAFixedWallClock) {
    const engine::DateTime start(2024, 3, 1, 12, 0, 0);
    engine::DateTime::SetNow(start);
    Time::SetTimeScale(0.5);

    // Half a second at 60 frames per second is 30 frames. At time scale 0.5 the scaled clock
    // reaches 0.25, while unscaled time and the wall clock both move by 0.5.
    Engine::Advance(0.5, 60);

    EXPECT_EQ(Time::frameCount(), 30);
    EXPECT_THAT(Time::unscaledTime(), DoubleNear(0.5, 1e-9));
    EXPECT_THAT(Time::time(), DoubleNear(0.25, 1e-9));
    EXPECT_THAT(Time::deltaTime(), DoubleNear(0.5 / 60, 1e-12));
    EXPECT_THAT(Time::unscaledDeltaTime(), DoubleNear(1.0 / 60, 1e-12));
    EXPECT_THAT((engine::DateTime::Now() - start).TotalSeconds(), DoubleNear(0.5, 1e-3));
    engine::DateTime::UseSystemClock();
}

TEST_F(FrameTest, PauseReachesEnabledComponentsOfActiveObjectsOncePerChange) {
    MakeProbe("on");
    MakeProbe("off")->gameObject()->SetActive(false);
    MakeProbe("disabled")->SetEnabled(false);
    TakeJournal();

    Engine::SetApplicationPaused(true);
    // A repeated value is no change, so it sends nothing.
    Engine::SetApplicationPaused(true);
    Engine::SetApplicationPaused(false);

    EXPECT_THAT(TakeJournal(), ElementsAre("on:OnApplicationPause(true)", "on:OnApplicationPause(false)"));
}

TEST_F(FrameTest, ResetTearsTheWorldDownAndStartsTimeAfresh) {
    auto* keeper = MakeProbe("keeper");
    engine::Object::DontDestroyOnLoad(keeper->gameObject());
    MakeProbe("plain");
    keeper->InvokeRepeating([] { Probe::Note("timer"); }, 0.1, 0.1);
    int resets = 0;
    auto hook = Engine::AddResetHook([&] { ++resets; });
    engine::SceneManager::RegisterScene("Lobby", [] {});
    // One frame of 0.05 s: enough to start the probes, too short for the timer first due at 0.1 s.
    Engine::Advance(0.05, 20);
    TakeJournal();

    Engine::Reset();
    Engine::RemoveResetHook(hook);

    // Both objects are disabled before either is destroyed, and DontDestroyOnLoad does not spare
    // the keeper.
    EXPECT_THAT(TakeJournal(),
                ElementsAre("keeper:OnDisable", "plain:OnDisable", "keeper:OnDestroy", "plain:OnDestroy"));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0);
    EXPECT_FALSE(engine::SceneManager::HasScene("Lobby"));
    EXPECT_EQ(engine::GameObject::Find("keeper"), nullptr);
    // A full second would fire the 0.1 s timer several times had it survived the reset.
    Engine::Advance(1);
    EXPECT_TRUE(Probe::journal().empty());
}

TEST_F(FrameTest, PumpUntilStopsWhenTheConditionHolds) {
    int frames = 0;
    auto hook = Engine::AddFrameHook(FramePhase::LateUpdate, [&] { ++frames; });
    EXPECT_TRUE(Engine::PumpUntil([&] { return frames >= 3; }, 5));
    // With a limit of zero and a condition that stays false, the call gives up and returns false.
    EXPECT_FALSE(Engine::PumpUntil([] { return false; }, 0));
    Engine::RemoveFrameHook(hook);
}

}  // namespace
