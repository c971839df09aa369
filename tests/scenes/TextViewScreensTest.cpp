// The app's screens as the headless runner prints them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/DateTime.h"
#include "engine/ui/TextView.h"
#include "lobby/SubscribedMarketsDialogController.h"
#include "scenes/ApplicationManagerBuilder.h"
#include "shell/ApplicationManager.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using lobbytest::Market;

// Puts the lobby and the application manager into one scene at a fixed time, so that the manager's
// alert and loader are printed together with the board.
class TextViewScreensTest : public lobbytest::LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        // The time is fixed before the lobby opens, so the board's line reads Updated 09:41 on
        // every run.
        engine::DateTime::SetNow(engine::DateTime(2024, 5, 14, 9, 41, 0, engine::DateTimeKind::Local));
        manager = ApplicationManagerBuilder::Build();
        OpenLobby();
    }

    // Delivers a market list as the service's reply would, then runs a frame so that the screens
    // have taken it in before the view is read.
    void Reply(const std::vector<MarketModel>& markets) {
        ApiController::EventGetMarketList.Raise(markets);
        engine::Engine::AdvanceFrames(1);
    }

    void TearDown() override {
        // The fixed time is global, so it must be undone here or later tests would run at 09:41
        // too.
        engine::DateTime::UseSystemClock();
        LobbyFixture::TearDown();
    }

    ApplicationManager* manager = nullptr;
};

TEST_F(TextViewScreensTest, EachScreenReadsAsItsUserSeesIt) {
    struct Case {
        const char* screen;
        std::vector<MarketModel> markets;
        bool alert;
        const char* view;
    };
    // Only followed markets get a row, so Morning Star is missing from the first board, and a
    // market without a result shows a dash. Columns are as wide as their widest cell: beside 45
    // the dash is padded to two characters, and the empty LAST cell of Harbor Day is filled with
    // spaces to keep the times aligned. In the last case a single row needs no such padding.
    const std::vector<Case> cases = {
        {"a board with a new result",
         {Market("1", "Silver Bay", true, "45", "12", true), Market("2", "Morning Star", false),
          Market("3", "Harbor Day", true)},
         false,
         "Brivane Results  [Monthly Report]\n"
         "My Markets\n"
         "[Share]\n"
         "Updated 09:41\n"
         "[x]  45  Silver Bay  LAST - 12  10:15 AM  NEW\n"
         "[x]  -   Harbor Day             10:15 AM\n"
         "[+ Add More Markets]\n"},
        {"an empty board",
         {Market("2", "Morning Star", false)},
         false,
         "Brivane Results  [Monthly Report]\n"
         "My Markets\n"
         "[Share]\n"
         "Updated 09:41\n"
         "Follow a market to see its results here\n"
         "[+ Add Market]\n"},
        {"an open dialog",
         {Market("3", "Harbor Day", true)},
         true,
         "Brivane Results  [Monthly Report]\n"
         "My Markets\n"
         "[Share]\n"
         "Updated 09:41\n"
         "[x]  -  Harbor Day  10:15 AM\n"
         "[+ Add More Markets]\n"
         "+------------------------------------+\n"
         "| Alert                              |\n"
         "| Cannot connect to destination host |\n"
         "| [Ok]                               |\n"
         "+------------------------------------+\n"},
    };
    // The cases share one scene and run in order, so each reply must replace the rows left by the
    // one before.
    for (const Case& c : cases) {
        Reply(c.markets);
        if (c.alert) {
            manager->ShowActionDialog(
                "Alert", "Cannot connect to destination host", false, false, true, "Ok", [] {}, false, "Text",
                nullptr);
        } else {
            // The alert case comes last, so this runs with no dialog open and must leave the view
            // unchanged.
            manager->HideActionDialog();
        }
        // Rendering waits until the dialog has had time to settle, so the text does not depend on
        // a half-finished animation.
        engine::Engine::Advance(1);  // the dialog's slide
        EXPECT_EQ(engine::TextView::Render(), c.view) << c.screen;
    }
}

TEST_F(TextViewScreensTest, TheClockTheBlinkAndTheLoadingDotsDoNotChangeTheView) {
    Reply({Market("1", "Silver Bay", true, "45", "12", true)});
    engine::TextView view;
    // Update tells whether the text differs from the last one it took. The first call has nothing
    // earlier to match, so it must report a change.
    ASSERT_TRUE(view.Update());
    // Keeps a copy, because later updates replace the text inside the view.
    const std::string board = view.view();
    manager->ShowLoader("Connecting");
    ASSERT_TRUE(view.Update());
    EXPECT_EQ(view.view(), board + "Connecting\n");  // over the dimmed board
    manager->HideLoader();
    ASSERT_TRUE(view.Update());
    EXPECT_EQ(view.view(), board);
    // Under the loader's dots, the board's clock and blink go on; the view stays as it is.
    manager->ShowLoader("Connecting");
    // Takes in the loader's appearance before counting starts, so that this expected change is not
    // counted below.
    view.Update();
    int changes = 0;
    for (int frame = 0; frame < 600; ++frame) {
        engine::Engine::AdvanceFrames(1);
        // The bool adds 1 for a frame that changed the view and 0 for one that did not.
        changes += view.Update();
    }
    EXPECT_EQ(changes, 0);
    manager->HideLoader();
    // The count carries on from 0, so the 1 expected after this loop is the loader's removal
    // alone.
    for (int frame = 0; frame < 600; ++frame) {
        engine::Engine::AdvanceFrames(1);
        changes += view.Update();
    }
    EXPECT_EQ(changes, 1);  // the loader went, and nothing else changed over 10 s
    EXPECT_EQ(view.view(), board);
}

}  // namespace
