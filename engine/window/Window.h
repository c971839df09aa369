#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/Vector.h"
#include "engine/image/Color.h"
#include "engine/render/Forward.h"

namespace engine {

// A desktop window that shows the simulated phone screen and feeds its input to the UI
// (see WindowInput). It opens portrait, with the screen's aspect, as large as fits on the
// display; a resized window keeps the aspect with bars. While it is open, it is the desktop's
// clipboard for engine::Clipboard. The runner presents each drawn frame (what changed of it)
// and hands the window's events to the frame loop, which polls them before it waits; on X11 and
// Wayland the display connection is watched by the engine's reactor, so an event wakes a loop
// that is waiting:
//
//     auto window = engine::Window::TryOpen("Brivane Results");   // failed: run headless
//     engine::FrameLoop loop;
//     loop.SetInput([&] { return (*window)->PollEvents(); }, (*window)->WakesTheLoop());
//     while (!engine::Application::isQuitRequested())
//         if (loop.RunOnce()) (*window)->Present(renderer.frame(), renderer.TakeDamage());
class Window {
public:
    // Fails with the reason when there is no display to open a window on. The windowless
    // drivers (SDL's "offscreen" and "dummy") count as a display only when asked for by name in
    // SDL_VIDEODRIVER, as tests do.
    static Result<std::unique_ptr<Window>> TryOpen(const std::string& title);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Shows the frame, scaled to the window; an empty frame shows black.
    void Present(const FrameBuffer& frame);
    // Shows again only the `changed` parts of the frame (screen pixels, origin at the
    // bottom-left, as UIRenderer::TakeDamage gives them), or all of it when the window lost its
    // picture or nothing is named.
    void Present(const FrameBuffer& frame, const std::vector<Rect>& changed);
    // The colour the window shows at a point of its own pixels (origin at the upper-left).
    Color32 ShownPixel(int x, int y) const;
    // Whether the window lost what it showed (opened, uncovered, resized) since the last
    // Present, so that an unchanged frame must be shown again.
    bool damaged() const;
    // Delivers what happened since the last call: left-button (or touch) presses, moves
    // while it is held and releases, the wheel, keys, typed text, and a close of the window, which asks the
    // application to quit. True when there was any event.
    bool PollEvents();
    // Whether an event arriving wakes the engine's reactor (the display connection is watched);
    // otherwise a waiting loop must poll.
    bool WakesTheLoop() const;
    // In window points, which pointer positions use.
    Vector2 size() const;

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
