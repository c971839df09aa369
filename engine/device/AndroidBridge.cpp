/*
 * Holds the process-wide record of started intents and the activity object of the simulated
 * bridge. Starting an activity appends a copy of the intent, and readers get a reference to the
 * live list, so clearing the records empties what they see.
 */
#include "engine/device/AndroidBridge.h"

#include "engine/device/AndroidJavaState.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/DeviceReset.h"

namespace engine {

namespace {
std::vector<AndroidIntent> s_started;
}

void RequireAndroid() {
    if (DeviceProfile::Current().platform != RuntimePlatform::Android)
        throw AndroidJavaException(
            "java.lang.UnsupportedOperationException: the Java bridge runs only on Android");
}

void RecordStartedActivity(const AndroidIntent& intent) {
    RegisterDeviceReset();

    s_started.push_back(intent);
}

AndroidJavaObject AndroidBridge::CurrentActivity() {
    RequireAndroid();
    // Made on the first call and shared by the later ones, so each returned wrapper refers to the
    // same activity state.
    static JavaHandle s_activity = [] {
        auto h = std::make_shared<JavaObjectState>();
        h->className = kActivityClass;
        return h;
    }();
    return AndroidJavaObject::FromHandle(s_activity);
}

const std::vector<AndroidIntent>& AndroidBridge::startedActivities() {
    return s_started;
}

void AndroidBridge::ClearRecords() {
    s_started.clear();
}

}  // namespace engine
