#pragma once
#include <functional>
#include <memory>

namespace engine {

// A one-shot time-out on the engine's unscaled clock, checked by the network pump in every frame
// and turn; the real-clock loop wakes for it. Network phases use it instead of wall-clock timers so that
// tests drive them with the virtual clock. Destroying or stopping it guarantees the callback never runs.
class FrameDeadline {
public:
    FrameDeadline() = default;
    FrameDeadline(const FrameDeadline&) = delete;
    FrameDeadline& operator=(const FrameDeadline&) = delete;
    ~FrameDeadline();

    // Starts again from now when already running.
    void Start(double seconds, std::function<void()> onExpired);
    void Stop();
    bool IsRunning() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace engine
