/*
 * Turns window events into calls on the UI's static classes and keeps no state of its own. Pointer
 * positions are mapped through WindowLayout, using the current Screen size and the window size
 * passed with the call, before EventSystem gets them. With no text field focused, navigation keys
 * go to KeyboardFocus first; a key that is not used up there goes on to Input, and then edits the
 * field that is focused by that time.
 */
#include "engine/window/WindowInput.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/device/Application.h"
#include "engine/device/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/window/WindowLayout.h"

namespace engine {

namespace {

Vector2 ScreenPoint(Vector2 windowPoint, Vector2 windowSize) {
    Vector2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    return WindowLayout::ToScreen(windowPoint, screen, windowSize);
}

// A click's wobble is the hand's, in the window's pixels, however small the screen shows.
void SetDragThreshold(Vector2 windowSize) {
    Vector2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    const Rect shown = WindowLayout::Viewport(screen, windowSize);
    // A 1080-pixel-wide screen shown 540 wide gives 2, which doubles the threshold below; an
    // enlarged screen gives less than 1 and keeps the base value. An empty viewport falls back to
    // 1 rather than dividing by zero.
    const float screenPerWindow = shown.width > 0 ? screen.x / shown.width : 1;
    EventSystem::SetDragThreshold(EventSystem::kDragThreshold * std::max(1.0f, screenPerWindow));
}

void DeleteLastCharacter(InputField& field) {
    std::string text = field.text();
    if (text.empty()) return;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to remove a whole code point: for "aé"
    // (61 C3 A9) end goes from 2 to 1, leaving "a".
    size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.erase(end);
    field.SetText(std::move(text));
}

}  // namespace

void WindowInput::PointerDown(Vector2 windowPoint, Vector2 windowSize) {
    SetDragThreshold(windowSize);
    EventSystem::PointerDown(ScreenPoint(windowPoint, windowSize));
}

void WindowInput::PointerMove(Vector2 windowPoint, Vector2 windowSize) {
    EventSystem::PointerMove(ScreenPoint(windowPoint, windowSize));
}

void WindowInput::PointerUp(Vector2 windowPoint, Vector2 windowSize) {
    EventSystem::PointerUp(ScreenPoint(windowPoint, windowSize));
}

void WindowInput::Scroll(Vector2 windowPoint, Vector2 windowSize, Vector2 notches) {
    if (notches.x != 0 || notches.y != 0) EventSystem::Scroll(ScreenPoint(windowPoint, windowSize), notches);
}

void WindowInput::KeyDown(KeyCode key, bool shift) {
    if (key == KeyCode::None) return;
    // Tab and the arrows end here even if the focus stays put; Return, Space and Escape go on to
    // Input when KeyboardFocus declines them.
    if (!InputField::focused()) {
        switch (key) {
            case KeyCode::Tab:
                return KeyboardFocus::Move(shift ? FocusMove::Previous : FocusMove::Next);
            case KeyCode::LeftArrow:
                return KeyboardFocus::Move(FocusMove::Previous);
            case KeyCode::RightArrow:
                return KeyboardFocus::Move(FocusMove::Next);
            case KeyCode::UpArrow:
                return KeyboardFocus::Move(FocusMove::Up);
            case KeyCode::DownArrow:
                return KeyboardFocus::Move(FocusMove::Down);
            case KeyCode::Return:
            case KeyCode::Space:
                if (KeyboardFocus::Press()) return;
                break;
            case KeyCode::Escape:
                if (KeyboardFocus::Cancel()) return;
                break;
            default:
                break;
        }
    }
    Input::PressKey(key);
    // Asked again after PressKey, so the edits apply to the field focused now.
    InputField* field = InputField::focused();
    if (!field) return;
    if (key == KeyCode::Return) EventSystem::Submit();
    if (key == KeyCode::Backspace) DeleteLastCharacter(*field);
}

void WindowInput::TypeText(std::string_view text) {
    if (!text.empty()) EventSystem::TypeText(std::string(text));
}

void WindowInput::CloseRequested() {
    Application::Quit(0);
}

void WindowInput::Backgrounded(bool background) {
    Engine::SetApplicationPaused(background);
}

}  // namespace engine
