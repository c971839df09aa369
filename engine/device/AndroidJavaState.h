#pragma once
// Internal to the Java bridge: the state behind a simulated Java object.
#include <string>

#include "engine/device/AndroidBridge.h"

namespace engine {

struct JavaObjectState {
    std::string className;
    bool isClass = false;  // a class reference (AndroidJavaClass), not an instance
    AndroidIntent intent;  // android.content.Intent
    std::string text;      // android.net.Uri: its address; java.io.File: its path
};

inline constexpr const char* kActivityClass = "android.app.Activity";
inline constexpr const char* kContextClass = "android.app.Application";

void RequireAndroid();
void RecordStartedActivity(const AndroidIntent& intent);

}  // namespace engine
