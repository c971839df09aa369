/*
 * Opens the monthly report through the lobby's button and plays the service's two replies by hand:
 * first the market names, then the grid of results. The names fill the market list and trigger the
 * first grid request; later changes to market, year or half each send another. Grids are handed to
 * the callback the report left on the API controller, and the tests then read the header, the day
 * rows, today's mark and the exported file. The date is set before the lobby opens, because it
 * decides the half-year and the years offered.
 */
#include "lobby/MonthlyReportDialogController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/File.h"
#include "engine/time/DateTime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "lobby/ItemMarketResult.h"
#include "lobby/LobbyController.h"
#include "scenes/ApplicationManagerBuilder.h"
#include "shell/ApplicationManager.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using lobbytest::Market;

std::vector<std::string> Options(const engine::Dropdown& dropdown) {
    std::vector<std::string> texts;
    for (const auto& option : dropdown.options) texts.push_back(option.text);
    return texts;
}

// Builds the title row and then one row per day, so a grid of 31 days has 32 rows and one of 0
// days only the titles. The January value is "1" followed by the two-digit day, such as "131" for
// day 31, which tells the rows apart.
GamesModel Grid(const std::string& game, int days) {
    GamesModel games;
    games.Game = game;
    games.MarketResult.push_back({"Date", "Jan", "Feb", "Mar", "Apr", "May", "Jun"});
    for (int d = 1; d <= days; ++d) {
        const std::string day = (d < 10 ? "0" : "") + std::to_string(d);
        games.MarketResult.push_back({day, "1" + day, "2", "3", "4", "5", "6"});
    }
    return games;
}

// Builds no server manager of its own, so requests are checked as recorded and replies come from
// the helpers below.
class MonthlyReportDialogControllerTest : public lobbytest::LobbyFixture {
protected:
    void TearDown() override {
        engine::DateTime::UseSystemClock();
        LobbyFixture::TearDown();
    }

    // Opens the lobby on the given day and then the report through its button.
    void OpenReportOn(int year, int month) {
        // The day is fixed at the 14th, which the test of today's mark relies on.
        engine::DateTime::SetNow(engine::DateTime(year, month, 14, 10, 0, 0, engine::DateTimeKind::Local));
        OpenLobby();
        report = screens.report;
        ASSERT_TRUE(engine::EventSystem::Click(screens.lobby->BtnMonthlyReport->gameObject()));
        engine::Engine::AdvanceFrames(1);
    }
    void NamesArrive(const std::vector<MarketModel>& markets) {
        ApiController::EventGetMarketNameList.Raise(markets);
        engine::Engine::AdvanceFrames(1);
    }
    // The report has to have set its callback first, which the tests bring about by letting the
    // names arrive. The assertion stops this helper instead of calling an empty function.
    void GridArrives(const GamesModel& games) {
        ASSERT_TRUE(api->OnApiSuccessMarketMonthResult);
        api->OnApiSuccessMarketMonthResult(games);
        engine::Engine::AdvanceFrames(1);
    }
    std::vector<std::string> GridRequests() const { return Requests("market-month-result"); }
    // Child 0 is the date title and children 1 to 6 are the months of the half-year.
    std::string HeaderCell(int i) const {
        return report->ItemMarketResultHeader->transform()->GetChild(i)->GetComponent<engine::Text>()->text;
    }

    MonthlyReportDialogController* report = nullptr;
};

TEST_F(MonthlyReportDialogControllerTest, OpenedInMayAsksForTheFirstHalfOfTheYear) {
    OpenReportOn(2024, 5);
    EXPECT_EQ(Options(*report->DropdownMonths), (std::vector<std::string>{"Jan-June", "July-Dec"}));
    EXPECT_EQ(report->DropdownMonths->value(), 0);
    // Newest first and ending at 2020, so the index counts back from the current year.
    EXPECT_EQ(Options(*report->DropdownYears),
              (std::vector<std::string>{"2024", "2023", "2022", "2021", "2020"}));
    EXPECT_EQ(report->DropdownYears->value(), 0);
    EXPECT_EQ(Requests("market-name-list"), std::vector<std::string>{R"({"UserId":"7"})"});
    // A grid request needs a market id, so none goes out until the names are in. The first market,
    // id 3, is then chosen without a click.
    EXPECT_TRUE(GridRequests().empty());
    NamesArrive({Market("3", "Silver Bay", true), Market("8", "Royal Night", false)});
    EXPECT_EQ(Options(*report->DropdownGames), (std::vector<std::string>{"Silver Bay", "Royal Night"}));
    EXPECT_EQ(GridRequests(),
              std::vector<std::string>{R"({"StartMonth":"1","EndMonth":"6","Year":"2024","MarketId":"3"})"});
}

TEST_F(MonthlyReportDialogControllerTest, OpenedInJulyAsksForTheSecondHalf) {
    OpenReportOn(2025, 7);
    // July is the first month of the second half: index 1, asking for months 7 to 12.
    EXPECT_EQ(report->DropdownMonths->value(), 1);
    EXPECT_EQ(report->DropdownMonths->captionText->text, "July-Dec");
    NamesArrive({Market("3", "Silver Bay", true)});
    EXPECT_EQ(GridRequests(),
              std::vector<std::string>{R"({"StartMonth":"7","EndMonth":"12","Year":"2025","MarketId":"3"})"});
}

TEST_F(MonthlyReportDialogControllerTest, InTwentyTwentyTheYearListHoldsOnlyThatYear) {
    OpenReportOn(2020, 2);
    // The first year offered is also the current one here, so the list must hold one entry and not
    // be empty.
    EXPECT_EQ(Options(*report->DropdownYears), std::vector<std::string>{"2020"});
}

TEST_F(MonthlyReportDialogControllerTest, ChangingTheMarketKeepsTheChosenYearAndHalf) {
    OpenReportOn(2024, 5);
    NamesArrive({Market("3", "Silver Bay", true), Market("8", "Royal Night", false)});
    // Index 2 is 2022, counted back from 2024. Each of the three changes sends one request, which
    // with the one from the names makes four.
    report->DropdownYears->SetValue(2);
    report->DropdownMonths->SetValue(1);
    report->DropdownGames->SetValue(1);
    const auto requests = GridRequests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1], R"({"StartMonth":"1","EndMonth":"6","Year":"2022","MarketId":"3"})");
    EXPECT_EQ(requests[2], R"({"StartMonth":"7","EndMonth":"12","Year":"2022","MarketId":"3"})");
    EXPECT_EQ(requests[3], R"({"StartMonth":"7","EndMonth":"12","Year":"2022","MarketId":"8"})");
}

TEST_F(MonthlyReportDialogControllerTest, ShowResultsAsksAgainWithTheCurrentChoices) {
    OpenReportOn(2024, 5);
    NamesArrive({Market("3", "Silver Bay", true)});
    ASSERT_TRUE(engine::EventSystem::Click(report->BtnShowResults->gameObject()));
    const auto requests = GridRequests();
    ASSERT_EQ(requests.size(), 2u);
    // The second request comes from the button alone and must be identical, since no choice
    // changed.
    EXPECT_EQ(requests[1], requests[0]);
}

TEST_F(MonthlyReportDialogControllerTest, TheGridHasTheTitleRowAndOneRowPerDay) {
    OpenReportOn(2024, 5);
    NamesArrive({Market("3", "Silver Bay", true)});
    GridArrives(Grid("Silver Bay", 31));
    EXPECT_EQ(report->TxtMarketName->text, "Silver Bay");
    const char* titles[] = {"Date", "Jan", "Feb", "Mar", "Apr", "May", "Jun"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(HeaderCell(i), titles[i]);
    // The title row goes to the header and is not counted, so 32 rows received give 31 in the
    // list.
    ASSERT_EQ(report->columnList.size(), 31u);
    auto* last = report->columnList.back()->GetComponent<ItemMarketResult>();
    EXPECT_EQ(last->TxtDay->text, "31");
    EXPECT_EQ(last->TxtMOne->text, "131");
    EXPECT_EQ(last->TxtMSix->text, "6");
    EXPECT_TRUE(last->gameObject()->activeSelf());

    // A title row without days clears the old rows but still sets the header.
    GridArrives(Grid("Silver Bay", 0));  // the title row alone
    EXPECT_TRUE(report->columnList.empty());
    EXPECT_EQ(HeaderCell(1), "Jan");
    GamesModel none;
    GridArrives(none);  // nothing at all: the rows go, the titles stay
    EXPECT_EQ(HeaderCell(0), "Date");
}

TEST_F(MonthlyReportDialogControllerTest, TodaysCellIsMarkedOnlyInTheGridOfToday) {
    OpenReportOn(2024, 5);  // the 14th
    NamesArrive({Market("3", "Silver Bay", true)});
    GridArrives(Grid("Silver Bay", 31));
    for (size_t day = 1; day <= 31; ++day) {
        auto* row = report->columnList[day - 1]->GetComponent<ItemMarketResult>();
        // The mark must be on in exactly one row, so the other 30 are checked to be off as well.
        EXPECT_EQ(row->TodayMark->gameObject()->activeSelf(), day == 14) << day;
    }
    auto* today = report->columnList[13]->GetComponent<ItemMarketResult>();
    // May is the fifth month of the half, so the mark must have the same anchors as the fifth
    // month's cell to lie over it.
    EXPECT_EQ(today->TodayMark->rectTransform()->anchorMin(), today->TxtMFive->rectTransform()->anchorMin());
    EXPECT_EQ(today->TodayMark->rectTransform()->anchorMax(), today->TxtMFive->rectTransform()->anchorMax());

    // The rows are the same as before, so only the chosen year can be what removes the mark.
    report->DropdownYears->SetValue(1);  // 2023: not today's grid, whatever its rows say
    GridArrives(Grid("Silver Bay", 31));
    for (const auto& row : report->columnList)
        EXPECT_FALSE(row->GetComponent<ItemMarketResult>()->TodayMark->gameObject()->activeSelf());
}

// The half-year goes to a spreadsheet: one CSV file per market, year and half in the downloads
// folder, the title row first, and a toast says where.
TEST_F(MonthlyReportDialogControllerTest, ExportSavesTheGridShownAsCsvAndSaysWhere) {
    OpenReportOn(2024, 5);
    // Built after the lobby here, because this test needs the manager's toasts and data loader.
    ApplicationManager* app = ApplicationManagerBuilder::Build();
    auto toast = [&] {
        return app->ToastObjectList.empty()
                   ? std::string()
                   : app->ToastObjectList.back()->GetComponentInChildren<engine::Text>(true)->text;
    };
    ASSERT_TRUE(engine::EventSystem::Click(report->BtnExport->gameObject()));
    EXPECT_EQ(toast(), "There is no report to export yet.");

    NamesArrive({Market("3", "Silver/Bay, \"East\"", true)});
    GamesModel games = Grid("Silver/Bay, \"East\"", 2);
    // Row 0 holds the titles, so index 2 is day 02 and this is its February cell. The text would
    // run as a formula if a spreadsheet took it as it is.
    games.MarketResult[2].MTwo = "=HYPERLINK(\"x\")";
    GridArrives(games);
    app->HideDataLoader();
    ASSERT_TRUE(engine::EventSystem::Click(report->BtnExport->gameObject()));
    // In the file name the slash, the comma and both quotes each become an underscore, while
    // spaces stay. The half-year is named as in the month list.
    const std::string path =
        engine::Path::Combine(folder.downloads(), "Silver_Bay_ _East_ 2024 Jan-June.csv");
    EXPECT_EQ(toast(), "Saved to " + path);
    auto csv = engine::File::ReadAllText(path);
    ASSERT_TRUE(csv) << csv.Error();
    // Lines end in CR LF. The formula gets a leading apostrophe so that a spreadsheet reads it as
    // text, and the quotes inside it are doubled within a quoted field; plain cells stay unquoted.
    EXPECT_EQ(*csv,
              "Date,Jan,Feb,Mar,Apr,May,Jun\r\n"
              "01,101,2,3,4,5,6\r\n"
              "02,102,\"'=HYPERLINK(\"\"x\"\")\",3,4,5,6\r\n");
}

TEST_F(MonthlyReportDialogControllerTest, AfterReopeningThreeTimesOneChangeSendsOneRequest) {
    OpenReportOn(2024, 5);
    // Each round receives names and then closes and reopens the report, so listeners that were
    // added again without being removed would pile up.
    for (int i = 0; i < 3; ++i) {
        NamesArrive({Market("3", "Silver Bay", true), Market("8", "Royal Night", false)});
        ASSERT_TRUE(engine::EventSystem::Click(report->BtnBack->gameObject()));
        EXPECT_FALSE(report->gameObject()->activeSelf());
        ASSERT_TRUE(engine::EventSystem::Click(screens.lobby->BtnMonthlyReport->gameObject()));
    }
    NamesArrive({Market("3", "Silver Bay", true), Market("8", "Royal Night", false)});
    const size_t before = GridRequests().size();
    // Three replies in the loop and one after it. Reopening by itself sends no grid request.
    EXPECT_EQ(before, 4u);  // one per market-name-list reply
    report->DropdownGames->SetValue(1);
    // A leftover listener would raise this by more than one.
    EXPECT_EQ(GridRequests().size(), before + 1);
    report->DropdownYears->SetValue(1);
    EXPECT_EQ(GridRequests().size(), before + 2);
    EXPECT_EQ(report->BtnBack->onClick.GetListenerCount(), 1u);
}

TEST_F(MonthlyReportDialogControllerTest, TheGridStaysAcrossClosingAndReopening) {
    OpenReportOn(2024, 5);
    NamesArrive({Market("3", "Silver Bay", true)});
    GridArrives(Grid("Silver Bay", 30));
    report->HideDialog();
    report->InitDialog();
    // No reply is played after reopening, so these rows can only be the ones kept from before.
    EXPECT_EQ(report->columnList.size(), 30u);
    EXPECT_EQ(report->TxtMarketName->text, "Silver Bay");
}

TEST_F(MonthlyReportDialogControllerTest, ANewGridKeepsTheReadersPlaceAndReopeningStartsAtTheTop) {
    // A short screen, where a half-year's days do not fit.
    engine::Canvas::SetScreenSource([] { return engine::Canvas::ScreenInfo{1080, 1400, 420}; });
    // The short screen is set before the scene is built, so the list is laid out too small for its
    // rows and can scroll.
    OpenReportOn(2024, 5);
    NamesArrive({Market("3", "Silver Bay", true)});
    GridArrives(Grid("Silver Bay", 31));
    auto* scroll = report->ItemMarketResult->GetComponentInParent<engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    // Position 0 is the bottom and 1 the top, so the reader is moved as far from the start as
    // possible.
    scroll->SetVerticalNormalizedPosition(0);
    const float place = scroll->content->anchoredPosition().y;
    ASSERT_GT(place, 0);

    GridArrives(Grid("Silver Bay", 31));
    engine::Engine::AdvanceFrames(1);  // laid out again without the replaced rows
    // Compares the content's offset, not the normalized position, so it is the place within the
    // rows that must hold.
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().y, place);
    report->HideDialog();
    report->InitDialog();
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
}

TEST_F(MonthlyReportDialogControllerTest, NamesWithoutMarketsLeaveAnEmptyReportAndRequestNothing) {
    OpenReportOn(2024, 5);
    NamesArrive({Market("3", "Silver Bay", true)});
    GridArrives(Grid("Silver Bay", 30));
    // An empty list after a filled one: the old market, its rows and the titles must all go, or
    // the report would show figures for a market no longer offered.
    NamesArrive({});
    EXPECT_TRUE(report->DropdownGames->options.empty());
    EXPECT_EQ(report->DropdownGames->captionText->text, "");
    EXPECT_EQ(report->TxtMarketName->text, "");
    EXPECT_TRUE(report->columnList.empty());
    EXPECT_EQ(HeaderCell(0), "");
    const size_t before = GridRequests().size();
    report->DropdownYears->SetValue(1);
    ASSERT_TRUE(engine::EventSystem::Click(report->BtnShowResults->gameObject()));
    // With no market chosen, neither a new year nor the button may send a request, as it would
    // have no market id.
    EXPECT_EQ(GridRequests().size(), before);
}

TEST_F(MonthlyReportDialogControllerTest, AGridArrivingAfterTheDialogIsGoneIsDropped) {
    OpenReportOn(2024, 5);
    NamesArrive({Market("3", "Silver Bay", true)});
    // A copy, so it can still be called after the dialog is destroyed, like a reply that was on
    // its way when the report went.
    auto callback = api->OnApiSuccessMarketMonthResult;
    engine::Object::Destroy(report->gameObject());
    engine::Engine::AdvanceFrames(1);
    callback(Grid("Silver Bay", 3));  // must not touch the destroyed dialog
    SUCCEED();
}

}  // namespace
