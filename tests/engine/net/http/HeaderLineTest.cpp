/*
 * Feeds single raw header lines to two parsers, one for the status line and one for the announced
 * body length. Each case runs through both, so a line meant for one must also be turned down by
 * the other.
 */
#include "engine/net/http/HeaderLine.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(HeaderLineTest, OnlyAStatusLineStartsAResponseAndOnlyDigitsAnnounceALength) {
    struct Case {
        const char* line;
        std::optional<std::string> status;
        std::optional<std::uint64_t> length;
    };
    for (const Case& c : {
             // The status comes back without its line ending. In the cases below, the header name
             // matches in either case and must be the whole name, and a length that is negative,
             // missing or too large counts as none.
             Case{"HTTP/1.1 404 Not Found\r\n", "HTTP/1.1 404 Not Found", std::nullopt},
             Case{"Content-Length: 8388609\r\n", std::nullopt, 8388609u},
             Case{"content-LENGTH:\t12\r\n", std::nullopt, 12u},
             Case{"Content-Length: 99999999999999999999\r\n", std::nullopt, std::nullopt},  // over 64 bits
             Case{"Content-Length: -1\r\n", std::nullopt, std::nullopt},
             Case{"Content-Length:\r\n", std::nullopt, std::nullopt},
             Case{"X-Content-Length: 5\r\n", std::nullopt, std::nullopt},
             Case{"Content-Type: text/html\r\n", std::nullopt, std::nullopt},
         }) {
        EXPECT_EQ(HeaderLine::Status(c.line), c.status) << c.line;
        EXPECT_EQ(HeaderLine::ContentLength(c.line), c.length) << c.line;
    }
}

}  // namespace
}  // namespace engine
