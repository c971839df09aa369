/*
 * Adapts the engine's SignalR connection to the HubClient interface. The constructor passes each
 * connection notification on as the matching HubClient event, with this object in place of the
 * connection. On and Send look the hub up by name and leave the connection alone when it was not
 * declared at construction.
 */
#include "net/HubConnectionClient.h"

#include <utility>

#include "engine/core/Log.h"

HubConnectionClient::HubConnectionClient(std::string uri, std::vector<std::string> hubNames)
    : m_connection(std::move(uri), std::move(hubNames)) {
    // The connection is a member, so it and its subscriptions go before this object does.
    m_connection.OnConnected += [this](engine::HubConnection&) { OnConnected.Raise(*this); };
    m_connection.OnClosed += [this](engine::HubConnection&) { OnClosed.Raise(*this); };
    m_connection.OnError +=
        [this](engine::HubConnection&, const std::string& error) { OnError.Raise(*this, error); };
    m_connection.OnReconnecting += [this](engine::HubConnection&) { OnReconnecting.Raise(*this); };
    m_connection.OnReconnected += [this](engine::HubConnection&) { OnReconnected.Raise(*this); };
    m_connection.OnStateChanged +=
        [this](engine::HubConnection&, engine::ConnectionStates previous, engine::ConnectionStates next) {
            OnStateChanged.Raise(*this, previous, next);
        };
}

void HubConnectionClient::On(std::string_view hub, std::string_view method, ClientMethod handler) {
    engine::Hub* proxy = m_connection.GetHub(hub);
    if (!proxy) {
        engine::Log::Error("HubConnectionClient: no hub " + std::string(hub) + " was declared");
        return;
    }
    // The wrapper drops the Hub argument, which HubClient handlers do not take, and owns the
    // handler, so it lives as long as the registration.
    proxy->On(method, [handler = std::move(handler)](engine::Hub&, const engine::HubMethodCall& call) {
        handler(call);
    });
}

void HubConnectionClient::Send(std::string_view hub, std::string method,
                               std::vector<engine::HubValue> arguments) {
    // A call to an undeclared hub is dropped without a log line, unlike in On.
    if (engine::Hub* proxy = m_connection.GetHub(hub)) proxy->Call(std::move(method), std::move(arguments));
}
