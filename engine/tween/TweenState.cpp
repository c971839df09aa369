#include "engine/tween/TweenState.h"

#include <algorithm>

namespace engine::detail {

namespace {

// Frame times summed in floats fall a hair short of the duration they add up to; within
// this margin the end counts as reached, so a 0.35 s tween ends on the frame at 0.35 s.
constexpr float kEndTolerance = 1e-5f;

}  // namespace

bool TweenState::IsActive() const {
    if (auto parent = m_parent.lock()) return parent->IsActive();
    return !m_killed && !m_complete;
}

void TweenState::Advance(float dt) {
    if (Over() || m_complete) return;
    if (!m_started) {
        m_delayElapsed += dt;
        if (m_delayElapsed + kEndTolerance < delay) return;
        dt = std::max(0.0f, m_delayElapsed - delay);
        m_started = true;
        Call(onStart);
        if (Over()) return;
    }
    m_position += dt;
    const float duration = LoopDuration();
    for (;;) {
        if (m_position + kEndTolerance < duration) {
            if (!Goto(m_position)) Discard();
            return;
        }
        if (!Goto(duration)) return Discard();
        if (Over()) return;
        m_position = std::max(0.0f, m_position - duration);
        ++m_completedLoops;
        if (loops >= 0 && m_completedLoops >= loops) {
            m_position = 0;
            return Finish();
        }
        RewindValues();
        // An endless loop of no length would never let the frame end: one pass per frame.
        if (duration <= 0) return;
    }
}

void TweenState::Kill(bool complete) {
    if (IsSequenced() || Over()) return;
    if (complete && !m_complete) {
        if (!m_started) {
            m_started = true;
            Call(onStart);
        }
        if (!Over() && Goto(LoopDuration()) && !Over()) {
            m_complete = true;
            Call(onComplete);
        }
    }
    m_killed = true;
    Release();
}

void TweenState::Discard() {
    if (m_killed) return;
    m_killed = true;
    Release();
}

void TweenState::AdoptInto(const std::shared_ptr<TweenState>& parent) {
    m_parent = parent;
}

void TweenState::Restart() {
    m_completedLoops = 0;
    m_position = 0;
    m_complete = false;
    RewindValues();
}

void TweenState::Release() {
    onStart = nullptr;
    onComplete = nullptr;
}

void TweenState::Call(const std::function<void()>& callback) {
    if (!callback) return;
    // A copy, because the callback may kill its own tween, which releases the original.
    auto copy = callback;
    copy();
}

void TweenState::Finish() {
    m_complete = true;
    Call(onComplete);
    if (!IsSequenced()) Release();
}

}  // namespace engine::detail
