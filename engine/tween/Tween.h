#pragma once
#include <functional>
#include <memory>

#include "engine/tween/Ease.h"
#include "engine/tween/Forward.h"

namespace engine {

enum class LoopType {
    Restart,  // each loop starts again from the start values
};

// A handle to a running tween: cheap to copy, empty when default-made, and safe to use after
// the tween is over (IsActive is then false and the setters do nothing). Tweens play as soon
// as they are made; their first step comes in the frame loop's tween phase, and start values
// are taken then (after any delay), not when the tween is made. Settings are meant to be
// chained right after making it:
//
//     DOScale(rect, 1, 0.35f).SetEase(Ease::OutBounce).OnComplete([this] { Done(); });
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenState> state) : m_state(std::move(state)) {}

    Tween& SetEase(Ease ease);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: endless
    Tween& SetDelay(float seconds);
    // What Tweens::Kill(target) matches; the shortcuts set it to the object they move.
    Tween& SetTarget(const void* target);
    // Runs once, when the tween first plays (after its delay).
    Tween& OnStart(std::function<void()> callback);
    // Runs when the last loop ends; never for a tween that is killed without completing.
    Tween& OnComplete(std::function<void()> callback);

    // With `complete`, jumps to the end values and runs OnComplete first.
    void Kill(bool complete = false);
    bool IsActive() const;

protected:
    friend class Sequence;
    std::shared_ptr<detail::TweenState> m_state;
};

}  // namespace engine
