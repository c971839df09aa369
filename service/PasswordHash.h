#pragma once
#include <string>
#include <string_view>

namespace service {

// Passwords are kept only as salted PBKDF2-HMAC-SHA256 digests:
// "pbkdf2-sha256$<iterations>$<salt>$<digest>", salt and digest in Base64.
class PasswordHash {
public:
    static std::string Make(std::string_view password);
    static bool Matches(std::string_view password, std::string_view stored);
};

}  // namespace service
