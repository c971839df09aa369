#pragma once

namespace engine {

enum class KeyCode { None, Escape, Return, Backspace, Space, Tab, UpArrow, DownArrow, LeftArrow, RightArrow };

// Keys, as the test or the runner presses them. A key pressed now reads as down for the whole
// of the next frame that begins (Android's back key is Escape):
//
//     engine::Input::PressKey(engine::KeyCode::Escape);
//     engine::Engine::Tick(1.0 / 60);   // Update sees GetKeyDown(KeyCode::Escape) == true
//     engine::Engine::Tick(1.0 / 60);   // and now false again
class Input {
public:
    static bool GetKeyDown(KeyCode key);
    static void PressKey(KeyCode key);
};

}  // namespace engine
