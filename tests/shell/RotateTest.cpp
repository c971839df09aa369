/*
 * Lets a Rotate component spin a tilted child of a turned parent for one second and checks its
 * world angles.
 */
#include "shell/Rotate.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

using RotateTest = shelltest::ShellTest;

TEST_F(RotateTest, TurnsAHundredDegreesASecondAboutYFromWhereItStarted) {
    auto* parent = engine::GameObject::Create("Parent");
    parent->transform()->SetLocalEulerAngles({0, 10, 0});
    auto* object = engine::GameObject::Create("Spinner", parent->transform());
    object->transform()->SetLocalEulerAngles({5, 20, 30});
    object->AddComponent<Rotate>();
    engine::Engine::Advance(1);
    const auto angles = object->transform()->eulerAngles();
    // World Y is the parent's 10 plus the child's starting 20 plus 100 for one second of turning.
    // The tilt of 5 and 30 on the other axes must survive the spin.
    EXPECT_NEAR(angles.y, 130, 0.01);
    EXPECT_FLOAT_EQ(angles.x, 5);
    EXPECT_FLOAT_EQ(angles.z, 30);
}

}  // namespace
