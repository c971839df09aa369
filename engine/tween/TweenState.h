#pragma once
#include <functional>
#include <memory>

#include "engine/tween/Ease.h"

namespace engine::detail {

// The clock of one tween or sequence: delay, start, loops with restart, completion and
// kill. What moves along that clock is the subclass's business (a property, or the items
// of a sequence). A root tween is driven by `Tweens::Update`; a tween inside a sequence is
// driven by the sequence, which converts its delay into a later position.
class TweenState : public std::enable_shared_from_this<TweenState> {
public:
    virtual ~TweenState() = default;

    float delay = 0;
    int loops = 1;  // -1: endless
    Ease ease = Ease::OutQuad;
    const void* target = nullptr;
    std::function<void()> onStart;
    std::function<void()> onComplete;

    // Alive: neither killed nor finished. A tween inside a sequence is alive while its
    // outermost sequence is.
    bool IsActive() const;
    bool IsSequenced() const { return !m_parent.expired(); }
    bool HasStarted() const { return m_started; }
    virtual float LoopDuration() const = 0;
    float FullDuration() const { return LoopDuration() * (loops < 0 ? 1 : loops); }
    float Elapsed() const { return m_completedLoops * LoopDuration() + m_position; }

    bool IsComplete() const { return m_complete; }
    bool IsKilled() const { return m_killed; }

    void Advance(float dt);
    // Ignored for a tween inside a sequence: the sequence is what plays and dies.
    void Kill(bool complete);
    // Ends the tween without a callback, as when its target is gone.
    void Discard();
    void AdoptInto(const std::shared_ptr<TweenState>& parent);
    // Back to the start of its first loop, as a restarting parent needs.
    void Restart();

protected:
    // Moves to `position` within the current loop (0..LoopDuration) and applies what
    // belongs there. Returns false when its target is gone, which ends the outermost tween.
    virtual bool Goto(float position) = 0;
    // Puts back the values the loop started from.
    virtual void RewindValues() = 0;
    // Drops every callback and accessor once the tween is over, so nothing it captured
    // outlives it.
    virtual void Release();

    static void Call(const std::function<void()>& callback);

private:
    void Finish();
    bool Over() const { return m_killed || (m_complete && !IsSequenced()); }

    std::weak_ptr<TweenState> m_parent;
    float m_delayElapsed = 0;
    float m_position = 0;
    int m_completedLoops = 0;
    bool m_started = false;
    bool m_complete = false;
    bool m_killed = false;
};

}  // namespace engine::detail
