#pragma once
// Internal to engine_device: what the stand-ins recorded is cleared by Engine::Reset, so every
// test starts from a fresh device. The profile itself stays (DeviceProfile::Reset restores it).

namespace engine {

// Registers the reset hook once; each stand-in calls it when it first records something.
void RegisterDeviceReset();

}  // namespace engine
