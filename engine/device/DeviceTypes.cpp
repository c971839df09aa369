/*
 * Converts device enums to the names of their members and back. One table per enum serves both
 * directions, so the two spellings cannot drift apart. The public overloads only pick the table;
 * two templates do the linear search.
 */
#include "engine/device/DeviceTypes.h"

#include <array>
#include <utility>

namespace engine {

namespace {

// Rows are matched by value, not by position, so their order need not follow the enum's.
template <class E, size_t N>
using NameTable = std::array<std::pair<E, std::string_view>, N>;

// The count must equal the number of rows. A larger one still compiles but leaves
// value-initialized rows, and empty text would then parse as the enum's first member.
constexpr NameTable<RuntimePlatform, 8> kPlatforms{{
    {RuntimePlatform::Android, "Android"},
    {RuntimePlatform::IPhonePlayer, "IPhonePlayer"},
    {RuntimePlatform::WindowsEditor, "WindowsEditor"},
    {RuntimePlatform::WindowsPlayer, "WindowsPlayer"},
    {RuntimePlatform::LinuxEditor, "LinuxEditor"},
    {RuntimePlatform::LinuxPlayer, "LinuxPlayer"},
    {RuntimePlatform::OSXEditor, "OSXEditor"},
    {RuntimePlatform::OSXPlayer, "OSXPlayer"},
}};

constexpr NameTable<NetworkReachability, 3> kReachability{{
    {NetworkReachability::NotReachable, "NotReachable"},
    {NetworkReachability::ReachableViaCarrierDataNetwork, "ReachableViaCarrierDataNetwork"},
    {NetworkReachability::ReachableViaLocalAreaNetwork, "ReachableViaLocalAreaNetwork"},
}};

constexpr NameTable<ScreenOrientation, 5> kOrientations{{
    {ScreenOrientation::Portrait, "Portrait"},
    {ScreenOrientation::PortraitUpsideDown, "PortraitUpsideDown"},
    {ScreenOrientation::LandscapeLeft, "LandscapeLeft"},
    {ScreenOrientation::LandscapeRight, "LandscapeRight"},
    {ScreenOrientation::AutoRotation, "AutoRotation"},
}};

// A value without a row comes out as its number, so a RuntimePlatform cast from 42 gives "42"
// rather than an error.
template <class E, size_t N>
std::string NameOf(const NameTable<E, N>& table, E value) {
    for (const auto& [e, name] : table)
        if (e == value) return std::string(name);
    return std::to_string(static_cast<int>(value));
}

// The match is exact and case-sensitive: "Android" parses, "android" gives nullopt. Numbers from
// NameOf's fallback do not parse back either.
template <class E, size_t N>
std::optional<E> ValueOf(const NameTable<E, N>& table, std::string_view text) {
    for (const auto& [e, name] : table)
        if (name == text) return e;
    return std::nullopt;
}

}  // namespace

std::string ToString(RuntimePlatform value) {
    return NameOf(kPlatforms, value);
}
std::string ToString(NetworkReachability value) {
    return NameOf(kReachability, value);
}
std::string ToString(ScreenOrientation value) {
    return NameOf(kOrientations, value);
}

std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view text) {
    return ValueOf(kPlatforms, text);
}
std::optional<NetworkReachability> ParseNetworkReachability(std::string_view text) {
    return ValueOf(kReachability, text);
}
std::optional<ScreenOrientation> ParseScreenOrientation(std::string_view text) {
    return ValueOf(kOrientations, text);
}

}  // namespace engine
