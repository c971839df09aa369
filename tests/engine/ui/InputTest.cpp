/*
 * Checks that a key press is held back until the next engine tick, is then reported for that one
 * frame, and is dropped if the engine is reset first.
 */
#include "engine/ui/Input.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace engine {
namespace {

TEST(Input, APressedKeyIsDownForTheNextFrameOnly) {
    Engine::Reset();
    Engine::Tick(1.0 / 60);
    Input::PressKey(KeyCode::Escape);
    // The press came after this frame's tick, so it does not show yet.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    Engine::Tick(1.0 / 60);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
    Engine::Tick(1.0 / 60);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
}

TEST(Input, AResetForgetsAPendingPress) {
    Engine::Reset();
    Input::PressKey(KeyCode::Escape);
    // The reset falls between the press and the tick that would have reported it.
    Engine::Reset();
    Engine::Tick(1.0 / 60);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
}

}  // namespace
}  // namespace engine
