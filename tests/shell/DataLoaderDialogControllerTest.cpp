#include "shell/DataLoaderDialogController.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

using DataLoaderDialogControllerTest = shelltest::ShellTest;

TEST_F(DataLoaderDialogControllerTest, HidesOnlyWhenShownInTheHierarchy) {
    auto* parent = engine::GameObject::Create("Overlay");
    auto* object = engine::GameObject::Create("DataLoader", parent->transform());
    auto* loader = object->AddComponent<DataLoaderDialogController>();
    loader->Hide();
    EXPECT_FALSE(object->activeSelf());
    loader->Show();
    EXPECT_TRUE(object->activeSelf());

    // Under a hidden parent it is not showing, so Hide leaves its own flag alone.
    parent->SetActive(false);
    loader->Hide();
    EXPECT_TRUE(object->activeSelf());
}

}  // namespace
