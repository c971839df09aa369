#pragma once
#include <cstdint>
#include <functional>

namespace engine {

// Where a frame hook of a higher engine library runs: EarlyUpdate after the network poll and
// before the Start phase (input), LateUpdate after the timers (tweens), EndOfFrame before the
// WaitForEndOfFrame routines resume (rendering).
enum class FramePhase { EarlyUpdate, LateUpdate, EndOfFrame };

// The frame loop. One frame, Tick(dt), runs these phases in order:
//   1. a scene load requested between frames
//   2. clock: Time advances by dt (scaled by timeScale) and by dt unscaled
//   3. NetworkPump::PollAll(): completions of network work, non-blocking
//   4. EarlyUpdate hooks
//   5. Start of every enabled component not started yet
//   6. Update of every enabled, active component (hierarchy order)
//   7. routines whose wait is over (in the order they were started)
//   8. due Invoke / InvokeRepeating timers
//   9. LateUpdate hooks
//  10. EndOfFrame hooks, then routines waiting for WaitForEndOfFrame
//  11. destroys that are due, then a scene load requested during the frame
// Everything runs on the thread that calls Tick; other threads only hand work to the network
// pump.
//
// The app runs frames on demand (FrameLoop): between frames the loop blocks until a socket, an
// input or a deadline needs it, and handles what arrived at once in a turn (Turn: the clock,
// the network polls, routines whose awaited condition now holds). A frame follows when there is
// something for it to do: a scene to load or components to start (at once), a routine, timer,
// tween or destroy that is due, a change to show (RequestFrame) - paced to the frame rate.
// Update alone asks for nothing: a component whose Update shows something that moves with time
// asks for the frame it needs with RequestFrame.
//
// Tests drive frames with the virtual clock and start each case from a fresh world:
//
//     engine::Engine::Reset();                 // SetUp: no objects, time 0
//     engine::SceneManager::LoadScene("Lobby");
//     engine::Engine::Advance(0.5);            // 30 frames of 1/60 s
class Engine {
public:
    static void Tick(double dt);
    // Virtual clock: frames of 1/fps seconds until `seconds` have passed (at least one frame
    // when seconds > 0); the fixed wall clock moves along (DateTime::AdvanceNow).
    static void Advance(double seconds, double fps = 60);
    static void AdvanceFrames(int frames, double fps = 60);
    // Real clock: one frame whose dt is the real time since the previous TickRealtime.
    static void TickRealtime();
    // Real clock: frames until `done` returns true or `timeoutSeconds` of real time have
    // passed; true when done. For tests that wait on real loopback sockets.
    static bool PumpUntil(const std::function<bool()>& done, double timeoutSeconds);

    // Between frames: the clock moves by dt (unscaled), the network polls run and routines whose
    // awaited condition now holds resume. Ignored inside a frame.
    static void Turn(double dt);
    // Asks for a frame within `delaySeconds` (unscaled) from now. A request holds until the next
    // frame begins; code that needs frames later on asks again from that frame.
    static void RequestFrame(double delaySeconds = 0);
    // When the next frame is wanted, in unscaled time (Time::unscaledTime): now or earlier for
    // a frame as soon as the pace allows, NetworkPump::kNever when nothing waits for one.
    // Urgent work (below) is not counted here.
    static double NextFrameTime();
    // Whether a frame has work that should not wait for the pace: a scene load, or components
    // that wait for their Start (made between frames, when a reply arrived).
    static bool HasUrgentWork();

    // Delivers OnApplicationPause(paused) to every enabled component of an active object, when
    // the state changes.
    static void SetApplicationPaused(bool paused);
    static bool applicationPaused();

    // A fresh world: every object destroyed (OnDisable and OnDestroy run), routines, timers,
    // scenes and pending loads dropped, time back to 0, log switched on, reset hooks run.
    // Frame hooks stay registered.
    static void Reset();

    using HookId = int64_t;
    static HookId AddFrameHook(FramePhase phase, std::function<void()> hook);
    static void RemoveFrameHook(HookId id);
    // Run by Reset, for libraries that keep state of their own (tweens, requests).
    static HookId AddResetHook(std::function<void()> hook);
    static void RemoveResetHook(HookId id);

    static bool inFrame();
};

// Defers Awake and OnEnable of what is created while it lives, until the outermost scope ends;
// then they run in creation order. A scene builder runs inside one, so code that assembles
// objects can wire their fields before any Awake sees them.
class BuildScope {
public:
    BuildScope();
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

}  // namespace engine
