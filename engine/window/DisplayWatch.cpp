#include "engine/window/DisplayWatch.h"

#include <unistd.h>

#include <boost/asio/posix/stream_descriptor.hpp>

#include "engine/net/websocket/IoContext.h"

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <SDL_syswm.h>
#include <wayland-client-core.h>

namespace engine {

namespace {

int DisplayDescriptor(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return -1;
    switch (info.subsystem) {
        case SDL_SYSWM_X11:
            return XConnectionNumber(info.info.x11.display);
        case SDL_SYSWM_WAYLAND:
            return wl_display_get_fd(info.info.wl.display);
        default:
            return -1;
    }
}

}  // namespace

struct DisplayWatch::Impl {
    // A copy of the descriptor: the stream closes its own, the display keeps the original.
    explicit Impl(int fd) : descriptor(IoContext::Get().Native(), ::dup(fd)) {}
    boost::asio::posix::stream_descriptor descriptor;
    bool armed = false;
};

std::unique_ptr<DisplayWatch> DisplayWatch::For(SDL_Window* window) {
    const int fd = window ? DisplayDescriptor(window) : -1;
    if (fd < 0) return nullptr;
    return std::unique_ptr<DisplayWatch>(new DisplayWatch(fd));
}

DisplayWatch::DisplayWatch(int fd) : m_impl(std::make_shared<Impl>(fd)) {}

DisplayWatch::~DisplayWatch() {
    boost::system::error_code ignored;
    m_impl->descriptor.cancel(ignored);
}

void DisplayWatch::Arm() {
    if (m_impl->armed) return;
    m_impl->armed = true;
    // The handler holds the state: a cancelled wait may complete after the watch is gone.
    m_impl->descriptor.async_wait(boost::asio::posix::stream_descriptor::wait_read,
                                  [impl = m_impl](boost::system::error_code) { impl->armed = false; });
}

}  // namespace engine
