/*
 * Drives coroutines on a live component by advancing the engine frame by frame, and checks when
 * each step runs, what wakes it and what ends it. The routines report through a log vector or a
 * frame number that belongs to the test body, while a counter of live guard objects shows whether
 * their locals have been destroyed. The fixture makes a probe component for each case, and that
 * component starts the routines. They hold raw pointers to the test's locals, so those locals must
 * stay alive while frames are still being advanced.
 */
#include "engine/core/Routine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "Probe.h"
#include "engine/core/Log.h"
#include "engine/core/NetworkPump.h"
#include "engine/core/Time.h"

using engine::Coroutine;
using engine::Engine;
using engine::GameObject;
using engine::Object;
using engine::Routine;
using engine::Time;
using ::testing::ElementsAre;

namespace {

// Counts live instances, to see that a stopped routine's frame and locals are gone.
struct Sentinel {
    // The counter is static and outlives a single case, which is why SetUp sets it back to zero.
    static int& alive() {
        static int n = 0;
        return n;
    }
    Sentinel() { ++alive(); }
    ~Sentinel() { --alive(); }
};

// A plain type with an IsDone method and no base class is enough to be awaited; the tests flip the
// field by hand.
struct FakeRequest {
    bool done = false;
    bool IsDone() const { return done; }
};

class RoutineTest : public EngineTest {
protected:
    // The base SetUp has to come first, since it resets the world in which the owner is then
    // created. Taking the journal afterwards drops the lines the owner wrote while being made.
    void SetUp() override {
        EngineTest::SetUp();
        Sentinel::alive() = 0;
        owner = MakeProbe("owner");
        TakeJournal();
    }
    Probe* owner = nullptr;
};

// The loop has no exit, so this routine ends only when something stops it. The guard lives in the
// coroutine frame and is destroyed together with it, which is what the stop tests count.
Routine Steps(std::vector<std::string>* log) {
    Sentinel guard;
    for (int i = 1;; ++i) {
        log->push_back("step " + std::to_string(i));
        co_await engine::NextFrame{};
    }
}

TEST_F(RoutineTest, TheFirstStepRunsInsideStartCoroutine) {
    std::vector<std::string> log;
    Coroutine handle = owner->StartCoroutine(Steps(&log));
    EXPECT_THAT(log, ElementsAre("step 1"));
    EXPECT_TRUE(handle.IsRunning());
    // Step 1 already ran inside StartCoroutine, so two frames add exactly steps 2 and 3.
    Engine::AdvanceFrames(2);
    EXPECT_THAT(log, ElementsAre("step 1", "step 2", "step 3"));
}

enum class WaitKind { Scaled, Realtime };
struct WaitCase {
    WaitKind kind;
    double seconds, fps, timeScale;
    int expectedFrame;  // the first frame at or after the wait, counted from 1
};

class WaitTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

// The case is taken by value, so the coroutine keeps its own copy across the suspension. The frame
// number is written only after the wait, so a result still at 0 means the routine is waiting.
Routine WaitThenRecord(WaitCase c, int64_t* resumedFrame) {
    if (c.kind == WaitKind::Scaled) {
        co_await engine::WaitForSeconds{c.seconds};
    } else {
        co_await engine::WaitForSecondsRealtime{c.seconds};
    }
    *resumedFrame = Time::frameCount();
}

TEST_P(WaitTest, ResumesOnTheFirstFrameAtOrAfterTheWait) {
    const WaitCase c = GetParam();
    Time::SetTimeScale(c.timeScale);
    int64_t resumedFrame = 0;
    owner->StartCoroutine(WaitThenRecord(c, &resumedFrame));
    // Stops one frame short of the expected one to catch an early resume; the single frame after
    // it catches a late one. With an expected frame of 1 this advances by zero frames.
    Engine::AdvanceFrames(c.expectedFrame - 1, c.fps);
    EXPECT_EQ(resumedFrame, 0);
    Engine::AdvanceFrames(1, c.fps);
    EXPECT_EQ(resumedFrame, c.expectedFrame);
}

// At 60 fps, 0.5 seconds is 30 frames; at 10 fps, 0.25 seconds ends between frames 2 and 3, so the
// routine resumes on 3. Time scale 0.5 stretches the scaled wait of 0.5 seconds to 60 frames but
// leaves the realtime one at 30, and a realtime wait goes on even at scale 0. A wait of zero still
// takes one frame.
INSTANTIATE_TEST_SUITE_P(Cases, WaitTest,
                         ::testing::Values(WaitCase{WaitKind::Scaled, 0.5, 60, 1, 30},
                                           WaitCase{WaitKind::Scaled, 0.5, 30, 1, 15},
                                           WaitCase{WaitKind::Scaled, 0.25, 10, 1, 3},
                                           WaitCase{WaitKind::Scaled, 0, 60, 1, 1},
                                           WaitCase{WaitKind::Scaled, 0.5, 60, 0.5, 60},
                                           WaitCase{WaitKind::Realtime, 0.5, 60, 0.5, 30},
                                           WaitCase{WaitKind::Realtime, 0.3, 10, 0, 3}));

Routine Wait(double seconds) {
    co_await engine::WaitForSeconds{seconds};
}

Routine WaitFrames() {
    while (true) co_await engine::NextFrame{};
}

// The loop sleeps until the earliest wait still pending ends, as routines start, stop and finish.
TEST_F(RoutineTest, TheNextFrameIsDueWhenTheEarliestPendingWaitEnds) {
    Engine::AdvanceFrames(1);  // the owner's Start
    // Seconds from now until the next frame is due; zero or less means it is due at once.
    auto dueIn = [] { return Engine::NextFrameTime() - Time::unscaledTime(); };
    EXPECT_EQ(Engine::NextFrameTime(), engine::NetworkPump::kNever);
    Coroutine two = owner->StartCoroutine(Wait(2));
    EXPECT_NEAR(dueIn(), 2, 1e-9);
    Coroutine one = owner->StartCoroutine(Wait(1));
    owner->StartCoroutine(Wait(3));
    EXPECT_NEAR(dueIn(), 1, 1e-9);
    owner->StopCoroutine(one);
    // With the one-second wait stopped, the earliest one left is the two-second wait, not the
    // three-second one started last.
    EXPECT_NEAR(dueIn(), 2, 1e-9);
    Coroutine frames = owner->StartCoroutine(WaitFrames());
    // A routine waiting for the next frame leaves nothing to sleep for. It is stopped again below,
    // or it would hide the timed waits.
    EXPECT_LE(dueIn(), 0);
    owner->StopCoroutine(frames);
    // Two seconds later the first wait is over and the three-second one has one second left. Once
    // that has passed too, nothing is pending and the due time is kNever again.
    Engine::Advance(2);
    EXPECT_FALSE(two.IsRunning());
    EXPECT_NEAR(dueIn(), 1, 1e-6);
    Engine::Advance(1);
    EXPECT_EQ(Engine::NextFrameTime(), engine::NetworkPump::kNever);
}

enum class StopBy { Deactivation, StopCoroutine, StopAllCoroutines, Destroy };
class StopTest : public RoutineTest, public ::testing::WithParamInterface<StopBy> {};

TEST_P(StopTest, AStoppedRoutineNeverResumesAndItsLocalsAreFreed) {
    std::vector<std::string> log;
    Coroutine handle = owner->StartCoroutine(Steps(&log));
    Engine::AdvanceFrames(1);
    // By now the log holds steps 1 and 2, and the suspended routine keeps one guard alive.
    ASSERT_EQ(Sentinel::alive(), 1);
    switch (GetParam()) {
        case StopBy::Deactivation:
            owner->gameObject()->SetActive(false);
            break;
        case StopBy::StopCoroutine:
            owner->StopCoroutine(handle);
            break;
        case StopBy::StopAllCoroutines:
            owner->StopAllCoroutines();
            break;
        case StopBy::Destroy:
            Object::Destroy(owner->gameObject());
            break;
    }
    // Destroy is deferred, so in that case the routine still resumes during this frame and logs
    // step 3. The other three ways stop it before the frame, which leaves the log at two lines.
    Engine::AdvanceFrames(1);
    EXPECT_EQ(Sentinel::alive(), 0);
    EXPECT_FALSE(handle.IsRunning());
    // Activating the object again must not bring back a routine that its deactivation ended.
    if (GetParam() == StopBy::Deactivation) owner->gameObject()->SetActive(true);
    Engine::AdvanceFrames(2);
    EXPECT_EQ(log.size(), GetParam() == StopBy::Destroy ? 3u : 2u);  // a destroy lets its frame finish
}

INSTANTIATE_TEST_SUITE_P(Cases, StopTest,
                         ::testing::Values(StopBy::Deactivation, StopBy::StopCoroutine,
                                           StopBy::StopAllCoroutines, StopBy::Destroy));

Routine Child(std::vector<std::string>* log) {
    // Shows when the child's frame is freed, both after it finishes and when its parent is
    // stopped.
    Sentinel guard;
    log->push_back("child begins");
    co_await engine::WaitForSeconds{0.1};
    log->push_back("child ends");
}

Routine Parent(std::vector<std::string>* log) {
    log->push_back("parent begins");
    // Awaiting a routine runs it at once up to its first suspension, so the child's first line is
    // logged before StartCoroutine returns.
    co_await Child(log);
    log->push_back("parent continues");
    co_await engine::NextFrame{};
    log->push_back("parent ends");
}

TEST_F(RoutineTest, ANestedRoutineRunsToCompletionBeforeItsParentContinues) {
    std::vector<std::string> log;
    Coroutine handle = owner->StartCoroutine(Parent(&log));
    EXPECT_THAT(log, ElementsAre("parent begins", "child begins"));
    // A tenth of a second at 10 fps is a single frame. In it the child ends and the parent carries
    // on to its own NextFrame, without losing a frame in between.
    Engine::Advance(0.1, 10);
    EXPECT_THAT(log, ElementsAre("parent begins", "child begins", "child ends", "parent continues"));
    EXPECT_EQ(Sentinel::alive(), 0);
    Engine::AdvanceFrames(1);
    EXPECT_EQ(log.back(), "parent ends");
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, StoppingAParentWhileItsChildWaitsFreesBoth) {
    std::vector<std::string> log;
    Coroutine handle = owner->StartCoroutine(Parent(&log));
    ASSERT_EQ(Sentinel::alive(), 1);
    owner->StopCoroutine(handle);
    // The child's frame is gone as soon as StopCoroutine returns, before any further frame runs.
    EXPECT_EQ(Sentinel::alive(), 0);
    Engine::Advance(1);
    EXPECT_THAT(log, ElementsAre("parent begins", "child begins"));
}

Routine AwaitRequest(FakeRequest* request, int64_t* resumedFrame) {
    // The request stays with the caller, and a change made to it while the routine is suspended
    // has to be seen here.
    co_await *request;
    *resumedFrame = Time::frameCount();
}

TEST_F(RoutineTest, AWaitableResumesTheRoutineInTheFrameItIsDone) {
    FakeRequest request;
    int64_t resumedFrame = 0;
    // The flag is set during the Update of frame 5 and the routine must resume in frame 5 as well,
    // so waitables have to be polled after the updates.
    owner->onUpdate = [&](Probe&) {
        if (Time::frameCount() == 5) request.done = true;
    };
    owner->StartCoroutine(AwaitRequest(&request, &resumedFrame));
    Engine::AdvanceFrames(4);
    EXPECT_EQ(resumedFrame, 0);
    Engine::AdvanceFrames(1);
    EXPECT_EQ(resumedFrame, 5);
}

TEST_F(RoutineTest, AnAlreadyDoneWaitableStillWaitsForTheNextFrame) {
    FakeRequest request{true};
    // Starts at -1 because a resume inside StartCoroutine would write the current frame count,
    // which is still 0 before the first frame.
    int64_t resumedFrame = -1;
    owner->StartCoroutine(AwaitRequest(&request, &resumedFrame));
    EXPECT_EQ(resumedFrame, -1);
    Engine::AdvanceFrames(1);
    EXPECT_EQ(resumedFrame, 1);
}

Routine AwaitOther(Coroutine other, std::vector<std::string>* log) {
    co_await other;
    log->push_back("other finished");
}

Routine WaitUntilFlag(const bool* flag, std::vector<std::string>* log) {
    // The condition is evaluated again on later frames, so it reads through the pointer instead of
    // capturing the value.
    co_await engine::WaitUntil{[flag] { return *flag; }};
    log->push_back("flag seen");
}

TEST_F(RoutineTest, ARoutineCanWaitForAConditionOrForAnotherRoutine) {
    std::vector<std::string> log;
    bool flag = false;
    Coroutine first = owner->StartCoroutine(WaitUntilFlag(&flag, &log));
    owner->StartCoroutine(AwaitOther(first, &log));
    Engine::AdvanceFrames(3);
    EXPECT_TRUE(log.empty());
    flag = true;
    Engine::AdvanceFrames(1);
    // Both lines appear in one frame: the routine waiting on the handle goes on in the same frame
    // in which the other finishes.
    EXPECT_THAT(log, ElementsAre("flag seen", "other finished"));
}

Routine EndOfFrame(std::vector<std::string>* log) {
    co_await engine::WaitForEndOfFrame{};
    log->push_back("end of frame " + std::to_string(Time::frameCount()));
    co_await engine::WaitForEndOfFrame{};
    log->push_back("end of frame " + std::to_string(Time::frameCount()));
}

TEST_F(RoutineTest, WaitForEndOfFrameResumesAfterTheUpdatesOfTheSameFrame) {
    std::vector<std::string> log;
    owner->onUpdate = [&](Probe& self) {
        log.push_back("update " + std::to_string(Time::frameCount()));
        // Started from within an update, the first wait ends in that same frame. The second begins
        // at the end of frame 1 and must not be satisfied there, so it ends in frame 2.
        if (Time::frameCount() == 1) self.StartCoroutine(EndOfFrame(&log));
    };
    Engine::AdvanceFrames(2);
    EXPECT_THAT(log, ElementsAre("update 1", "end of frame 1", "update 2", "end of frame 2"));
}

Routine Throws() {
    // Suspending first means the exception is thrown while the engine resumes the routine, not
    // inside StartCoroutine.
    co_await engine::NextFrame{};
    throw std::runtime_error("broken step");
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithALogLine) {
    engine::LogCapture log;
    Coroutine handle = owner->StartCoroutine(Throws());
    // The exception must not escape from this call; it ends up in the captured log instead.
    Engine::AdvanceFrames(1);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(log.Contains("broken step"));
}

Routine StopsItsOwner(Probe* owner, std::vector<std::string>* log) {
    Sentinel guard;
    log->push_back("before");
    owner->gameObject()->SetActive(false);
    log->push_back("after");  // the step finishes; the routine never resumes
    co_await engine::NextFrame{};
    log->push_back("resumed");
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnObjectEndsAfterThatStep) {
    std::vector<std::string> log;
    owner->StartCoroutine(StopsItsOwner(owner, &log));
    // The routine switched its owner off while it was still running, so its frame could only be
    // freed once the step reached its co_await. That has happened by the time StartCoroutine
    // returns.
    EXPECT_EQ(Sentinel::alive(), 0);
    owner->gameObject()->SetActive(true);
    Engine::AdvanceFrames(2);
    EXPECT_THAT(log, ElementsAre("before", "after"));
}

TEST_F(RoutineTest, NothingStartsOnAnInactiveObject) {
    engine::LogCapture log;
    std::vector<std::string> steps;
    owner->gameObject()->SetActive(false);
    Coroutine handle = owner->StartCoroutine(Steps(&steps));
    // The handle is empty and the body never begins, so there is neither a step in the log nor a
    // live guard.
    EXPECT_FALSE(handle);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(Sentinel::alive(), 0);
    EXPECT_TRUE(log.Contains("inactive"));
}

}  // namespace
