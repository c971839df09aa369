/*
 * Exercises ButtonToggle through its button's click event and checks the state, the sprite shown
 * and the values passed to the callback. State set before OnClick is what the registration works
 * from, so the tests call SetIsOn first and register afterwards. Later clicks are judged against
 * the remembered state as well as the IsCanSwitch setting.
 */
#include "shell/ButtonToggle.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/image/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

class ButtonToggleTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        auto* object = engine::GameObject::Create("Toggle");
        object->AddComponent<engine::RectTransform>();
        image = object->AddComponent<engine::Image>();
        button = object->AddComponent<engine::Button>();
        toggle = object->AddComponent<ButtonToggle>();
        // Both sprites are cut from one texture but are separate objects, so comparing the image's
        // sprite with them tells on from off.
        auto texture = std::make_shared<engine::Texture2D>(2, 2);
        toggle->ImgOn = engine::Sprite::Create(texture, {0, 0, 2, 2}, {0.5f, 0.5f});
        toggle->ImgOff = engine::Sprite::Create(texture, {0, 0, 1, 1}, {0.5f, 0.5f});
        toggle->SwitchImage = image;
    }

    // Fires the event directly, so the fixture needs no canvas or pointer position.
    void Click() { button->onClick.Invoke(); }

    engine::Image* image = nullptr;
    engine::Button* button = nullptr;
    ButtonToggle* toggle = nullptr;
    std::vector<bool> reported;
};

TEST_F(ButtonToggleTest, ClicksFollowTheSwitchRules) {
    struct Case {
        const char* name;
        bool canSwitch;
        bool registeredOn;
        std::vector<bool> expected;  // what three clicks report
    };
    const Case cases[] = {
        {"a switching toggle flips on every click", true, false, {true, false, true}},
        {"a non-switching toggle that is off turns on once", false, false, {true}},
        {"a non-switching toggle that is on ignores clicks", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one toggle and one list, so old reports must go. A new registration also
        // has to replace the old callback: if they piled up, the second case would report {true,
        // true} instead of {true}.
        reported.clear();
        toggle->IsCanSwitch = c.canSwitch;
        toggle->SetIsOn(c.registeredOn);
        toggle->OnClick([&](bool on) { reported.push_back(on); }, false);
        // From off, a switching toggle reports true, false, true. A non-switching one reports true
        // for the first click and nothing for the other two, because it is already on.
        for (int i = 0; i < 3; ++i) Click();
        EXPECT_EQ(reported, c.expected);
        EXPECT_EQ(image->sprite, toggle->isOn() ? toggle->ImgOn : toggle->ImgOff);
    }
}

TEST_F(ButtonToggleTest, RegisteringWithADefaultValueInvertsTheStateAndRemembersIt) {
    toggle->SetIsOn(true);
    // With true as the second argument, registration itself flips the state: on becomes off, and
    // the remembered state is off too, so both reads below give false.
    toggle->OnClick([](bool) {}, true);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(toggle->PreviousState());
    EXPECT_EQ(image->sprite, toggle->ImgOff);
}

TEST_F(ButtonToggleTest, WritingTheStateFromCodeIsNotAClickAndCallsNothing) {
    toggle->IsCanSwitch = true;
    toggle->SetIsOn(false);
    toggle->OnClick([&](bool on) { reported.push_back(on); }, false);
    toggle->SetIsOn(true);
    EXPECT_TRUE(reported.empty());
    // The remembered state (off) no longer matches, and off lets the click through.
    Click();
    // The code had set the toggle to on, so the click flips it to off and reports that new value.
    EXPECT_EQ(reported, std::vector<bool>{false});
}

TEST_F(ButtonToggleTest, AClickBeforeRegistrationChangesTheStateWithoutACallback) {
    toggle->SetIsOn(false);
    // No callback has been registered, yet the state flips, because the component attaches its own
    // click handler when active.
    Click();
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(ButtonToggleTest, DeactivatingRemovesTheClickHandler) {
    toggle->gameObject()->SetActive(false);
    EXPECT_EQ(button->onClick.GetListenerCount(), 0u);
    toggle->gameObject()->SetActive(true);
    // Exactly one listener must come back. With a handler left over from before, one click would
    // be handled twice.
    EXPECT_EQ(button->onClick.GetListenerCount(), 1u);
}

}  // namespace
