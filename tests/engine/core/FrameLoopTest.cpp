#include "engine/core/FrameLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Probe.h"
#include "engine/core/NetworkPump.h"
#include "engine/core/Reactor.h"
#include "engine/core/Time.h"

using engine::Engine;
using engine::FrameLoop;
using engine::NetworkPump;
using engine::Time;

namespace {

constexpr double kFrame = 1.0 / 60;

class FrameLoopTest : public EngineTest {
protected:
    // The frames a virtual loop runs in `seconds`, after the frames that start the world.
    int64_t FramesIn(double seconds) {
        loop.RunUntil([] { return false; }, seconds);
        const int64_t before = loop.frames();
        loop.RunUntil([] { return false; }, seconds);
        return loop.frames() - before;
    }

    FrameLoop loop{60, FrameLoop::Clock::Virtual};
};

engine::Routine EverySecond(int times) {
    for (int i = 0; i < times; ++i) {
        co_await engine::WaitForSeconds{1};
        Probe::Note("tick");
    }
}

engine::Routine EveryFrame() {
    while (true) co_await engine::NextFrame{};
}

TEST_F(FrameLoopTest, AnIdleWorldRunsNoFrameAndNothingWouldWakeTheLoop) {
    auto* probe = MakeProbe("still");
    int updates = 0;
    probe->onUpdate = [&](Probe&) { ++updates; };

    // The component's Start is work for a frame; after that nothing is due.
    loop.RunUntil([] { return false; }, 1);
    EXPECT_EQ(loop.frames(), 1);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(Engine::HasUrgentWork());
    EXPECT_EQ(Engine::NextFrameTime(), NetworkPump::kNever);
    EXPECT_EQ(NetworkPump::NextDue(), NetworkPump::kNever);

    EXPECT_EQ(FramesIn(3600), 0);
    EXPECT_EQ(updates, 1);
}

// What asks for frames, and how many it gets in ten seconds of the loop's clock.
struct DemandCase {
    std::string name;
    std::function<void(Probe&)> ask;
    int64_t frames;
};

TEST_F(FrameLoopTest, FramesComeOnlyWhenSomethingIsDuePacedToTheFrameRate) {
    const std::vector<DemandCase> cases{
        {"nothing", [](Probe&) {}, 0},
        {"a routine waiting a second at a time", [](Probe& p) { p.StartCoroutine(EverySecond(100)); }, 10},
        {"a timer every two seconds", [](Probe& p) { p.InvokeRepeating([] {}, 2, 2); }, 5},
        {"a routine waiting for each next frame", [](Probe& p) { p.StartCoroutine(EveryFrame()); }, 600},
        {"an Update asking for a frame each half second",
         [](Probe& p) { p.onUpdate = [](Probe&) { Engine::RequestFrame(0.5); }; }, 20},
        {"an Update asking for the next frame",
         [](Probe& p) { p.onUpdate = [](Probe&) { Engine::RequestFrame(); }; }, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        FrameLoop fresh{60, FrameLoop::Clock::Virtual};
        auto* probe = MakeProbe("p");
        c.ask(*probe);
        fresh.RunUntil([] { return false; }, 0.001);  // the frame that starts it
        const int64_t before = fresh.frames();
        fresh.RunUntil([] { return false; }, 10);
        EXPECT_EQ(fresh.frames() - before, c.frames);
    }
}

TEST_F(FrameLoopTest, WorkMadeBetweenFramesRunsAheadOfThePaceButOnlyInAShortBurst) {
    MakeProbe("first");
    loop.RunUntil([] { return false; }, 1);  // its frame, long ago
    const int64_t start = loop.frames();
    // Replies handled between frames build objects that wait for their Start, again and again.
    std::vector<double> frameTimes;
    for (int i = 0; i < FrameLoop::kBurst + 2; ++i) {
        MakeProbe("new " + std::to_string(i));
        EXPECT_TRUE(loop.RunOnce());
        frameTimes.push_back(loop.now());
    }
    EXPECT_EQ(loop.frames() - start, FrameLoop::kBurst + 2);
    // One frame on the pace and kBurst ahead of it, at once; then the pace holds again.
    for (int i = 0; i <= FrameLoop::kBurst; ++i) EXPECT_DOUBLE_EQ(frameTimes[i], 1);
    EXPECT_NEAR(frameTimes[FrameLoop::kBurst + 1], 1 + kFrame, 1e-9);
}

TEST_F(FrameLoopTest, WhatIsDueOnTheNetworkRunsInATurnAndTheNextFrameCoversIt) {
    MakeProbe("p");
    ASSERT_TRUE(loop.RunOnce());  // at 0
    std::vector<double> polledAt;
    // A network deadline before the next frame is due.
    auto pump = NetworkPump::Add([&] { polledAt.push_back(Time::unscaledTime()); },
                                 [&] { return polledAt.empty() ? 0.005 : NetworkPump::kNever; });

    EXPECT_FALSE(loop.RunOnce());  // the turn, without a frame: the pace holds it back
    ASSERT_EQ(polledAt.size(), 1u);
    EXPECT_DOUBLE_EQ(polledAt[0], 0.005);
    EXPECT_EQ(Time::frameCount(), 1);

    EXPECT_TRUE(loop.RunOnce());  // the frame the turn asked for, on the pace
    EXPECT_NEAR(Time::unscaledTime(), kFrame, 1e-9);
    EXPECT_NEAR(Time::unscaledDeltaTime(), kFrame, 1e-9);
    NetworkPump::Remove(pump);
}

TEST_F(FrameLoopTest, AWakeEndsAWaitThatNothingElseWouldEnd) {
    FrameLoop real;
    engine::Reactor::Wake();
    // Without the wake this would wait for ever; the wake is a turn, and its frame follows.
    real.RunOnce();
    EXPECT_EQ(real.frames(), 1);
}

}  // namespace
