#pragma once
#include <string>
#include <string_view>

namespace service {

// Passwords are kept only as salted PBKDF2-HMAC-SHA256 digests:
// "pbkdf2-sha256$<iterations>$<salt>$<digest>", salt and digest in Base64. A digest costs
// milliseconds on purpose, so the service computes them off its I/O thread; tests derive
// from this class to hold a worker inside one.
class PasswordHash {
public:
    virtual ~PasswordHash() = default;

    std::string Make(std::string_view password) const;
    bool Matches(std::string_view password, std::string_view stored) const;

protected:
    virtual std::string Digest(std::string_view password, std::string_view salt, int iterations) const;
};

}  // namespace service
