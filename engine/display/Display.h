#pragma once
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/display/Forward.h"

namespace engine {

// The picture of a run: the renderer (engine::UIRenderer) that paints the UI at each frame's end
// and, when there is a display, the desktop window (engine::Window) that shows it and feeds it
// the pointer and the keys. Both live in a module of their own, libbrivane-display.so, with the
// painting, font and windowing libraries they need; only a run with a picture loads it, so a
// headless run maps none of them. Once loaded, the module stays mapped: the libraries under it
// are not made to be unloaded.
//
//     auto display = engine::Display::OpenWindow("Brivane Results");   // failed: run headless
//     engine::FrameLoop loop;
//     loop.SetInput([&] { return (*display)->PollEvents(); }, (*display)->WakesTheLoop());
//     while (!engine::Application::isQuitRequested())
//         if (loop.RunOnce()) (*display)->Present();
class Display {
public:
    // The renderer in a window; fails with the reason when no display is named in the
    // environment, the module cannot be loaded or the window does not open.
    static Result<std::unique_ptr<Display>> OpenWindow(const std::string& title);
    // The renderer alone, for a screenshot of a run without a window.
    static Result<std::unique_ptr<Display>> Offscreen();
    // Whether the environment names a display server for a window (DISPLAY, WAYLAND_DISPLAY,
    // or SDL_VIDEODRIVER for one of SDL's own drivers).
    static bool Named();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool hasWindow() const;
    // The window's events since the last call (see Window::PollEvents); true when there was one.
    bool PollEvents();
    // Whether a window event wakes the engine's reactor; otherwise a waiting loop must poll.
    bool WakesTheLoop() const;
    // Shows the window the last painted frame, or what of it changed, when the renderer painted
    // a new one or the window lost its picture; true when the frame was a new one.
    bool Present();
    // The last drawn frame (one drawn now, if there is none yet) as a PNG file.
    Result<void> SaveScreenshot(const std::string& path);

private:
    struct CloseModule {
        void operator()(void* handle) const;
    };
    using Module = std::unique_ptr<void, CloseModule>;
    Display(Module module, std::unique_ptr<DisplayBackend> backend);
    static Result<std::unique_ptr<Display>> Make(const char* title);

    Module m_module;  // outlives the backend, whose code it holds
    std::unique_ptr<DisplayBackend> m_backend;
};

}  // namespace engine
