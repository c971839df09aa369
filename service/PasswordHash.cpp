/*
 * Makes and checks salted PBKDF2-HMAC-SHA256 password records of the form
 * scheme$iterations$salt$digest, the last two in Base64. Make and Matches share Digest, so the
 * same password, salt and count give the same 32 bytes. Matches takes the salt and count from the
 * record itself, so kIterations can change without invalidating records made before.
 */
#include "service/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>

#include "service/signalr/ProtectedData.h"

namespace service {

namespace {

constexpr int kIterations = 20000;
constexpr std::string_view kScheme = "pbkdf2-sha256";

}  // namespace

std::string PasswordHash::Digest(std::string_view password, std::string_view salt, int iterations) const {
    std::string digest(32, '\0');
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                      iterations, EVP_sha256(), static_cast<int>(digest.size()),
                      reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

std::string PasswordHash::Make(std::string_view password) const {
    std::string salt(16, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size()));
    return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + signalr::Base64Encode(salt) +
           "$" + signalr::Base64Encode(Digest(password, salt, kIterations));
}

bool PasswordHash::Matches(std::string_view password, std::string_view stored) const {
    // Each call cuts the next field off the front of `stored`, so the calls must follow the order
    // in which Make wrote the fields.
    auto take = [&stored]() {
        auto dollar = stored.find('$');
        std::string_view part = stored.substr(0, dollar);
        stored = dollar == std::string_view::npos ? std::string_view() : stored.substr(dollar + 1);
        return part;
    };
    if (take() != kScheme) return false;
    std::string_view count = take();
    int iterations = 0;
    auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), iterations);
    auto salt = signalr::Base64Decode(take());
    auto digest = signalr::Base64Decode(take());
    // The digest's size has to be checked here because the comparison below reads 32 bytes from
    // both buffers.
    if (ec != std::errc() || iterations <= 0 || !salt || !digest || digest->size() != 32) return false;
    std::string actual = Digest(password, *salt, iterations);
    return CRYPTO_memcmp(actual.data(), digest->data(), actual.size()) == 0;
}

}  // namespace service
