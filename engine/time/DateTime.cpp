/*
 * Does calendar arithmetic, zone conversion and the replaceable wall clock on a single 64-bit
 * count of 100-ns ticks. Calendar fields are turned into a day number and back by two inverse
 * functions, and the time of day is the remainder within a day. Conversions to and from local time
 * go through the C library after its zone data has been refreshed. Now() derives from UtcNow(), so
 * fixing the clock governs both. Constructors reject ticks outside years 1 to 9999, while zone
 * conversions clamp to that range first.
 */
#include "engine/time/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

// Days from 0001-01-01 to 1970-01-01; times TicksPerDay it equals DateTime::UnixEpochTicks, and
// the two must stay in step.
constexpr int64_t kDaysTo1970 = 719'162;

bool s_clockFixed = false;
int64_t s_fixedUtcTicks = 0;

struct Civil {
    int year, month, day;
};

// Howard Hinnant's civil-calendar algorithms, shifted from the Unix epoch to 0001-01-01.
int64_t DaysFromCivil(int y, int m, int d) {
    // Counts years from March, so a leap day is the last day of its year and needs no special
    // case. For 2024-03-01: era 5, yoe 24, doy 0, doe 8766, giving 19783 days since 1970 and
    // 738945 since 0001-01-01.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + kDaysTo1970;
}

Civil CivilFromDays(int64_t days) {
    const int64_t z = days - kDaysTo1970 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections take out the leap days, so the last day of a cycle stays in its own year.
    // The last day of an era, doe 146096, gives (146096 - 100 + 4 - 1) / 365 = 399 and not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// Runs inside the constructor's initializer list, so no DateTime is ever built from ticks outside
// the range.
int64_t CheckedTicks(int64_t ticks) {
    if (ticks < 0 || ticks > DateTime::MaxTicks) throw std::out_of_range("DateTime out of range");
    return ticks;
}

int64_t DateToTicks(int year, int month, int day) {
    // The month is tested before DaysInMonth is called, since that throws its own error for a bad
    // month.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DateTime::DaysInMonth(year, month))
        throw std::out_of_range("DateTime: year, month or day out of range");
    return DaysFromCivil(year, month, day) * TimeSpan::TicksPerDay;
}

// Accepts neither 24:00 nor a leap second of 60, so the result stays below one day and cannot
// change the date it is added to.
int64_t TimeToTicks(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw std::out_of_range("DateTime: hour, minute, second or millisecond out of range");
    return hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
           second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
}

// Rounds towards negative infinity, where plain division rounds towards zero: -1 by 10000 gives
// -1, not 0. Instants before 1970 need this to land in the unit that contains them.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// Keeps a value near either end of the calendar valid when a zone offset pushes it over, where the
// constructor would throw.
int64_t Clamp(int64_t ticks) {
    return ticks < 0 ? 0 : ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks;
}

// tzset reads the zone again on every call, with a file status check at the least, and the
// clock label asks for the local time every frame: the zone is read again when TZ names another
// one, and otherwise once a minute, for a system zone changed while the app runs.
void RefreshLocalZone() {
    // The cache is kept per thread, so it needs no lock, and each thread does its own first read.
    thread_local bool read = false;
    thread_local std::optional<std::string> readTz;
    thread_local std::chrono::steady_clock::time_point readAt;
    const char* tz = std::getenv("TZ");
    const auto now = std::chrono::steady_clock::now();
    // An unset TZ matches only a remembered unset TZ, so setting or removing the variable also
    // triggers a new read.
    const bool sameTz = tz ? readTz && *readTz == tz : !readTz;
    if (read && sameTz && now - readAt < std::chrono::minutes(1)) return;
    tzset();
    read = true;
    readTz = tz ? std::optional<std::string>(tz) : std::nullopt;
    readAt = now;
}

// Offset of the local zone from UTC at a universal instant, from the C library.
int64_t LocalOffsetTicksAtUtc(int64_t utcTicks) {
    RefreshLocalZone();
    const time_t t =
        static_cast<time_t>(FloorDiv(utcTicks - DateTime::UnixEpochTicks, TimeSpan::TicksPerSecond));
    tm local{};
    // Without a broken-down time from the library, the local time is taken to equal UTC.
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int64_t>(local.tm_gmtoff) * TimeSpan::TicksPerSecond;
}

// Universal instant of a local clock reading; in a gap or an overlap the C library decides.
int64_t LocalToUtcTicks(int64_t localTicks) {
    RefreshLocalZone();
    const Civil c = CivilFromDays(FloorDiv(localTicks, TimeSpan::TicksPerDay));
    const int64_t timeOfDay =
        localTicks - FloorDiv(localTicks, TimeSpan::TicksPerDay) * TimeSpan::TicksPerDay;
    tm local{};
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = static_cast<int>(timeOfDay / TimeSpan::TicksPerHour);
    local.tm_min = static_cast<int>(timeOfDay / TimeSpan::TicksPerMinute % 60);
    local.tm_sec = static_cast<int>(timeOfDay / TimeSpan::TicksPerSecond % 60);
    // A negative value makes mktime work out for itself whether daylight saving time applies.
    local.tm_isdst = -1;
    const time_t t = mktime(&local);
    // tm holds whole seconds, so the ticks below a second are set aside and added back after
    // mktime.
    const int64_t subSecond = timeOfDay % TimeSpan::TicksPerSecond;
    return static_cast<int64_t>(t) * TimeSpan::TicksPerSecond + DateTime::UnixEpochTicks + subSecond;
}

int64_t SystemUtcTicks() {
    using namespace std::chrono;
    const auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return ns / 100 + DateTime::UnixEpochTicks;
}

// Rounds to the nearest tick, halves away from zero. The range is checked while the value is still
// a double, because NaN, infinity or a huge number has no valid integer conversion.
int64_t RoundedTicks(double value, int64_t ticksPerUnit) {
    const double ticks = value * static_cast<double>(ticksPerUnit);
    if (!std::isfinite(ticks) || std::fabs(ticks) > static_cast<double>(DateTime::MaxTicks))
        throw std::out_of_range("DateTime: added value out of range");
    return static_cast<int64_t>(std::llround(ticks));
}

}  // namespace

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : m_ticks(CheckedTicks(ticks)), m_kind(kind) {}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind)
    : m_ticks(DateToTicks(year, month, day)), m_kind(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : m_ticks(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second, millisecond)), m_kind(kind) {}

DateTime DateTime::FromUnixTimeMilliseconds(int64_t milliseconds) {
    // Limits are compared in milliseconds, before the multiplication by TicksPerMillisecond that
    // could overflow.
    const int64_t limit = (MaxTicks - UnixEpochTicks) / TimeSpan::TicksPerMillisecond;
    if (milliseconds < -UnixEpochTicks / TimeSpan::TicksPerMillisecond || milliseconds > limit)
        throw std::out_of_range("DateTime: Unix time out of range");
    return DateTime(UnixEpochTicks + milliseconds * TimeSpan::TicksPerMillisecond, DateTimeKind::Utc);
}

bool DateTime::IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DateTime::DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) throw std::out_of_range("DateTime: month out of range");
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Ticks are never negative, so plain division gives the day number here and in the getters below.
int DateTime::Year() const {
    return CivilFromDays(m_ticks / TimeSpan::TicksPerDay).year;
}
int DateTime::Month() const {
    return CivilFromDays(m_ticks / TimeSpan::TicksPerDay).month;
}
int DateTime::Day() const {
    return CivilFromDays(m_ticks / TimeSpan::TicksPerDay).day;
}

// Day 0 gives (0 + 1) % 7 = 1, Monday in the enum. The return type is qualified because the
// method's name hides the enum inside the class.
DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<::engine::DayOfWeek>((m_ticks / TimeSpan::TicksPerDay + 1) % 7);
}

// Subtracts the day number of 1 January in the same year: 2024-03-01 gives 738945 - 738885 + 1 =
// 61.
int DateTime::DayOfYear() const {
    const int64_t days = m_ticks / TimeSpan::TicksPerDay;
    return static_cast<int>(days - DaysFromCivil(CivilFromDays(days).year, 1, 1)) + 1;
}

int64_t DateTime::ToUnixTimeMilliseconds() const {
    const int64_t utc = m_kind == DateTimeKind::Utc ? m_ticks : LocalToUtcTicks(m_ticks);
    return FloorDiv(utc - UnixEpochTicks, TimeSpan::TicksPerMillisecond);
}

DateTime DateTime::AddTicks(int64_t value) const {
    // Compares with the room left before adding, because a large positive value could overflow the
    // sum.
    if ((value > 0 && m_ticks > MaxTicks - value) || (value < 0 && m_ticks < -value))
        throw std::out_of_range("DateTime: result out of range");
    return DateTime(m_ticks + value, m_kind);
}

DateTime DateTime::AddMilliseconds(double v) const {
    return AddTicks(RoundedTicks(v, TimeSpan::TicksPerMillisecond));
}
DateTime DateTime::AddSeconds(double v) const {
    return AddTicks(RoundedTicks(v, TimeSpan::TicksPerSecond));
}
DateTime DateTime::AddMinutes(double v) const {
    return AddTicks(RoundedTicks(v, TimeSpan::TicksPerMinute));
}
DateTime DateTime::AddHours(double v) const {
    return AddTicks(RoundedTicks(v, TimeSpan::TicksPerHour));
}
DateTime DateTime::AddDays(double v) const {
    return AddTicks(RoundedTicks(v, TimeSpan::TicksPerDay));
}

DateTime DateTime::AddMonths(int months) const {
    const Civil c = CivilFromDays(m_ticks / TimeSpan::TicksPerDay);
    // Counts months from year 0, so carries and negative steps need no special case. 2024-01-31
    // plus 1 gives index 24289, which is year 2024 and month 2, and the day is clipped from 31 to
    // 29.
    const int64_t index = static_cast<int64_t>(c.year) * 12 + (c.month - 1) + months;
    const int64_t year = FloorDiv(index, 12);
    if (year < 1 || year > 9999) throw std::out_of_range("DateTime: result out of range");
    const int month = static_cast<int>(index - year * 12) + 1;
    const int day = std::min(c.day, DaysInMonth(static_cast<int>(year), month));
    return DateTime(DateToTicks(static_cast<int>(year), month, day) + m_ticks % TimeSpan::TicksPerDay,
                    m_kind);
}

DateTime DateTime::ToUniversalTime() const {
    // A Utc value returns as it is, so repeated conversion does not shift it again.
    if (m_kind == DateTimeKind::Utc) return *this;
    return DateTime(Clamp(LocalToUtcTicks(m_ticks)), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (m_kind == DateTimeKind::Local) return *this;
    return DateTime(Clamp(m_ticks + LocalOffsetTicksAtUtc(m_ticks)), DateTimeKind::Local);
}

DateTime DateTime::UtcNow() {
    return DateTime(s_clockFixed ? s_fixedUtcTicks : SystemUtcTicks(), DateTimeKind::Utc);
}

DateTime DateTime::Now() {
    return UtcNow().ToLocalTime();
}

void DateTime::SetNow(DateTime value) {
    // Stored as a universal instant, so a later change of zone alters what Now() shows but not the
    // instant.
    s_fixedUtcTicks = value.ToUniversalTime().m_ticks;
    s_clockFixed = true;
}

void DateTime::AdvanceNow(double seconds) {
    if (!s_clockFixed) return;
    // RoundedTicks bounds the step to MaxTicks either way, so the sum fits in 64 bits before it is
    // clamped. A negative step moves the clock back.
    s_fixedUtcTicks = Clamp(s_fixedUtcTicks + RoundedTicks(seconds, TimeSpan::TicksPerSecond));
}

void DateTime::UseSystemClock() {
    // The fixed ticks remain stored but go unread until SetNow replaces them.
    s_clockFixed = false;
}

bool DateTime::IsClockFixed() {
    return s_clockFixed;
}

std::string DateTime::ToString() const {
    return ToString("G", CultureInfo::CurrentCulture());
}

std::string DateTime::ToString(std::string_view format) const {
    return ToString(format, CultureInfo::CurrentCulture());
}

}  // namespace engine
