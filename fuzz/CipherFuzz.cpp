// The payload cipher on any text: a reply or push may carry anything where its cipher text
// belongs. Deciphering never crashes and yields UTF-8 or a reason; what is enciphered comes back
// as it went in; a key of the wrong length fails both ways.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/evp.h>
#include <simdjson.h>

#include "fuzz/Fuzz.h"
#include "net/wire/Base64.h"
#include "net/wire/Encrypt.h"

namespace {

// The first byte picks the key: AES-128, -192, -256, or one of a length no AES takes.
std::string_view KeyFor(uint8_t choice) {
    static constexpr std::string_view kKeys[] = {
        "0123456789abcdef",
        "0123456789abcdef01234567",
        "0123456789abcdef0123456789abcdef",
        "0123456789abcdef0123",
    };
    return kKeys[choice % 4];
}

// As strict as the cipher's own check: no surrogates, no overlong forms.
bool IsUtf8(std::string_view text) {
    return simdjson::validate_utf8(text.data(), text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view key = KeyFor(data[0]);
    const std::string_view text = fuzz::Text(data + 1, size - 1);
    const bool keyFits = key.size() != 20;

    // The fast Base64 path decodes exactly as OpenSSL does, faults included.
    if (text.size() % 4 == 0) {
        std::vector<uint8_t> fast(text.size() / 4 * 3), reference(text.size() / 4 * 3 + 3);
        const int fastLength = wire::detail::DecodeBase64(text, fast.data());
        const int referenceLength =
            EVP_DecodeBlock(reference.data(), data + 1, static_cast<int>(text.size()));
        fuzz::Require(
            fastLength == referenceLength &&
                (fastLength <= 0 || std::equal(fast.begin(), fast.begin() + fastLength, reference.begin())),
            "Base64 decodes as OpenSSL decodes it");
    }

    auto plain = Encrypt::ToDecrypt(text, key);
    if (plain) {
        fuzz::Require(keyFits, "a key of the wrong length deciphers nothing");
        fuzz::Require(IsUtf8(*plain), "a deciphered text is UTF-8");
    } else {
        fuzz::Require(!plain.Error().empty(), "a failure says why");
    }

    auto cipher = Encrypt::ToEncrypt(text, key);
    fuzz::Require(cipher.Ok() == keyFits, "enciphering fails exactly for a key of the wrong length");
    if (!cipher) return 0;
    fuzz::Require(Encrypt::ToEncrypt(text, key).Value() == *cipher,
                  "the same input gives the same cipher text");
    auto back = Encrypt::ToDecrypt(*cipher, key);
    fuzz::Require(back.Ok(), "a cipher text of ours deciphers");
    // A leading byte-order mark is dropped and ill-formed UTF-8 replaced: only other texts come back whole.
    if (IsUtf8(text) && !text.starts_with("\xEF\xBB\xBF"))
        fuzz::Require(*back == text, "a text enciphered and deciphered comes back unchanged");
    return 0;
}
