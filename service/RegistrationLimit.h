#pragma once
#include <mutex>
#include <string>
#include <unordered_map>

#include "service/Clock.h"

namespace service {

// How many guest registrations one client may make: a bucket of `perMinute` that refills at
// that rate, so a phone that starts again is never refused while a flood from one address is
// refused after its first minute's worth. Safe to use from several threads.
class RegistrationLimit {
public:
    // 0: no limit.
    explicit RegistrationLimit(int perMinute);

    // Counts one registration of `client` at `now`; false when its bucket is empty.
    bool Take(const std::string& client, Clock::TimePoint now);

private:
    struct Bucket {
        double tokens = 0;
        Clock::TimePoint at;
    };
    double Refilled(const Bucket& bucket, Clock::TimePoint now) const;

    int m_perMinute;
    std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
    std::size_t m_sweepAt = 1024;
};

}  // namespace service
