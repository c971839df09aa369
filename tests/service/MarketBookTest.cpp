/*
 * Exercises MarketBook over a real Store in a temporary database file, with a ManualClock deciding
 * what is due. Results take two steps: DeclareDue writes what has fallen due by the clock's
 * moment, then List and Grid read what is stored and visible at that moment. Tests therefore set
 * the clock first, declare second and read last; View joins the last two steps. Expected demo
 * results are computed with MarketBook::DemoResult, which depends on the market's name and the day
 * alone.
 */
#include "service/MarketBook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "tests/service/fixture/ServiceFixture.h"

namespace service {
namespace {

using testing::At;

// A fresh store in a temporary file, markets at UTC+0, the clock set by each test.
class MarketBookTest : public ::testing::Test {
protected:
    // 08:00 lies before the earliest demo result time, 09:30, so a fixture test starts with
    // nothing due yet for that day.
    MarketBookTest() : clock(At(2025, 3, 10, 8, 0)) {
        std::random_device random;
        // The random number keeps runs that share the temporary folder from opening each other's
        // database.
        path =
            std::filesystem::temp_directory_path() / ("brivane-markets-" + std::to_string(random()) + ".db");
        store = Store::Open(path.string()).Value();
        book = std::make_unique<MarketBook>(*store, clock, 0);
        book->Seed();
    }
    ~MarketBookTest() override {
        // The book works on *store, so it goes first, and the store is closed before its files are
        // deleted. The two suffixes are the files SQLite keeps beside a database in write-ahead
        // mode; remove returns false for one that is absent instead of throwing.
        book.reset();
        store.reset();
        for (auto suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
    }

    // Declares before listing, so a clock that was moved forward shows its effect; this also
    // writes to the store. An index outside the list throws and fails the test.
    MarketView View(std::size_t index) {
        book->DeclareDue();
        return book->List(0).at(index);
    }

    std::filesystem::path path;
    ManualClock clock;
    std::unique_ptr<Store> store;
    std::unique_ptr<MarketBook> book;
};

TEST_F(MarketBookTest, ADaysResultIsDeclaredAtItsTimeAndIsNewUntilTheNextDay) {
    // Morning Star's result time is 09:30.
    std::string march9 = MarketBook::DemoResult("Morning Star", "2025-03-09");
    std::string march10 = MarketBook::DemoResult("Morning Star", "2025-03-10");
    struct Case {
        Clock::TimePoint now;
        std::string today, previous;
        bool isNew;
    };
    // The cases share one store and move forward in time. At 09:29 only the 9th's result shows; at
    // 09:30, the exact minute, the 10th's joins it as new. At 00:01 on the 11th the 10th's result
    // has become the previous one and nothing is new.
    for (const auto& c : std::vector<Case>{
             {At(2025, 3, 10, 9, 29), "", march9, false},
             {At(2025, 3, 10, 9, 30), march10, march9, true},
             {At(2025, 3, 10, 23, 59), march10, march9, true},
             {At(2025, 3, 11, 0, 1), "", march10, false},
         }) {
        clock.Set(c.now);
        auto view = View(0);
        EXPECT_EQ(view.ResultToday, c.today);
        EXPECT_EQ(view.ResultPre, c.previous);
        EXPECT_EQ(view.IsNew, c.isNew);
        EXPECT_EQ(view.ResultTime, "09:30 AM");
    }
}

TEST_F(MarketBookTest, TheDemoMarketsHaveDistinctColoursAndTimes) {
    auto markets = store->Markets();
    ASSERT_EQ(markets.size(), 12u);
    // A set drops duplicates, so twelve entries from twelve markets mean that no two share a
    // colour or a time.
    std::set<std::string> colours;
    std::set<int> minutes;
    for (const auto& market : markets) {
        colours.insert(market.Colour);
        minutes.insert(market.ResultMinute);
    }
    EXPECT_EQ(colours.size(), 12u);
    EXPECT_EQ(minutes.size(), 12u);
    // Seeding an existing store adds nothing.
    book->Seed();
    EXPECT_EQ(store->Markets().size(), 12u);
}

TEST_F(MarketBookTest, HistoryReachesBackToTheStartOfThePreviousYearWithoutGaps) {
    auto market = store->Markets()[4];
    // A grid has six month columns, so the year before the clock's 2025 is read as two halves.
    for (auto [start, end] : {std::pair{1, 6}, std::pair{7, 12}}) {
        auto grid = book->Grid(market, 2024, start, end);
        ASSERT_TRUE(grid);
        // Row 0 is the header, so the row index equals the day of the month. Column 0 belongs to
        // the date, which puts the first month in column 1.
        ASSERT_EQ(grid->Rows.size(), 32u);
        for (std::size_t day = 1; day <= 31; ++day) {
            for (int column = 0; column < 6; ++column) {
                unsigned month = static_cast<unsigned>(start + column);
                // ok() is false for days the calendar lacks: 30 February 2024 must be an empty
                // cell, while 29 February exists in that leap year and must be filled.
                bool exists = std::chrono::year_month_day{
                    std::chrono::year{2024}, std::chrono::month{month},
                    std::chrono::day{static_cast<unsigned>(
                        day)}}.ok();
                EXPECT_EQ(grid->Rows[day][column + 1].empty(), !exists) << month << "/" << day;
            }
        }
    }
    // A year before the history still gives a grid, with empty cells; this one is 1 July 2023.
    EXPECT_EQ(book->Grid(market, 2023, 7, 12)->Rows[1][1], "");
}

TEST_F(MarketBookTest, TheGridOfTheCurrentHalfEndsAtTheLastDeclaredResult) {
    clock.Set(At(2025, 3, 10, 13, 15));  // Lotus Noon's time
    book->DeclareDue();
    auto market = store->Markets()[4];
    auto grid = book->Grid(market, 2025, 1, 6);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->Rows[0], (std::vector<std::string>{"Date", "Jan", "Feb", "Mar", "Apr", "May", "Jun"}));
    // Row 10, column 3 is 10 March. The clock stands exactly on the result time, so the moment
    // itself already counts as due.
    EXPECT_EQ(grid->Rows[10][3], MarketBook::DemoResult("Lotus Noon", "2025-03-10"));
    EXPECT_EQ(grid->Rows[11][3], "");
    EXPECT_EQ(grid->Rows[29][2], "");  // no 29 February in 2025
    EXPECT_EQ(grid->Rows[1][4], "");
}

TEST_F(MarketBookTest, AShorterRangeLeavesTheLaterColumnsEmptyAndBadRangesAreRefused) {
    auto market = store->Markets()[0];
    auto grid = book->Grid(market, 2024, 11, 12);
    ASSERT_TRUE(grid);
    // The header keeps its seven cells for a two-month range; unused names are empty strings
    // rather than being cut off.
    EXPECT_EQ(grid->Rows[0], (std::vector<std::string>{"Date", "Nov", "Dec", "", "", "", ""}));
    EXPECT_FALSE(grid->Rows[1][2].empty());
    EXPECT_TRUE(grid->Rows[1][3].empty());
    // In turn: a month below 1, an end before the start, seven months where six fit, and a month
    // above 12.
    for (auto [start, end] : {std::pair{0, 5}, std::pair{6, 5}, std::pair{1, 7}, std::pair{7, 13}}) {
        EXPECT_FALSE(book->Grid(market, 2024, start, end)) << start << "-" << end;
    }
    EXPECT_FALSE(book->Grid(market, 0, 1, 6));
}

TEST_F(MarketBookTest, DaysTheServiceMissedAreFilledWhenItNextLooks) {
    clock.Set(At(2025, 3, 14, 12, 0));
    auto grid = book->Grid(store->Markets()[0], 2025, 1, 6);
    // Grid only reads. Moving the clock past four more days fills nothing until DeclareDue runs.
    EXPECT_EQ(grid->Rows[13][3], "");  // not looked yet
    book->DeclareDue();
    grid = book->Grid(store->Markets()[0], 2025, 1, 6);
    // The 14th is among the filled days because 12:00 is past this market's 09:30.
    for (int day : {10, 11, 12, 13, 14}) EXPECT_FALSE(grid->Rows[day][3].empty()) << day;
    EXPECT_EQ(grid->Rows[15][3], "");
}

TEST_F(MarketBookTest, AnAdminDeclarationIsSeenAtOnceAndStays) {
    auto market = store->Markets()[0];
    // The clock still reads 08:00, ahead of the market's 09:30. View runs DeclareDue each time, so
    // the check at 09:45 proves that a day which already has a result is not overwritten with the
    // demo one.
    ASSERT_TRUE(book->Declare(market, "123"));
    EXPECT_EQ(View(0).ResultToday, "123");
    EXPECT_TRUE(View(0).IsNew);
    clock.Set(At(2025, 3, 10, 9, 45));
    EXPECT_EQ(View(0).ResultToday, "123");
}

TEST_F(MarketBookTest, AResultIsNotSeenBeforeItWasDeclaredEvenWhenTheClockGoesBack) {
    clock.Set(At(2025, 3, 10, 10, 0));
    ASSERT_EQ(View(0).ResultToday, MarketBook::DemoResult("Morning Star", "2025-03-10"));
    // The stored result is not removed; it is hidden because its declaration moment now lies after
    // the clock's.
    clock.Set(At(2025, 3, 10, 9, 0));
    EXPECT_EQ(View(0).ResultToday, "");
}

TEST_F(MarketBookTest, TheNextDueMomentIsTheNextResultTimeOrNowWhenDaysAreMissing) {
    // The cases build on what earlier ones declared. At 09:45 an undeclared 09:30 result keeps the
    // due moment at 09:30, already past; once declared, it moves to 10:15. After the last result
    // of the day it is 09:30 tomorrow. On the 14th whole days are missing, so it is the present
    // moment.
    struct Case {
        Clock::TimePoint now;
        bool declared;  // whether what is due was declared first
        Clock::TimePoint due;
    };
    // Morning Star comes first at 09:30, Sunrise Gold at 10:15, Royal Night last at 22:00.
    for (const auto& c : std::vector<Case>{
             {At(2025, 3, 10, 8, 0), true, At(2025, 3, 10, 9, 30)},
             {At(2025, 3, 10, 9, 45), false, At(2025, 3, 10, 9, 30)},
             {At(2025, 3, 10, 9, 45), true, At(2025, 3, 10, 10, 15)},
             {At(2025, 3, 10, 23, 0), true, At(2025, 3, 11, 9, 30)},
             {At(2025, 3, 14, 12, 0), false, At(2025, 3, 14, 12, 0)},
         }) {
        clock.Set(c.now);
        if (c.declared) book->DeclareDue();
        EXPECT_EQ(book->NextDue(), c.due);
    }
}

TEST_F(MarketBookTest, DemoResultsAreTheSameOnEveryRunAndShortNumbers) {
    EXPECT_EQ(MarketBook::DemoResult("Silver Bay", "2024-05-01"),
              MarketBook::DemoResult("Silver Bay", "2024-05-01"));
    std::set<std::string> seen;
    for (int day = 1; day <= 28; ++day) {
        // Adding 100 and dropping the first character pads the day to two digits: 5 becomes "105",
        // then "05".
        std::string result =
            MarketBook::DemoResult("Silver Bay", "2024-02-" + std::to_string(100 + day).substr(1));
        ASSERT_EQ(result.size(), 2u);
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(result[0])) &&
                    std::isdigit(static_cast<unsigned char>(result[1])));
        seen.insert(result);
    }
    // Results repeat exactly from run to run, so this threshold cannot fail by chance.
    EXPECT_GT(seen.size(), 10u);
}

TEST_F(MarketBookTest, ResultTimesReadAsTwelveHourClockTimes) {
    struct Case {
        int minute;
        std::string text;
    };
    // Both twelves are edge cases: minute 0 is 12 AM and minute 720 is 12 PM. Minute 785 is 13:05,
    // which reads 01:05 PM.
    for (const auto& c : std::vector<Case>{{0, "12:00 AM"},
                                           {9 * 60 + 30, "09:30 AM"},
                                           {12 * 60, "12:00 PM"},
                                           {13 * 60 + 5, "01:05 PM"},
                                           {23 * 60 + 59, "11:59 PM"}}) {
        EXPECT_EQ(MarketBook::ResultTimeText(c.minute), c.text);
    }
}

TEST(MarketBookOffsetTest, TheMarketDayFollowsTheConfiguredOffset) {
    // 23:30 UTC on the 9th is already the 10th at UTC+01:00.
    ManualClock clock(At(2025, 3, 9, 23, 30));
    auto path = std::filesystem::temp_directory_path() / "brivane-markets-offset.db";
    // The file name is fixed here, so one left by an interrupted run has to go first.
    std::filesystem::remove(path);
    auto store = Store::Open(path.string()).Value();
    EXPECT_EQ(MarketBook(*store, clock, 60).Today(), "2025-03-10");
    EXPECT_EQ(MarketBook(*store, clock, 0).Today(), "2025-03-09");
    store.reset();
    for (auto suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

}  // namespace
}  // namespace service
