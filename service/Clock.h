#pragma once
#include <atomic>
#include <chrono>

namespace service {

// The service's wall clock. Results are declared by it, so tests set it instead of waiting.
class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
};

class SystemClock : public Clock {
public:
    TimePoint Now() const override { return std::chrono::system_clock::now(); }
};

// A clock that stands still until set; safe to set from another thread than the service's.
class ManualClock : public Clock {
public:
    explicit ManualClock(TimePoint start) : m_ticks(start.time_since_epoch().count()) {}
    TimePoint Now() const override { return TimePoint(TimePoint::duration(m_ticks.load())); }
    void Set(TimePoint now) { m_ticks = now.time_since_epoch().count(); }
    void Advance(std::chrono::system_clock::duration by) { m_ticks += by.count(); }

private:
    std::atomic<TimePoint::rep> m_ticks;
};

}  // namespace service
