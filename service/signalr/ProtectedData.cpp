/*
 * Signs texts so that they can be recognised later, and makes GUIDs. Protect appends a MAC to the
 * text and encodes both; Unprotect decodes, recomputes the MAC with the same key and purpose, and
 * compares. The text is encoded, not encrypted, so whoever holds a token can read it.
 */
#include "service/signalr/ProtectedData.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace service::signalr {

namespace {
constexpr std::size_t kMacBytes = 32;

std::string RandomKey() {
    std::string key(32, '\0');
    // A failure throws out of the constructor, so no instance exists with a key that was never
    // filled.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size())) != 1) {
        throw std::runtime_error("no random source for the token key");
    }
    return key;
}
}  // namespace

ProtectedData::ProtectedData() : m_key(RandomKey()) {}

ProtectedData::ProtectedData(std::string key) : m_key(key.empty() ? RandomKey() : std::move(key)) {}

std::string ProtectedData::Mac(std::string_view plain, std::string_view purpose) const {
    std::string input;
    input.reserve(purpose.size() + 1 + plain.size());
    // The zero byte marks where the purpose ends: without it, purpose "a" with text "bc" and
    // purpose "ab" with text "c" would share one MAC.
    input.append(purpose).push_back('\0');
    input.append(plain);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), m_key.data(), static_cast<int>(m_key.size()),
         reinterpret_cast<const unsigned char*>(input.data()), input.size(), mac, &length);
    return std::string(reinterpret_cast<const char*>(mac), length);
}

std::string ProtectedData::Protect(std::string_view plain, std::string_view purpose) const {
    std::string raw(plain);
    raw += Mac(plain, purpose);
    return Base64Encode(raw);
}

std::optional<std::string> ProtectedData::Unprotect(std::string_view token, std::string_view purpose) const {
    auto raw = Base64Decode(token);
    // Input shorter than a MAC is refused before the subtraction below could wrap; 42 decoded
    // bytes leave 10 of text.
    if (!raw || raw->size() < kMacBytes) return std::nullopt;
    std::string_view plain(raw->data(), raw->size() - kMacBytes);
    std::string expected = Mac(plain, purpose);
    if (CRYPTO_memcmp(expected.data(), raw->data() + plain.size(), kMacBytes) != 0) return std::nullopt;
    return std::string(plain);
}

std::string NewGuid() {
    unsigned char bytes[16];
    RAND_bytes(bytes, sizeof bytes);
    // Puts version 4 in the high half of byte 6, so 0xF7 becomes 0x47; the next line sets the top
    // two bits of byte 8 to binary 10.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string guid;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) guid += '-';
        guid += kDigits[bytes[i] >> 4];
        guid += kDigits[bytes[i] & 15];
    }
    return guid;
}

std::string Base64Encode(std::string_view bytes) {
    // Rounds up to whole groups of three, so 16 bytes need 24 characters; the NUL that
    // EVP_EncodeBlock adds lands on the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    if (text.empty()) return std::string();
    std::string bytes(text.size() / 4 * 3, '\0');
    int written =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0) return std::nullopt;
    // EVP_DecodeBlock counts the bytes that '=' padding stands for; take them off again.
    std::size_t padding = 0;
    // "QQ==" decodes to 3 bytes, less 2 for padding, which leaves "A"; "QR==" gives the same byte
    // but encodes back to "QQ==" and is refused.
    for (auto it = text.rbegin(); it != text.rend() && *it == '=' && padding < 2; ++it) ++padding;
    bytes.resize(static_cast<std::size_t>(written) - padding);
    // Only the canonical spelling counts: otherwise unused low bits of the last character
    // would let several texts stand for one token.
    if (Base64Encode(bytes) != text) return std::nullopt;
    return bytes;
}

}  // namespace service::signalr
