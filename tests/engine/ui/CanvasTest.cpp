/*
 * Builds a root canvas, an inactive one, a nested one and a copy, then checks which of them the
 * static lists of Canvas return and in what order.
 */
#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {

TEST(Canvas, KnowsEveryCanvasAndWhichOfThemAreOnScreen) {
    Engine::Reset();
    auto* shown = GameObject::Create("Shown")->AddComponent<Canvas>();
    GameObject* hiddenObject = GameObject::Create("Hidden");
    hiddenObject->SetActive(false);
    auto* hidden = hiddenObject->AddComponent<Canvas>();
    auto* nested = GameObject::Create("Nested", shown->transform())->AddComponent<Canvas>();
    // Copies the nested canvas along with its parent, so two canvases are added.
    auto* copy = Object::Instantiate(shown, nullptr);
    Canvas* copyOfNested = copy->GetComponentsInChildren<Canvas>().back();

    // The order is that of creation, and the inactive canvas is listed too.
    EXPECT_EQ(Canvas::AllCanvases(), (std::vector<Canvas*>{shown, hidden, nested, copy, copyOfNested}));
    EXPECT_EQ(Canvas::ActiveCanvases(), (std::vector<Canvas*>{shown, nested, copy, copyOfNested}));
    EXPECT_TRUE(shown->isRootCanvas());
    EXPECT_FALSE(nested->isRootCanvas());
    // Layers leaves out nested canvases as well as inactive ones.
    EXPECT_EQ(Canvas::Layers(), (std::vector<Canvas*>{shown, copy}));

    Engine::Reset();
    EXPECT_TRUE(Canvas::AllCanvases().empty());
}

}  // namespace
}  // namespace engine
