/*
 * Registers one hook with the engine's reset that clears the state the simulated device gathers
 * while the app runs, and puts back the run-in-background flag and sleep timeout.
 */
#include "engine/device/DeviceReset.h"

#include "engine/core/Engine.h"
#include "engine/device/AndroidBridge.h"
#include "engine/device/Application.h"
#include "engine/device/AudioSource.h"
#include "engine/device/FB.h"
#include "engine/device/NativeShare.h"
#include "engine/device/PushMessaging.h"
#include "engine/device/Screen.h"

namespace engine {

void RegisterDeviceReset() {
    // The function-local static is initialized on the first call only, so later calls add no
    // second hook.
    static Engine::HookId s_hook = Engine::AddResetHook([] {
        Application::ClearRecords();
        Application::runInBackground = false;
        Screen::sleepTimeout = SleepTimeout::SystemSetting;
        AndroidBridge::ClearRecords();
        NativeShare::ClearRecords();
        FB::Reset();
        PushMessaging::ClearPending();
        AudioSource::ClearRecords();
    });
    (void)s_hook;
}

}  // namespace engine
