#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/time/DateTime.h"

// Unix-time conversions and relative day names of the application's helper set.
// Unix times are signed millisecond counts since 1970-01-01T00:00:00Z, passed as decimal text.
namespace ExtensionLibrary {

// The instant as a local date-time. Text that is not an integer (or null) fails with
// std::invalid_argument, one beyond 64 bits with std::overflow_error, an instant outside
// years 1 to 9999 with std::out_of_range.
engine::DateTime ToDateTime(std::optional<std::string_view> milliseconds);
// The hour (0 to 23) of the instant in UTC, as decimal text; fails as ToDateTime does.
std::string ToTime(std::optional<std::string_view> milliseconds);
// Local and unspecified values are read in the local zone; sub-milliseconds are dropped.
int64_t ToUnixMilliseconds(engine::DateTime dateTime);
// "Today" for today's local date, "Tomorrow" for any later date, "Invalid" for earlier ones;
// the value's own clock date is compared, its time of day ignored.
std::string ToCheckDate(engine::DateTime dateTime);

}  // namespace ExtensionLibrary
