#include "engine/crypto/Hash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

std::string Hex(const std::array<uint8_t, MD5::HashSize>& digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : digest) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TEST(MD5, MatchesTheReferenceDigests) {
    EXPECT_EQ(Hex(MD5::ComputeHash("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Hex(MD5::ComputeHash("message digest")), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(Convert, Base64PadsToWholeQuads) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"}}) {
        std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(Convert::ToBase64String(bytes), c.text) << c.bytes;
    }
}

TEST(Convert, LongBase64HasNoLineBreaks) {
    const std::vector<uint8_t> bytes(300, 0xFF);
    const std::string text = Convert::ToBase64String(bytes);
    EXPECT_EQ(text.size(), 400u);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace engine
