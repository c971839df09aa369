#pragma once
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/signalr/HubClients.h"

namespace service::signalr {

// The caller of one hub method: its connection and the caller state the client sent,
// which the method may change (changes go back to the client with the result).
struct HubCall {
    const std::string& ConnectionId;
    boost::json::object& State;
};

// What a hub method returns: nothing, a value, or an error the caller sees as a hub error.
struct HubOutcome {
    std::optional<boost::json::value> Result;
    std::optional<std::string> Error;
    std::optional<boost::json::value> ErrorData;

    static HubOutcome Void() { return {}; }
    static HubOutcome Return(boost::json::value value) {
        return {std::move(value), std::nullopt, std::nullopt};
    }
    static HubOutcome Fail(std::string message, std::optional<boost::json::value> data = std::nullopt) {
        return {std::nullopt, std::move(message), std::move(data)};
    }
};

using HubMethod = std::function<HubOutcome(HubCall&, const boost::json::array& args)>;

// A hub: a name, methods chosen by name (any case) and argument count, and the connection
// lifecycle. Derive from it, register methods with On, and push through Clients().
//
//     class ChatHub : public Hub {
//     public:
//         ChatHub() : Hub("ChatHub") { On("Send", 1, [this](HubCall& c, auto& a) { ... }); }
//     };
class Hub {
public:
    explicit Hub(std::string name);
    virtual ~Hub() = default;
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    const std::string& Name() const { return m_name; }
    const HubMethod* FindMethod(std::string_view name, std::size_t arity) const;

    // The server a hub is added to gives it its clients; a hub driven alone (fuzzing) is
    // given stand-ins here instead.
    void UseClients(HubClients& clients) { m_clients = &clients; }

    virtual void OnConnected(const std::string& /*connectionId*/) {}
    virtual void OnReconnected(const std::string& /*connectionId*/) {}
    virtual void OnDisconnected(const std::string& /*connectionId*/, bool /*stopCalled*/) {}

protected:
    void On(std::string_view name, std::size_t arity, HubMethod method);
    // Valid once the hub has been added to a server.
    HubClients& Clients() { return *m_clients; }

private:
    friend class HubServer;

    std::string m_name;
    std::map<std::string, std::vector<std::pair<std::size_t, HubMethod>>, std::less<>> m_methods;
    HubClients* m_clients = nullptr;
};

std::string ToLower(std::string_view text);

}  // namespace service::signalr
