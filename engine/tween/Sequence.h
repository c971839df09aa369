#pragma once
#include <functional>

#include "engine/tween/Tween.h"

namespace engine {

// A timeline of tweens, pauses and callbacks, made with Tweens::Sequence() and playing at
// once. A tween put into a sequence is played by it from then on: killing it alone does
// nothing, and its delay becomes a pause before it on the timeline. The sequence's own time
// runs linearly; SetEase has no effect on it.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::SequenceState> state);

    Sequence& Append(const Tween& tween);
    // At the same place as the item added last.
    Sequence& Join(const Tween& tween);
    Sequence& Insert(float at, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);

    // The Tween settings again, returning the sequence so that a chain can go on.
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart);
    Sequence& SetDelay(float seconds);
    Sequence& SetTarget(const void* target);
    Sequence& OnStart(std::function<void()> callback);
    Sequence& OnComplete(std::function<void()> callback);

private:
    detail::SequenceState* Timeline() const;
};

}  // namespace engine
