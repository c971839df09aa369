#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace service::signalr {

// One hub message on its way between the nodes of a farm: whom it is for, and the client-method
// call to deliver. Every node delivers it to the connections it holds that it is for.
struct BackplaneMessage {
    enum class To { Connection, Group, All };
    // The backplane's number for it: the same on every node, rising in the order messages were
    // published. Connections' message ids (the cursor a client resumes from) are these numbers,
    // so that a client resumes through any node.
    std::uint64_t id = 0;
    To to = To::All;
    std::string target;  // the connection id, or the group's server-wide name
    std::string hub;     // lower case: only connections that named the hub hear it
    std::string payload;
};

// The scale-out of a HubServer: what its hubs send goes out once to every node (this one too),
// in the order it was sent, and comes back to each as Deliver. Without one, a server delivers to
// its own connections directly.
class Backplane {
public:
    using Deliver = std::function<void(const BackplaneMessage&)>;
    // Messages after an id, oldest first; nothing when the backplane no longer holds all of them.
    using Recent = std::function<void(std::optional<std::vector<BackplaneMessage>>)>;

    virtual ~Backplane() = default;
    // Starts hearing messages; `deliver` runs on the server's executor for each, in order.
    virtual void Start(Deliver deliver) = 0;
    virtual void Publish(BackplaneMessage message) = 0;
    // The number of the newest message this node has heard: where a new connection starts.
    virtual std::uint64_t Position() const = 0;
    virtual void Since(std::uint64_t id, Recent recent) = 0;
    virtual void Stop() = 0;
};

}  // namespace service::signalr
