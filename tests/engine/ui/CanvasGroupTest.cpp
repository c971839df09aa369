/*
 * Checks how canvas groups combine along the path from an object up to the root, using a leaf
 * under two nested groups. Alpha is a product, while interaction and raycasts are refused as soon
 * as one group that counts refuses them. ignoreParentGroups ends the walk at the group that sets
 * it.
 */
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {

class CanvasGroupTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        outer = GameObject::Create("Outer")->AddComponent<CanvasGroup>();
        inner = GameObject::Create("Inner", outer->transform())->AddComponent<CanvasGroup>();
        leaf = GameObject::Create("Leaf", inner->transform());
    }

    CanvasGroup* outer = nullptr;
    CanvasGroup* inner = nullptr;
    GameObject* leaf = nullptr;
};

TEST_F(CanvasGroupTest, AlphaMultipliesDownTheTree) {
    outer->alpha = 0.5f;
    inner->alpha = 0.5f;
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), 0.25f);
    inner->ignoreParentGroups = true;
    // Inner's own 0.5 alone.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), 0.5f);
    inner->SetEnabled(false);
    // Inner's ignoreParentGroups is dropped along with its alpha, so this 0.5 is outer's.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), 0.5f) << "a disabled group counts for nothing";
}

TEST_F(CanvasGroupTest, AnyGroupAboveCanForbidInteractionAndRaycasts) {
    outer->interactable = false;
    outer->blocksRaycasts = false;
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(leaf));
    EXPECT_FALSE(CanvasGroup::AllowsRaycasts(leaf));
    inner->ignoreParentGroups = true;
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(leaf));
    EXPECT_TRUE(CanvasGroup::AllowsRaycasts(leaf));
}

}  // namespace
}  // namespace engine
