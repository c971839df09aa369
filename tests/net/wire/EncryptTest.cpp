/*
 * Checks AES-CBC encryption to Base64 and back against a cipher text kept in the test, the openssl
 * command line and its own inverse. Hex and OpenSslEnc turn a key and a text into an openssl run
 * through two temporary files, so the agreement test needs that program on the path. The other
 * tests cover the edges: wrong key lengths, damaged or spaced-out cipher text, and plain text that
 * is not well-formed UTF-8.
 */
#include "net/wire/Encrypt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "net/wire/BaseDataModel.h"
#include "net/wire/Json.h"

namespace {

const std::string kKey128 = "0123456789abcdef";
const std::string kKey256 = "0123456789abcdef0123456789abcdef";
// Thirty-nine bytes of UTF-8: padding fills them to 48, three AES blocks, and Base64 makes 64
// characters with no equals sign. The tests that cut the cipher text rest on this length.
const std::string kText = "Résultat du jour ₹ 42 — 市场 ✓";

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // Read as unsigned, since a byte from 0x80 up could be negative as a char and index before the
    // digits.
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Runs the openssl command line over a file and returns what it printed.
std::string OpenSslEnc(const std::string& key, const std::string& input, bool decrypt) {
    const auto dir = std::filesystem::temp_directory_path();
    const auto in = dir / ("wire-enc-in-" + std::to_string(::getpid()));
    const auto out = dir / ("wire-enc-out-" + std::to_string(::getpid()));
    // The temporary stream closes at the end of this statement, so the input is written out before
    // openssl starts.
    std::ofstream(in, std::ios::binary) << input;
    const std::string cipher = key.size() == 16   ? "-aes-128-cbc"
                               : key.size() == 24 ? "-aes-192-cbc"
                                                  : "-aes-256-cbc";
    // -K takes the raw key in hex, with no password derivation, and -A keeps the Base64 on one
    // line, as the comparison with our text needs.
    const std::string command = "openssl enc " + cipher + (decrypt ? " -d" : "") + " -base64 -A -K " +
                                Hex(key) + " -iv 00000000000000000000000000000000 -in " + in.string() +
                                " -out " + out.string();
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::stringstream printed;
    printed << std::ifstream(out, std::ios::binary).rdbuf();
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    return printed.str();
}

TEST(EncryptTest, TheMarketListEnvelopeHasItsKnownCipherText) {
    BaseDataModel envelope;
    envelope.Method = "market-list";
    envelope.Data = wire::ToJsonValue(wire::OrderedMap<std::string>{{"UserId", "42"}});
    // The expected text pins the serialized envelope as well as the cipher: CBC chains its blocks,
    // so one changed character of JSON alters its own block and those after it.
    const wire::Result<std::string> cipher = Encrypt::ToEncrypt(wire::Serialize(envelope), kKey128);
    ASSERT_TRUE(cipher) << cipher.Error();
    EXPECT_EQ(
        *cipher,
        "GW/tRk0yREsC/QtpnahMXKlRfhb6Xkci+I6i/Z8rBpRtEO9mcUO7jLO0BLz54S//wLxg/jaNQdOyzOsAIRcOI7t8mfI+1EuRQg+"
        "Ialpa9w86mSUwsB50WK1fj2EWAP4t+bKMZHWKRLkYewrFfwyPP9CoGEAi/vdbClFd1WPKIIlvZnWtkCNNclX8t3Mv/876");
}

TEST(EncryptTest, AgreesWithTheOpenSslCommandLineBothWays) {
    for (const std::string& key : {kKey128, std::string("0123456789abcdef01234567"), kKey256}) {
        const wire::Result<std::string> ours = Encrypt::ToEncrypt(kText, key);
        ASSERT_TRUE(ours) << ours.Error();
        EXPECT_EQ(*ours, OpenSslEnc(key, kText, false)) << key.size();
        EXPECT_EQ(OpenSslEnc(key, *ours, true), kText) << key.size();
        const wire::Result<std::string> back = Encrypt::ToDecrypt(OpenSslEnc(key, kText, false), key);
        ASSERT_TRUE(back) << back.Error();
        EXPECT_EQ(*back, kText);
    }
}

TEST(EncryptTest, TheSameTextUnderTheSameKeyGivesTheSameCipherText) {
    EXPECT_EQ(*Encrypt::ToEncrypt(kText, kKey256), *Encrypt::ToEncrypt(kText, kKey256));
    // The key is remembered between calls; a different key must still give a different text.
    EXPECT_NE(*Encrypt::ToEncrypt(kText, kKey128), *Encrypt::ToEncrypt(kText, "fedcba9876543210"));
}

TEST(EncryptTest, BytesAreTheCipherTextBeforeBase64) {
    const wire::Result<std::vector<uint8_t>> bytes = Encrypt::ToByte("", kKey128);
    ASSERT_TRUE(bytes) << bytes.Error();
    EXPECT_EQ(bytes->size(), 16u);  // an empty text is one block of padding
    // The cipher text of an empty text decrypts to a successful empty result, whereas an empty
    // cipher text is a failure.
    const wire::Result<std::string> decrypted = Encrypt::ToDecrypt(*Encrypt::ToEncrypt("", kKey128), kKey128);
    ASSERT_TRUE(decrypted) << decrypted.Error();
    EXPECT_EQ(*decrypted, "");
}

TEST(EncryptTest, KeysOfAnyOtherLengthFail) {
    for (const std::string& key :
         {std::string(20, 'k'), std::string(), std::string(15, 'k'), std::string(33, 'k'),
          std::string("ééééééééé")}) {  // nine characters, eighteen bytes
        const wire::Result<std::string> cipher = Encrypt::ToEncrypt(kText, key);
        EXPECT_FALSE(cipher) << key.size();
        EXPECT_FALSE(cipher.Error().empty());
        EXPECT_FALSE(Encrypt::ToByte(kText, key));
        // These 24 characters stand for sixteen bytes, one whole block, so the length of the
        // cipher text is no reason to fail and the key has to be.
        EXPECT_FALSE(Encrypt::ToDecrypt("AAAAAAAAAAAAAAAAAAAAAA==", key));
    }
    // Sixteen bytes of UTF-8 are a valid key whatever the character count.
    EXPECT_TRUE(Encrypt::ToEncrypt(kText, "éééééééé"));
}

TEST(EncryptTest, DecryptingDamagedTextFailsWithoutAPartialText) {
    const std::string good = *Encrypt::ToEncrypt(kText, kKey128);
    // A group of four in the middle replaced: AES-CBC would still find its padding at the end.
    auto inner = [&](const char* group) { return good.substr(0, 20) + group + good.substr(24); };
    // Some of these have a plausible length: 22 characters and two equals signs make exactly one
    // block, and 59 characters with a blank are 60 long but no whole number of groups.
    for (const std::string& bad :
         {std::string(), std::string("not base64 at all!"), good.substr(0, good.size() - 4),
          good.substr(0, 22) + "==", std::string("AAAA"), good + "AAAA", inner("=AAA"), inner("A=AA"),
          inner("AA=A"), inner("AA=="), good.substr(0, 20) + good.substr(24, good.size() - 25) + " ",
          good + "=", good.substr(0, 20) + "-" + good.substr(21)}) {
        const wire::Result<std::string> plain = Encrypt::ToDecrypt(bad, kKey128);
        EXPECT_FALSE(plain) << bad << " gave " << (plain ? *plain : std::string());
        EXPECT_FALSE(plain.Error().empty());
    }
    // About one wrong key in 256 leaves an ending that passes for padding, so a different text is
    // accepted here as well as a failure.
    const wire::Result<std::string> wrongKey = Encrypt::ToDecrypt(good, "fedcba9876543210");
    EXPECT_TRUE(!wrongKey || *wrongKey != kText);
}

TEST(EncryptTest, WhiteSpaceAnywhereInTheCipherTextIsIgnored) {
    const std::string good = *Encrypt::ToEncrypt(kText, kKey256);
    std::string lines;  // broken into lines, with blanks and tabs between and around them
    // Pieces of ten characters cut through the Base64 groups of four, so blanks also fall inside a
    // group.
    for (size_t i = 0; i < good.size(); i += 10) lines += good.substr(i, 10) + (i % 20 ? "\r\n" : " \t");
    for (const std::string& text : {"\n" + good + "\n", lines, good.substr(0, 33) + " " + good.substr(33)}) {
        const wire::Result<std::string> plain = Encrypt::ToDecrypt(text, kKey256);
        ASSERT_TRUE(plain) << text << ": " << plain.Error();
        EXPECT_EQ(*plain, kText);
    }
}

TEST(EncryptTest, ALeadingByteOrderMarkIsDroppedOnDecrypt) {
    const wire::Result<std::string> plain =
        Encrypt::ToDecrypt(*Encrypt::ToEncrypt("\xEF\xBB\xBF{}", kKey128), kKey128);
    ASSERT_TRUE(plain) << plain.Error();
    EXPECT_EQ(*plain, "{}");
}

TEST(EncryptTest, IllFormedUtf8DecryptsToReplacementCharacters) {
    // The literal is split because a hex escape takes in the hex digits after it, and b and c are
    // such digits. The stray FF and the cut-off E2 82 become one replacement character each, the
    // encoded surrogate ED A0 80 three, one for each byte.
    const wire::Result<std::string> plain = Encrypt::ToDecrypt(*Encrypt::ToEncrypt("a\xFF"
                                                                                   "b\xE2\x82"
                                                                                   "c\xED\xA0\x80",
                                                                                   kKey128),
                                                               kKey128);
    ASSERT_TRUE(plain) << plain.Error();
    EXPECT_EQ(*plain, "a\uFFFDb\uFFFDc\uFFFD\uFFFD\uFFFD");
}

}  // namespace
