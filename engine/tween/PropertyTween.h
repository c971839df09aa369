#pragma once
#include <functional>
#include <utility>

#include "engine/core/Vector.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenState.h"
#include "engine/tween/Tweens.h"

namespace engine::detail {

// Unclamped, so the back curves overshoot the end value.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return Vector3::Lerp(a, b, t);
}

// Moves one property of one object from the value it has when the tween starts to `end`.
// `alive` tells whether the object still exists; once it does not, the tween ends quietly.
template <class T>
class PropertyTween final : public TweenState {
public:
    PropertyTween(std::function<T()> get, std::function<void(const T&)> set, std::function<bool()> alive,
                  T end, float duration)
        : m_get(std::move(get)),
          m_set(std::move(set)),
          m_alive(std::move(alive)),
          m_end(end),
          m_duration(duration > 0 ? duration : 0) {}

    float LoopDuration() const override { return m_duration; }

    // A tween of no length shows its end value when it is made, not a frame later; the frame
    // loop then only runs its callbacks.
    void ApplyEndNow() {
        if (!m_alive()) return;
        m_set(m_end);
        m_start = m_end;
        m_hasStart = true;
        m_appliedAtOnce = true;
    }

protected:
    bool Goto(float position) override {
        if (!m_alive()) return false;
        if (m_appliedAtOnce) {
            m_appliedAtOnce = false;
            return true;
        }
        if (!m_hasStart) {
            m_start = m_get();
            m_hasStart = true;
        }
        float t = m_duration > 0 ? Evaluate(ease, position / m_duration) : 1;
        m_set(Lerp(m_start, m_end, t));
        return true;
    }

    void RewindValues() override {
        if (m_hasStart && m_alive()) m_set(m_start);
    }

    void Release() override {
        TweenState::Release();
        m_get = nullptr;
        m_set = nullptr;
        m_alive = [] { return false; };
    }

private:
    std::function<T()> m_get;
    std::function<void(const T&)> m_set;
    std::function<bool()> m_alive;
    T m_start{};
    T m_end;
    float m_duration;
    bool m_hasStart = false;
    bool m_appliedAtOnce = false;
};

// Makes and plays a property tween; one of no length shows its end value at once.
template <class T>
Tween PlayProperty(std::function<T()> get, std::function<void(const T&)> set, std::function<bool()> alive,
                   T end, float duration, const void* target) {
    auto state =
        std::make_shared<PropertyTween<T>>(std::move(get), std::move(set), std::move(alive), end, duration);
    state->target = target;
    if (state->LoopDuration() <= 0) state->ApplyEndNow();
    Tweens::Play(state);
    return Tween(state);
}

}  // namespace engine::detail
