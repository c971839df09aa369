// What the app reads back from its data folder, which another program, a full disk or a user
// may have damaged: every value of the preference store and the protected store, as any kind
// and any bytes, and the preference file itself as any bytes. Reading never crashes; a value of
// another kind reads as the default; a protected value opens only as it was sealed, under its own
// key, and one that does not is logged; a record the preference manager gives back is readable
// as it stands; a saved board is only given to its own user.
//
// The first byte 0xFF makes the rest the preference file. Otherwise the input is lines of
// values, each: a byte that picks the store, the key and the kind, then the value's bytes (a
// number's are read as its 8 bytes; into the protected store, a blob of three bytes or more is
// the sealed value damaged where they say, and an empty one the sealed value moved).
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/device/DeviceProfile.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/store/SecurePrefs.h"
#include "engine/store/SqliteStore.h"
#include "fuzz/Fuzz.h"
#include "net/wire/Json.h"
#include "prefs/PrefKey.h"
#include "prefs/PreferenceManager.h"

namespace {

using engine::SqliteStore;

const char* const kKeys[] = {PrefKey::SCALE_RATIO,  PrefKey::CONTACT_US_DATA,          PrefKey::USER_PROFILE,
                             PrefKey::BG_MUSIC,     PrefKey::LOGIN_CREDENTIALS,        PrefKey::ENABLE_AUDIO,
                             PrefKey::MARKET_BOARD, PreferenceManager::KEY_APP_VERSION};

struct Folder {
    std::string data = (fuzz::ScratchFolder() / "data").string();
    std::string prefs = data + "/prefs.db";
    std::string secure = data + "/secure_prefs.db";
    int warnings = 0;

    Folder() {
        engine::DeviceProfile::Current().persistentDataPath = data;
        engine::Log::SetSink([this](engine::LogType type, std::string_view) {
            if (type != engine::LogType::Info) ++warnings;
        });
    }
};

Folder& TheFolder() {
    static Folder folder;
    return folder;
}

// Starts every input from empty stores.
void Clear() {
    engine::PlayerPrefs::DeleteAll();
    engine::SecurePrefs::DeleteAll();
}

template <class T>
T Bytes(std::string_view value) {
    T number{};
    std::memcpy(&number, value.data(), std::min(sizeof number, value.size()));
    return number;
}

template <class T>
void RequireReadable(const std::optional<T>& record) {
    if (!record) return;
    const std::string written = wire::Serialize(*record);
    auto again = wire::Deserialize<T>(written);
    fuzz::Require(again && wire::Serialize(*again) == written, "a record read back is readable as it stands");
}

// What the app reads: each key as the kind it writes it.
void ReadEverything() {
    PreferenceManager::GetAppVersion();
    PreferenceManager::GetScaleRatio();
    PreferenceManager::GetBgMusicStatus();
    PreferenceManager::GetAudioStatus();
    RequireReadable(PreferenceManager::GetContactUsData());
    RequireReadable(PreferenceManager::GetLoginInfo());
    const auto profile = PreferenceManager::GetUserProfile();
    RequireReadable(profile);
    const auto board = PreferenceManager::GetMarketBoard();
    RequireReadable(board);
    if (board) fuzz::Require(profile && board->UserId == profile->UserId, "a saved board is only its user's");

    const bool updated = PreferenceManager::UpdateUserProfile(
        "2", "Name", std::nullopt, std::nullopt, "1,5", std::nullopt, "TRUE", std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    if (updated) {
        const auto after = PreferenceManager::GetUserProfile();
        fuzz::Require(after && after->UName == "Name" && after->IsVerify,
                      "an updated profile keeps the update");
    }
    PreferenceManager::UpdateLoginInfo("123", "secret");
    PreferenceManager::InitDefaultSetting();
}

void DamagedFile(std::string_view bytes) {
    Folder& folder = TheFolder();
    engine::PlayerPrefs::Close();
    std::filesystem::remove(folder.prefs + "-wal");
    std::filesystem::remove(folder.prefs + "-shm");
    std::ofstream(folder.prefs, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
    ReadEverything();
    // The next input starts from a sound file again.
    engine::PlayerPrefs::Close();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(folder.prefs + suffix);
}

void Values(std::string_view text) {
    Folder& folder = TheFolder();
    Clear();
    SqliteStore prefs, secure;
    fuzz::Require(prefs.Open(folder.prefs) && secure.Open(folder.secure), "the stores open");

    // A value sealed by the store itself, to damage and move about.
    engine::SecurePrefs::SetString("sealed", "the login");
    const auto sealed = secure.Get("sealed");
    fuzz::Require(sealed && sealed->kind == SqliteStore::Kind::Blob, "a protected value is kept sealed");

    while (!text.empty()) {
        const std::string_view line = fuzz::NextLine(text);
        if (line.empty()) continue;
        const auto choice = static_cast<uint8_t>(line[0]);
        const std::string_view value = line.substr(1);
        const char* key = kKeys[choice % std::size(kKeys)];
        const auto kind = static_cast<SqliteStore::Kind>(choice / std::size(kKeys) % 4);
        SqliteStore::Value stored;
        switch (kind) {
            case SqliteStore::Kind::Int:
                stored = SqliteStore::Value::Int(Bytes<int64_t>(value));
                break;
            case SqliteStore::Kind::Float:
                stored = SqliteStore::Value::Float(Bytes<double>(value));
                break;
            case SqliteStore::Kind::Blob:
                stored = SqliteStore::Value::Blob(std::string(value));
                break;
            case SqliteStore::Kind::Text:
                stored = SqliteStore::Value::Text(std::string(value));
                break;
        }
        if (choice >= 0x80) {
            // Into the protected store: the bytes as they are, or the sealed value with one byte
            // changed at a place the value picks, or moved under this key.
            const int warnings = folder.warnings;
            if (kind == SqliteStore::Kind::Blob && value.size() >= 3) {
                std::string damaged = sealed->bytes;
                damaged[Bytes<uint16_t>(value) % damaged.size()] ^= static_cast<char>(value.back() | 1);
                stored = SqliteStore::Value::Blob(damaged);
            } else if (kind == SqliteStore::Kind::Blob) {
                stored = *sealed;
            }
            secure.Set(key, stored);
            fuzz::Require(engine::SecurePrefs::GetString(key, "default") == "default" &&
                              !engine::SecurePrefs::HasKey(key),
                          "a protected value opens only as it was sealed, under its own key");
            fuzz::Require(folder.warnings > warnings, "a protected value that does not open is logged");
        } else {
            prefs.Set(key, stored);
            const std::string text = engine::PlayerPrefs::GetString(key, "default");
            const int number = engine::PlayerPrefs::GetInt(key, 7);
            const float real = engine::PlayerPrefs::GetFloat(key, 7);
            fuzz::Require((kind == SqliteStore::Kind::Text ? text == stored.bytes : text == "default") &&
                              (kind == SqliteStore::Kind::Int || number == 7) &&
                              (kind == SqliteStore::Kind::Float || real == 7),
                          "a value of another kind reads as the default");
        }
    }
    fuzz::Require(engine::SecurePrefs::GetString("sealed") == "the login", "a sealed value opens");
    ReadEverything();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TheFolder();
    if (size > 0 && data[0] == 0xFF) {
        DamagedFile(fuzz::Text(data + 1, size - 1));
    } else {
        Values(fuzz::Text(data, size));
    }
    return 0;
}
