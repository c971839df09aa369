/*
 * Drives the whole app through following and unfollowing markets, a result declared while the
 * lobby is open, and the monthly report, pressing widgets as a finger would. The tests reach the
 * lobby, act through Click or Pick, then pump frames with Until until the awaited rows or request
 * count are there and the screen is free. Only then do they compare texts, colours and logged
 * request bodies. What the service itself holds is read through a Store opened afresh on its data
 * file. The report tests fix the date before the app starts, because the half year asked for
 * follows from it.
 */
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "lobby/ItemMarketResult.h"
#include "records/Broadcast.h"
#include "tests/e2e/WholeAppFixture.h"

namespace {

using engine::Color;
using wholeapp::WholeAppTest;

class WholeAppMarkets : public WholeAppTest {
protected:
    // Picks an option of a drop-down list the way a finger does: open it, touch the item.
    void Pick(engine::Dropdown* dropdown, int index) {
        Click(dropdown);
        // The open list is looked up by path below the drop-down, so if it did not open, item
        // stays null and the assertion reports it instead of a null being dereferenced.
        engine::Transform* rows = dropdown->transform()->Find("Dropdown List/Content");
        engine::Transform* item = rows ? rows->GetChild(index) : nullptr;
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(engine::EventSystem::Click(item->gameObject()));
    }
};

TEST_F(WholeAppMarkets, TheCatalogueListsEveryMarketAndOneSwitchFollowsAMarket) {
    ReachLobby();
    Click(board()->BtnAddMarket);
    // The demo data has 12 markets. Waiting for Busy to clear as well means the loaders are gone
    // before the rows are read.
    ASSERT_TRUE(Until([&] { return catalogue()->list.size() == 12 && !Busy(); }));
    for (ItemMarket* row : Rows(catalogue()->list)) EXPECT_FALSE(row->toggle()->isOn());
    EXPECT_EQ(RowNames(catalogue()->list).front(), "Morning\nStar");

    Click(RowNamed(catalogue()->list, "Coral\nMoon"));
    ASSERT_TRUE(Until([&] { return board()->list.size() == 1 && !Busy(); }));
    // One press must cost one request; a switch that also fired while its row was being refilled
    // would raise this count.
    EXPECT_EQ(Requests("market-subscribe"), 1);
    // Rows show a line break where the service's name has a space, so "Coral\nMoon" on screen is
    // "Coral Moon" in the store.
    EXPECT_EQ(Store()->Follows(UserIdAtService()),
              (std::set<std::int64_t>{Store()->FindMarket("Coral Moon")->Id}));
    EXPECT_EQ(RowNames(board()->list), std::vector<std::string>{"Coral\nMoon"});
    EXPECT_TRUE(RowNamed(catalogue()->list, "Coral\nMoon")->toggle()->isOn());

    Click(catalogue()->BtnBack);
    EXPECT_FALSE(catalogue()->gameObject()->activeSelf());
    EXPECT_TRUE(board()->gameObject()->activeInHierarchy());
    // With something followed the board offers BtnAddMoreMarket; with an empty list it offers
    // BtnAddMarket, as the next test checks.
    EXPECT_TRUE(board()->BtnAddMoreMarket->gameObject()->activeInHierarchy());
}

TEST_F(WholeAppMarkets, SwitchingAMarketOffOnTheBoardUnfollowsIt) {
    ReachLobby();
    FollowFromCatalogue("Silver\nBay");
    Click(Rows(board()->list).at(0));
    ASSERT_TRUE(Until([&] { return board()->list.empty() && !Busy(); }));
    // The emptied board shows only the app's side, so the service's own record is checked too.
    EXPECT_TRUE(Store()->Follows(UserIdAtService()).empty());
    EXPECT_TRUE(board()->BtnAddMarket->gameObject()->activeInHierarchy());
}

TEST_F(WholeAppMarkets, AResultDeclaredWhileTheLobbyIsOpenShowsWithTheNextListAndBlinks) {
    ReachLobby();
    FollowFromCatalogue("Harbor\nDay");
    ASSERT_EQ(Rows(board()->list).at(0)->TxtResultToday->text, "-");

    // The hub announces the result as well, whenever the service notices it; refilling the row,
    // it starts the blink anew, so the blink is watched only once both have come.
    int announced = 0;
    // Declared after the counter that its handler captures by reference, so the counter is
    // destroyed later than the subscription.
    engine::Subscription announcements(SignalRConnection::BrodcastResponse, [&](const BroadcastDataModel& b) {
        if (b.Method == Broadcast::MARKET_RESULT) ++announced;
    });
    Admin({"declare", "Harbor Day", "45"});
    // The next market list: the catalogue's, which the board hears too.
    Click(board()->BtnAddMoreMarket);
    // The list is tested for emptiness before row 0 is read, so a poll that finds no rows simply
    // waits on.
    ASSERT_TRUE(Until([&] {
        return !Busy() && !board()->list.empty() && Rows(board()->list)[0]->TxtResultToday->text == "45";
    }));
    ASSERT_TRUE(Until([&] { return announced > 0; }));
    Click(catalogue()->BtnBack);

    engine::Image* badge = Rows(board()->list)[0]->badge();
    const Color transparent(1, 1, 1, 0), red(1, 0, 0, 1);
    // The blink may be in either phase by now, so both colours are accepted and the first sample
    // decides what must follow.
    ASSERT_TRUE(badge->color() == transparent || badge->color() == red);
    std::vector<Color> seen{badge->color()};
    for (int i = 0; i < 4; ++i) {
        engine::Engine::Advance(0.5);
        seen.push_back(badge->color());
    }
    // Samples are half a second apart and each must be the opposite of the one before: starting at
    // red, the five run red, transparent, red, transparent, red.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i - 1] == red ? transparent : red) << i;
}

TEST_F(WholeAppMarkets, TheReportOpenedInMayAsksForTheFirstHalfAndShowsADayPerRow) {
    engine::DateTime::SetNow(engine::DateTime(2024, 5, 14, 8, 0, 0, engine::DateTimeKind::Local));
    ReachLobby();
    Click(lobby()->BtnMonthlyReport);
    // A request is counted as soon as its log line appears, so the count alone does not mean that
    // the reply has filled the rows.
    ASSERT_TRUE(Until(
        [&] { return Requests("market-month-result") == 1 && !Busy() && !report()->columnList.empty(); }));
    // The body is matched as text, so the order of the keys and the quotes around the numbers
    // matter.
    EXPECT_TRUE(log.Contains(R"({"StartMonth":"1","EndMonth":"6","Year":"2024","MarketId":"1"})"));
    EXPECT_EQ(report()->DropdownMonths->captionText->text, "Jan-June");
    std::vector<std::string> years;
    for (const auto& option : report()->DropdownYears->options) years.push_back(option.text);
    // The years run from the current one back over four more: 2024 down to 2020.
    EXPECT_EQ(years, (std::vector<std::string>{"2024", "2023", "2022", "2021", "2020"}));
    EXPECT_EQ(report()->DropdownGames->options.size(), 12u);
    EXPECT_EQ(report()->TxtMarketName->text, "Morning Star");
    auto header = report()->ItemMarketResultHeader->transform();
    EXPECT_EQ(header->GetChild(1)->GetComponent<engine::Text>()->text, "Jan");
    EXPECT_EQ(header->GetChild(6)->GetComponent<engine::Text>()->text, "Jun");
    // Despite its name, columnList holds one row per day; 31 covers the longest months of the
    // half.
    ASSERT_EQ(report()->columnList.size(), 31u);
    EXPECT_EQ(report()->columnList[0]->GetComponent<ItemMarketResult>()->TxtDay->text, "01");

    // Another year, then another market: year and half stay.
    Pick(report()->DropdownYears, 1);
    // Each pick is waited out before the next, so the third request must carry both changes: year
    // index 1 is 2023, and market index 2 is the market with id 3.
    ASSERT_TRUE(Until([&] { return Requests("market-month-result") == 2 && !Busy(); }));
    Pick(report()->DropdownGames, 2);
    ASSERT_TRUE(Until([&] { return Requests("market-month-result") == 3 && !Busy(); }));
    EXPECT_TRUE(log.Contains(R"({"StartMonth":"1","EndMonth":"6","Year":"2023","MarketId":"3"})"));
    EXPECT_EQ(report()->TxtMarketName->text, "Silver Bay");
}

TEST_F(WholeAppMarkets,
       TheReportOpenedInJulyAsksForTheSecondHalfAndEveryReopeningStaysAtOneRequestPerChange) {
    engine::DateTime::SetNow(engine::DateTime(2024, 7, 3, 8, 0, 0, engine::DateTimeKind::Local));
    ReachLobby();
    // Every opening may add just one request. The test is for equality, so a surplus request would
    // make the wait run out.
    for (int i = 0; i < 3; ++i) {
        Click(lobby()->BtnMonthlyReport);
        ASSERT_TRUE(Until([&] { return Requests("market-month-result") == i + 1 && !Busy(); }));
        Click(report()->BtnBack);
    }
    Click(lobby()->BtnMonthlyReport);
    ASSERT_TRUE(Until([&] { return Requests("market-month-result") == 4 && !Busy(); }));
    EXPECT_TRUE(log.Contains(R"({"StartMonth":"7","EndMonth":"12","Year":"2024","MarketId":"1"})"));
    EXPECT_EQ(report()->DropdownMonths->captionText->text, "July-Dec");

    // Had each reopening hooked up the drop-downs once more, this single change would send several
    // requests. Index 0 is the first half.
    Pick(report()->DropdownMonths, 0);
    ASSERT_TRUE(Until([&] { return Requests("market-month-result") == 5 && !Busy(); }));
    // Gives a surplus request time to turn up before the count is checked again.
    Frames(10);
    EXPECT_EQ(Requests("market-month-result"), 5);
    EXPECT_TRUE(log.Contains(R"({"StartMonth":"1","EndMonth":"6","Year":"2024","MarketId":"1"})"));
    ASSERT_EQ(report()->columnList.size(), 31u);
}

}  // namespace
