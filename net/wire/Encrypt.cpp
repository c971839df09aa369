#include "net/wire/Encrypt.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

#include <simdjson.h>

#include "net/wire/Base64.h"
#include "net/wire/JsonReader.h"

namespace {

constexpr unsigned char kZeroVector[16] = {};
// OpenSSL counts in int; anything near that is no message of this system.
constexpr size_t kLongestText = 1u << 30;

const EVP_CIPHER* CipherFor(size_t keyLength) {
    // Fetched once: an implicit fetch on every message costs more than the message itself.
    struct Ciphers {
        EVP_CIPHER* aes128 = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
        EVP_CIPHER* aes192 = EVP_CIPHER_fetch(nullptr, "AES-192-CBC", nullptr);
        EVP_CIPHER* aes256 = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    };
    static const Ciphers s_ciphers;
    switch (keyLength) {
        case 16:
            return s_ciphers.aes128;
        case 24:
            return s_ciphers.aes192;
        case 32:
            return s_ciphers.aes256;
        default:
            return nullptr;
    }
}

std::string OpenSslError(const char* what) {
    std::string message = what;
    if (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        message += ": ";
        message += text;
    }
    ERR_clear_error();
    return message;
}

// One cipher context per thread and direction, kept with its key: a message under the key of
// the previous one only resets the vector instead of expanding the key again.
class CipherContext {
public:
    explicit CipherContext(bool encrypt) : m_encrypt(encrypt) {}

    ~CipherContext() { OPENSSL_cleanse(m_key.data(), m_key.size()); }

    EVP_CIPHER_CTX* Begin(std::string_view key, std::string& error) {
        if (key.size() != 16 && key.size() != 24 && key.size() != 32) {
            error = "key must be 16, 24 or 32 bytes of UTF-8 (got " + std::to_string(key.size()) + ")";
            return nullptr;
        }
        const EVP_CIPHER* cipher = CipherFor(key.size());
        if (!cipher) {
            error = OpenSslError("AES-CBC is not available");
            return nullptr;
        }
        if (!m_ctx) m_ctx.reset(EVP_CIPHER_CTX_new());
        if (!m_ctx) {
            error = OpenSslError("cannot create a cipher context");
            return nullptr;
        }
        const bool sameKey = m_hasKey && key == m_key;
        const int ok =
            sameKey
                ? EVP_CipherInit_ex2(m_ctx.get(), nullptr, nullptr, kZeroVector, m_encrypt, nullptr)
                : EVP_CipherInit_ex2(m_ctx.get(), cipher, reinterpret_cast<const unsigned char*>(key.data()),
                                     kZeroVector, m_encrypt, nullptr);
        if (ok != 1) {
            m_hasKey = false;
            error = OpenSslError("cannot set up the cipher");
            return nullptr;
        }
        if (!sameKey) {
            OPENSSL_cleanse(m_key.data(), m_key.size());
            m_key.assign(key);
            m_hasKey = true;
        }
        return m_ctx.get();
    }

    void Forget() { m_hasKey = false; }

private:
    struct Free {
        void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
    };
    std::unique_ptr<EVP_CIPHER_CTX, Free> m_ctx;
    std::string m_key;
    bool m_hasKey = false;
    bool m_encrypt;
};

// The cipher bytes of the text into out; false with a message on failure.
bool EncryptBytes(std::string_view plainText, std::string_view key, std::vector<uint8_t>& out,
                  std::string& error) {
    if (plainText.size() > kLongestText) {
        error = "text too long to encrypt";
        return false;
    }
    thread_local CipherContext t_context(true);
    EVP_CIPHER_CTX* ctx = t_context.Begin(key, error);
    if (!ctx) return false;
    out.resize(plainText.size() + 16);
    int n = 0, tail = 0;
    if (EVP_EncryptUpdate(ctx, out.data(), &n, reinterpret_cast<const unsigned char*>(plainText.data()),
                          static_cast<int>(plainText.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx, out.data() + n, &tail) != 1) {
        t_context.Forget();
        error = OpenSslError("encryption failed");
        return false;
    }
    out.resize(static_cast<size_t>(n + tail));
    return true;
}

// Length of the well-formed UTF-8 sequence at i, or 0 with bad = the length of its maximal
// ill-formed prefix (the unit that one U+FFFD replaces).
size_t SequenceAt(std::string_view s, size_t i, size_t& bad) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return 1;
    size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        bad = 1;
        return 0;
    }
    size_t k = 1;
    for (; k <= need && i + k < s.size(); ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) break;
    }
    if (k > need) return need + 1;
    bad = k;
    return 0;
}

// What the platform's UTF-8 decoder makes of ill-formed bytes: U+FFFD for each bad sequence.
std::string ReplaceInvalidUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + wire::detail::kJsonPadding);
    for (size_t i = 0; i < bytes.size();) {
        size_t bad = 0;
        if (const size_t length = SequenceAt(bytes, i, bad)) {
            text.append(bytes.substr(i, length));
            i += length;
        } else {
            text += "\xEF\xBF\xBD";
            i += bad;
        }
    }
    return text;
}

}  // namespace

wire::Result<std::vector<uint8_t>> Encrypt::ToByte(std::string_view plainText, std::string_view key) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!EncryptBytes(plainText, key, bytes, error)) return wire::Result<std::vector<uint8_t>>::Fail(error);
    return bytes;
}

wire::Result<std::string> Encrypt::ToEncrypt(std::string_view plainText, std::string_view key) {
    thread_local std::vector<uint8_t> t_cipher;
    std::string error;
    if (!EncryptBytes(plainText, key, t_cipher, error)) return wire::Result<std::string>::Fail(error);
    std::string base64(4 * ((t_cipher.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), t_cipher.data(),
                                       static_cast<int>(t_cipher.size()));
    base64.resize(static_cast<size_t>(length));
    return base64;
}

wire::Result<std::string> Encrypt::ToDecrypt(std::string_view cipherText, std::string_view key) {
    using R = wire::Result<std::string>;
    if (cipherText.size() > kLongestText) return R::Fail("cipher text too long");

    // Decoded straight into the text that is returned and deciphered where it lies (CBC allows
    // the same buffer in and out): one pass over one buffer fewer. The spare room past the text
    // lets the JSON reader parse it in place.
    std::string plain;
    const size_t decodedMax = cipherText.size() / 4 * 3;
    plain.reserve(decodedMax + wire::detail::kJsonPadding);
    plain.resize(decodedMax);
    auto* bytes = reinterpret_cast<unsigned char*>(plain.data());
    const int decoded = wire::detail::DecodeBase64(cipherText, bytes);
    if (decoded < 0) return R::Fail("cipher text is not Base64");
    const size_t length = static_cast<size_t>(decoded);
    if (length == 0 || length % 16 != 0) return R::Fail("cipher text has the wrong length for AES");

    std::string error;
    thread_local CipherContext t_context(false);
    EVP_CIPHER_CTX* ctx = t_context.Begin(key, error);
    if (!ctx) return R::Fail(error);
    int n = 0, tail = 0;
    if (EVP_DecryptUpdate(ctx, bytes, &n, bytes, static_cast<int>(length)) != 1 ||
        EVP_DecryptFinal_ex(ctx, bytes + n, &tail) != 1) {
        t_context.Forget();
        ERR_clear_error();
        return R::Fail("cipher text does not decrypt under this key (bad padding)");
    }
    plain.resize(static_cast<size_t>(n + tail));
    if (plain.compare(0, 3, "\xEF\xBB\xBF") == 0) plain.erase(0, 3);
    if (!simdjson::validate_utf8(plain.data(), plain.size())) return ReplaceInvalidUtf8(plain);
    return plain;
}
