/*
 * Checks that PopDialog scales its object up to full size when shown and keeps the
 * ContentSizeFitter disabled until the scale has settled. The test looks one frame into the pop
 * and again 0.35 s later.
 */
#include "shell/PopDialog.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectTransform.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

using PopDialogTest = shelltest::ShellTest;

TEST_F(PopDialogTest, EachShowPopsTheObjectAndHoldsItsFitterOffWhileItSettles) {
    auto* object = engine::GameObject::Create("Dialog");
    object->AddComponent<engine::RectTransform>();
    auto* fitter = object->AddComponent<engine::ContentSizeFitter>();
    object->AddComponent<PopDialog>();
    // The first round covers creation and the second reactivation, so a pop that ran just once in
    // the component's life would fail on the second.
    for (int show = 0; show < 2; ++show) {
        engine::Engine::AdvanceFrames(1);
        EXPECT_FALSE(fitter->enabled());
        EXPECT_LT(object->transform()->localScale().x, 1);
        engine::Engine::Advance(0.35);
        EXPECT_TRUE(fitter->enabled());
        EXPECT_FLOAT_EQ(object->transform()->localScale().x, 1);
        // Hiding and showing again starts the next pop; the following round then expects the
        // fitter off and the scale below 1 once more.
        object->SetActive(false);
        object->SetActive(true);
    }
}

}  // namespace
