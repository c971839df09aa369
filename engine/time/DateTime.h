#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/time/CultureInfo.h"
#include "engine/time/TimeSpan.h"

namespace engine {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// A calendar date and time of day in 100-ns ticks since 0001-01-01T00:00:00 of the proleptic
// Gregorian calendar, with a kind that says whether the clock reading is universal, local or
// unspecified. Comparison looks at the ticks only, as the clock reading is what callers compare.
//
// The wall clock behind Now() and UtcNow() is the system clock unless a test fixes it with
// SetNow(); AdvanceNow() then moves it, so time-dependent code runs without sleeping.
// Local time is the C library's zone (TZ or the system's), looked up on every conversion.
//
// Constructors and arithmetic that would leave years 1 to 9999 throw std::out_of_range, like a
// calendar value that does not exist; text from outside goes through TryParse instead.
class DateTime {
public:
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

    constexpr DateTime() = default;
    explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    static DateTime SpecifyKind(DateTime value, DateTimeKind kind) { return DateTime(value.m_ticks, kind); }
    static DateTime FromUnixTimeMilliseconds(int64_t milliseconds);  // a Utc value
    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

    int64_t Ticks() const { return m_ticks; }
    DateTimeKind Kind() const { return m_kind; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(m_ticks / TimeSpan::TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(m_ticks / TimeSpan::TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(m_ticks / TimeSpan::TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(m_ticks / TimeSpan::TicksPerMillisecond % 1000); }
    ::engine::DayOfWeek DayOfWeek() const;
    int DayOfYear() const;
    DateTime Date() const { return DateTime(m_ticks - m_ticks % TimeSpan::TicksPerDay, m_kind); }
    TimeSpan TimeOfDay() const { return TimeSpan(m_ticks % TimeSpan::TicksPerDay); }
    // Milliseconds since 1970-01-01T00:00:00Z, rounded down; Local and Unspecified read as local.
    int64_t ToUnixTimeMilliseconds() const;

    DateTime Add(TimeSpan value) const { return AddTicks(value.Ticks()); }
    DateTime AddTicks(int64_t value) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // The day is clipped to the last day of the resulting month (Jan 31 + 1 month = Feb 28/29).
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const { return AddMonths(years * 12); }
    DateTime Subtract(TimeSpan value) const { return AddTicks(-value.Ticks()); }
    TimeSpan Subtract(DateTime value) const { return TimeSpan(m_ticks - value.m_ticks); }
    DateTime operator+(TimeSpan value) const { return Add(value); }
    DateTime operator-(TimeSpan value) const { return Subtract(value); }
    TimeSpan operator-(DateTime value) const { return Subtract(value); }

    bool operator==(const DateTime& o) const { return m_ticks == o.m_ticks; }
    auto operator<=>(const DateTime& o) const { return m_ticks <=> o.m_ticks; }

    // Unspecified is taken as local by ToUniversalTime and as universal by ToLocalTime.
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    static DateTime Now();
    static DateTime UtcNow();
    static DateTime Today() { return Now().Date(); }
    // Test clock: SetNow fixes the wall clock at the given instant (Local and Unspecified are
    // read as local time), AdvanceNow moves a fixed clock and does nothing on the system clock.
    static void SetNow(DateTime value);
    static void AdvanceNow(double seconds);
    static void UseSystemClock();
    static bool IsClockFixed();

    // The .NET custom patterns (d dd ddd dddd, M MM MMM MMMM, y yy yyy yyyy, h hh H HH, m mm, s ss,
    // f... F..., t tt, K, z zz zzz, ':' and '/' from the culture, quotes, backslash, %) and the
    // standard one-letter patterns d D f F g G M o s t T u Y. ToString() is "G".
    std::string ToString() const;
    std::string ToString(std::string_view format) const;
    std::string ToString(std::string_view format, const CultureInfo& culture) const;

    // Reads the ISO 8601 forms (2024-03-02, 2024-03-02T13:05:09.123Z, with a space for the T, with
    // an offset) and the culture's forms (03/02/2024 1:05 PM, 2 March 2024, Sat, 02 Mar 2024
    // 13:05:09 GMT), white space around allowed. "Z", "GMT" or "UTC" give a Utc value, an offset
    // gives the instant as a Local value, no zone gives Unspecified. A time alone takes today.
    static std::optional<DateTime> TryParse(std::string_view text,
                                            const CultureInfo& culture = CultureInfo::InvariantCulture());

private:
    int64_t m_ticks = 0;
    DateTimeKind m_kind = DateTimeKind::Unspecified;
};

}  // namespace engine
