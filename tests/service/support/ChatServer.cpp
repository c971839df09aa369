/*
 * Builds a complete hub server in the test process and gives tests a way to look inside it. HTTP
 * requests on a loopback port go to the HubServer, which calls the ChatHub handlers, and anything
 * it does not handle gets a 404. Hub state belongs to the server's thread, so access from a test
 * goes through Run.
 */
#include "tests/service/support/ChatServer.h"

#include <stdexcept>

namespace service::testing {

namespace asio = boost::asio;
using signalr::HubCall;
using signalr::HubOutcome;

// The number passed to On equals the count of arguments its handler reads; keep the two in step
// when changing a handler.
ChatHub::ChatHub() : Hub("ChatHub") {
    On("Send", 1, [this](HubCall&, const boost::json::array& args) {
        // The argument array is passed on whole, so addMessage receives the same single text.
        Clients().All("addMessage", args);
        return HubOutcome::Void();
    });
    On("Echo", 1, [](HubCall&, const boost::json::array& args) { return HubOutcome::Return(args[0]); });
    On("Join", 1, [this](HubCall& call, const boost::json::array& args) {
        Clients().AddToGroup(call.ConnectionId, std::string(args[0].as_string()));
        return HubOutcome::Void();
    });
    On("ToGroup", 2, [this](HubCall&, const boost::json::array& args) {
        // args[0] names the group, so just args[1] is wrapped in a new array for the clients.
        Clients().Group(std::string(args[0].as_string()), "addMessage", boost::json::array{args[1]});
        return HubOutcome::Void();
    });
    On("Fail", 0, [](HubCall&, const boost::json::array&) {
        return HubOutcome::Fail("Not allowed", boost::json::object{{"code", 7}});
    });
    On("Throw", 0,
       [](HubCall&, const boost::json::array&) -> HubOutcome { throw std::runtime_error("inside"); });
    On("Remember", 0, [](HubCall& call, const boost::json::array&) {
        call.State["b"] = 2;
        return HubOutcome::Void();
    });
}

// The event is recorded before the push, so a test that has received "left" will also find the
// entry in Events().
void ChatHub::OnDisconnected(const std::string& id, bool stopCalled) {
    events.push_back("disconnected:" + id + ":" + (stopCalled ? "true" : "false"));
    Clients().All("left", boost::json::array{boost::json::string(id), stopCalled});
}

ChatServer::ChatServer(signalr::HubServerSettings settings) {
    m_hubs = std::make_shared<signalr::HubServer>(m_thread.io().get_executor(), settings);
    m_hub = std::make_shared<ChatHub>();
    m_hubs->AddHub(m_hub);
    // The request handler holds its own shared pointer, so the hub server lives at least as long
    // as the handler and does not depend on this object's members.
    auto hubs = m_hubs;
    m_http = std::make_shared<http::HttpServer>(
        m_thread.io().get_executor(), [hubs](http::HttpExchange& exchange) -> asio::awaitable<void> {
            if (exchange.valid() && hubs->Handles(exchange.path())) {
                co_await hubs->Handle(exchange);
            } else {
                co_await exchange.Reply(http::Status::not_found, "text/plain", "");
            }
        });
    // Port 0 lets the system pick a free port, so several servers can run side by side; the real
    // number is read back below.
    if (m_http->Listen({asio::ip::make_address("127.0.0.1"), 0})) throw std::runtime_error("cannot listen");
    m_port = m_http->LocalEndpoint().port();
    m_http->Start();
    // Started last, when hubs, handler and listener are all in place.
    m_thread.Start();
}

// The HTTP server and the hubs are stopped on the thread that uses them, and just then is that
// thread stopped. m_thread is declared first and so destroyed last, after the objects built on its
// executor.
ChatServer::~ChatServer() {
    Run([this](signalr::HubServer& hubs, ChatHub&) {
        m_http->Stop();
        hubs.Stop();
    });
    m_thread.Stop();
}

void ChatServer::Run(const std::function<void(signalr::HubServer&, ChatHub&)>& step) {
    m_thread.Call([&] { step(*m_hubs, *m_hub); });
}

// The copy is made on the server's thread, because the hub may be appending to the list there.
std::vector<std::string> ChatServer::Events() {
    std::vector<std::string> events;
    Run([&](signalr::HubServer&, ChatHub& hub) { events = hub.events; });
    return events;
}

std::size_t ChatServer::ConnectionCount() {
    std::size_t count = 0;
    Run([&](signalr::HubServer& hubs, ChatHub&) { count = hubs.ConnectionCount(); });
    return count;
}

}  // namespace service::testing
