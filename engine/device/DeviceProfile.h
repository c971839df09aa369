#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/device/DeviceTypes.h"
#include "engine/time/CultureInfo.h"

namespace engine {

// Which phone the desktop simulates. Application, SystemInfo, Screen, LocationService, Dns
// and the Android bridge read Current() on every call, so a test (or the runner) changes a
// fact at run time by assigning a member, e.g.
//
//     DeviceProfile::Current().internetReachability = NetworkReachability::NotReachable;
//
// A settings file holds a JSON object with any of the member names below; members it leaves
// out keep their defaults, unknown members are ignored.
struct DeviceProfile {
    RuntimePlatform platform = RuntimePlatform::Android;
    int screenWidth = 1080;
    int screenHeight = 2340;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    // The version text the app compares as a decimal number, so it is major.minor; this
    // build's own unless a profile simulates another.
    std::string version = BuildVersion();
    std::string identifier = "com.brivane.results";
    std::string installerName;  // empty: sideloaded
    int apiLevel = 30;
    NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string deviceModel = "Simulated Android Phone";
    std::string deviceName = "Android Phone";
    std::string operatingSystem = "Android OS 11 / API-30";
    // Empty: an identifier generated on first use and kept in the data folder.
    std::string deviceUniqueIdentifier;
    std::optional<LocationInfo> location;  // none: no fix
    // Addresses the resolver gives for the device's own host name; none: ask the real resolver.
    std::optional<std::vector<std::string>> hostAddresses;
    // Empty: $XDG_DATA_HOME/brivane and $XDG_CACHE_HOME/brivane (or their ~/.local defaults).
    std::string persistentDataPath;
    std::string temporaryCachePath;
    // Where what the user shares or exports is saved for them on the desktop; empty: nowhere (a
    // share is only recorded). The runner makes it the app's folder in the desktop's downloads
    // folder (Application::DesktopDownloadsFolder) unless the profile names one.
    std::string downloadsPath;
    // Whether Application::OpenURL hands addresses to the desktop's xdg-open.
    bool allowOpenURL = false;
    // The phone's "remove animations" setting: what would blink or move stands still. None: as
    // the desktop prefers, which the runner asks at start (Application::DesktopPrefersReducedMotion).
    std::optional<bool> reduceMotion;
    // The phone's language settings, which the runner makes the current culture. In a file:
    // a known name ("" invariant, "en-US"), or an object over the invariant culture, e.g.
    // {"name": "de-DE", "decimalSeparator": ",", "groupSeparator": ".", "dateSeparator": ".",
    //  "timeSeparator": ":", "amDesignator": "vorm.", "pmDesignator": "nachm."}.
    CultureInfo culture = CultureInfo::InvariantCulture();

    static DeviceProfile& Current();
    // The version this build was made as: the project's version.
    static const char* BuildVersion();
    static void Reset() { Current() = DeviceProfile{}; }

    // The defaults overlaid with the members of a JSON object, or the reason it cannot be.
    static Result<DeviceProfile> FromJson(std::string_view json);
    static Result<DeviceProfile> FromFile(const std::string& path);
};

}  // namespace engine
