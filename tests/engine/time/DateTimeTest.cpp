/*
 * Checks DateTime from tick arithmetic up to text: calendar fields, month and leap rules, zone
 * conversion, the adjustable clock, formatting and parsing. Most tests walk a table of cases and
 * compare each with a value worked out by hand. The results depend on three process-wide settings,
 * namely the time zone, the clock and the current culture, so the fixture sets the zone before
 * each test and puts all three back afterwards. Equality of two DateTimes ignores their kind,
 * which is why Kind is checked separately where it matters.
 */
#include "engine/time/DateTime.h"

#include <gtest/gtest.h>

#include "tests/engine/time/LocalTimeZone.h"

#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace engine {
namespace {

// India (+05:30, no daylight saving) unless a test picks another zone; POSIX zone strings
// need no zone database on the machine.
class DateTimeTest : public ::testing::Test {
protected:
    // Clock and culture are reset here, so a test may change them and even stop at a failed ASSERT
    // without affecting the next one. The zone is restored by the destructor of m_zone.
    void TearDown() override {
        DateTime::UseSystemClock();
        CultureInfo::SetCurrentCulture(CultureInfo::InvariantCulture());
    }
    // Switches the zone in the middle of a test; m_zone still restores the one from before the
    // test.
    static void UseZone(const char* zone) { LocalTimeZone::Use(zone); }

private:
    // POSIX zone strings count westward, so the minus sign puts the zone east of UTC: local time
    // is UTC plus 5:30.
    LocalTimeZone m_zone{"IST-5:30"};
};

TEST_F(DateTimeTest, CalendarFieldsComeBackFromTheTicks) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
        DayOfWeek dow;
        int dayOfYear;
    };
    // The first and last rows lie at the two ends of the supported range. Day of year shows the
    // leap day: 2 March 2024 is 31 + 29 + 2 = 62.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0, DayOfWeek::Monday, 1},
        {1970, 1, 1, 0, 0, 0, 0, DayOfWeek::Thursday, 1},
        {2000, 2, 29, 23, 59, 59, 999, DayOfWeek::Tuesday, 60},
        {2024, 3, 2, 13, 5, 9, 120, DayOfWeek::Saturday, 62},
        {2024, 12, 31, 12, 0, 0, 0, DayOfWeek::Tuesday, 366},
        {9999, 12, 31, 23, 59, 59, 999, DayOfWeek::Friday, 365},
    };
    for (const Case& c : cases) {
        const DateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        SCOPED_TRACE(t.ToString("o"));
        EXPECT_EQ(t.Year(), c.y);
        EXPECT_EQ(t.Month(), c.mo);
        EXPECT_EQ(t.Day(), c.d);
        EXPECT_EQ(t.Hour(), c.h);
        EXPECT_EQ(t.Minute(), c.mi);
        EXPECT_EQ(t.Second(), c.s);
        EXPECT_EQ(t.Millisecond(), c.ms);
        EXPECT_EQ(t.DayOfWeek(), c.dow);
        EXPECT_EQ(t.DayOfYear(), c.dayOfYear);
        // Rebuilding from the ticks alone has to give the same moment.
        EXPECT_EQ(DateTime(t.Ticks()), t);
    }
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
    // A tick is 100 nanoseconds, so a millisecond has 10000 of them, and 9999 more after .999
    // reach the very last tick of year 9999.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).AddTicks(9999).Ticks(), DateTime::MaxTicks);
}

TEST_F(DateTimeTest, DaysInMonthFollowsTheGregorianLeapRules) {
    struct Case {
        int year, month, days;
    };
    // A century year is a leap year only when 400 divides it, hence 28 days for February 1900 and
    // 29 for February 2000.
    for (const Case& c :
         {Case{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2024, 4, 30}, {2024, 1, 31}})
        EXPECT_EQ(DateTime::DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST_F(DateTimeTest, ImpossibleDatesAndOverflowingArithmeticThrow) {
    EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 13, 1), std::out_of_range);
    EXPECT_THROW(DateTime(0, 1, 1), std::out_of_range);
    // Hour 24 is refused and not carried over to the next day.
    EXPECT_THROW(DateTime(2024, 1, 1, 24, 0, 0), std::out_of_range);
    EXPECT_THROW(DateTime::MaxValue().AddSeconds(1), std::out_of_range);
    EXPECT_THROW(DateTime::MinValue().AddDays(-1), std::out_of_range);
    // Seven months after June 9999 is January 10000, past the last year.
    EXPECT_THROW(DateTime(9999, 6, 1).AddMonths(7), std::out_of_range);
}

TEST_F(DateTimeTest, ArithmeticKeepsTheKindAndClipsMonthEnds) {
    const DateTime jan31(2024, 1, 31, 10, 0, 0, DateTimeKind::Local);
    // February has no 31st, so the day is clipped to the month's last, the 29th in 2024. The kind
    // does not take part in this comparison and gets its own check below.
    EXPECT_EQ(jan31.AddMonths(1), DateTime(2024, 2, 29, 10, 0, 0));
    EXPECT_EQ(jan31.AddMonths(1).Kind(), DateTimeKind::Local);
    EXPECT_EQ(DateTime(2023, 3, 31).AddMonths(-1), DateTime(2023, 2, 28));
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));
    // Month 11 + 14 = 25 is two full years and month 1, so the result is January 2026.
    EXPECT_EQ(DateTime(2024, 11, 15).AddMonths(14), DateTime(2026, 1, 15));
    EXPECT_EQ(DateTime(2024, 3, 1).AddDays(-1), DateTime(2024, 2, 29));
    // The fraction of a second is kept: 1.5 seconds give second 1 and millisecond 500.
    EXPECT_EQ(DateTime(2024, 3, 1).AddSeconds(1.5).Millisecond(), 500);
    EXPECT_EQ(DateTime(2024, 3, 2) - DateTime(2024, 3, 1, 12, 0, 0), TimeSpan(12, 0, 0));
    EXPECT_EQ(DateTime(2024, 3, 2, 13, 5, 9).Date(), DateTime(2024, 3, 2));
    EXPECT_EQ(DateTime(2024, 3, 2, 13, 5, 9).TimeOfDay(), TimeSpan(13, 5, 9));
}

TEST_F(DateTimeTest, ComparisonLooksAtTheClockReadingOnly) {
    const DateTime utc(2024, 3, 2, 0, 0, 0, DateTimeKind::Utc);
    const DateTime local(2024, 3, 2, 0, 0, 0, DateTimeKind::Local);
    // The two readings name moments 5:30 apart in this zone, yet they are equal because only the
    // ticks are compared.
    EXPECT_EQ(utc, local);
    EXPECT_LT(utc, utc.AddTicks(1));
}

TEST_F(DateTimeTest, ConversionsUseTheLocalZone) {
    const DateTime utc(2024, 3, 2, 0, 0, 0, DateTimeKind::Utc);
    const DateTime local = utc.ToLocalTime();
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    EXPECT_EQ(local, DateTime(2024, 3, 2, 5, 30, 0));
    EXPECT_EQ(local.ToUniversalTime().Kind(), DateTimeKind::Utc);
    EXPECT_EQ(local.ToUniversalTime(), utc);
    // Converting to the kind a value already has changes nothing, so the offset cannot be added
    // twice.
    EXPECT_EQ(local.ToLocalTime(), local);
    EXPECT_EQ(utc.ToUniversalTime(), utc);
    // An unspecified reading counts as local going to UTC and as UTC going to local.
    const DateTime unspecified(2024, 3, 2, 5, 30, 0);
    EXPECT_EQ(unspecified.ToUniversalTime(), DateTime(2024, 3, 2, 0, 0, 0));
    EXPECT_EQ(unspecified.ToLocalTime(), DateTime(2024, 3, 2, 11, 0, 0));
    // 05:30 in India on 1 January 1970 is midnight UTC, the Unix epoch itself.
    EXPECT_EQ(DateTime(1970, 1, 1, 5, 30, 0, DateTimeKind::Local).ToUnixTimeMilliseconds(), 0);
    EXPECT_EQ(DateTime::FromUnixTimeMilliseconds(0).ToLocalTime(), DateTime(1970, 1, 1, 5, 30, 0));
}

TEST_F(DateTimeTest, ConversionsFollowDaylightSavingOfTheZone) {
    // One hour ahead of UTC in winter and two in summer. M3.5.0 is the last Sunday of March and
    // M10.5.0/3 the last Sunday of October at 03:00.
    UseZone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(DateTime(2024, 1, 15, 12, 0, 0, DateTimeKind::Utc).ToLocalTime().Hour(), 13);
    EXPECT_EQ(DateTime(2024, 7, 15, 12, 0, 0, DateTimeKind::Utc).ToLocalTime().Hour(), 14);
    EXPECT_EQ(DateTime(2024, 7, 15, 14, 0, 0, DateTimeKind::Local).ToUniversalTime().Hour(), 12);
    // The offset printed is the one in force on the value's own date, so a July date gives the
    // summer offset whenever the test runs.
    EXPECT_EQ(DateTime(2024, 7, 15, 14, 0, 0, DateTimeKind::Local).ToString("zzz"), "+02:00");
}

TEST_F(DateTimeTest, AFixedClockStandsStillUntilAdvanced) {
    DateTime::SetNow(DateTime(2024, 3, 2, 13, 5, 9, DateTimeKind::Utc));
    EXPECT_TRUE(DateTime::IsClockFixed());
    EXPECT_EQ(DateTime::UtcNow(), DateTime(2024, 3, 2, 13, 5, 9));
    EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
    // 13:05:09 UTC plus 5:30 is 18:35:09 local.
    EXPECT_EQ(DateTime::Now(), DateTime(2024, 3, 2, 18, 35, 9));
    EXPECT_EQ(DateTime::Now().Kind(), DateTimeKind::Local);
    // The step is in seconds. Six hours take the local time from 18:35:09 to 00:35:09 on 3 March
    // while UTC is still on 2 March, so this also shows that Today is the local date.
    DateTime::AdvanceNow(3600 * 6);
    EXPECT_EQ(DateTime::Today(), DateTime(2024, 3, 3));

    // A local reading fixes the clock at that local time.
    DateTime::SetNow(DateTime(2024, 7, 1, 9, 0, 0, DateTimeKind::Local));
    EXPECT_EQ(DateTime::Now(), DateTime(2024, 7, 1, 9, 0, 0));
    EXPECT_EQ(DateTime::UtcNow(), DateTime(2024, 7, 1, 3, 30, 0));

    DateTime::UseSystemClock();
    EXPECT_FALSE(DateTime::IsClockFixed());
    // Advancing a running clock, here by about 31.7 years, must not turn it into a fixed one.
    DateTime::AdvanceNow(1e9);
    EXPECT_FALSE(DateTime::IsClockFixed());
    EXPECT_LT(DateTime::UtcNow().Year(), 2200);
}

TEST_F(DateTimeTest, CustomAndStandardPatternsFormatThroughTheCulture) {
    // A changed copy of the invariant culture; comparing the two shows which parts of a pattern
    // come from the culture. Month names are indexed from 0, so entry 2 is March.
    CultureInfo dotted = CultureInfo::InvariantCulture();
    dotted.DateSeparator = ".";
    dotted.PMDesignator = "p.m.";
    dotted.AbbreviatedMonthNames[2] = "mrt";
    const CultureInfo& inv = CultureInfo::InvariantCulture();
    const CultureInfo us = CultureInfo::GetCultureInfo("en-US");
    const DateTime t(2024, 3, 2, 13, 5, 9, 120);
    struct Case {
        DateTime value;
        const char* format;
        const CultureInfo* culture;
        const char* expected;
    };
    // A slash stands for the culture's date separator, while quoted or backslashed letters are
    // copied as they are. FFF drops trailing zeros, and the point too when nothing is left: .120
    // becomes .12 and .000 disappears. The percent sign in "%K" makes a single letter a custom
    // pattern, since a lone letter such as "s" or "G" names a standard one.
    const Case cases[] = {
        {t, "dd/MM/yy hh:mm:ss tt", &inv, "02/03/24 01:05:09 PM"},
        {t, "dd/MM/yy hh:mm:ss tt", &dotted, "02.03.24 01:05:09 p.m."},
        {t, "MMM", &inv, "Mar"},
        {t, "MMM", &dotted, "mrt"},
        {t, "MMMM yyyy", &inv, "March 2024"},
        {t, "HH:mm", &inv, "13:05"},
        {t, "d/M/y h:m:s t", &inv, "2/3/24 1:5:9 P"},
        {t, "ddd, dd 'of' MMMM \\a\\t H", &inv, "Sat, 02 of March at 13"},
        {t, "HH:mm:ss.fff", &inv, "13:05:09.120"},
        {t, "HH:mm:ss.FFF", &inv, "13:05:09.12"},
        {DateTime(2024, 3, 2), "HH:mm:ss.FFF", &inv, "00:00:00"},
        {DateTime(2024, 3, 2), "h tt", &inv, "12 AM"},
        {DateTime(2024, 3, 2, 12, 0, 0), "h tt", &inv, "12 PM"},
        {t, "s", &inv, "2024-03-02T13:05:09"},
        {DateTime::SpecifyKind(t, DateTimeKind::Utc), "o", &inv, "2024-03-02T13:05:09.1200000Z"},
        {DateTime::SpecifyKind(t, DateTimeKind::Local), "%K", &inv, "+05:30"},
        {t, "G", &inv, "03/02/2024 13:05:09"},
        {t, "G", &us, "3/2/2024 1:05:09 PM"},
        {DateTime(12, 1, 1), "yyyy", &inv, "0012"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.ToString(c.format, *c.culture), c.expected) << c.format;

    // Without arguments, ToString takes the current culture and the general pattern.
    CultureInfo::SetCurrentCulture(us);
    EXPECT_EQ(t.ToString(), "3/2/2024 1:05:09 PM");
}

TEST_F(DateTimeTest, ReadingTakesIsoAndCultureFormsAndTheirZones) {
    const CultureInfo& inv = CultureInfo::InvariantCulture();
    // Differs from the invariant culture only in putting the day first, so "02/03/2024" means 2
    // March here and would be 3 February there.
    CultureInfo british = inv;
    british.ShortDatePattern = "dd/MM/yyyy";
    const DateTime day(2024, 3, 2);
    const DateTime noonish(2024, 3, 2, 13, 5, 9);
    struct Case {
        const char* text;
        const CultureInfo* culture;
        DateTime expected;
        DateTimeKind kind;
    };
    // Text with a numeric offset is converted to local time: 13:05:09+01:00 is 12:05:09 UTC, which
    // is 17:35:09 in India. Z and GMT keep the reading and mark it as UTC, and text without a zone
    // stays unspecified. Seven fraction digits are whole ticks, so .1234567 adds 1234567 of them.
    const Case cases[] = {
        {"2024-03-02T13:05:09", &inv, noonish, DateTimeKind::Unspecified},
        {"  2024-03-02T13:05:09Z \n", &inv, noonish, DateTimeKind::Utc},
        {"2024-03-02 13:05:09", &inv, noonish, DateTimeKind::Unspecified},
        {"2024-03-02T13:05:09.1234567", &inv, noonish.AddTicks(1234567), DateTimeKind::Unspecified},
        {"2024-03-02T13:05:09.5Z", &inv, noonish.AddMilliseconds(500), DateTimeKind::Utc},
        {"2024-03-02T13:05:09+01:00", &inv, DateTime(2024, 3, 2, 17, 35, 9), DateTimeKind::Local},
        {"2024-03-02T13:05:09-0230", &inv, DateTime(2024, 3, 2, 21, 5, 9), DateTimeKind::Local},
        {"2024-03-02", &inv, day, DateTimeKind::Unspecified},
        {"2024-03-02T13:05", &inv, DateTime(2024, 3, 2, 13, 5, 0), DateTimeKind::Unspecified},
        {"03/02/2024 13:05:09", &inv, noonish, DateTimeKind::Unspecified},
        {"3/2/2024 1:05:09 PM", &inv, noonish, DateTimeKind::Unspecified},
        {"3/2/2024 12:00 AM", &inv, day, DateTimeKind::Unspecified},
        {"02/03/2024", &british, day, DateTimeKind::Unspecified},
        {"2024/03/02", &inv, day, DateTimeKind::Unspecified},
        {"2 March 2024", &inv, day, DateTimeKind::Unspecified},
        {"March 2, 2024", &inv, day, DateTimeKind::Unspecified},
        {"Sat, 02 Mar 2024 13:05:09 GMT", &inv, noonish, DateTimeKind::Utc},
    };
    for (const Case& c : cases) {
        const std::optional<DateTime> read = DateTime::TryParse(c.text, *c.culture);
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(*read, c.expected) << c.text;
        // The comparison above would accept a wrong kind, so it is checked by itself.
        EXPECT_EQ(read->Kind(), c.kind) << c.text;
    }
}

TEST_F(DateTimeTest, ReadingRejectsWhatIsNoDate) {
    // Besides plain nonsense, the list has days, months, hours and years out of range, a T with no
    // time after it, text left over after the zone, a 24-hour time with PM, and a date without a
    // day.
    for (const char* text :
         {"", "   ", "hello", "2024-02-30", "2024-13-01", "2024-03-02T", "2024-03-02T25:00:00",
          "2024-03-02T13:05:09Zjunk", "13:05 PM", "0000-01-01", "2024-03"})
        EXPECT_FALSE(DateTime::TryParse(text)) << text;
}

TEST_F(DateTimeTest, ATimeAloneIsReadOnToday) {
    // The missing date is taken from the clock, so the clock is fixed to make the expected day
    // known.
    DateTime::SetNow(DateTime(2024, 3, 2, 10, 0, 0, DateTimeKind::Local));
    const std::optional<DateTime> read = DateTime::TryParse("13:05");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, DateTime(2024, 3, 2, 13, 5, 0));
}

}  // namespace
}  // namespace engine
