#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "service/http/HttpServer.h"
#include "service/signalr/HubServer.h"
#include "tests/support/ServerThread.h"

namespace service::testing {

// A hub that knows nothing of markets, for testing the server on its own.
// Send(text) pushes addMessage(text) to all; Echo(x) returns x; Join(group) and
// ToGroup(group, text) use groups; Fail() is a hub error with data; Throw() fails inside;
// Remember() sets caller state "b" = 2. Lifecycle steps are recorded as "connected:<id>",
// "reconnected:<id>", "disconnected:<id>:<stopCalled>"; a disconnect also pushes
// left(id, stopCalled) to every connection still there.
class ChatHub : public signalr::Hub {
public:
    ChatHub();

    void OnConnected(const std::string& id) override { events.push_back("connected:" + id); }
    void OnReconnected(const std::string& id) override { events.push_back("reconnected:" + id); }
    // Also tells everyone left, so that a test can wait for a drop on a socket.
    void OnDisconnected(const std::string& id, bool stopCalled) override;
    signalr::HubClients& clients() { return Clients(); }

    std::vector<std::string> events;
};

// The hub server with ChatHub on a loopback port, run on its own thread like the service.
class ChatServer {
public:
    explicit ChatServer(signalr::HubServerSettings settings = {});
    ~ChatServer();

    unsigned short port() const { return m_port; }
    // Runs `step` on the server's thread and waits for it.
    void Run(const std::function<void(signalr::HubServer&, ChatHub&)>& step);
    std::vector<std::string> Events();
    std::size_t ConnectionCount();

private:
    testsupport::ServerThread m_thread;
    std::shared_ptr<signalr::HubServer> m_hubs;
    std::shared_ptr<ChatHub> m_hub;
    std::shared_ptr<http::HttpServer> m_http;
    unsigned short m_port = 0;
};

}  // namespace service::testing
