#include "service/RegistrationLimit.h"

#include <algorithm>
#include <chrono>

namespace service {

RegistrationLimit::RegistrationLimit(int perMinute) : m_perMinute(perMinute) {}

double RegistrationLimit::Refilled(const Bucket& bucket, Clock::TimePoint now) const {
    // A clock set back refills nothing.
    double minutes = std::max(0.0, std::chrono::duration<double, std::ratio<60>>(now - bucket.at).count());
    return std::min<double>(m_perMinute, bucket.tokens + minutes * m_perMinute);
}

bool RegistrationLimit::Take(const std::string& client, Clock::TimePoint now) {
    if (m_perMinute <= 0) return true;
    std::lock_guard lock(m_mutex);
    auto [it, added] = m_buckets.try_emplace(client, Bucket{static_cast<double>(m_perMinute), now});
    Bucket& bucket = it->second;
    bucket.tokens = Refilled(bucket, now);
    bucket.at = now;
    bool allowed = bucket.tokens >= 1;
    if (allowed) bucket.tokens -= 1;
    // A full bucket is the same as none: forget those, so that many addresses cost memory only
    // while they keep registering.
    if (added && m_buckets.size() >= m_sweepAt) {
        std::erase_if(m_buckets,
                      [&](const auto& entry) { return Refilled(entry.second, now) >= m_perMinute; });
        m_sweepAt = std::max<std::size_t>(1024, m_buckets.size() * 2);
    }
    return allowed;
}

}  // namespace service
