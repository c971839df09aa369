/*
 * Holds a duration as one signed 64-bit tick count, so arithmetic and comparison are plain integer
 * operations. The constants form a chain from millisecond to day, and the constructors, factories
 * and accessors convert through them. Whole parts come from integer division, while the Total
 * accessors divide as doubles and keep the fraction.
 */
#pragma once
#include <cmath>
#include <compare>
#include <cstdint>

namespace engine {

// A signed duration in 100-nanosecond ticks, the unit of DateTime.
class TimeSpan {
public:
    // Typed int64_t because an hour is already 36,000,000,000 ticks, beyond 32 bits; the same type
    // widens the int arguments of the constructors before they are multiplied.
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 1'000 * TicksPerMillisecond;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks) : m_ticks(ticks) {}
    // A fourth argument shifts the meaning of the first: (1, 2, 3) is 1 h 2 min 3 s, but (1, 2, 3,
    // 4) is 1 day 2 h 3 min 4 s. Parts may exceed their usual range, so (0, 90, 0) equals (1, 30,
    // 0).
    constexpr TimeSpan(int hours, int minutes, int seconds)
        : m_ticks(hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond) {}
    constexpr TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0)
        : m_ticks(days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute +
                  seconds * TicksPerSecond + milliseconds * TicksPerMillisecond) {}

    static constexpr TimeSpan Zero() { return TimeSpan(); }
    static TimeSpan FromDays(double v) { return FromUnits(v, TicksPerDay); }
    static TimeSpan FromHours(double v) { return FromUnits(v, TicksPerHour); }
    static TimeSpan FromMinutes(double v) { return FromUnits(v, TicksPerMinute); }
    static TimeSpan FromSeconds(double v) { return FromUnits(v, TicksPerSecond); }
    static TimeSpan FromMilliseconds(double v) { return FromUnits(v, TicksPerMillisecond); }

    constexpr int64_t Ticks() const { return m_ticks; }
    // Components truncate toward zero, so a negative span has negative components.
    constexpr int Days() const { return static_cast<int>(m_ticks / TicksPerDay); }
    // The remainder drops whole days: 26 hours gives Days() 1 and Hours() 2. For -90 minutes,
    // Hours() is -1 and Minutes() is -30, while TotalHours() is -1.5.
    constexpr int Hours() const { return static_cast<int>(m_ticks / TicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(m_ticks / TicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(m_ticks / TicksPerSecond % 60); }
    constexpr int Milliseconds() const { return static_cast<int>(m_ticks / TicksPerMillisecond % 1000); }
    constexpr double TotalDays() const { return static_cast<double>(m_ticks) / TicksPerDay; }
    constexpr double TotalHours() const { return static_cast<double>(m_ticks) / TicksPerHour; }
    constexpr double TotalMinutes() const { return static_cast<double>(m_ticks) / TicksPerMinute; }
    constexpr double TotalSeconds() const { return static_cast<double>(m_ticks) / TicksPerSecond; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(m_ticks) / TicksPerMillisecond; }
    constexpr TimeSpan Duration() const { return TimeSpan(m_ticks < 0 ? -m_ticks : m_ticks); }

    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(m_ticks + o.m_ticks); }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(m_ticks - o.m_ticks); }
    constexpr TimeSpan operator-() const { return TimeSpan(-m_ticks); }
    constexpr TimeSpan& operator+=(TimeSpan o) {
        m_ticks += o.m_ticks;
        return *this;
    }
    constexpr TimeSpan& operator-=(TimeSpan o) {
        m_ticks -= o.m_ticks;
        return *this;
    }
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    // Rounds to the nearest tick, halves away from zero, so a product that lands just under a
    // whole tick does not lose it.
    static TimeSpan FromUnits(double value, int64_t ticksPerUnit) {
        return TimeSpan(static_cast<int64_t>(std::llround(value * static_cast<double>(ticksPerUnit))));
    }

    int64_t m_ticks = 0;
};

}  // namespace engine
