/*
 * Forwards chained calls to a shared SequenceState and returns the sequence, so a chain keeps its
 * type. Calls that place items go through Timeline() and do nothing on an empty, finished or
 * already started sequence. The settings hand over to Tween, whose own versions return Tween& and
 * so would cut the chain off from Append and Join.
 */
#include "engine/tween/Sequence.h"

#include "engine/tween/SequenceState.h"

namespace engine {

Sequence::Sequence(std::shared_ptr<detail::SequenceState> state) : Tween(std::move(state)) {}

Sequence& Sequence::Append(const Tween& tween) {
    if (auto* timeline = Timeline()) timeline->Append(tween.m_state);
    return *this;
}

// An interval does not move this place: after Append(a), AppendInterval(1), Join(b), b is placed
// where a was, not after the pause.
Sequence& Sequence::Join(const Tween& tween) {
    if (auto* timeline = Timeline()) timeline->Join(tween.m_state);
    return *this;
}

// The tween's delay adds to `at`: inserted at 1 with a delay of 0.5, it starts at 1.5 s.
Sequence& Sequence::Insert(float at, const Tween& tween) {
    if (auto* timeline = Timeline()) timeline->Insert(at, tween.m_state);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* timeline = Timeline()) timeline->AppendInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (auto* timeline = Timeline()) timeline->AppendCallback(std::move(callback));
    return *this;
}

Sequence& Sequence::SetLoops(int loops, LoopType type) {
    Tween::SetLoops(loops, type);
    return *this;
}

Sequence& Sequence::SetDelay(float seconds) {
    Tween::SetDelay(seconds);
    return *this;
}

Sequence& Sequence::SetTarget(const void* target) {
    Tween::SetTarget(target);
    return *this;
}

Sequence& Sequence::OnStart(std::function<void()> callback) {
    Tween::OnStart(std::move(callback));
    return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> callback) {
    Tween::OnComplete(std::move(callback));
    return *this;
}

// Items can be added only before the sequence first plays, as its length is fixed from then.
detail::SequenceState* Sequence::Timeline() const {
    if (!m_state || !m_state->IsActive() || m_state->HasStarted()) return nullptr;
    // The cast relies on the constructor accepting only a SequenceState.
    return static_cast<detail::SequenceState*>(m_state.get());
}

}  // namespace engine
