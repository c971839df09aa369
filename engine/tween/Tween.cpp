/*
 * Passes each call on a handle to the shared TweenState, doing nothing when the handle is empty.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenState.h"

namespace engine {

Tween& Tween::SetEase(Ease ease) {
    if (m_state) m_state->ease = ease;
    return *this;
}

// Fixed once the tween has started. A negative count becomes -1, so -3 loops endlessly, and 0
// becomes 1, so it still plays once.
Tween& Tween::SetLoops(int loops, LoopType) {
    if (m_state && !m_state->HasStarted()) m_state->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (m_state && !m_state->HasStarted()) m_state->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetTarget(const void* target) {
    if (m_state) m_state->target = target;
    return *this;
}

// A tween that is over would never run the callback, only hold on to what it captured.
Tween& Tween::OnStart(std::function<void()> callback) {
    if (m_state && m_state->IsActive()) m_state->onStart = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (m_state && m_state->IsActive()) m_state->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (m_state) m_state->Kill(complete);
}

bool Tween::IsActive() const {
    return m_state && m_state->IsActive();
}

}  // namespace engine
