/*
 * Blocks the loop until work or a wake-up arrives, through the installed reactor or, without one,
 * a plain poll on an eventfd. Wake() writes to that descriptor, which is created once on demand
 * and shared by both paths.
 */
#include "engine/core/Reactor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

Reactor* s_installed = nullptr;
std::atomic<int> s_wakeFd{-1};

// Waits on the wake descriptor alone: the loop's sleep while no reactor is installed.
std::size_t Sleep(double seconds) {
    pollfd entry{Reactor::WakeDescriptor(), POLLIN, 0};
    // Rounds up so that a short wait does not become a busy loop: 0.0004 s gives 1 ms, not 0. The
    // cap keeps the value within int.
    const int ms = seconds <= 0 ? 0 : static_cast<int>(std::min(std::ceil(seconds * 1000), 2e9));
    if (::poll(&entry, 1, ms) <= 0) return 0;
    Reactor::ClearWake();
    return 1;
}

}  // namespace

std::size_t Reactor::Run(double seconds) {
    return s_installed ? s_installed->RunHandlers(seconds) : Sleep(seconds);
}

void Reactor::Wake() {
    const int fd = s_wakeFd.load(std::memory_order_relaxed);
    if (fd < 0) return;
    const std::uint64_t one = 1;
    // write() is async-signal-safe; a full counter already means "wake".
    [[maybe_unused]] ssize_t written = ::write(fd, &one, sizeof one);
}

int Reactor::WakeDescriptor() {
    int fd = s_wakeFd.load();
    if (fd >= 0) return fd;
    const int made = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // If another thread published first, the exchange fails and loads its descriptor into fd, so
    // the spare is closed.
    if (s_wakeFd.compare_exchange_strong(fd, made)) return made;
    ::close(made);
    return fd;
}

void Reactor::ClearWake() {
    std::uint64_t count = 0;
    while (::read(WakeDescriptor(), &count, sizeof count) > 0) {
    }
}

void Reactor::Install(Reactor* reactor) {
    // Wake() does nothing until the descriptor exists, so it is made before the reactor is
    // published.
    WakeDescriptor();
    s_installed = reactor;
}

void Reactor::Uninstall(Reactor* reactor) {
    if (s_installed == reactor) s_installed = nullptr;
}

}  // namespace engine
