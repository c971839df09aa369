#pragma once
#include <functional>

namespace engine {

// Network subsystems (the HTTP multi handle, the Asio context, the hub client) register a
// non-blocking poll here. Every frame calls every poll once, and so does every turn of the
// real-clock loop between frames (FrameLoop), so their completions run on the frame thread and
// nothing above the engine ever sees another thread.
//
// A poll that has work of its own to do at some time, without any socket becoming ready (a
// deadline, a notification queued for delivery), says when through `due`: the unscaled time
// (Time::unscaledTime) at which it wants to be polled, or kNever. The loop wakes for it.
class NetworkPump {
public:
    using Id = int;
    static constexpr double kNever = 1e300;

    static Id Add(std::function<void()> poll, std::function<double()> due = {});
    static void Remove(Id id);
    static void PollAll();
    // The earliest `due` of every poll; kNever when none has anything pending.
    static double NextDue();
};

}  // namespace engine
