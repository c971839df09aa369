/*
 * Compares MD5 digests in uppercase hex and Base64 text with fixed expected strings, empty input
 * included.
 */
#include "engine/crypto/Hash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(MD5, MatchesTheReferenceDigests) {
    EXPECT_EQ(Convert::ToHexString(MD5::ComputeHash("")), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Convert::ToHexString(MD5::ComputeHash("message digest")), "F96B697D7CB7938D525A2F31AAF161D0");
}

TEST(Convert, Base64PadsToWholeQuads) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // One leftover byte needs two padding signs, two bytes need one, and three fill a quad
    // exactly.
    for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"}}) {
        std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(Convert::ToBase64String(bytes), c.text) << c.bytes;
    }
}

TEST(Convert, LongBase64HasNoLineBreaks) {
    const std::vector<uint8_t> bytes(300, 0xFF);
    const std::string text = Convert::ToBase64String(bytes);
    // 300 bytes make 100 groups of three, each encoded as four characters, with no wrapping as in
    // MIME output.
    EXPECT_EQ(text.size(), 400u);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace engine
