/*
 * Exercises a Toggle through its setters and through simulated clicks, with a listener recording
 * the values it is told. The fixture places the toggle in the middle of a canvas, so a click at
 * the screen centre lands on it. The toggle starts switched on, which is why the first change in
 * these tests is to false.
 */
#include "engine/ui/Toggle.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

class ToggleTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* object = GameObject::Create("Switch", canvas->transform());
        object->AddComponent<RectTransform>()->SetAnchoredPosition({0, 0});  // centred on the screen
        object->AddComponent<Image>();
        toggle = object->AddComponent<Toggle>();
        toggle->onValueChanged.AddListener([this](bool on) { seen.push_back(on); });
    }

    void TearDown() override { Engine::Reset(); }  // the listener captures this fixture

    // Worked out from the current screen size, so the tests assume no particular resolution.
    Vector2 Centre() const { return {Canvas::screen().width / 2, Canvas::screen().height / 2}; }

    Toggle* toggle = nullptr;
    std::vector<bool> seen;
};

TEST_F(ToggleTest, NotifiesEachChangeOfState) {
    toggle->SetIsOn(false);
    // Repeats the present state, so it must add nothing to seen.
    toggle->SetIsOn(false);
    toggle->SetIsOn(true);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(ToggleTest, SettingWithoutNotifyCallsNobody) {
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(seen.empty());
}

TEST_F(ToggleTest, AClickFlipsItOnlyWhileInteractable) {
    EventSystem::Click(Centre());
    EXPECT_EQ(seen, std::vector<bool>{false});
    toggle->interactable = false;
    // The state is false from the first click; a second flip would turn it on and add another
    // entry to seen.
    EventSystem::Click(Centre());
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
}  // namespace engine
