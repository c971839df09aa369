/*
 * Drives the frame loop and decides when the next frame is wanted. Tick runs the phases of one
 * frame in a fixed order, and Advance, AdvanceFrames, TickRealtime and PumpUntil all end up in it
 * with a dt of their own. Turn does the smaller job between frames: clock, network and awaited
 * conditions. They share one State, whose inFrame flag keeps frames from nesting and whose
 * requestedFrameAt carries frame requests to NextFrameTime.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/NetworkPump.h"
#include "engine/core/Reactor.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/time/DateTime.h"

namespace engine {

namespace {

struct Hook {
    Engine::HookId id;
    FramePhase phase;
    std::function<void()> fn;
    bool removed = false;  // while a phase runs, taken out once it ends
};

struct State {
    bool inFrame = false;
    bool paused = false;
    Engine::HookId nextHookId = 1;
    // A deque, so that a hook added while the hooks run leaves the running one where it is.
    std::deque<Hook> frameHooks;
    // Above 0 while RunHooks walks frameHooks. RemoveFrameHook then only marks entries, because
    // erasing would shift the ones still to run and could destroy the function being executed.
    int runningHooks = 0;
    std::vector<Hook> resetHooks;
    // Empty until the first TickRealtime and again after Reset, which makes the next real-time
    // frame start with a dt of 0.
    std::optional<std::chrono::steady_clock::time_point> lastRealtimeTick;
    double requestedFrameAt = NetworkPump::kNever;
};

State& S() {
    static State state;
    return state;
}

void RunHooks(FramePhase phase) {
    // A hook may add or remove hooks; the ones registered when the phase began run, without a
    // copy of each (a board can have hundreds).
    auto& s = S();
    ++s.runningHooks;
    // Fixed before the loop, so a hook added for the phase now running waits for the next frame,
    // while one added for a later phase still runs in this frame.
    const size_t count = s.frameHooks.size();
    for (size_t i = 0; i < count; ++i)
        if (s.frameHooks[i].phase == phase) World::Call(nullptr, "a frame hook", s.frameHooks[i].fn);
    if (--s.runningHooks == 0) std::erase_if(s.frameHooks, [](const Hook& h) { return h.removed; });
}

}  // namespace

void Engine::Tick(double dt) {
    auto& s = S();
    if (s.inFrame) {
        Log::Error("Engine::Tick called from inside a frame; ignored");
        return;
    }
    s.inFrame = true;
    // Cleared before any phase runs, so that a request made during this frame survives it and asks
    // for the next one.
    s.requestedFrameAt = NetworkPump::kNever;
    SceneManager::ApplyPendingLoad();
    Time::BeginFrame(dt);
    World::Call(nullptr, "the network pump", [] { NetworkPump::PollAll(); });
    RunHooks(FramePhase::EarlyUpdate);
    World::RunStarts();
    World::RunUpdates();
    RoutineScheduler::ResumeDue();
    RoutineScheduler::RunDueTimers();
    RunHooks(FramePhase::LateUpdate);
    RunHooks(FramePhase::EndOfFrame);
    RoutineScheduler::ResumeEndOfFrame();
    World::ApplyDueDestroys();
    // Comes after the due destroys and while inFrame is still set, so code run by the load cannot
    // start a nested frame.
    SceneManager::ApplyPendingLoad();
    s.inFrame = false;
}

void Engine::Advance(double seconds, double fps) {
    // Also refuses NaN. Below, 0.51 s at 60 fps is 30.6 and becomes 31 frames; the minimum of 1
    // covers spans so short that the slack would round them to 0.
    if (!(fps > 0) || !(seconds > 0)) return;
    // Rounding slack, so that 0.5 s at 60 fps is 30 frames and not 31.
    const int frames = std::max(1, static_cast<int>(std::ceil(seconds * fps - 1e-6)));
    AdvanceFrames(frames, fps);
}

void Engine::AdvanceFrames(int frames, double fps) {
    if (!(fps > 0)) return;
    const double dt = 1.0 / fps;
    for (int i = 0; i < frames; ++i) {
        // The wall clock moves first, so code inside the frame already reads the time at which
        // that frame ends.
        DateTime::AdvanceNow(dt);
        Tick(dt);
    }
    // The frames stood for their own time: the next real-time frame does not count again the
    // real time they took, only what passes from here.
    if (S().lastRealtimeTick) S().lastRealtimeTick = std::chrono::steady_clock::now();
}

void Engine::TickRealtime() {
    auto now = std::chrono::steady_clock::now();
    auto& last = S().lastRealtimeTick;
    const double dt = last ? std::chrono::duration<double>(now - *last).count() : 0.0;
    // Stored before the frame runs, so the time the frame itself takes is counted in the next dt.
    last = now;
    Tick(dt);
}

bool Engine::PumpUntil(const std::function<bool()>& done, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // The condition is tested before the deadline, so one that already holds gives true even with
    // a timeout of 0, and the last frame's result still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // A socket that becomes ready ends the wait; what its handlers did is polled by the frame.
        Reactor::Run(0.001);
        TickRealtime();
    }
    return true;
}

void Engine::Turn(double dt) {
    if (S().inFrame) return;
    // The clock moves before the poll so that network handlers see the current time, and
    // conditions are checked after it so that a routine waiting on a reply can resume in the same
    // turn.
    Time::AdvanceBetweenFrames(dt);
    World::Call(nullptr, "the network pump", [] { NetworkPump::PollAll(); });
    RoutineScheduler::ResumeConditionsMet();
}

void Engine::RequestFrame(double delaySeconds) {
    auto& s = S();
    // The earliest request wins: at time 10, delays of 0.5 and 0.2 leave 10.2. A negative delay
    // counts as 0.
    s.requestedFrameAt = std::min(s.requestedFrameAt, Time::unscaledTime() + std::max(0.0, delaySeconds));
}

double Engine::NextFrameTime() {
    double next = std::min(S().requestedFrameAt, RoutineScheduler::NextDue());
    const double destroy = World::NextDestroyDue();
    // Destroys are due in scaled time and must be converted. One due at 12 when the time is 10 and
    // the scale 0.5 is 4 unscaled seconds away. At scale 0 it never comes nearer, so it asks for
    // no frame and the division is avoided.
    if (destroy < NetworkPump::kNever && Time::timeScale() > 0)
        next =
            std::min(next, Time::unscaledTime() + std::max(0.0, destroy - Time::time()) / Time::timeScale());
    return next;
}

bool Engine::HasUrgentWork() {
    return SceneManager::HasPendingLoad() || World::HasPendingStarts();
}

void Engine::SetApplicationPaused(bool paused) {
    if (S().paused == paused) return;
    // Set before delivery, so handlers that ask applicationPaused get the new state and a repeated
    // call with the same value returns at once.
    S().paused = paused;
    World::DeliverPause(paused);
}

bool Engine::applicationPaused() {
    return S().paused;
}

void Engine::Reset() {
    auto& s = S();
    if (s.inFrame) {
        Log::Error("Engine::Reset called from inside a frame; ignored");
        return;
    }
    Log::SetEnabled(true);
    World::Reset();
    RoutineScheduler::Reset();
    SceneManager::ResetState();
    Time::Reset();
    s.paused = false;
    s.lastRealtimeTick.reset();
    // Follows World::Reset, so frame requests made by OnDisable or OnDestroy code do not carry
    // over into the fresh world.
    s.requestedFrameAt = NetworkPump::kNever;
    // Runs over a copy, which lets a reset hook add or remove reset hooks without disturbing the
    // loop; such changes count from the next Reset.
    auto hooks = s.resetHooks;
    for (auto& hook : hooks) World::Call(nullptr, "a reset hook", hook.fn);
}

Engine::HookId Engine::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    // Frame and reset hooks draw from one counter that starts at 1, so an id is never shared
    // between the two lists and 0 is never handed out.
    HookId id = S().nextHookId++;
    S().frameHooks.push_back({id, phase, std::move(hook)});
    return id;
}

void Engine::RemoveFrameHook(HookId id) {
    auto& s = S();
    if (s.runningHooks == 0) {
        std::erase_if(s.frameHooks, [id](const Hook& h) { return h.id == id; });
        return;
    }
    for (Hook& hook : s.frameHooks)
        if (hook.id == id) hook.removed = true;
}

Engine::HookId Engine::AddResetHook(std::function<void()> hook) {
    HookId id = S().nextHookId++;
    // The phase only fills the field; Reset does not look at it and runs these hooks in the order
    // they were added.
    S().resetHooks.push_back({id, FramePhase::EarlyUpdate, std::move(hook)});
    return id;
}

void Engine::RemoveResetHook(HookId id) {
    std::erase_if(S().resetHooks, [id](const Hook& h) { return h.id == id; });
}

bool Engine::inFrame() {
    return S().inFrame;
}

}  // namespace engine
