#pragma once
#include "engine/device/DeviceTypes.h"

namespace engine {

// The platform's location service as the app finds it without starting it: the last fix the
// device profile holds (all zeros without one) and a stopped service.
class LocationService {
public:
    static LocationInfo lastData();
    static LocationServiceStatus status();
    static bool isEnabledByUser();
};

}  // namespace engine
