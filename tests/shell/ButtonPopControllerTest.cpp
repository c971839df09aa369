/*
 * Presses and releases a button through the simulated pointer and reads the scale that
 * ButtonPopController gives it. The button is built under a canvas with a size and an image, then
 * the press, the release and the time steps follow in that order.
 */
#include "shell/ButtonPopController.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

using ButtonPopControllerTest = shelltest::ShellTest;

TEST_F(ButtonPopControllerTest, APressShrinksTheButtonAndTheReleaseRestoresIt) {
    auto* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    auto* button = engine::GameObject::Create("Button", canvas->transform());
    button->AddComponent<engine::RectTransform>()->SetSizeDelta({200, 100});
    button->AddComponent<engine::Image>();
    button->AddComponent<ButtonPopController>();
    // Worked out once before the press, so that press and release use the same point whatever the
    // scale is in between.
    const auto centre = static_cast<engine::RectTransform*>(button->transform())->worldRect().center();

    engine::EventSystem::PointerDown(centre);
    // The scale is compared with its end value, not one on the way, so the shrink to 0.95 must be
    // complete within 0.05 s; the same holds for the return to 1.
    engine::Engine::Advance(0.05);
    EXPECT_FLOAT_EQ(button->transform()->localScale().x, 0.95f);
    engine::EventSystem::PointerUp(centre);
    engine::Engine::Advance(0.05);
    EXPECT_FLOAT_EQ(button->transform()->localScale().x, 1);
}

}  // namespace
