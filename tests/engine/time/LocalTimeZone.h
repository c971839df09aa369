#pragma once
#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>

namespace engine {

// The process's local time zone for as long as the object lives, given as a POSIX zone string
// (which needs no zone database on the machine); the previous zone comes back afterwards.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* zone) {
        if (const char* previous = ::getenv("TZ")) m_previous = previous;
        Use(zone);
    }
    ~LocalTimeZone() {
        if (m_previous)
            ::setenv("TZ", m_previous->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

    // Another zone until the object goes.
    static void Use(const char* zone) {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }

private:
    std::optional<std::string> m_previous;
};

}  // namespace engine
