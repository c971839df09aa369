#pragma once
#include <cstddef>

namespace engine {

// What the real-clock loop blocks on: the I/O reactor that runs the completion handlers of every
// socket. The engine's Asio context installs itself as the reactor when it is first used; until
// then the loop only sleeps. Either way a Wake() makes a waiting Run() return at once.
class Reactor {
public:
    virtual ~Reactor() = default;

    // Runs the handlers that are ready. When none is, waits up to `seconds` for the first one
    // (0: does not wait) and runs it and those ready after it. Returns how many ran.
    static std::size_t Run(double seconds);
    // Makes a Run that is waiting return; safe from a signal handler and from any thread.
    static void Wake();
    // The descriptor that Wake() makes readable, for the installed reactor to watch; it
    // exists for the life of the process.
    static int WakeDescriptor();
    // Drains what Wake() wrote, once the reactor has seen it.
    static void ClearWake();

    static void Install(Reactor* reactor);
    static void Uninstall(Reactor* reactor);

protected:
    virtual std::size_t RunHandlers(double seconds) = 0;
};

}  // namespace engine
