/*
 * Checks that a Renderer recolouring its material works on a private copy, so neither the shared
 * Material nor another renderer or a later instantiated copy sees the change.
 */
#include "engine/ui/Renderer.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {

TEST(Renderer, ChangingItsMaterialLeavesTheSharedOneAlone) {
    Engine::Reset();
    auto shared = std::make_shared<Material>("Quad");
    auto* first = GameObject::Create("First")->AddComponent<Renderer>();
    auto* second = GameObject::Create("Second")->AddComponent<Renderer>();
    first->SetSharedMaterial(shared);
    second->SetSharedMaterial(shared);

    first->material()->color = Color::red();
    EXPECT_EQ(first->material()->name, "Quad");
    EXPECT_EQ(first->material(), first->material()) << "one copy, made on first use";
    EXPECT_EQ(shared->color, Color::white());
    EXPECT_EQ(second->sharedMaterial(), shared);

    // Here first already owns its red material, so blue showing up on it would mean that the two
    // components hold the same Material.
    auto* copy = Object::Instantiate(first, nullptr);
    copy->material()->color = Color::blue();
    EXPECT_EQ(first->material()->color, Color::red());
}

}  // namespace
}  // namespace engine
