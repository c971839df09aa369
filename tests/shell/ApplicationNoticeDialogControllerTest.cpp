/*
 * Opens the notice dialog from the tree that ApplicationManagerBuilder builds and checks which
 * widgets InitDialog leaves shown, hidden or filled. The fixture only fetches the dialog, so a
 * test must call InitDialog before it reads anything. A text notice can be checked straight after
 * that call, while the picture download and the closing slide end later and need the engine driven
 * forward first.
 */
#include "shell/ApplicationNoticeDialogController.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scenes/ApplicationManagerBuilder.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

class ApplicationNoticeDialogControllerTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        dialog = ApplicationManagerBuilder::Build()->ApplicationNoticeDialog;
    }
    // Reads the widget's own active flag and ignores its parents, so a widget under a hidden
    // ancestor can still count as shown.
    static bool Shown(engine::Component* widget) { return widget->gameObject()->activeSelf(); }

    ApplicationNoticeDialogController* dialog = nullptr;
};

TEST_F(ApplicationNoticeDialogControllerTest, ATextNoticeShowsTheTextAndHidesThePicture) {
    dialog->InitDialog("Notice", false, "Closed on Sunday", false, true);
    EXPECT_TRUE(Shown(dialog));
    EXPECT_EQ(dialog->TxtTitle->text, "Notice");
    EXPECT_TRUE(Shown(dialog->TxtContent));
    EXPECT_EQ(dialog->TxtContent->text, "Closed on Sunday");
    EXPECT_FALSE(Shown(dialog->ImgContent));
    EXPECT_FALSE(Shown(dialog->BtnOff));
    EXPECT_TRUE(Shown(dialog->BtnClose));
}

TEST_F(ApplicationNoticeDialogControllerTest,
       APictureNoticeLoadsTheAddressIntoThePictureAndStaysOpenOnFailure) {
    // Nothing listens on this port: the download fails and leaves the picture as it was.
    dialog->InitDialog("Notice", true, "http://127.0.0.1:9/notice.png", true, true);
    EXPECT_TRUE(Shown(dialog->ImgContent));
    EXPECT_FALSE(Shown(dialog->TxtContent));
    // Proves that a download began. Without this check the wait below would end at once if no
    // downloader had been created, and the test would pass for nothing.
    EXPECT_TRUE(engine::GameObject::Find("ImageDownloader"));
    engine::Engine::PumpUntil([] { return engine::GameObject::Find("ImageDownloader") == nullptr; }, 10);
    EXPECT_TRUE(Shown(dialog));
    EXPECT_EQ(dialog->ImgContent->sprite, nullptr);
}

TEST_F(ApplicationNoticeDialogControllerTest, CloseHidesTheDialogAfterItsSlide) {
    dialog->InitDialog("Notice", false, "text", true, true);
    // Gives the opening time to run before the close button is pressed; the second advance does
    // the same for the closing slide, after which the flag is read.
    engine::Engine::Advance(0.35);
    dialog->BtnClose->onClick.Invoke();
    engine::Engine::Advance(0.35);
    EXPECT_FALSE(Shown(dialog));
}

}  // namespace
