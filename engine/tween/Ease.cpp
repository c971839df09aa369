/*
 * Turns linear tween progress into eased progress, with exact end values whatever the curve.
 */
#include "engine/tween/Ease.h"

namespace engine {

namespace {

constexpr float kBackOvershoot = 1.70158f;

// Four parabolas meet at height 1. For t = 0.5 the second applies: t becomes about -0.0455, giving
// 0.015625 + 0.75 = 0.765625.
float OutBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return -t * (t - 2);
        case Ease::InBack:
            return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
        }
        case Ease::OutBounce:
            return OutBounce(t);
    }
    // Reached only for a value outside the enumerators, which then moves linearly.
    return t;
}

}  // namespace engine
