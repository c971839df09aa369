#pragma once
#include <memory>

struct SDL_Window;

namespace engine {

// Watches a window's display connection on the engine's reactor, so that an event for the
// window wakes a loop that waits. A wait ends when the connection has data; Arm() starts the
// next one, once the events were polled (armed earlier, it would find the same data at once).
class DisplayWatch {
public:
    // Null when the video driver has no connection to watch (only X11 and Wayland have one).
    static std::unique_ptr<DisplayWatch> For(SDL_Window* window);
    ~DisplayWatch();
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

    void Arm();

private:
    struct Impl;
    explicit DisplayWatch(int fd);
    std::shared_ptr<Impl> m_impl;
};

}  // namespace engine
