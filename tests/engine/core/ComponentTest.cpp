/*
 * Pins down when component timers fire and how enabling, activity and destruction affect timers,
 * coroutines and life-cycle calls. The tests work on a probe made in SetUp and move the engine on
 * by a set time and frame rate, or by whole frames, so every call falls on a known frame. Record
 * notes the engine time of timer calls, while the probe's own life-cycle calls are read with
 * TakeJournal.
 */
#include "engine/core/Component.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Time.h"

using engine::Engine;
using engine::Object;
using engine::Time;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::Pointwise;

namespace {

class ComponentTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        owner = MakeProbe("owner");
    }
    std::function<void()> Record() {
        return [this] { calls.push_back(Time::time()); };
    }
    Probe* owner = nullptr;
    std::vector<double> calls;
};

TEST_F(ComponentTest, TimersCallFirstAfterTheDelayThenEachPeriod) {
    struct Case {
        const char* name;
        double delay, period;  // negative period: Invoke
        double fps, seconds;
        std::vector<double> expected;
    };
    // A timer runs in the first frame at or after its due time: at 10 fps a delay of 0.25 fires at
    // 0.3. With no delay it still waits for the next frame, at 0.1.
    const Case cases[] = {
        {"probe schedule", 0.2, 2.0, 10, 5, {0.2, 2.2, 4.2}},
        {"loss report", 0.5, 5.0, 20, 11, {0.5, 5.5, 10.5}},
        {"between frames", 0.25, 1.0, 10, 2.5, {0.3, 1.3, 2.3}},
        {"once", 0.5, -1, 10, 3, {0.5}},
        {"no delay", 0, -1, 10, 1, {0.1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Expected times count from zero in every case, so each needs a fresh set-up. SetUp leaves
        // calls alone, hence the clear at the loop's end.
        SetUp();
        if (c.period < 0) {
            owner->Invoke(Record(), c.delay);
        } else {
            owner->InvokeRepeating(Record(), c.delay, c.period);
        }
        Engine::Advance(c.seconds, c.fps);
        // Pointwise also requires equal lengths, so a surplus or missing call fails too.
        EXPECT_THAT(calls, Pointwise(DoubleNear(1e-6), c.expected));
        calls.clear();
    }
}

TEST_F(ComponentTest, CancelInvokeStopsAllOrOneTimer) {
    std::vector<std::string> log;
    owner->InvokeRepeating([&] { log.push_back("a"); }, 0.1, 0.1);
    auto b = owner->InvokeRepeating([&] { log.push_back("b"); }, 0.1, 0.1);
    Engine::Advance(0.1, 10);
    owner->CancelInvoke(b);
    Engine::Advance(0.1, 10);
    EXPECT_TRUE(owner->IsInvoking());
    owner->CancelInvoke();
    Engine::Advance(0.5, 10);
    // Both fire in the first frame, only "a" in the second, and nothing in the five frames after
    // everything is cancelled.
    EXPECT_THAT(log, ElementsAre("a", "b", "a"));
    EXPECT_FALSE(owner->IsInvoking());
}

TEST_F(ComponentTest, ATimerCanCancelItselfFromItsOwnCall) {
    int n = 0;
    owner->InvokeRepeating(
        [&] {
            if (++n == 2) owner->CancelInvoke();
        },
        0.1, 0.1);
    Engine::Advance(1, 10);
    EXPECT_EQ(n, 2);
}

TEST_F(ComponentTest, TimersKeepRunningWhileInactiveAndDieWithTheComponent) {
    owner->InvokeRepeating(Record(), 0.1, 0.1);
    owner->gameObject()->SetActive(false);
    Engine::Advance(0.2, 10);
    EXPECT_EQ(calls.size(), 2u);
    Object::Destroy(owner);
    Engine::Advance(0.5, 10);
    EXPECT_EQ(calls.size(), 3u);  // the frame of the destroy still runs its timers
}

TEST_F(ComponentTest, EnabledTogglesOnEnableOnDisableAndUpdateButNotRoutines) {
    std::vector<std::string> steps;
    // The log is a parameter because a coroutine copies its parameters into its own frame, whereas
    // captures would stay in the lambda object.
    auto routine = [](std::vector<std::string>* log) -> engine::Routine {
        while (true) {
            log->push_back("step");
            co_await engine::NextFrame{};
        }
    };
    Engine::AdvanceFrames(1);
    owner->StartCoroutine(routine(&steps));
    // Empties the journal of the probe's start-up calls, so only the effects of SetEnabled remain.
    TakeJournal();

    owner->SetEnabled(false);
    EXPECT_FALSE(owner->isActiveAndEnabled());
    Engine::AdvanceFrames(1);
    owner->SetEnabled(true);
    Engine::AdvanceFrames(1);

    EXPECT_THAT(TakeJournal(), ElementsAre("owner:OnDisable", "owner:OnEnable", "owner:Update"));
    // One step on starting and one in each of the two frames, including the frame in which the
    // component was disabled.
    EXPECT_EQ(steps.size(), 3u);
}

TEST_F(ComponentTest, AComponentNamesItselfAfterItsObject) {
    owner->SetName("renamed");
    EXPECT_EQ(owner->gameObject()->name(), "renamed");
    EXPECT_EQ(owner->name(), "renamed");
    EXPECT_EQ(owner->transform(), owner->gameObject()->transform());
}

}  // namespace
