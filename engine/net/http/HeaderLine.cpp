/*
 * Picks the status line and the announced body length out of raw reply header lines; HttpRequest's
 * header callback tries Status first and ContentLength only when that finds nothing.
 */
#include "engine/net/http/HeaderLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace engine {

std::optional<std::string> HeaderLine::Status(std::string_view line) {
    if (!line.starts_with("HTTP/")) return std::nullopt;
    return std::string(line.substr(0, line.find_first_of("\r\n")));
}

std::optional<std::uint64_t> HeaderLine::ContentLength(std::string_view line) {
    constexpr std::string_view kName = "content-length:";
    if (line.size() < kName.size() || !SameName(line.substr(0, kName.size()), kName)) return std::nullopt;
    line.remove_prefix(kName.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    std::uint64_t length = 0;
    // The number ends at the first non-digit, so "512\r\n" gives 512; an empty value, "-5" or a
    // number beyond 64 bits sets ec.
    auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), length);
    if (ec != std::errc() || end == line.data()) return std::nullopt;
    return length;
}

bool HeaderLine::SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // tolower is undefined for negative values, which a plain char may hold.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace engine
