#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/device/DeviceProfile.h"

namespace engine {

// A fresh data folder, cache folder and downloads folder for one test: the device profile
// points at them while the object lives and is reset to its defaults afterwards.
class TempDataFolder {
public:
    TempDataFolder() {
        auto base = std::filesystem::temp_directory_path() / "brivane-test-XXXXXX";
        std::string pattern = base.string();
        m_root = ::mkdtemp(pattern.data()) ? pattern : std::string();
        DeviceProfile::Reset();
        DeviceProfile::Current().persistentDataPath = data();
        DeviceProfile::Current().temporaryCachePath = cache();
        DeviceProfile::Current().downloadsPath = downloads();
    }
    ~TempDataFolder() {
        DeviceProfile::Reset();
        std::error_code ec;
        if (!m_root.empty()) std::filesystem::remove_all(m_root, ec);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    std::string data() const { return m_root + "/data"; }
    std::string cache() const { return m_root + "/cache"; }
    std::string downloads() const { return m_root + "/downloads"; }
    std::string root() const { return m_root; }

private:
    std::string m_root;
};

}  // namespace engine
