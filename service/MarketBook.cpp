/*
 * Keeps each market's daily results and turns them into the views and month grids a user sees.
 * Days are local calendar days, shifted from UTC by m_offset and stored as yyyy-mm-dd text, while
 * declaration times are UTC seconds. Seed adds the demo markets and records in the config where
 * their results begin; DeclareDue writes what has come due, and CompleteHistory fills in the older
 * days when Grid needs them. NextDue repeats DeclareDue's reckoning without writing.
 */
#include "service/MarketBook.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

namespace service {

namespace {

using namespace std::chrono;

struct DemoMarket {
    const char* name;
    int minute;
    const char* colour;
};

// Distinct colours and result times through the day.
constexpr DemoMarket kDemoMarkets[] = {
    {"Morning Star", 9 * 60 + 30, "#E53935"}, {"Sunrise Gold", 10 * 60 + 15, "#8E24AA"},
    {"Silver Bay", 11 * 60, "#3949AB"},       {"Harbor Day", 12 * 60, "#039BE5"},
    {"Lotus Noon", 13 * 60 + 15, "#00897B"},  {"River Crown", 14 * 60 + 30, "#7CB342"},
    {"Amber Field", 15 * 60 + 45, "#FDD835"}, {"Cedar Point", 17 * 60, "#FB8C00"},
    {"Golden Hill", 18 * 60 + 15, "#6D4C41"}, {"Maple Evening", 19 * 60 + 30, "#546E7A"},
    {"Coral Moon", 20 * 60 + 45, "#D81B60"},  {"Royal Night", 22 * 60, "#00ACC1"},
};

constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The year is padded to four digits, so days in the years 1 to 9999 sort as text in calendar
// order. The date is not checked: 31 June gives text ending in 06-31, which Grid uses as an upper
// bound.
std::string DayText(const year_month_day& ymd) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

std::string DayText(sys_days day) {
    return DayText(year_month_day{day});
}

std::optional<sys_days> ParseDay(std::string_view text) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto ok = [](std::from_chars_result r) { return r.ec == std::errc(); };
    if (!ok(std::from_chars(text.data(), text.data() + 4, y)) ||
        !ok(std::from_chars(text.data() + 5, text.data() + 7, m)) ||
        !ok(std::from_chars(text.data() + 8, text.data() + 10, d))) {
        return std::nullopt;
    }
    year_month_day ymd{year{y}, month{m}, day{d}};
    // Rejects dates such as 2025-02-30, which pass the digit checks but are not in the calendar;
    // converting that one to sys_days would roll it over to 2 March.
    if (!ymd.ok()) return std::nullopt;
    return sys_days{ymd};
}

}  // namespace

MarketModel ToMarketModel(const MarketView& view, std::int64_t userId) {
    MarketModel model;
    model.MarketId = std::to_string(view.market.Id);
    model.UserId = std::to_string(userId);
    model.ResultTime = view.ResultTime;
    model.MarketName = view.market.Name;
    model.ResultPre = view.ResultPre;
    model.ResultToday = view.ResultToday;
    model.HexColor = view.market.Colour;
    model.IsSubscribe = view.IsSubscribe;
    model.IsNew = view.IsNew;
    return model;
}

MarketBook::MarketBook(Store& store, const Clock& clock, int utcOffsetMinutes)
    : m_store(store), m_clock(clock), m_offset(utcOffsetMinutes) {}

// The result is local wall time held in a sys_seconds, not a real instant: floor<days> of it gives
// the local day, but it must not be compared with m_clock.Now().
sys_seconds MarketBook::Local() const {
    return floor<seconds>(m_clock.Now()) + m_offset;
}

// Undoes the shift Local makes: with an offset of 330, minute 570 (09:30) becomes 04:00 UTC on
// that day.
std::int64_t MarketBook::DeclaredAt(sys_days day, int minute) const {
    return (sys_seconds{day} + minutes(minute) - m_offset).time_since_epoch().count();
}

std::string MarketBook::Today() const {
    return DayText(floor<days>(Local()));
}

// Hashes the name, a bar and the day, then keeps the remainder by 100 as two digits, "00" to "99".
// Nothing else goes in, so a later run that fills a skipped day gets the figure an earlier one
// would have; a renamed market gets different ones.
std::string MarketBook::DemoResult(const std::string& marketName, const std::string& day) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a: the same result for a day on every run
    for (char c : marketName + "|" + day) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[4];
    std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(hash % 100));
    return text;
}

// Minute 0 gives 12:00 AM, 720 gives 12:00 PM and 1320 gives 10:00 PM; 1440 wraps round to 12:00
// AM.
std::string MarketBook::ResultTimeText(int minuteOfDay) {
    int hour = minuteOfDay / 60 % 24;
    int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d %s", hour12, minuteOfDay % 60, hour < 12 ? "AM" : "PM");
    return text;
}

void MarketBook::Seed() {
    if (!m_store.Markets().empty()) return;
    {
        Database::Transaction transaction(m_store.database());
        // Another node sharing the data may have seeded it while this one waited for its turn.
        if (m_store.Markets().empty()) {
            for (const auto& demo : kDemoMarkets) m_store.AddMarket(demo.name, demo.minute, demo.colour);
            const sys_days today = floor<days>(Local());
            // On 2025-03-10 history is 2024-01-01 and recent is 2025-03-03. Both go into the
            // config, and the days between them are left to CompleteHistory.
            const sys_days history = year_month_day{year_month_day{today}.year() - years(1), January, day(1)};
            const sys_days recent = std::max(history, today - days(kRecentDays));
            m_store.SetConfig("seed_from", DayText(recent));
            if (history < recent) m_store.SetConfig(kHistoryFrom, DayText(history));
            transaction.Commit();
        }
    }
    DeclareDue();
}

void MarketBook::CompleteHistory() {
    if (m_store.Config(kHistoryFrom).value_or("").empty()) return;
    Database::Transaction transaction(m_store.database());
    // Another connection may have done it meanwhile.
    auto from = ParseDay(m_store.Config(kHistoryFrom).value_or(""));
    auto until = ParseDay(m_store.Config("seed_from").value_or(""));
    if (!from || !until) return;
    for (const auto& market : m_store.Markets()) {
        for (sys_days day = *from; day < *until; day += days(1)) {
            std::string text = DayText(day);
            m_store.PutResult(market.Id, text, DemoResult(market.Name, text),
                              DeclaredAt(day, market.ResultMinute), false);
        }
    }
    // The marks change in the same transaction as the results, so that they are committed
    // together; an emptied history_from is what makes later calls return at once.
    m_store.SetConfig("seed_from", DayText(*from));
    m_store.SetConfig(kHistoryFrom, "");
    transaction.Commit();
}

void MarketBook::DeclareDue() {
    sys_seconds local = Local();
    sys_days today = floor<days>(local);
    int minuteNow = static_cast<int>(duration_cast<minutes>(local - sys_seconds{today}).count());
    auto seedFrom = ParseDay(m_store.Config("seed_from").value_or(""));
    auto markets = m_store.Markets();

    // Work out what is due before taking the write lock: most requests find nothing.
    struct Due {
        const Market* market;
        sys_days from;
        bool today;
    };
    std::vector<Due> due;
    for (const auto& market : markets) {
        auto latest = ParseDay(m_store.LatestDay(market.Id).value_or(""));
        // A market with results resumes the day after its latest; one without starts at seed_from,
        // or today if that is unset. With latest 2025-03-07 and today 2025-03-10, from is the 8th,
        // so the 8th and 9th are written, then the 10th if its minute has come.
        sys_days from = latest ? *latest + days(1) : seedFrom.value_or(today);
        // A result that Declare stored ahead of the market's time makes latest equal to today, so
        // no demo result is written for that day.
        bool todayDue = minuteNow >= market.ResultMinute && (!latest || *latest < today);
        if (from < today || todayDue) due.push_back({&market, from, todayDue});
    }
    if (due.empty()) return;

    Database::Transaction transaction(m_store.database());
    for (const auto& [market, from, todayDue] : due) {
        for (sys_days day = from; day < today; day += days(1)) {
            std::string text = DayText(day);
            m_store.PutResult(market->Id, text, DemoResult(market->Name, text),
                              DeclaredAt(day, market->ResultMinute), false);
        }
        if (todayDue) {
            std::string text = DayText(today);
            m_store.PutResult(market->Id, text, DemoResult(market->Name, text),
                              DeclaredAt(today, market->ResultMinute), false);
        }
    }
    transaction.Commit();
}

std::optional<Clock::TimePoint> MarketBook::NextDue() {
    sys_days today = floor<days>(Local());
    auto seedFrom = ParseDay(m_store.Config("seed_from").value_or(""));
    std::optional<std::int64_t> next;
    // The first day each market lacks, as DeclareDue reckons it: one before today is due now.
    for (const auto& market : m_store.Markets()) {
        auto latest = ParseDay(m_store.LatestDay(market.Id).value_or(""));
        sys_days from = latest ? *latest + days(1) : seedFrom.value_or(today);
        if (from < today) return m_clock.Now();
        // Here from is today or, once today's result is stored, tomorrow. For today the time may
        // already be past, which means due at once.
        std::int64_t at = DeclaredAt(from, market.ResultMinute);
        if (!next || at < *next) next = at;
    }
    if (!next) return std::nullopt;
    return Clock::TimePoint(seconds(*next));
}

std::vector<MarketView> MarketBook::List(std::int64_t userId) {
    std::int64_t now = floor<seconds>(m_clock.Now()).time_since_epoch().count();
    std::vector<MarketView> views;
    for (auto& day : m_store.MarketDays(Today(), now, userId)) {
        MarketView view;
        view.market = std::move(day.market);
        view.ResultTime = ResultTimeText(view.market.ResultMinute);
        view.IsNew = day.Result.has_value();
        view.ResultToday = day.Result.value_or("");
        view.ResultPre = day.Previous.value_or("");
        view.IsSubscribe = day.Followed;
        views.push_back(std::move(view));
    }
    return views;
}

// Keeps the order of `markets` and takes the figures from the user's full list; a market that list
// lacks is left out.
std::vector<MarketView> MarketBook::List(std::int64_t userId, const std::vector<Market>& markets) {
    auto all = List(userId);
    std::vector<MarketView> views;
    for (const auto& market : markets) {
        auto found = std::find_if(all.begin(), all.end(),
                                  [&](const MarketView& v) { return v.market.Id == market.Id; });
        if (found != all.end()) views.push_back(*found);
    }
    return views;
}

std::optional<MonthGrid> MarketBook::Grid(const Market& market, int yearNumber, int startMonth,
                                          int endMonth) {
    // With the start at least 1, the end at most 12 and the start not after the end, both months
    // are valid. A difference of 5 is six months, one for each column.
    if (yearNumber < 1 || yearNumber > 9999 || startMonth < 1 || endMonth > 12 || startMonth > endMonth ||
        endMonth - startMonth > 5) {
        return std::nullopt;
    }
    // Must come before the query: the older days may not have been written yet, and their cells
    // would stay empty.
    CompleteHistory();
    year y{yearNumber};
    std::int64_t now = floor<seconds>(m_clock.Now()).time_since_epoch().count();
    std::string from = DayText(year_month_day{y, month(startMonth), day(1)});
    std::string to = DayText(year_month_day{y, month(endMonth), day(31)});
    std::map<std::string, std::string> results;
    for (auto& result : m_store.ResultsBetween(market.Id, from, to, now))
        results[result.Day] = std::move(result.Result);

    MonthGrid grid;
    grid.Game = market.Name;
    std::vector<std::string> title{"Date"};
    for (int column = 0; column < 6; ++column) {
        int m = startMonth + column;
        title.emplace_back(m <= endMonth ? kMonthNames[m - 1] : "");
    }
    grid.Rows.push_back(std::move(title));
    for (unsigned d = 1; d <= 31; ++d) {
        char label[4];
        std::snprintf(label, sizeof label, "%02u", d);
        std::vector<std::string> row{label};
        for (int column = 0; column < 6; ++column) {
            int m = startMonth + column;
            year_month_day date{y, month(static_cast<unsigned>(m)), day(d)};
            // With months 9 to 12 the last two columns are 13 and 14 and stay blank, as does 31
            // June. The test comes first so that only a real date within the range is looked up.
            auto found = m <= endMonth && date.ok() ? results.find(DayText(date)) : results.end();
            row.push_back(found == results.end() ? std::string() : found->second);
        }
        grid.Rows.push_back(std::move(row));
    }
    return grid;
}

bool MarketBook::Declare(const Market& market, const std::string& result) {
    // Earlier days that lack a result have to be filled first: once today's is stored, the latest
    // day is today and DeclareDue no longer looks at the days before it.
    DeclareDue();
    std::int64_t now = floor<seconds>(m_clock.Now()).time_since_epoch().count();
    return m_store.PutResult(market.Id, Today(), result, now, true);
}

}  // namespace service
