#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/signalr/HubValue.h"

namespace engine {

class HubConnection;

// A call of a client method pushed by the server.
struct HubMethodCall {
    std::string Hub;
    std::string Method;
    std::vector<HubValue> Arguments;
};

// Why a hub-method call failed: a failure the server reported (IsHubException when the hub
// method threw one on purpose, with its Data), or the connection going away first.
struct HubError {
    std::string Message;
    bool IsHubException = false;
    HubValue Data;
};

// The proxy of one server hub on a HubConnection, which owns it. Client methods are matched by
// name without regard to case, as the server spells them as it likes.
class Hub {
public:
    using ClientMethod = std::function<void(Hub& hub, const HubMethodCall& call)>;
    using ResultCallback = std::function<void(const HubValue& result)>;  // null for void methods
    using ErrorCallback = std::function<void(const HubError& error)>;
    using ProgressCallback = std::function<void(const HubValue& progress)>;

    // Only a HubConnection makes hubs.
    class Key {
        friend class HubConnection;
        Key() = default;
    };
    Hub(Key, HubConnection& connection, std::string name);
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    const std::string& Name() const { return m_name; }
    // Hub names, like method names, are compared without regard to case.
    bool HasName(std::string_view name) const;
    HubConnection& Connection() { return m_connection; }

    // Registers the handler of a client method, replacing one of the same name.
    void On(std::string_view method, ClientMethod handler);
    void Off(std::string_view method);
    const ClientMethod* Handler(std::string_view method) const;

    // Invokes a hub method over the connection. Exactly one of onResult and onError runs later,
    // from the frame loop; onProgress runs for each progress report before that. Returns false
    // when the call could not be sent (onError then tells why).
    bool Call(std::string method, std::vector<HubValue> arguments = {}, ResultCallback onResult = {},
              ErrorCallback onError = {}, ProgressCallback onProgress = {});

    // The caller state sent with every call and updated by the server's replies.
    HubValue GetState(std::string_view key) const;
    void SetState(std::string key, HubValue value);
    const std::vector<std::pair<std::string, HubValue>>& State() const { return m_state; }

private:
    HubConnection& m_connection;
    std::string m_name;
    std::vector<std::pair<std::string, ClientMethod>> m_methods;
    std::vector<std::pair<std::string, HubValue>> m_state;
};

}  // namespace engine
