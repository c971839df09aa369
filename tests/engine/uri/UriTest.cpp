/*
 * Runs tables of texts through Uri::TryCreateAbsolute to fix the normalized form it returns and
 * the texts it refuses.
 */
#include "engine/uri/Uri.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Uri, AbsoluteAddressesComeOutNormalized) {
    struct Case {
        const char* text;
        const char* absolute;
    };
    // Scheme and host are lowercased while path, query and fragment keep their case. Ports 80 and
    // 443 go where they are the scheme's default; 8080 and 81 stay.
    const Case cases[] = {
        {"HTTP://Example.COM", "http://example.com/"},
        {"http://example.com:80/a/./b/../c.png", "http://example.com/a/c.png"},
        {"https://Host:443/x", "https://host/x"},
        {"http://host:8080/Pics/A.png", "http://host:8080/Pics/A.png"},
        {"http://host/a b.png", "http://host/a%20b.png"},
        {"  http://host/x  ", "http://host/x"},
        {"http://host/100%", "http://host/100%25"},
        {"http://host/%7e%2f", "http://host/%7E%2F"},
        {"http://host/../x", "http://host/x"},
        {"http://user@Host:81", "http://user@host:81/"},
        {"http://host/\xC3\xA9.png", "http://host/%C3%A9.png"},
        {"http://host/p?Q=A#F", "http://host/p?Q=A#F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Uri::TryCreateAbsolute(c.text).value_or("<none>"), c.absolute) << c.text;
}

TEST(Uri, RelativeOrMalformedTextIsNoAbsoluteAddress) {
    // The last three have the "://" but lack a host or a scheme, so the separator alone is not
    // enough.
    for (const char* text : {"", "images/a.png", "/images/a.png", "http://", "http:///a.png", "://host/a"})
        EXPECT_FALSE(Uri::TryCreateAbsolute(text)) << text;
}

}  // namespace
}  // namespace engine
