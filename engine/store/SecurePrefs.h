#pragma once
#include <string>
#include <string_view>

namespace engine {

// Protected text values by key, kept in "secure_prefs.db" in the data folder. Each value is
// sealed with AES-256-GCM under the "secure_prefs" key of the KeyStore, with a fresh random
// nonce per write and the key name as associated data, so the plain text never reaches the
// disk and a value moved to another key does not open. A value that fails to open reads as
// absent, for HasKey too (with a warning in the log). Follows the data folder like PlayerPrefs. Frame thread
// only.
class SecurePrefs {
public:
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Closes the file and forgets the key; the next call opens both again.
    static void Close();
};

}  // namespace engine
