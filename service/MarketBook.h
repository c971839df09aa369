#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/MarketModel.h"
#include "service/Clock.h"
#include "service/Store.h"

namespace service {

// One market as a user sees it at one moment.
struct MarketView {
    Market market;
    std::string ResultTime;   // "03:30 PM"
    std::string ResultToday;  // empty until declared today
    std::string ResultPre;    // the latest result before today, or empty
    bool IsSubscribe = false;
    bool IsNew = false;  // today's result is out
};

// The view as "market-list" sends it to the user it was made for.
MarketModel ToMarketModel(const MarketView& view, std::int64_t userId);

// The half-year grid: a title row, then one row per day of the month (1 to 31), six month
// columns, empty cells where there is no result.
struct MonthGrid {
    std::string Game;
    std::vector<std::vector<std::string>> Rows;  // each: day label, then six cells
};

// The markets' calendar: which day it is where the markets run (a fixed offset from UTC),
// when each day's result comes out, the demo markets and their results. Each day's result
// is declared at the market's result time; a day with no declared result (the service was
// not running) gets its demo result then, so the history has no holes.
class MarketBook {
public:
    MarketBook(Store& store, const Clock& clock, int utcOffsetMinutes);

    // On an empty store: a dozen demo markets with the results of the last kRecentDays, which
    // the board shows; the results from the first of January of the previous year on follow
    // when a month grid first needs them (CompleteHistory), so that a first start does not
    // wait for a year and a half of them.
    void Seed();
    static constexpr int kRecentDays = 7;
    // Writes the older results Seed left out, if it left any.
    void CompleteHistory();
    // Declares every result whose time has come.
    void DeclareDue();
    // When DeclareDue will next have something to declare (now, when it has already); nothing
    // without markets.
    std::optional<Clock::TimePoint> NextDue();

    std::vector<MarketView> List(std::int64_t userId);
    std::vector<MarketView> List(std::int64_t userId, const std::vector<Market>& markets);
    // Nothing when the months are not one to six months of one year.
    std::optional<MonthGrid> Grid(const Market& market, int year, int startMonth, int endMonth);
    // The admin's declaration of today's result, replacing one declared already.
    bool Declare(const Market& market, const std::string& result);

    std::string Today() const;
    static std::string DemoResult(const std::string& marketName, const std::string& day);
    static std::string ResultTimeText(int minuteOfDay);

private:
    static constexpr const char* kHistoryFrom = "history_from";  // the first day not yet seeded
    std::chrono::sys_seconds Local() const;
    std::int64_t DeclaredAt(std::chrono::sys_days day, int minute) const;

    Store& m_store;
    const Clock& m_clock;
    std::chrono::minutes m_offset;
};

}  // namespace service
