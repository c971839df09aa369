#include "engine/net/websocket/UrlParts.h"

#include <gtest/gtest.h>

namespace {

using engine::UrlParts;

TEST(UrlPartsTest, ReadsTheSchemeHostPortAndTarget) {
    struct Case {
        const char* url;
        const char* host;
        const char* port;
        const char* target;
        const char* hostHeader;
    };
    const Case cases[] = {
        {"http://Host:5080//signalr/connect?x=%2B", "Host", "5080", "//signalr/connect?x=%2B", "Host:5080"},
        {"WSS://[::1]/", "::1", "443", "/", "[::1]"},
        {"https://example.com", "example.com", "443", "/", "example.com"},
        {"ws://%41.example:/", "A.example", "80", "/", "A.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto parts = UrlParts::Parse(c.url);
        ASSERT_TRUE(parts) << parts.Error();
        EXPECT_EQ(parts->host, c.host);
        EXPECT_EQ(parts->port, c.port);
        EXPECT_EQ(parts->target, c.target);
        EXPECT_EQ(parts->HostHeader(), c.hostHeader);
    }
}

// A host or target that would not survive into the request line and the Host header as it is
// sent: escapes that decode to a line break, a space or UTF-8, and a path after the port that
// has no slash (which Boost.URL takes apart as port 8443 and the path ".x").
TEST(UrlPartsTest, RefusesWhatWouldBreakTheRequestWithoutRepeatingTheAddress) {
    for (const char* url : {"http://a%0D%0AX-Injected:%20yes/", "http://a%20b/", "http://h%C3%A9llo.example/",
                            "http://a%2Fb/", "https://example.com:8443.x/secret-token", "http://[v1.x]/",
                            "ftp://example.com/", "http:///path"}) {
        SCOPED_TRACE(url);
        auto parts = UrlParts::Parse(url);
        ASSERT_FALSE(parts);
        EXPECT_EQ(parts.Error().find("secret-token"), std::string::npos);
    }
}

}  // namespace
