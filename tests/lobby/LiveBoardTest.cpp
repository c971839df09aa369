// The board kept live: results the service announces, a new market list after every return, the
// board saved for the next start, and how fresh its figures are.
#include "lobby/BoardFreshness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/DateTime.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "lobby/AllMarketsDialogController.h"
#include "lobby/ItemMarket.h"
#include "lobby/LobbyController.h"
#include "lobby/SubscribedMarketsDialogController.h"
#include "net/ServerManager.h"
#include "net/wire/BroadcastDataModel.h"
#include "net/wire/LobbyInfo.h"
#include "scenes/ApplicationManagerBuilder.h"
#include "shell/ApplicationManager.h"
#include "shell/DataLoaderDialogController.h"
#include "tests/lobby/LobbyFixture.h"
#include "tests/net/NetTestSupport.h"

namespace {

using engine::ConnectionStates;
using engine::DateTime;
using engine::DateTimeKind;
using lobbytest::Market;

// Local time, because the freshness label is expected to read the same hour: this instant shows as
// "Updated 08:00".
const DateTime kMorning(2024, 5, 14, 8, 0, 0, DateTimeKind::Local);

// The lobby with the application manager's overlays and a server manager whose hub client the
// test scripts; the wall clock stands at 08:00 until a test moves it.
class LiveBoardTest : public lobbytest::LobbyFixture {
protected:
    // The base SetUp resets the engine, so it has to run before anything is built here. The clock
    // is fixed before the lobby opens, so the times the board shows are exact.
    void SetUp() override {
        LobbyFixture::SetUp();
        DateTime::SetNow(kMorning);
        engine::BuildScope scope;
        ApplicationManagerBuilder::Build();
        server = nettest::BuildLink<ServerManager>();
    }
    // The clock and the online flag are static state that would outlast the test, so both are put
    // back even when a test stops halfway through its steps.
    void TearDown() override {
        DateTime::UseSystemClock();
        nettest::SetOnline(true);
        LobbyFixture::TearDown();
    }
    void Open() {
        engine::Log::SetEnabled(true);  // the application manager silenced it
        OpenLobby();
        // Read after the scene is built, and again on each call, so a test that builds a second
        // server manager gets that one's client and not a stale pointer.
        hub = hubs.latest;
        ASSERT_NE(hub, nullptr);
        board = screens.board;
    }

    // Plays the service's answer by raising the controller's event directly. The data loader is
    // hidden by hand, so a loader seen later was shown by whatever the test did after the reply.
    void Reply(const std::vector<MarketModel>& markets) {
        ApiController::EventGetMarketList.Raise(markets);
        ApplicationManager::Instance->HideDataLoader();
        engine::Engine::AdvanceFrames(1);  // the replaced rows go at the end of the frame
    }
    // Wraps the market as JSON inside a broadcast envelope, as the board receives it through the
    // hub. Passing another method sends a well-formed market that is not a result announcement.
    void Announce(const MarketModel& market, const std::string& method = "market-result") {
        BroadcastDataModel broadcast;
        broadcast.LobbyId = "Brivane";
        broadcast.Method = method;
        broadcast.Data = wire::ToJsonValue(market);
        hub->PushRecord("OnPublicBroadcast", broadcast);
    }
    void ServiceConfirmsUser() {
        LobbyInfo info;
        info.LobbyId = "Brivane";
        hub->PushRecord("OnConnectUser", info);
    }
    void Resume() {
        engine::Engine::SetApplicationPaused(true);
        engine::Engine::SetApplicationPaused(false);
    }

    // Keeps the order of the list, so an index here is the position on screen. Fetch the rows
    // again after a Reply, since that replaces the row objects and leaves older pointers dangling.
    static std::vector<ItemMarket*> Rows(const std::vector<engine::WeakRef<engine::GameObject>>& list) {
        std::vector<ItemMarket*> rows;
        for (const auto& row : list) rows.push_back(row->GetComponent<ItemMarket>());
        return rows;
    }
    static std::vector<std::string> Today(const std::vector<engine::WeakRef<engine::GameObject>>& list) {
        std::vector<std::string> results;
        for (ItemMarket* row : Rows(list)) results.push_back(row->TxtResultToday->text);
        return results;
    }
    std::string Updated() const { return board->Freshness->TxtUpdated->text; }
    // Checks the whole chain of parents, so a banner switched on under a hidden parent counts as
    // not shown.
    bool BannerShown() const { return board->Freshness->OfflineBanner->gameObject()->activeInHierarchy(); }
    std::string Banner() const { return board->Freshness->TxtOffline->text; }
    bool DataLoaderShown() const {
        return ApplicationManager::Instance->DataLoaderDialog->gameObject()->activeSelf();
    }

    nettest::FakeHubClients hubs;
    ServerManager* server = nullptr;
    nettest::FakeHubClient* hub = nullptr;
    SubscribedMarketsDialogController* board = nullptr;
};

// Two followed markets and one that is not: the board shows two rows and the catalogue three. None
// has a result for today, so each row starts with "-".
const std::vector<MarketModel> kList = {Market("1", "Morning Star", true, "", "12"),
                                        Market("2", "Sunrise Gold", true, "", "34"),
                                        Market("3", "Silver Bay", false, "", "56")};

TEST_F(LiveBoardTest, AnAnnouncedResultFillsItsRowInPlaceAndItBlinks) {
    Open();
    hub->MoveTo(ConnectionStates::Connected);
    Reply(kList);
    // A copy of the row references, compared below by object identity: equal text alone would not
    // show that the rows were filled in place instead of rebuilt.
    const auto before = board->list;
    const size_t requests = Requests("market-list").size();
    DateTime::SetNow(kMorning.AddMinutes(15));

    Announce(Market("2", "Sunrise Gold", true, "42", "34", true));
    ASSERT_EQ(board->list.size(), 2u);
    EXPECT_EQ(board->list[0].Get(), before[0].Get());
    EXPECT_EQ(board->list[1].Get(), before[1].Get());
    EXPECT_EQ(Today(board->list), (std::vector<std::string>{"-", "42"}));
    ItemMarket* row = Rows(board->list)[1];
    EXPECT_EQ(row->TxtResultPre->text, "LAST - 34");
    EXPECT_TRUE(row->IsNew);
    // The blink's first step runs at once: the badge disappears, then turns red.
    EXPECT_EQ(row->badge()->color().a, 0);
    engine::Engine::Advance(0.5);
    EXPECT_EQ(row->badge()->color(), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(Rows(board->list)[0]->badge()->color().a, 1);
    // The list came at 08:00 and the announcement at 08:15, so a result alone moves the freshness
    // time, without a new market list.
    EXPECT_EQ(Updated(), "Updated 08:15");
    EXPECT_EQ(Requests("market-list").size(), requests);
    EXPECT_FALSE(DataLoaderShown());
}

TEST_F(LiveBoardTest, AnnouncingTheResultAlreadyShownKeepsItsBlinkInStep) {
    Open();
    Reply(kList);
    const MarketModel declared = Market("2", "Sunrise Gold", true, "42", "34", true);
    Announce(declared);
    engine::Engine::Advance(0.5);
    ItemMarket* row = Rows(board->list)[1];
    ASSERT_EQ(row->badge()->color(), engine::Color(1, 0, 0, 1));

    // Every node of a farm may announce it, and a resync lists it again: the blink goes on.
    DateTime::SetNow(kMorning.AddMinutes(15));
    Announce(declared);
    // Starting a blink makes the badge transparent at once, so a badge still red here shows that
    // the repeat did not restart it.
    EXPECT_EQ(row->badge()->color(), engine::Color(1, 0, 0, 1));
    engine::Engine::Advance(0.5);
    // The steps are half a second apart: transparent at 0, red at 0.5, transparent again at 1.0.
    EXPECT_EQ(row->badge()->color().a, 0);
    // The repeat changes nothing in the row, yet it still confirms the figures, so the time moves
    // from 08:00 to 08:15.
    EXPECT_EQ(Updated(), "Updated 08:15");

    board->AllMarketsDialog->InitDialog();
    Reply(kList);
    // A market without a result so far, so its blink starts with this announcement and the
    // catalogue row can be checked the same way as the board's.
    const MarketModel other = Market("1", "Morning Star", true, "05", "12", true);
    Announce(other);
    ItemMarket* entry = Rows(board->AllMarketsDialog->list)[0];
    engine::Engine::Advance(0.5);
    ASSERT_EQ(entry->badge()->color(), engine::Color(1, 0, 0, 1));
    Announce(other);
    EXPECT_EQ(entry->badge()->color(), engine::Color(1, 0, 0, 1));
}

TEST_F(LiveBoardTest, BroadcastsThatAreNotAResultOfAShownMarketChangeNothing) {
    Open();
    Reply(kList);
    DateTime::SetNow(kMorning.AddMinutes(15));
    struct Case {
        const char* name;
        MarketModel market;
        std::string method;
    };
    // Each case breaks one condition: market 3 is listed but not followed, market 99 claims to be
    // followed but is not in the list, and the last carries a valid row under another method.
    for (const auto& c : std::vector<Case>{
             {"a market the user does not follow", Market("3", "Silver Bay", false, "77", "56", true),
              "market-result"},
             {"a market the service does not list", Market("99", "Nowhere", true, "77", "", true),
              "market-result"},
             {"another broadcast", Market("2", "Sunrise Gold", true, "77", "34", true), "room-news"},
         }) {
        SCOPED_TRACE(c.name);
        Announce(c.market, c.method);
        EXPECT_EQ(Today(board->list), (std::vector<std::string>{"-", "-"}));
        EXPECT_FALSE(Rows(board->list)[1]->IsNew);
        // The clock already stands at 08:15, so an ignored broadcast must leave the time alone as
        // well as the rows.
        EXPECT_EQ(Updated(), "Updated 08:00");
    }
}

TEST_F(LiveBoardTest, WhileTheCatalogueIsOpenItsRowIsFilledToo) {
    Open();
    Reply(kList);
    board->AllMarketsDialog->InitDialog();
    // The catalogue gets a reply of its own after it opens; the one before it filled the board.
    Reply(kList);
    ASSERT_EQ(board->AllMarketsDialog->list.size(), 3u);
    // Market 3 has a row in the catalogue only, while market 1 below has one in both lists, so one
    // announcement must fill two rows.
    Announce(Market("3", "Silver Bay", false, "77", "56", true));
    EXPECT_EQ(Today(board->AllMarketsDialog->list), (std::vector<std::string>{"-", "-", "77"}));
    EXPECT_EQ(Today(board->list), (std::vector<std::string>{"-", "-"}));
    Announce(Market("1", "Morning Star", true, "05", "12", true));
    EXPECT_EQ(Today(board->AllMarketsDialog->list), (std::vector<std::string>{"05", "-", "77"}));
    EXPECT_EQ(Today(board->list), (std::vector<std::string>{"05", "-"}));
}

TEST_F(LiveBoardTest, TheBoardAsksForTheMarketsAgainAfterEveryReturn) {
    Open();
    hub->MoveTo(ConnectionStates::Connected);
    // This single request comes from opening the board; the first connection adds none.
    ASSERT_EQ(Requests("market-list").size(), 1u);

    // The hub comes back by itself: asked once the user is back on it.
    hub->MoveTo(ConnectionStates::Reconnecting);
    hub->MoveTo(ConnectionStates::Connected);
    // Being connected is not enough: the request waits until the service has confirmed the user on
    // the hub.
    EXPECT_EQ(Requests("market-list").size(), 1u);
    ServiceConfirmsUser();
    EXPECT_EQ(Requests("market-list").size(), 2u);

    // The reconnect timer opens a new connection.
    hub->MoveTo(ConnectionStates::Closed);
    // Lets the reconnect timer run out before the test plays the states of the new connection.
    engine::Engine::Advance(1.1);
    hub->MoveTo(ConnectionStates::Connecting);
    hub->MoveTo(ConnectionStates::Connected);
    ServiceConfirmsUser();
    EXPECT_EQ(Requests("market-list").size(), 3u);

    // Back from the background with the hub up: asked at once.
    Resume();
    EXPECT_EQ(Requests("market-list").size(), 4u);

    // With the hub down: asked once, after the reconnection.
    hub->MoveTo(ConnectionStates::Reconnecting);
    // Resuming here must not ask at once, or the confirmation after the reconnection would make it
    // two requests for one return. The count stays at 4 and then becomes 5.
    Resume();
    hub->MoveTo(ConnectionStates::Closed);
    hub->MoveTo(ConnectionStates::Connected);
    EXPECT_EQ(Requests("market-list").size(), 4u);
    ServiceConfirmsUser();
    EXPECT_EQ(Requests("market-list").size(), 5u);
}

TEST_F(LiveBoardTest, EveryListIsSavedForItsUserAndShownAtTheNextOpeningUntilTheReply) {
    Open();
    Reply(kList);
    auto saved = PreferenceManager::GetMarketBoard();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->UserId, "7");
    // Only the two followed markets are saved, so index 1 is "Sunrise Gold" both here and in
    // kList.
    ASSERT_EQ(saved->Markets.size(), 2u);
    EXPECT_EQ(saved->Markets[1], kList[1]);
    // A result announced later is saved with its row.
    Announce(Market("2", "Sunrise Gold", true, "42", "34", true));
    EXPECT_EQ(PreferenceManager::GetMarketBoard()->Markets[1].ResultToday, "42");

    // The next start, an hour later: the saved board at once, marked, while the list is asked.
    engine::Engine::Reset();
    DateTime::SetNow(kMorning.AddHours(1));
    {
        // Repeats the building steps of SetUp by hand, because calling SetUp would put the clock
        // back to 08:00.
        engine::BuildScope scope;
        ApplicationManagerBuilder::Build();
        server = nettest::BuildLink<ServerManager>();
        api = engine::GameObject::Create("ApiController")->AddComponent<ApiController>();
    }
    // Forgets the first start's requests, so the count of one below belongs to the second start
    // alone.
    transport.sent.clear();
    Open();
    EXPECT_EQ(Today(board->list), (std::vector<std::string>{"-", "42"}));
    EXPECT_EQ(Updated(), "Updated 08:00, not yet confirmed");
    EXPECT_EQ(Requests("market-list").size(), 1u);
    // The followed markets differ from the saved ones: market 1 is gone and market 3 is new. The
    // saved rows must therefore be replaced, not merged, giving "42" and then "-".
    Reply({Market("2", "Sunrise Gold", true, "42", "34", true), Market("3", "Silver Bay", true, "", "56")});
    EXPECT_EQ(Today(board->list), (std::vector<std::string>{"42", "-"}));
    EXPECT_EQ(Updated(), "Updated 09:00");
}

TEST_F(LiveBoardTest, AnotherUsersSavedBoardIsNeverShown) {
    SavedBoard theirs;
    theirs.UserId = "9";
    // The time is stored as universal ticks, so the local morning is converted first.
    theirs.ConfirmedAt = kMorning.ToUniversalTime().Ticks();
    theirs.Markets = {kList[0], kList[1]};
    PreferenceManager::SetMarketBoard(theirs);
    // The board belongs to user 9 while the profile holds user 7, so the preference manager itself
    // withholds it and the lobby opens with no rows and no time.
    EXPECT_FALSE(PreferenceManager::GetMarketBoard());
    Open();
    EXPECT_TRUE(board->list.empty());
    EXPECT_EQ(Updated(), "");
    // Once the stored user's list is in, theirs is gone.
    Reply(kList);
    EXPECT_EQ(PreferenceManager::GetMarketBoard()->UserId, "7");
}

TEST_F(LiveBoardTest, TheOfflineBannerShowsWhileTheLinkIsDownAndGoesWhenItIsBack) {
    Open();
    Reply(kList);
    struct Step {
        const char* name;
        std::function<void()> act;
        bool banner;
    };
    // The steps run in order on one lobby, each starting from the state the one before left. That
    // is why a connection on its way shows no banner at first but does after a close.
    for (const auto& step : std::vector<Step>{
             {"the first connection on its way", [&] { hub->MoveTo(ConnectionStates::Connecting); }, false},
             {"connected", [&] { hub->MoveTo(ConnectionStates::Connected); }, false},
             {"the hub resuming", [&] { hub->MoveTo(ConnectionStates::Reconnecting); }, true},
             {"resumed", [&] { hub->MoveTo(ConnectionStates::Connected); }, false},
             {"the device without a network",
              [&] {
                  nettest::SetOnline(false);
                  // The loss of the network is given 0.6 seconds to be noticed, its return a
                  // single frame.
                  engine::Engine::Advance(0.6);
              },
              true},
             {"the network back",
              [&] {
                  nettest::SetOnline(true);
                  engine::Engine::AdvanceFrames(1);
              },
              false},
             {"closed", [&] { hub->MoveTo(ConnectionStates::Closed); }, true},
             {"a new connection on its way", [&] { hub->MoveTo(ConnectionStates::Negotiating); }, true},
             {"connected again", [&] { hub->MoveTo(ConnectionStates::Connected); }, false},
         }) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(BannerShown(), step.banner);
        if (step.banner) {
            EXPECT_EQ(Banner(), "Offline \u2014 showing results from 08:00");
        }
        // Link changes confirm no figures, so the time stays that of the last list in each step.
        EXPECT_EQ(Updated(), "Updated 08:00");
    }
}

}  // namespace
