#include "engine/net/websocket/FrameDeadline.h"

#include "engine/core/NetworkPump.h"
#include "engine/core/Time.h"

namespace engine {

struct FrameDeadline::State {
    double due = 0;
    std::function<void()> onExpired;
    NetworkPump::Id pump = 0;
};

FrameDeadline::~FrameDeadline() {
    Stop();
}

void FrameDeadline::Start(double seconds, std::function<void()> onExpired) {
    Stop();
    m_state = std::make_shared<State>();
    m_state->due = Time::unscaledTime() + seconds;
    m_state->onExpired = std::move(onExpired);
    // The pump may still call a snapshot of this poll after Stop(), so it holds the state weakly.
    std::weak_ptr<State> weak = m_state;
    m_state->pump = NetworkPump::Add(
        [weak] {
            auto state = weak.lock();
            if (!state || !state->onExpired || Time::unscaledTime() < state->due) return;
            NetworkPump::Remove(state->pump);
            // Moved out first: the callback may destroy the deadline that owns it.
            auto callback = std::move(state->onExpired);
            state->onExpired = nullptr;
            callback();
        },
        [weak] {
            auto state = weak.lock();
            return state && state->onExpired ? state->due : NetworkPump::kNever;
        });
}

void FrameDeadline::Stop() {
    if (!m_state) return;
    NetworkPump::Remove(m_state->pump);
    m_state->onExpired = nullptr;
    m_state.reset();
}

bool FrameDeadline::IsRunning() const {
    return m_state && m_state->onExpired;
}

}  // namespace engine
