/*
 * Checks the easing function Evaluate in two ways. A parameterized suite compares single points of
 * each curve with precomputed values, and a plain test checks the ends that all five curves share.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

// The text becomes part of a test name, where GoogleTest accepts only letters, digits and
// underscores.
std::string EaseName(Ease ease) {
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InBack:
            return "InBack";
        case Ease::OutBack:
            return "OutBack";
        case Ease::OutBounce:
            return "OutBounce";
    }
    return "Unknown";
}

class EaseCurves : public testing::TestWithParam<EaseCase> {};

TEST_P(EaseCurves, FollowPennersEquations) {
    const EaseCase& c = GetParam();
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
}

// OutQuad at 0.25 gives 1 - 0.75 * 0.75 = 0.4375. The four OutBounce points fall one into each arc
// of the bounce, whose borders lie at 1/2.75, 2/2.75 and 2.5/2.75.
INSTANTIATE_TEST_SUITE_P(
    KnownPoints, EaseCurves,
    testing::Values(EaseCase{Ease::Linear, 0.25f, 0.25f}, EaseCase{Ease::OutQuad, 0.25f, 0.4375f},
                    EaseCase{Ease::OutQuad, 0.5f, 0.75f}, EaseCase{Ease::InBack, 0.5f, -0.0876975f},
                    EaseCase{Ease::InBack, 0.9f, 0.5911720f}, EaseCase{Ease::OutBack, 0.5f, 1.0876975f},
                    EaseCase{Ease::OutBack, 0.1f, 0.4088280f}, EaseCase{Ease::OutBounce, 0.2f, 0.3025f},
                    EaseCase{Ease::OutBounce, 0.5f, 0.765625f}, EaseCase{Ease::OutBounce, 0.85f, 0.94515625f},
                    EaseCase{Ease::OutBounce, 0.95f, 0.98453125f}),
    [](const testing::TestParamInfo<EaseCase>& info) {
        // Adding 0.5 rounds to the nearest whole percent, so 0.85f gives "OutBounceAt85" even if
        // the product lands just below 85. Names must be unique within the suite.
        return EaseName(info.param.ease) + "At" + std::to_string(static_cast<int>(info.param.t * 100 + 0.5f));
    });

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneAndClampsOutside) {
    // InBack and OutBack leave the range from 0 to 1 on the way, but inputs outside it are still
    // held to the end values.
    for (Ease ease : {Ease::Linear, Ease::OutQuad, Ease::InBack, Ease::OutBack, Ease::OutBounce}) {
        EXPECT_FLOAT_EQ(Evaluate(ease, 0), 0);
        EXPECT_FLOAT_EQ(Evaluate(ease, 1), 1);
        EXPECT_FLOAT_EQ(Evaluate(ease, -0.5f), 0);
        EXPECT_FLOAT_EQ(Evaluate(ease, 1.5f), 1);
    }
}

}  // namespace
}  // namespace engine
