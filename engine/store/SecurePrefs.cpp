/*
 * Encrypts text values before they reach SQLite and decrypts them on the way back. SetString goes
 * through Current, Seal and the store's Set; GetString and HasKey share Read, which goes through
 * Current, the store's Get and Open, so both agree on what counts as present. They share s_secure,
 * whose store and key belong to one data folder and are replaced together when it changes.
 */
#include "engine/store/SecurePrefs.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <optional>

#include "engine/core/Log.h"
#include "engine/device/Application.h"
#include "engine/device/File.h"
#include "engine/store/KeyStore.h"
#include "engine/store/SqliteStore.h"

namespace engine {

namespace {

// Sealed value: version byte, 12-byte nonce, cipher text, 16-byte tag.
constexpr uint8_t kVersion = 1;
// 12 bytes is GCM's default nonce length, so neither Seal nor Open sets one; another size would
// need that call in both.
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
// Names the key file too: under another name a different key would be used, and values already
// stored would no longer open.
constexpr const char* kKeyName = "secure_prefs";

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

const uint8_t* Bytes(std::string_view s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}
uint8_t* Bytes(std::string& s) {
    return reinterpret_cast<uint8_t*>(s.data());
}

// A 5-byte value gives 1 + 12 + 5 + 16 = 34 bytes: version at 0, nonce from 1, cipher text from
// 13, tag from 18.
std::optional<std::string> Seal(const KeyStore::Key& key, std::string_view name, std::string_view plain) {
    std::string sealed(1 + kNonceSize + plain.size() + kTagSize, '\0');
    sealed[0] = static_cast<char>(kVersion);
    uint8_t* nonce = Bytes(sealed) + 1;
    uint8_t* body = nonce + kNonceSize;
    if (RAND_bytes(nonce, kNonceSize) != 1) return std::nullopt;
    Cipher c(EVP_CIPHER_CTX_new());
    int len = 0, tail = 0;
    // The update without an output buffer feeds in the name as associated data, which must come
    // before the text. GCM cipher text is as long as the plain text, so the tag's place is known
    // beforehand, but the tag can be fetched only after the final step.
    if (!c || EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_EncryptUpdate(c.get(), nullptr, &len, Bytes(name), static_cast<int>(name.size())) != 1 ||
        EVP_EncryptUpdate(c.get(), body, &len, Bytes(plain), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(c.get(), body + len, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, body + plain.size()) != 1)
        return std::nullopt;
    return sealed;
}

std::optional<std::string> Open(const KeyStore::Key& key, std::string_view name, std::string_view sealed) {
    // The shortest sealed value is 29 bytes, an empty text. Checking this first also keeps the
    // subtraction for bodySize from wrapping around.
    if (sealed.size() < 1 + kNonceSize + kTagSize || static_cast<uint8_t>(sealed[0]) != kVersion)
        return std::nullopt;
    const uint8_t* nonce = Bytes(sealed) + 1;
    const uint8_t* body = nonce + kNonceSize;
    size_t bodySize = sealed.size() - 1 - kNonceSize - kTagSize;
    // Copied because the OpenSSL call takes a writable pointer, while sealed is a read-only view.
    std::string tag(sealed.substr(sealed.size() - kTagSize));
    std::string plain(bodySize, '\0');
    Cipher c(EVP_CIPHER_CTX_new());
    int len = 0, tail = 0;
    // Decryption fills plain before anything is verified; the final step compares the tag, so the
    // tag must be set before it and plain must not be used until it succeeds.
    bool ok = c && EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
              EVP_DecryptUpdate(c.get(), nullptr, &len, Bytes(name), static_cast<int>(name.size())) == 1 &&
              EVP_DecryptUpdate(c.get(), Bytes(plain), &len, body, static_cast<int>(bodySize)) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(c.get(), Bytes(plain) + len, &tail) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

struct Secure {
    SqliteStore store;
    std::optional<KeyStore::Key> key;
    std::string folder;
    std::string failedFolder;  // not retried until the data folder changes, so a failure logs once
};

Secure s_secure;

// The store and key of the current data folder; nullptr when either is unavailable.
Secure* Current() {
    std::string folder = Application::persistentDataPath();
    if (folder != s_secure.folder || !s_secure.store.isOpen() || !s_secure.key) {
        if (folder == s_secure.failedFolder) return nullptr;
        // The old store and key both go before new ones are fetched, so a failure half way cannot
        // pair one folder's key with another folder's database.
        s_secure.store.Close();
        s_secure.key.reset();
        s_secure.folder = folder;
        if (auto key = KeyStore::GetOrCreate(kKeyName)) {
            s_secure.key = *key;
        } else {
            Log::Error("protected store: no key: " + key.Error());
        }
        // Without a key the database is not even opened. Either failure marks the folder, and
        // later calls for it return early.
        if (!s_secure.key || !s_secure.store.Open(Path::Combine(folder, "secure_prefs.db"))) {
            s_secure.failedFolder = folder;
            return nullptr;
        }
    }
    return &s_secure;
}

std::optional<std::string> Read(std::string_view key) {
    Secure* s = Current();
    if (!s) return std::nullopt;
    auto stored = s->store.Get(key);
    if (!stored) return std::nullopt;
    // A row of any other kind was not written by SetString and is treated like one that fails to
    // open.
    auto plain = stored->kind == SqliteStore::Kind::Blob ? Open(*s->key, key, stored->bytes) : std::nullopt;
    if (!plain)
        Log::Warning("protected store: the value of " + std::string(key) +
                     " does not authenticate; read as absent");
    return plain;
}

}  // namespace

void SecurePrefs::SetString(std::string_view key, std::string_view value) {
    Secure* s = Current();
    if (!s) return;
    auto sealed = Seal(*s->key, key, value);
    if (!sealed) {
        Log::Error("protected store: cannot seal the value of " + std::string(key));
        return;
    }
    s->store.Set(key, SqliteStore::Value::Blob(std::move(*sealed)));
}

std::string SecurePrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Read(key).value_or(std::string(defaultValue));
}

bool SecurePrefs::HasKey(std::string_view key) {
    return Read(key).has_value();
}

void SecurePrefs::DeleteKey(std::string_view key) {
    if (Secure* s = Current()) s->store.Delete(key);
}

void SecurePrefs::DeleteAll() {
    if (Secure* s = Current()) s->store.DeleteAll();
}

void SecurePrefs::Close() {
    s_secure.store.Close();
    // Wiped before the reset, which by itself need not erase the bytes.
    if (s_secure.key) OPENSSL_cleanse(s_secure.key->data(), s_secure.key->size());
    s_secure.key.reset();
    s_secure.folder.clear();
    s_secure.failedFolder.clear();
}

}  // namespace engine
