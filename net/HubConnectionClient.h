#pragma once
#include <string>
#include <vector>

#include "engine/net/signalr/HubConnection.h"
#include "net/HubClient.h"

// The engine's classic SignalR client behind the hub connection component.
class HubConnectionClient final : public HubClient {
public:
    HubConnectionClient(std::string uri, std::vector<std::string> hubNames);

    void Open() override { m_connection.Open(); }
    void Close() override { m_connection.Close(); }
    void Reconnect() override { m_connection.Reconnect(); }
    engine::ConnectionStates State() const override { return m_connection.State(); }
    const std::string& Uri() const override { return m_connection.Uri(); }
    void On(std::string_view hub, std::string_view method, ClientMethod handler) override;
    void Send(std::string_view hub, std::string method, std::vector<engine::HubValue> arguments) override;

    // For settings of the engine's client (a fixed transport, extra headers).
    engine::HubConnection& connection() { return m_connection; }

private:
    engine::HubConnection m_connection;
};
