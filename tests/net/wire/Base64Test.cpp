#include "net/wire/Base64.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// The bytes of a text, or nothing when it is refused. The output has exactly the room the
// contract promises, so that a store past it shows under the sanitizers.
std::optional<std::vector<uint8_t>> Decoded(const std::string& text) {
    std::vector<uint8_t> out(text.size() / 4 * 3);
    const int length = wire::detail::DecodeBase64(text, out.data());
    if (length < 0) return std::nullopt;
    out.resize(static_cast<size_t>(length));
    return out;
}

// What OpenSSL makes of a valid text without white space, its padding taken off again.
std::vector<uint8_t> Reference(const std::string& text) {
    std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
    const int length = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    EXPECT_GE(length, 0) << text;
    const size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    out.resize(static_cast<size_t>(std::max(length, 0)) - padding);
    return out;
}

std::string Encoded(const std::vector<uint8_t>& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    text.resize(static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                                    bytes.data(), static_cast<int>(bytes.size()))));
    return text;
}

// Positions on either side of the 32-character blocks, and one inside.
std::vector<size_t> Probes(const std::string& text) {
    std::vector<size_t> at;
    for (size_t i : {size_t{0}, size_t{31}, size_t{32}, size_t{33}, size_t{64}, text.size() / 2})
        if (i < text.size()) at.push_back(i);
    return at;
}

TEST(Base64Test, ValidTextsDecodeAsOpenSslDecodesThemWhereverWhiteSpaceStands) {
    std::mt19937 random(7);
    for (size_t size = 0; size <= 200; ++size) {
        std::vector<uint8_t> bytes(size);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        const std::string text = Encoded(bytes);
        SCOPED_TRACE(text);
        ASSERT_EQ(Decoded(text), Reference(text));
        ASSERT_EQ(Decoded(text), bytes);

        for (size_t at : Probes(text)) {
            for (const char* space : {" ", "\t", "\r\n", "  \n "}) {
                std::string spaced = text;
                spaced.insert(at, space);
                EXPECT_EQ(Decoded(spaced), bytes) << at;
            }
        }
        std::string wrapped;  // 76 characters a line, as mail and PEM wrap it
        for (size_t i = 0; i < text.size(); i += 76) wrapped += text.substr(i, 76) + "\r\n";
        EXPECT_EQ(Decoded(wrapped), bytes);
    }
}

TEST(Base64Test, PaddingIsOneOrTwoTrailingCharactersOnly) {
    struct Case {
        std::string text;
        std::optional<std::vector<uint8_t>> bytes;
    };
    const std::vector<Case> cases = {
        {"", std::vector<uint8_t>{}},
        {" \r\n\t", std::vector<uint8_t>{}},
        {"QQ==", std::vector<uint8_t>{'A'}},
        {"QUI=", std::vector<uint8_t>{'A', 'B'}},
        {"QUJD", std::vector<uint8_t>{'A', 'B', 'C'}},
        {" Q Q = = ", std::vector<uint8_t>{'A'}},
        {"QUJDQQ==\n", std::vector<uint8_t>{'A', 'B', 'C', 'A'}},
        {"QR==", std::vector<uint8_t>{'A'}},  // unused bits are dropped, as OpenSSL drops them
        {"=AAA", std::nullopt},
        {"A=AA", std::nullopt},
        {"AA=A", std::nullopt},
        {"AA==AAAA", std::nullopt},
        {"AAA=AAAA", std::nullopt},
        {"AA== AAAA", std::nullopt},
        {"A===", std::nullopt},
        {"====", std::nullopt},
        {"AAA==", std::nullopt},
        {"AA=", std::nullopt},
        {"AAA", std::nullopt},
        {"AAAAA", std::nullopt},
        {"AAAA=", std::nullopt},
        {"AAAA-", std::nullopt},  // where OpenSSL's line decoder would stop without a word
        {"AA\vA", std::nullopt},  // a vertical tab is no white space of Base64
        {"AA*A", std::nullopt},
        {"AA\x80"
         "A",
         std::nullopt},
        {std::string("AA\0A", 4), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Decoded(c.text), c.bytes) << c.text;
}

TEST(Base64Test, ACharacterOutsideTheAlphabetFailsTheWholeTextOnEitherSideOfTheBlocks) {
    std::mt19937 random(11);
    for (size_t size : {size_t{3}, size_t{24}, size_t{48}, size_t{72}, size_t{150}}) {
        std::vector<uint8_t> bytes(size);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        const std::string text = Encoded(bytes);
        for (size_t at : Probes(text)) {
            for (char bad : {'=', '*', '-', '.', '\v', '\x80', '\0'}) {
                std::string damaged = text;
                damaged[at] = bad;
                if (bad == '=' && damaged.find_first_not_of('=', at) == std::string::npos) continue;
                EXPECT_EQ(Decoded(damaged), std::nullopt) << size << " at " << at << " " << int(bad);
            }
        }
    }
}

}  // namespace
