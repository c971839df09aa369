/*
 * Reads millisecond counts from text with ParseMilliseconds, which ToDateTime and ToTime share,
 * and turns dates back into counts or day words.
 */
#include "common/ExtensionLibraryDates.h"

#include <charconv>
#include <stdexcept>

namespace ExtensionLibrary {

namespace {

bool IsParseWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// An integer as the platform reads one: white space around, an optional sign, digits only.
int64_t ParseMilliseconds(std::optional<std::string_view> text) {
    if (!text) throw std::invalid_argument("Value cannot be null.");
    std::string_view t = *text;
    while (!t.empty() && IsParseWhite(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsParseWhite(t.back())) t.remove_suffix(1);
    // from_chars takes a minus sign but no plus, so the plus is removed by hand.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec == std::errc::result_out_of_range)
        throw std::overflow_error("Value was either too large or too small for an Int64.");
    // Parsing must use up the text: 12a stops at the a and is refused.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        throw std::invalid_argument("Input string was not in a correct format.");
    return value;
}

}  // namespace

engine::DateTime ToDateTime(std::optional<std::string_view> milliseconds) {
    return engine::DateTime::FromUnixTimeMilliseconds(ParseMilliseconds(milliseconds)).ToLocalTime();
}

// Unlike ToDateTime this stays in UTC; 3600000 gives "1", without a leading zero.
std::string ToTime(std::optional<std::string_view> milliseconds) {
    return std::to_string(engine::DateTime::FromUnixTimeMilliseconds(ParseMilliseconds(milliseconds)).Hour());
}

int64_t ToUnixMilliseconds(engine::DateTime dateTime) {
    return dateTime.ToUnixTimeMilliseconds();
}

std::string ToCheckDate(engine::DateTime dateTime) {
    engine::DateTime date = dateTime.Date();
    // Taken once, so both comparisons use the same day even around midnight.
    engine::DateTime today = engine::DateTime::Today();
    if (date == today) return "Today";
    return date > today ? "Tomorrow" : "Invalid";
}

}  // namespace ExtensionLibrary
