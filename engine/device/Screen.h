#pragma once
#include "engine/device/DeviceTypes.h"

namespace engine {

struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

// The simulated screen, in pixels, from the device profile.
class Screen {
public:
    static int width();
    static int height();
    static ScreenOrientation orientation();
    // Seconds of inactivity before the screen dims, or a SleepTimeout constant.
    static inline int sleepTimeout = SleepTimeout::SystemSetting;
};

}  // namespace engine
