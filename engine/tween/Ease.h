#pragma once

namespace engine {

// The curves a tween can follow. Each maps the linear progress t in 0..1 to the eased
// progress: 0 at t = 0 and 1 at t = 1, with the back curves overshooting in between.
enum class Ease {
    Linear,
    OutQuad,
    InBack,
    OutBack,
    OutBounce,
};

// Robert Penner's easing equations, with his back overshoot of 1.70158.
float Evaluate(Ease ease, float t);

}  // namespace engine
