/*
 * Checks the conversions between Unix milliseconds and date values, and the comparison of a date
 * with today, while the local zone is held at five and a half hours ahead of UTC. The half hour
 * makes a mix-up of UTC and local time show even in the minutes. One test also fixes the current
 * time, which the fixture gives back to the system clock afterwards.
 */
#include "common/ExtensionLibraryDates.h"

#include <gtest/gtest.h>

#include "tests/engine/time/LocalTimeZone.h"

#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>

namespace ExtensionLibrary {
namespace {

using engine::DateTime;
using engine::DateTimeKind;

// India (+05:30) as the local zone; a POSIX zone string needs no zone database.
class ExtensionLibraryDatesTest : public ::testing::Test {
protected:
    // GoogleTest runs this even after a failed assertion, so a fixed time cannot reach the next
    // test.
    void TearDown() override { DateTime::UseSystemClock(); }

private:
    // As a member it is in place before the test body starts. POSIX counts offsets westward, hence
    // the minus for a zone to the east.
    engine::LocalTimeZone m_zone{"IST-5:30"};
};

// 1710000000000 is 16:00 UTC, so the hour is 16 although local clocks show 21:30. One millisecond
// before the epoch belongs to the previous day's last hour, 23.
TEST_F(ExtensionLibraryDatesTest, ToTimeIsTheUtcHourWhateverTheLocalZone) {
    struct Case {
        const char* milliseconds;
        const char* hour;
    };
    const Case cases[] = {
        {"0", "0"}, {"3600000", "1"}, {" 86399999 ", "23"}, {"-1", "23"}, {"+1710000000000", "16"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToTime(c.milliseconds), c.hour) << c.milliseconds;
}

TEST_F(ExtensionLibraryDatesTest, ToDateTimeGivesTheInstantInLocalTime) {
    DateTime t = ToDateTime("0");
    EXPECT_EQ(t.Kind(), DateTimeKind::Local);
    EXPECT_EQ(t, DateTime(1970, 1, 1, 5, 30, 0));
    EXPECT_EQ(ToDateTime("1710000000123"), DateTime(2024, 3, 9, 21, 30, 0, 123));
}

TEST_F(ExtensionLibraryDatesTest, BadMillisecondTextFails) {
    for (const char* text : {"", "abc", "1.5", "12 3", "0x10", "--1"}) {
        EXPECT_THROW(ToTime(text), std::invalid_argument) << text;
    }
    EXPECT_THROW(ToDateTime(std::nullopt), std::invalid_argument);
    // Too many digits for 64 bits is an overflow; a number that fits but names no valid date is
    // out of range.
    EXPECT_THROW(ToDateTime("99999999999999999999"), std::overflow_error);
    EXPECT_THROW(ToDateTime("253402300800000"), std::out_of_range);  // year 10000
    EXPECT_THROW(ToTime("-62135596800001"), std::out_of_range);      // before year 1
}

TEST_F(ExtensionLibraryDatesTest, ToUnixMillisecondsReadsLocalAndUnspecifiedAsLocal) {
    EXPECT_EQ(ToUnixMilliseconds(DateTime(1970, 1, 1, 5, 30, 0, DateTimeKind::Local)), 0);
    EXPECT_EQ(ToUnixMilliseconds(DateTime(1970, 1, 1, 5, 30, 0, DateTimeKind::Unspecified)), 0);
    EXPECT_EQ(ToUnixMilliseconds(DateTime(1970, 1, 1, 5, 30, 0, DateTimeKind::Utc)), 19'800'000);
    // Sub-milliseconds are dropped, downward also before the epoch.
    EXPECT_EQ(ToUnixMilliseconds(DateTime(1970, 1, 1, 0, 0, 0, 1, DateTimeKind::Utc).AddTicks(9'999)), 1);
    // A tick is 100 ns. One tick before the epoch gives -1, where cutting toward zero would give
    // 0.
    EXPECT_EQ(ToUnixMilliseconds(DateTime(1970, 1, 1, DateTimeKind::Utc).AddTicks(-1)), -1);
}

TEST_F(ExtensionLibraryDatesTest, ToCheckDateComparesCalendarDatesWithToday) {
    // Any later day counts as "Tomorrow", even a year ahead. The last row would be 04:30 on 3
    // March if it were converted to local time, so it shows that no conversion happens.
    DateTime::SetNow(DateTime(2024, 3, 2, 10, 0, 0, DateTimeKind::Local));
    struct Case {
        DateTime value;
        const char* name;
    };
    const Case cases[] = {
        {DateTime(2024, 3, 2, 0, 0, 0, DateTimeKind::Local), "Today"},
        {DateTime(2024, 3, 2, 23, 59, 59, DateTimeKind::Local), "Today"},
        {DateTime(2024, 3, 3, 0, 0, 0, DateTimeKind::Local), "Tomorrow"},
        {DateTime(2024, 3, 9, 12, 0, 0, DateTimeKind::Local), "Tomorrow"},
        {DateTime(2025, 1, 1), "Tomorrow"},
        {DateTime(2024, 3, 1, 23, 59, 59, DateTimeKind::Local), "Invalid"},
        {DateTime(2023, 3, 2), "Invalid"},
        // The value's own clock date counts, whatever its kind.
        {DateTime(2024, 3, 2, 23, 0, 0, DateTimeKind::Utc), "Today"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToCheckDate(c.value), c.name) << c.value.ToString("o");
}

}  // namespace
}  // namespace ExtensionLibrary
