#pragma once
#include <string>

namespace engine {

class SystemInfo {
public:
    // The profile's identifier, or one generated on first use (32 lower-case hex digits) and
    // kept in the data folder so every later run reports the same one.
    static std::string deviceUniqueIdentifier();
    static std::string deviceModel();
    static std::string deviceName();
    static std::string operatingSystem();
};

}  // namespace engine
