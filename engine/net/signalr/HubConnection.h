#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/net/signalr/ConnectionStates.h"
#include "engine/net/signalr/Hub.h"

namespace engine {

// A client of the classic ASP.NET SignalR protocol with hubs.
//
// Model: Open negotiates, then tries WebSockets, server-sent events and long polling in turn
// (or only the transport set with SetTransport) until one delivers the server's init message,
// sends the start request and is Connected. A transport lost later, or silent beyond the
// keep-alive time-out, puts the connection in Reconnecting: it asks the server to resume from
// the last message id every few seconds, and gives up (Closed) after the server's disconnect
// time-out, or at once when the server refuses to resume with a client error (HTTP 4xx but 408
// and 429): such a server refuses every later attempt too, and only a new connection can work.
// Close aborts the connection on the server.
//
// Threading: everything runs on the frame thread. Notifications, client-method calls and call
// results are delivered from the network pump, never inside a call to this class, so a handler
// may call anything here, including destroying the connection.
//
//     HubConnection connection("http://127.0.0.1:5080/signalr", {"Event"});
//     connection.GetHub("Event")->On("EventResponse", [](Hub&, const HubMethodCall& call) {...});
//     connection.OnConnected += [](HubConnection& c) { c.GetHub("Event")->Call("Ping"); };
//     connection.Open();
class HubConnection {
public:
    // `uri` is the hub endpoint ("http://host/signalr"); repeated slashes in its path are read
    // as one. Every hub the connection will use is named here.
    HubConnection(std::string uri, std::vector<std::string> hubNames);
    HubConnection(const HubConnection&) = delete;
    HubConnection& operator=(const HubConnection&) = delete;
    // Drops the connection without notifying anyone.
    ~HubConnection();

    Event<HubConnection&> OnConnected;
    Event<HubConnection&> OnClosed;
    Event<HubConnection&, const std::string&> OnError;
    Event<HubConnection&> OnReconnecting;
    Event<HubConnection&> OnReconnected;
    Event<HubConnection&, ConnectionStates, ConnectionStates> OnStateChanged;

    // From Initial or Closed: starts connecting. Otherwise does nothing.
    void Open();
    // Ends the connection (Closed), telling the server when it knows of it.
    void Close();
    // Connected: drops the transport and resumes at once through Reconnecting. Initial or
    // Closed: opens. Otherwise the connection is on its way already and nothing changes.
    void Reconnect();

    ConnectionStates State() const;
    const std::string& Uri() const { return m_uri; }
    // The hub declared under `name` (any case), or null.
    Hub* GetHub(std::string_view name);

    // Restricts the connection to one transport from the next Open; nullopt tries them all.
    void SetTransport(std::optional<TransportTypes> transport);
    // The transport in use or being tried, nullopt when there is none.
    std::optional<TransportTypes> Transport() const;
    // A header sent with every request (negotiate, transports, start, send, abort).
    void SetHeader(std::string name, std::string value);
    // The server's id of the current connection, empty when there is none.
    const std::string& ConnectionId() const;

private:
    friend class Hub;
    friend class HubConnectionDriver;
    bool Invoke(Hub& hub, std::string method, std::vector<HubValue> arguments, Hub::ResultCallback onResult,
                Hub::ErrorCallback onError, Hub::ProgressCallback onProgress);

    std::string m_uri;
    std::vector<std::unique_ptr<Hub>> m_hubs;
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

}  // namespace engine
