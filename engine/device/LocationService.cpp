/*
 * Reads the current profile on every call, so setting or clearing its location changes both the
 * fix and whether location counts as enabled.
 */
#include "engine/device/LocationService.h"

#include "engine/device/DeviceProfile.h"

namespace engine {

LocationInfo LocationService::lastData() {
    return DeviceProfile::Current().location.value_or(LocationInfo{});
}
LocationServiceStatus LocationService::status() {
    return LocationServiceStatus::Stopped;
}
bool LocationService::isEnabledByUser() {
    return DeviceProfile::Current().location.has_value();
}

}  // namespace engine
