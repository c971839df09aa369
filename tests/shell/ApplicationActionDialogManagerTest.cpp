/*
 * Checks the two-button dialog made by ApplicationManagerBuilder: what showing it sets up, how
 * hiding plays a slide out before the dialog goes inactive, and what presses do. Most tests show
 * the dialog, advance 0.35 s so that the panel has arrived, then press or hide and advance again
 * before they look at the active state. The callbacks count in local variables, which shows how
 * often a handler ran.
 */
#include "shell/ApplicationActionDialogManager.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/device/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/ApplicationManagerBuilder.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

class ApplicationActionDialogManagerTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        dialog = ApplicationManagerBuilder::Build()->ApplicationActionDialog;
    }

    // All four flags are true, so each button is shown. An empty function makes a button without a
    // callback.
    void Show(std::function<void()> left, std::function<void()> right,
              const std::string& content = "Content") {
        dialog->InitDialog("Title", content, true, true, true, "Left", std::move(left), true, "Right",
                           std::move(right));
    }
    bool Shown() const { return dialog->gameObject()->activeSelf(); }
    // Relies on the built layout: the label has to be the first child of the button and carry a
    // Text.
    static std::string Label(engine::Button* button) {
        return button->transform()->GetChild(0)->GetComponent<engine::Text>()->text;
    }
    static bool Click(engine::Button* button) { return engine::EventSystem::Click(button->gameObject()); }

    ApplicationActionDialogManager* dialog = nullptr;
};

TEST_F(ApplicationActionDialogManagerTest, ShowingActivatesTheDialogBeforeThePanelSlidesIn) {
    Show({}, {});
    EXPECT_TRUE(Shown());
    // No time has passed yet, so the panel still stands at its start, one screen to the left,
    // while the dialog is already active.
    EXPECT_EQ(dialog->MainPanel->anchoredPosition().x, -static_cast<float>(engine::Screen::width()));
    EXPECT_EQ(dialog->TxtTitle->text, "Title");
    EXPECT_EQ(dialog->TxtContent->text, "Content");
    EXPECT_EQ(Label(dialog->BtnLeft), "Left");
    EXPECT_EQ(Label(dialog->BtnRight), "Right");
    engine::Engine::Advance(0.35);
    EXPECT_FLOAT_EQ(dialog->MainPanel->anchoredPosition().x, 0);
}

TEST_F(ApplicationActionDialogManagerTest, TheFlagsShowAndHideTheButtonsAndLabelsAreSetEvenWhenHidden) {
    dialog->InitDialog("T", "C", false, false, false, "L", {}, false, "R", {});
    for (engine::Button* button :
         {dialog->BtnOff.Get(), dialog->BtnClose.Get(), dialog->BtnLeft.Get(), dialog->BtnRight.Get()})
        EXPECT_FALSE(button->gameObject()->activeSelf()) << button->name();
    EXPECT_EQ(Label(dialog->BtnLeft), "L");
    EXPECT_EQ(Label(dialog->BtnRight), "R");
    // Even with no button to press, the dialog does not go away by itself.
    engine::Engine::Advance(1);
    EXPECT_TRUE(Shown());
}

TEST_F(ApplicationActionDialogManagerTest, HidingSlidesOutAndThenDeactivates) {
    Show({}, {});
    engine::Engine::Advance(0.35);
    dialog->HideDialog();
    // The slide out takes 0.35 s, and the dialog must stay active until it ends or the animation
    // would not be seen.
    engine::Engine::Advance(0.3);
    EXPECT_TRUE(Shown());
    engine::Engine::Advance(0.05);
    EXPECT_FALSE(Shown());
    EXPECT_FLOAT_EQ(dialog->MainPanel->anchoredPosition().x, static_cast<float>(engine::Screen::width()));
}

TEST_F(ApplicationActionDialogManagerTest, HidingAndShowingAtOnceLeavesItOpenWithTheNewContent) {
    Show({}, {}, "old");
    engine::Engine::Advance(0.35);
    dialog->HideDialog();
    // No time passes between hiding and showing, so the close has only just begun. If it went on,
    // its end would deactivate the reopened dialog within the second below.
    Show({}, {}, "new");
    engine::Engine::Advance(1);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(dialog->TxtContent->text, "new");
    EXPECT_FLOAT_EQ(dialog->MainPanel->anchoredPosition().x, 0);
}

TEST_F(ApplicationActionDialogManagerTest, AnActionButtonWithoutACallbackKeepsTheDialogOpen) {
    Show({}, {});
    engine::Engine::Advance(0.35);
    // Both presses reach their button, yet with empty callbacks neither may close the dialog.
    EXPECT_TRUE(Click(dialog->BtnLeft));
    EXPECT_TRUE(Click(dialog->BtnRight));
    engine::Engine::Advance(1);
    EXPECT_TRUE(Shown());
}

TEST_F(ApplicationActionDialogManagerTest, AnActionButtonHidesTheDialogAndRunsItsCallbackOnce) {
    int left = 0;
    int right = 0;
    // Several show and hide cycles must not pile up handlers.
    for (int cycle = 0; cycle < 3; ++cycle) {
        Show([&] { ++left; }, [&] { ++right; });
        engine::Engine::Advance(0.35);
        dialog->HideDialog();
        engine::Engine::Advance(0.35);
    }
    Show([&] { ++left; }, [&] { ++right; });
    engine::Engine::Advance(0.35);
    // This is the fourth Show. Had each one left its handler behind, this single press would raise
    // right to 4.
    EXPECT_TRUE(Click(dialog->BtnRight));
    EXPECT_EQ(right, 1);
    EXPECT_EQ(left, 0);
    engine::Engine::Advance(0.35);
    EXPECT_FALSE(Shown());
    // Hiding takes the listeners off all four buttons, the ones that were not pressed included.
    for (engine::Button* button :
         {dialog->BtnOff.Get(), dialog->BtnClose.Get(), dialog->BtnLeft.Get(), dialog->BtnRight.Get()})
        EXPECT_EQ(button->onClick.GetListenerCount(), 0u);
}

TEST_F(ApplicationActionDialogManagerTest, APressBesideThePanelOrOnCloseHidesTheDialog) {
    Show({}, {});
    engine::Engine::Advance(0.35);
    // This point lies beside the panel, so the press lands on the area around it.
    engine::EventSystem::Click(engine::Vector2{20, 20});
    engine::Engine::Advance(0.35);
    EXPECT_FALSE(Shown());

    // The dialog is shown anew because hiding removed the listeners of the first round.
    Show({}, {});
    engine::Engine::Advance(0.35);
    EXPECT_TRUE(Click(dialog->BtnClose));
    engine::Engine::Advance(0.35);
    EXPECT_FALSE(Shown());
}

}  // namespace
