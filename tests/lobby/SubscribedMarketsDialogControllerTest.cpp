/*
 * Drives the lobby's board of followed markets by raising the market events by hand, then reads
 * back the rows, buttons, recorded requests and share output. The fixture opens the lobby before
 * each test, so the board is already listening when a test body starts. A test then feeds it
 * through Reply and inspects the outcome with Rows and Shown. The last tests leave the rows alone
 * and follow sharing to the native sheet, to the desktop's downloads folder and to the refusal
 * without a network.
 */
#include "lobby/SubscribedMarketsDialogController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/Application.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/File.h"
#include "engine/device/NativeShare.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "lobby/AllMarketsDialogController.h"
#include "lobby/ItemMarket.h"
#include "scenes/ApplicationManagerBuilder.h"
#include "shell/ApplicationManager.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using lobbytest::Market;

class SubscribedMarketsDialogControllerTest : public lobbytest::LobbyFixture {
protected:
    void SetUp() override {
        // The inherited set-up has to come first, and the board pointer is taken from the screens
        // only once the lobby is open.
        LobbyFixture::SetUp();
        OpenLobby();
        board = screens.board;
    }

    // Raises the static event directly in place of a server answer, so a test can feed any list
    // without a request having been made.
    void Reply(const std::vector<MarketModel>& markets) {
        ApiController::EventGetMarketList.Raise(markets);
        engine::Engine::AdvanceFrames(1);  // the replaced rows go at the end of the frame
    }
    std::vector<ItemMarket*> Rows() const {
        std::vector<ItemMarket*> rows;
        // Goes by the board's own list and not by the child objects, so the hidden template that
        // sits beside the rows is not counted.
        for (const auto& row : board->list) rows.push_back(row->GetComponent<ItemMarket>());
        return rows;
    }
    // Looks at the whole parent chain: a button whose own flag is on still counts as hidden when
    // an object above it is inactive.
    bool Shown(engine::Button* button) const { return button->gameObject()->activeInHierarchy(); }

    SubscribedMarketsDialogController* board = nullptr;
};

TEST_F(SubscribedMarketsDialogControllerTest, TheLobbyOpensTheBoardWhichAsksForTheMarketsOnce) {
    EXPECT_TRUE(board->gameObject()->activeInHierarchy());
    // Comparing the whole list also rules out a second request sent during opening.
    EXPECT_EQ(Requests("market-list"), std::vector<std::string>{R"({"UserId":"7"})"});
}

TEST_F(SubscribedMarketsDialogControllerTest, ShowsOnlyFollowedMarketsInTheOrderReceived) {
    // The arguments after the followed flag are today's result and the previous one. Market 1 is
    // not followed and is dropped, so row 0 is Silver Bay: its empty result today shows as "-" and
    // its previous "45" as "LAST - 45". Harbor Day has the reverse, "27" and an empty previous
    // text. The space in each name becomes a line break.
    Reply({Market("1", "Morning Star", false), Market("5", "Silver Bay", true, "", "45"),
           Market("2", "Harbor Day", true, "27", "")});
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->TxtMarketName->text, "Silver\nBay");
    EXPECT_EQ(rows[0]->TxtResultToday->text, "-");
    EXPECT_EQ(rows[0]->TxtResultPre->text, "LAST - 45");
    EXPECT_EQ(rows[1]->TxtMarketName->text, "Harbor\nDay");
    EXPECT_EQ(rows[1]->TxtResultToday->text, "27");
    EXPECT_EQ(rows[1]->TxtResultPre->text, "");
    // The two add buttons exclude each other: one row or more shows this one, an empty board shows
    // the other.
    EXPECT_TRUE(Shown(board->BtnAddMoreMarket));
    EXPECT_FALSE(Shown(board->BtnAddMarket));
    EXPECT_FALSE(board->ItemMarket->gameObject()->activeSelf());  // the template stays hidden
}

TEST_F(SubscribedMarketsDialogControllerTest, NothingFollowedShowsOnlyTheAddMarketButton) {
    Reply({Market("1", "Morning Star", false), Market("2", "Harbor Day", false)});
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Shown(board->BtnAddMarket));
    EXPECT_FALSE(Shown(board->BtnAddMoreMarket));
}

TEST_F(SubscribedMarketsDialogControllerTest, EachReplyReplacesTheRowsOfTheLastOne) {
    Reply({Market("1", "A", true), Market("2", "B", true), Market("3", "C", true)});
    // Markets 1 and 3 lose their flag while 2 keeps it, so three rows must shrink to one and not
    // grow to four.
    Reply({Market("1", "A", false), Market("2", "B", true), Market("3", "C", false)});
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0]->TxtMarketName->text, "B");
    // Only the template and the one row are left under the list.
    EXPECT_EQ(board->ItemMarket->transform()->parent()->childCount(), 2);
}

TEST_F(SubscribedMarketsDialogControllerTest, ASubscriptionReplyRebuildsTheBoardToo) {
    Reply({Market("1", "A", true)});
    // This reply arrives on a different event, so Reply cannot be used and the frame that removes
    // old rows has to be run here.
    ApiController::EventMarketSubscribed.Raise({Market("1", "A", true), Market("2", "B", true)});
    engine::Engine::AdvanceFrames(1);
    EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(SubscribedMarketsDialogControllerTest, FillingRowsSendsNothingAndEachSwitchSendsOneRequest) {
    Reply({Market("4", "A", true), Market("9", "B", true)});
    // Both rows were just built with their toggles on. Setting a toggle from code must not count
    // as a user's switch, or each refresh would send subscriptions back to the server.
    EXPECT_TRUE(Requests("market-subscribe").empty());
    // Row 1 is market 9, which starts switched on, so the click turns it off and the request
    // carries the text "False".
    ASSERT_TRUE(engine::EventSystem::Click(Rows()[1]->gameObject()));
    EXPECT_FALSE(Rows()[1]->toggle()->isOn());
    EXPECT_EQ(Requests("market-subscribe"),
              std::vector<std::string>{R"({"UserId":"7","MarketId":"9","IsSubscribe":"False"})"});
}

TEST_F(SubscribedMarketsDialogControllerTest, BothAddButtonsOpenTheCatalogueAndTheBoardStays) {
    // The empty list is what makes BtnAddMarket the visible button; the later reply with one row
    // does the same for BtnAddMoreMarket.
    Reply({});
    ASSERT_TRUE(engine::EventSystem::Click(board->BtnAddMarket->gameObject()));
    EXPECT_TRUE(board->AllMarketsDialog->gameObject()->activeSelf());
    EXPECT_TRUE(board->gameObject()->activeSelf());
    // Without hiding the catalogue here, the last check would pass on the state left by the first
    // click.
    board->AllMarketsDialog->HideDialog();
    Reply({Market("1", "A", true)});
    ASSERT_TRUE(engine::EventSystem::Click(board->BtnAddMoreMarket->gameObject()));
    EXPECT_TRUE(board->AllMarketsDialog->gameObject()->activeSelf());
}

TEST_F(SubscribedMarketsDialogControllerTest, BecomingInactiveStopsListeningAndKeepsTheRows) {
    Reply({Market("1", "A", true)});
    board->HideDialog();
    // An empty list would clear the board if it were still subscribed, so the row that remains
    // proves the handler is gone.
    ApiController::EventGetMarketList.Raise({});
    EXPECT_EQ(board->list.size(), 1u);
    EXPECT_EQ(board->BtnShare->onClick.GetListenerCount(), 0u);
    EXPECT_EQ(board->BtnAddMarket->onClick.GetListenerCount(), 0u);
    board->InitDialog();
    // Exactly one listener after reopening: a board that added handlers without removing the old
    // ones would show two and share twice per click.
    EXPECT_EQ(board->BtnShare->onClick.GetListenerCount(), 1u);
    // The first request came from opening the lobby in the set-up, the second from InitDialog.
    EXPECT_EQ(Requests("market-list").size(), 2u);
}

TEST_F(SubscribedMarketsDialogControllerTest, ShareWritesTheAppIconAndOpensTheSheetWithTheStoreLink) {
    // The link is static and outlives the board, so it is set before the click and emptied at the
    // end of the test.
    SubscribedMarketsDialogController::StoreLink = "https://store.example/app";
    ASSERT_TRUE(engine::EventSystem::Click(board->BtnShare->gameObject()));
    const std::string path = engine::Path::Combine(engine::Application::temporaryCachePath(), "capture.png");
    const auto& shared = engine::NativeShare::sharedRequests();
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].files, std::vector<std::string>{path});
    EXPECT_EQ(shared[0].subject, "Download Brivane Results");
    EXPECT_EQ(shared[0].text, "Get Access to instant results\n Link: https://store.example/app");
    auto png = engine::File::ReadAllBytes(path);
    ASSERT_TRUE(png);
    EXPECT_GT(png->size(), 8u);
    SubscribedMarketsDialogController::StoreLink.clear();
}

// The desktop's share sheet is the downloads folder: a toast says where the invitation went.
TEST_F(SubscribedMarketsDialogControllerTest, ShareOnTheDesktopSavesTheInvitationAndSaysWhere) {
    ApplicationManager* app = ApplicationManagerBuilder::Build();
    board->Share();
    ASSERT_EQ(app->ToastObjectList.size(), 1u);
    const std::string picture = engine::Path::Combine(folder.downloads(), "capture.png");
    EXPECT_EQ(app->ToastObjectList[0]->GetComponentInChildren<engine::Text>(true)->text,
              "Saved to " + picture);
    EXPECT_TRUE(engine::File::Exists(picture));
    // The text lies beside the picture under the same base name and holds the subject, a blank
    // line, the share text and a closing line break.
    auto text = engine::File::ReadAllText(engine::Path::Combine(folder.downloads(), "capture.txt"));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "Download Brivane Results\n\n" + SubscribedMarketsDialogController::ShareText() + "\n");
}

TEST_F(SubscribedMarketsDialogControllerTest,
       ShareWithoutNetworkAsksForTheConnectionAndWritesAndSharesNothing) {
    ApplicationManager* app = ApplicationManagerBuilder::Build();
    // The network goes away only now, after the set-up has opened the lobby, so just the sharing
    // runs offline.
    engine::DeviceProfile::Current().internetReachability = engine::NetworkReachability::NotReachable;
    board->Share();
    // All toast texts are gathered and compared as one list, so a "Saved to" toast next to the
    // warning would fail the test too.
    std::vector<std::string> toasts;
    for (const auto& toast : app->ToastObjectList)
        if (auto* text = toast ? toast->GetComponentInChildren<engine::Text>(true) : nullptr)
            toasts.push_back(text->text);
    EXPECT_EQ(toasts, std::vector<std::string>{"Please check your internet connection!"});
    EXPECT_TRUE(engine::NativeShare::sharedRequests().empty());
    // The missing picture shows that the network check comes before the capture, not merely before
    // the sharing.
    EXPECT_FALSE(engine::File::Exists(
        engine::Path::Combine(engine::Application::temporaryCachePath(), "capture.png")));
}

}  // namespace
