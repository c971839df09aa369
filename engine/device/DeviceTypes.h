#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The platform the app believes it runs on. The simulated phone says Android; the other
// members exist because app code branches on them.
enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    WindowsEditor,
    WindowsPlayer,
    LinuxEditor,
    LinuxPlayer,
    OSXEditor,
    OSXPlayer
};

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

enum class LocationServiceStatus { Stopped, Initializing, Running, Failed };

// One location fix; a device without a fix reports all zeros.
struct LocationInfo {
    float latitude = 0;
    float longitude = 0;
    float altitude = 0;
    float horizontalAccuracy = 0;
    float verticalAccuracy = 0;
    double timestamp = 0;  // seconds since 1970-01-01 UTC
    bool operator==(const LocationInfo&) const = default;
};

// Member names as text ("Android", "ReachableViaLocalAreaNetwork", ...), and back.
std::string ToString(RuntimePlatform value);
std::string ToString(NetworkReachability value);
std::string ToString(ScreenOrientation value);
std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view text);
std::optional<NetworkReachability> ParseNetworkReachability(std::string_view text);
std::optional<ScreenOrientation> ParseScreenOrientation(std::string_view text);

}  // namespace engine
