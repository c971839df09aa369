#include "net/wire/Base64.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

namespace {

// What OpenSSL makes of the text: the reference the fast path must match byte for byte.
std::vector<uint8_t> Reference(const std::string& text, int& length) {
    std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
    length = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<int>(text.size()));
    return out;
}

void ExpectDecodedAsOpenSslDoes(const std::string& text) {
    int expectedLength = 0;
    const std::vector<uint8_t> expected = Reference(text, expectedLength);
    // Exactly the room the contract promises, so that a store past it shows under sanitizers.
    std::vector<uint8_t> out(text.size() / 4 * 3);
    const int length = wire::detail::DecodeBase64(text, out.data());
    ASSERT_EQ(length, expectedLength) << text;
    if (length > 0) {
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + length, expected.begin())) << text;
    }
}

std::string Encoded(const std::vector<uint8_t>& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    text.resize(static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                                    bytes.data(), static_cast<int>(bytes.size()))));
    return text;
}

TEST(Base64Test, LongAndShortTextsDecodeAsOpenSslDecodesThem) {
    std::mt19937 random(7);
    for (size_t size = 0; size <= 200; ++size) {
        std::vector<uint8_t> bytes(size);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        const std::string text = Encoded(bytes);
        SCOPED_TRACE(size);
        ExpectDecodedAsOpenSslDoes(text);
        // A character that does not belong, on either side of the 32-character blocks, and
        // white space where OpenSSL would skip it at the start of what it is handed.
        for (size_t at : {size_t{0}, size_t{31}, size_t{32}, size_t{33}, size_t{64}, text.size() / 2}) {
            if (at >= text.size()) continue;
            for (char bad : {'*', '=', ' ', '\n', '-', '\x80'}) {
                std::string damaged = text;
                damaged[at] = bad;
                ExpectDecodedAsOpenSslDoes(damaged);
            }
        }
        if (text.size() > 68)
            ExpectDecodedAsOpenSslDoes(text.substr(0, 32) + "    " + text.substr(32, text.size() - 36));
    }
}

}  // namespace
