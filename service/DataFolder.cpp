/*
 * Finds and prepares the folder of a service that runs without a settings file. LocalSettings
 * makes the folder, then its keystore, then reads or creates two keys there, and returns Settings
 * holding both keys and the store's path. The store itself is not created here, and a failure at
 * one step stops the rest.
 */
#include "service/DataFolder.h"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "service/KeyFile.h"

namespace service {

namespace {

constexpr std::size_t kKeyFileBytes = 32;
// 24 random bytes as Base64 make a key text of 32 characters: an AES-256 key of 192 bits.
constexpr int kKeyTextBytes = 24;

// The file holds 32 bytes, but only the first 24 are encoded. As 24 is a multiple of 3, the 32
// characters carry no padding; the buffer's 33rd byte takes the terminator EVP_EncodeBlock writes.
engine::Result<std::string> KeyText(const std::filesystem::path& keyStore, const std::string& name) {
    auto key = KeyFile::GetOrCreate((keyStore / (name + ".key")).string(), kKeyFileBytes);
    if (!key) return key;
    unsigned char text[4 * kKeyTextBytes / 3 + 1];
    EVP_EncodeBlock(text, reinterpret_cast<const unsigned char*>(key->data()), kKeyTextBytes);
    return std::string(reinterpret_cast<const char*>(text), 4 * kKeyTextBytes / 3);
}

}  // namespace

engine::Result<void> DataFolder::Make(const std::string& path) {
    const std::filesystem::path folder(path);
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return {};
    std::filesystem::create_directories(folder.parent_path(), ec);
    // Parents get default permissions, the last folder 0700. EEXIST passes because another process
    // may have made the folder since the check above; a plain file of that name is caught below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return engine::Failure("cannot create folder " + folder.string() + ": " + std::strerror(errno));
    if (!std::filesystem::is_directory(folder, ec))
        return engine::Failure("cannot create folder " + folder.string() + ": it is not a folder");
    return {};
}

std::string DataFolder::Default() {
    if (const char* dir = std::getenv("XDG_DATA_HOME"); dir && *dir == '/')
        return (std::filesystem::path(dir) / "brivane-service").string();
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return (std::filesystem::path(home) / ".local/share/brivane-service").string();
    return "/tmp/brivane-service-" + std::to_string(::getuid());
}

std::string DataFolder::Database(const std::string& folder) {
    return (std::filesystem::path(folder) / "service.db").string();
}

engine::Result<Settings> DataFolder::LocalSettings(const std::string& folder) {
    const std::filesystem::path keyStore = std::filesystem::path(folder) / "keystore";
    // The folder comes first: made as the keystore's parent, it would get default permissions
    // instead of 0700.
    for (const auto& path : {std::filesystem::path(folder), keyStore})
        if (auto made = Make(path.string()); !made) return engine::Failure(made.Error());
    auto apiKey = KeyText(keyStore, "service-api");
    if (!apiKey) return engine::Failure("the service keys could not be made: " + apiKey.Error());
    auto gameKey = KeyText(keyStore, "service-game-server");
    if (!gameKey) return engine::Failure("the service keys could not be made: " + gameKey.Error());
    Settings settings;
    settings.ApiKey = std::move(*apiKey);
    settings.GameServerKey = std::move(*gameKey);
    settings.Database = Database(folder);
    return settings;
}

}  // namespace service
