#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/wire/Result.h"

// The payload cipher of both channels, as the service speaks it: AES-CBC with PKCS#7 padding and
// a fixed all-zero initialisation vector, under the UTF-8 bytes of a key text of 16, 24 or 32
// bytes (AES-128, -192 or -256), carried as standard Base64. Every failure comes back with its
// message and never with part of a text.
class Encrypt {
public:
    static wire::Result<std::string> ToEncrypt(std::string_view plainText, std::string_view key);
    static wire::Result<std::vector<uint8_t>> ToByte(std::string_view plainText, std::string_view key);
    // The cipher text must be strict Base64 (white space anywhere is skipped, "=" only as the
    // final padding). The text is returned with spare capacity, so that wire::Deserialize reads
    // it in place.
    static wire::Result<std::string> ToDecrypt(std::string_view cipherText, std::string_view key);
};
