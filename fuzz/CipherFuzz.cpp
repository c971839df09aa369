// The payload cipher on any text: a reply or push may carry anything where its cipher text
// belongs. Deciphering never crashes, takes strict Base64 only and yields UTF-8 or a reason;
// what is enciphered comes back as it went in; a key of the wrong length fails both ways.
#include <algorithm>
#include <cstddef>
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

// The text without its white space (space, tab, CR, LF), which Base64 may carry anywhere.
std::string WithoutSpace(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    return out;
}

// Strict Base64: whole groups of four of the alphabet, "=" only as one or two final characters.
bool IsStrictBase64(std::string_view text) {
    if (text.size() % 4 != 0) return false;
    const size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    return std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(padding), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
               c == '/';
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view key = KeyFor(data[0]);
    const std::string_view text = fuzz::Text(data + 1, size - 1);
    const bool keyFits = key.size() != 20;

    // Base64 is strict: a text is refused unless, white space taken out, it is strict Base64,
    // and then it decodes to what OpenSSL makes of it.
    const std::string compact = WithoutSpace(text);
    const bool strict = IsStrictBase64(compact);
    std::vector<uint8_t> fast(text.size() / 4 * 3), reference(compact.size() / 4 * 3 + 3);
    const int fastLength = wire::detail::DecodeBase64(text, fast.data());
    if (!strict) {
        fuzz::Require(fastLength == -1, "a text that is not strict Base64 is refused");
    } else {
        const int referenceLength =
            EVP_DecodeBlock(reference.data(), reinterpret_cast<const unsigned char*>(compact.data()),
                            static_cast<int>(compact.size()));
        const int padding = compact.ends_with("==") ? 2 : compact.ends_with("=") ? 1 : 0;
        fuzz::Require(fastLength >= 0 && fastLength == referenceLength - padding &&
                          std::equal(fast.begin(), fast.begin() + fastLength, reference.begin()),
                      "strict Base64 decodes as OpenSSL decodes it");
    }

    auto plain = Encrypt::ToDecrypt(text, key);
    if (plain) {
        fuzz::Require(strict, "only strict Base64 deciphers");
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
