#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// What the client reads from one header line of a reply, as libcurl hands the lines over (the
// line break included): every byte of it comes from the server.
struct HeaderLine {
    // "HTTP/1.1 404 Not Found" for a status line (one begins a new response), without its line break.
    static std::optional<std::string> Status(std::string_view line);
    // The length a "Content-Length:" line (any case) announces; nothing for another line or a
    // value that is no decimal number within 64 bits.
    static std::optional<std::uint64_t> ContentLength(std::string_view line);
    // Whether two header names are the same, as names are, in any case.
    static bool SameName(std::string_view a, std::string_view b);
};

}  // namespace engine
