#include "engine/tween/SequenceState.h"

#include <algorithm>

namespace engine::detail {

void SequenceState::Append(const std::shared_ptr<TweenState>& tween) {
    Insert(m_duration, tween);
}

void SequenceState::Join(const std::shared_ptr<TweenState>& tween) {
    Insert(m_lastInsertAt, tween);
}

void SequenceState::Insert(float at, const std::shared_ptr<TweenState>& tween) {
    // Only a fresh tween can join: one that has played already has its own clock running.
    if (!tween || tween.get() == this || tween->IsSequenced() || !tween->IsActive() || tween->HasStarted())
        return;
    // The tween's own delay becomes part of its place on the timeline.
    at += tween->delay;
    tween->delay = 0;
    tween->AdoptInto(shared_from_this());
    m_lastInsertAt = at;
    m_duration = std::max(m_duration, at + tween->FullDuration());
    m_items.push_back({at, tween, nullptr});
}

void SequenceState::AppendInterval(float seconds) {
    if (seconds > 0) m_duration += seconds;
}

void SequenceState::AppendCallback(std::function<void()> callback) {
    m_lastInsertAt = m_duration;
    m_items.push_back({m_duration, nullptr, std::move(callback)});
}

bool SequenceState::Goto(float position) {
    const float reached = m_reached;
    m_reached = position;
    // Callbacks may kill this sequence or add to it, so the items are read afresh each step.
    for (size_t i = 0; i < m_items.size() && IsActive(); ++i) {
        const float at = m_items[i].at;
        if (position < at) continue;
        if (auto tween = m_items[i].tween) {
            if (tween->IsComplete()) continue;
            float local = std::min(position - at, tween->FullDuration());
            tween->Advance(std::max(0.0f, local - tween->Elapsed()));
            if (tween->IsKilled()) return false;
        } else if (reached < at) {
            Call(m_items[i].callback);
        }
    }
    return true;
}

void SequenceState::RewindValues() {
    m_reached = -1;
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if (it->tween) it->tween->Restart();
    }
}

void SequenceState::Release() {
    TweenState::Release();
    auto items = std::move(m_items);
    m_items.clear();
    for (auto& item : items) {
        if (item.tween) item.tween->Discard();
    }
}

}  // namespace engine::detail
