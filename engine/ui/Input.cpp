#include "engine/ui/Input.h"

#include <cstdint>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// The frame in which each pressed key reads as down.
std::map<KeyCode, int64_t>& DownFrames() {
    static std::map<KeyCode, int64_t> frames;
    return frames;
}

}  // namespace

bool Input::GetKeyDown(KeyCode key) {
    auto& frames = DownFrames();
    auto it = frames.find(key);
    return it != frames.end() && it->second == Time::frameCount();
}

void Input::PressKey(KeyCode key) {
    // Frame numbers start again after a reset; a press from before it must not come back.
    static bool hooked = [] {
        Engine::AddResetHook([] { DownFrames().clear(); });
        return true;
    }();
    (void)hooked;
    DownFrames()[key] = Time::frameCount() + 1;
}

}  // namespace engine
