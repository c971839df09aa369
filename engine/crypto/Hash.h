#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Message digests of the platform's cryptography library.
class MD5 {
public:
    static constexpr size_t HashSize = 16;
    // The RFC 1321 digest of the bytes.
    static std::array<uint8_t, HashSize> ComputeHash(std::span<const uint8_t> data);
    static std::array<uint8_t, HashSize> ComputeHash(std::string_view data);
};

// Standard Base64 (RFC 4648 alphabet, with padding, no line breaks).
class Convert {
public:
    static std::string ToBase64String(std::span<const uint8_t> data);
    // Two upper-case hexadecimal digits a byte.
    static std::string ToHexString(std::span<const uint8_t> data);
};

}  // namespace engine
