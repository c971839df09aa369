#pragma once
#include <functional>
#include <memory>

#include "engine/tween/Forward.h"
#include "engine/tween/Sequence.h"

namespace engine {

// The player of every tween. Tweens advance once a frame in the frame loop's tween phase,
// after Update, by the scaled frame time; a tween made during that phase (in a callback)
// takes its first step in the next frame. While one plays, it asks the loop for the next frame
// (Engine::RequestFrame). Tests may drive Update directly.
class Tweens {
public:
    static engine::Sequence Sequence();
    // Tweens any float reached through `get` and `set`, such as a field of a plain object.
    static Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    // Kills every playing tween (not those inside sequences) made with or set to `target`.
    // Returns how many were killed.
    static int Kill(const void* target, bool complete = false);
    static void KillAll();
    static void Update(float deltaTime);
    static int PlayingCount();

    // Starts playing a freshly made tween; the shortcuts and Sequence() call this.
    static void Play(const std::shared_ptr<detail::TweenState>& tween);
};

}  // namespace engine
