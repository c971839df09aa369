/*
 * Reports the simulated device's identity from the current profile. Only the unique identifier can
 * come from elsewhere: with none in the profile, it is read from a file in the data folder, or
 * generated and written there, then cached.
 */
#include "engine/device/SystemInfo.h"

#include <cctype>
#include <random>

#include "engine/device/Application.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/File.h"

namespace engine {

namespace {

constexpr const char* kIdFile = "device_id";
constexpr size_t kIdLength = 32;

// Accepts upper-case digits too, though NewIdentifier writes lower case. The length must match
// exactly, so a trailing newline (33 characters) fails.
bool IsIdentifier(std::string_view text) {
    if (text.size() != kIdLength) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string NewIdentifier() {
    std::random_device random;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    while (id.size() < kIdLength) {
        // One 32-bit draw gives eight digits, lowest four bits first, so 32 digits take four
        // draws.
        unsigned bits = random();
        for (int i = 0; i < 8 && id.size() < kIdLength; ++i, bits >>= 4) id += kHex[bits & 0xF];
    }
    return id;
}

}  // namespace

std::string SystemInfo::deviceUniqueIdentifier() {
    const auto& configured = DeviceProfile::Current().deviceUniqueIdentifier;
    if (!configured.empty()) return configured;

    // Cached per data folder, so a test that moves the folder sees that folder's identifier.
    static std::string s_folder, s_id;
    std::string folder = Application::persistentDataPath();
    // A configured identifier has already returned above, so this cache never hides a profile
    // change.
    if (folder == s_folder && !s_id.empty()) return s_id;

    std::string path = Path::Combine(folder, kIdFile);
    std::string id = File::ReadAllText(path).ValueOr("");
    if (!IsIdentifier(id)) {
        id = NewIdentifier();
        File::WriteAllText(path, id);  // a failed write only costs a new identifier next run
    }
    // Folder and identifier are stored together, even after a failed write, so the identifier
    // stays stable while the folder does.
    s_folder = folder;
    s_id = id;
    return id;
}

std::string SystemInfo::deviceModel() {
    return DeviceProfile::Current().deviceModel;
}
std::string SystemInfo::deviceName() {
    return DeviceProfile::Current().deviceName;
}
std::string SystemInfo::operatingSystem() {
    return DeviceProfile::Current().operatingSystem;
}

}  // namespace engine
