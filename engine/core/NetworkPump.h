#pragma once
#include <functional>

namespace engine {

// Network subsystems (the HTTP multi handle, the Asio context) register a non-blocking poll
// here; the frame loop calls every poll once per frame, so their completions run on the
// frame thread and nothing above the engine ever sees another thread.
class NetworkPump {
public:
    using Id = int;
    static Id Add(std::function<void()> poll);
    static void Remove(Id id);
    static void PollAll();
};

}  // namespace engine
