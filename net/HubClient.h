#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/net/signalr/ConnectionStates.h"
#include "engine/net/signalr/Hub.h"

// What the hub connection component needs of a SignalR client: one connection to one address
// with a fixed list of hubs. The engine's client serves it (HubConnectionClient); tests put a
// scripted client in its place to reach states a real server does not produce on demand.
// Notifications and client-method calls arrive on the frame thread.
class HubClient {
public:
    using ClientMethod = std::function<void(const engine::HubMethodCall& call)>;

    HubClient() = default;
    HubClient(const HubClient&) = delete;
    HubClient& operator=(const HubClient&) = delete;
    virtual ~HubClient() = default;

    engine::Event<HubClient&> OnConnected;
    engine::Event<HubClient&> OnClosed;
    engine::Event<HubClient&, const std::string&> OnError;
    engine::Event<HubClient&> OnReconnecting;
    engine::Event<HubClient&> OnReconnected;
    engine::Event<HubClient&, engine::ConnectionStates, engine::ConnectionStates> OnStateChanged;

    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void Reconnect() = 0;
    virtual engine::ConnectionStates State() const = 0;
    virtual const std::string& Uri() const = 0;

    // Registers the handler of a client method of `hub`, replacing one of the same name.
    virtual void On(std::string_view hub, std::string_view method, ClientMethod handler) = 0;
    // Calls a hub method without waiting for a result: the service answers, if at all, by
    // calling a client method. A call the connection cannot carry is dropped.
    virtual void Send(std::string_view hub, std::string method, std::vector<engine::HubValue> arguments) = 0;
};
