/*
 * Answers each screen query from the current device profile at the time of the call, caching
 * nothing.
 */
#include "engine/device/Screen.h"

#include "engine/device/DeviceProfile.h"

namespace engine {

int Screen::width() {
    return DeviceProfile::Current().screenWidth;
}
int Screen::height() {
    return DeviceProfile::Current().screenHeight;
}
ScreenOrientation Screen::orientation() {
    return DeviceProfile::Current().orientation;
}

}  // namespace engine
