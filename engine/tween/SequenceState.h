#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/TweenState.h"

namespace engine::detail {

// A timeline of tweens and callbacks at fixed positions. Its own time runs linearly; each
// tween on it keeps its own ease. A restart puts every tween back to its start value, the
// last one first, so overlapping tweens of one property end at the earliest start.
class SequenceState final : public TweenState {
public:
    float LoopDuration() const override { return m_duration; }

    void Append(const std::shared_ptr<TweenState>& tween);
    void Join(const std::shared_ptr<TweenState>& tween);
    void Insert(float at, const std::shared_ptr<TweenState>& tween);
    void AppendInterval(float seconds);
    void AppendCallback(std::function<void()> callback);

protected:
    bool Goto(float position) override;
    void RewindValues() override;
    void Release() override;

private:
    struct Item {
        float at = 0;
        std::shared_ptr<TweenState> tween;  // or else a callback
        std::function<void()> callback;
    };

    std::vector<Item> m_items;
    float m_duration = 0;
    float m_lastInsertAt = 0;
    float m_reached = -1;  // position already played in this loop; -1 before the first
};

}  // namespace engine::detail
