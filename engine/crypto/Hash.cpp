/*
 * Hashes bytes through OpenSSL's EVP interface and turns byte spans into Base64 or hexadecimal
 * text. The functions keep no state between calls. The text overload of the hash only views its
 * characters as bytes, so both overloads give one digest for equal content.
 */
#include "engine/crypto/Hash.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace engine {

std::array<uint8_t, MD5::HashSize> MD5::ComputeHash(std::span<const uint8_t> data) {
    std::array<uint8_t, HashSize> digest{};
    unsigned int length = 0;
    // EVP_Digest fails only when the library cannot allocate or lacks MD5 altogether; neither
    // is a state the caller could recover from.
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
        length != HashSize)
        throw std::runtime_error("MD5 is not available");
    return digest;
}

std::array<uint8_t, MD5::HashSize> MD5::ComputeHash(std::string_view data) {
    return ComputeHash(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
}

std::string Convert::ToBase64String(std::span<const uint8_t> data) {
    if (data.empty()) return {};
    // Every three bytes, or the partial group at the end, take four characters: 4 bytes give 4 *
    // ((4 + 2) / 3) = 8. EVP_EncodeBlock also writes a closing zero, which lands on the string's
    // own terminator.
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                                  static_cast<int>(data.size()));
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
}

std::string Convert::ToHexString(std::span<const uint8_t> data) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t byte : data) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
    }
    return out;
}

}  // namespace engine
