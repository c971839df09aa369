#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/Routine.h"

namespace engine {

class Component;

// Engine-internal: the routines and timers of all components, resumed by the frame loop.
class RoutineScheduler {
public:
    static Coroutine Start(Component* owner, Routine routine);
    static void Stop(Component* owner, Coroutine routine);
    static void StopAll(Component* owner);
    static bool IsRunning(uint64_t id);
    static void ResumeDue();
    static void ResumeEndOfFrame();
    // Between frames: resumes the routines whose condition (an awaited request, say) now holds,
    // so that what follows a reply runs when the reply is handled rather than a frame later.
    static void ResumeConditionsMet();
    // The unscaled time at which a routine or timer is next due: the current time when one waits
    // for a frame (NextFrame, WaitForEndOfFrame, a condition checked each frame);
    // NetworkPump::kNever when none waits.
    static double NextDue();

    static int64_t AddTimer(Component* owner, std::function<void()> fn, double delay, double period);
    static void CancelTimer(Component* owner, int64_t id);
    static void CancelTimers(Component* owner);
    static bool HasTimers(const Component* owner);
    static void RunDueTimers();

    static void Reset();
};

}  // namespace engine
