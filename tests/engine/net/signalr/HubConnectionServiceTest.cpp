/*
 * Runs the HubConnection client against a real hub server over loopback sockets, once for each
 * transport. ServiceHost runs the servers on a thread of its own and records the requests, while
 * the client does its work as the test pumps or advances the engine. The fixture opens the
 * connection before each test body, so tests start from Connected and then call hubs, drop the
 * transports or stop the server. Notifications, errors and pushed texts gather in the fixture's
 * vectors for the tests to compare.
 */
#include "engine/net/signalr/HubConnection.h"

#include <gtest/gtest.h>

#include <mutex>

#include "engine/core/Engine.h"
#include "service/http/HttpServer.h"
#include "service/signalr/HubServer.h"
#include "tests/support/ServerThread.h"

// The client against the reference service's generic hub server, over real sockets.
namespace {

namespace asio = boost::asio;
using engine::ConnectionStates;
using engine::Engine;
using engine::Hub;
using engine::HubConnection;
using engine::HubError;
using engine::HubMethodCall;
using engine::HubValue;
using engine::TransportTypes;
using service::signalr::HubCall;
using service::signalr::HubOutcome;

constexpr double kWait = 5;

bool WaitFor(const std::function<bool()>& condition) {
    return Engine::PumpUntil(condition, kWait);
}

// A hub of the kind the app talks to: a method with a result, one that fails, and one that
// pushes a client method back to its caller.
class EventHub : public service::signalr::Hub {
public:
    EventHub() : Hub("Event") {
        On("Add", 2, [](HubCall&, const boost::json::array& args) {
            return HubOutcome::Return(args.at(0).to_number<std::int64_t>() +
                                      args.at(1).to_number<std::int64_t>());
        });
        On("Fail", 0, [](HubCall&, const boost::json::array&) { return HubOutcome::Fail("Not allowed"); });
        // Answers the call with no value and sends the argument back to the calling connection as
        // the client method EventResponse, so one round trip exercises both directions.
        On("Echo", 1, [this](HubCall& call, const boost::json::array& args) {
            Clients().Client(call.ConnectionId, "EventResponse", boost::json::array{args.at(0)});
            return HubOutcome::Void();
        });
    }
};

// The service's hub server and HTTP server on a thread of their own.
class ServiceHost {
public:
    // Everything is set up before m_thread starts, so no request is served while the members are
    // still being filled. Port 0 lets the system pick a free port, which is read back after Listen
    // for Address to use.
    explicit ServiceHost(service::signalr::HubServerSettings settings) {
        m_hubs = std::make_shared<service::signalr::HubServer>(m_thread.io().get_executor(), settings);
        m_hubs->AddHub(std::make_shared<EventHub>());
        m_http = std::make_shared<service::http::HttpServer>(
            m_thread.io().get_executor(),
            [hubs = m_hubs, this](service::http::HttpExchange& exchange) -> asio::awaitable<void> {
                // Recorded before it is handled, so a request the server holds open, such as a
                // long poll, already shows in Targets while it is waiting.
                Record(exchange);
                if (hubs->Handles(exchange.path())) {
                    co_await hubs->Handle(exchange);
                } else {
                    co_await exchange.Reply(service::http::Status::not_found, "text/plain", "");
                }
            });
        EXPECT_FALSE(m_http->Listen({asio::ip::make_address("127.0.0.1"), 0}));
        m_port = m_http->LocalEndpoint().port();
        m_http->Start();
        m_thread.Start();
    }

    // Stops the servers on their own thread and then ends that thread, since Run needs it alive. A
    // test that called Stop has stopped both already, so stopping has to be repeatable.
    ~ServiceHost() {
        Run([this] {
            m_http->Stop();
            m_hubs->Stop();
        });
        m_thread.Stop();
    }

    // The address the app builds: "http://" + address + "//signalr".
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(m_port) + "//signalr"; }

    // The server ends every transport and forgets every connection.
    void DropConnections() {
        // The HTTP server keeps listening and the same hub server handles what comes next, which
        // is how the client's reconnect gets an answer.
        Run([this] { m_hubs->Stop(); });
    }
    // The server goes away: nothing listens any more.
    void Stop() {
        Run([this] {
            m_http->Stop();
            m_hubs->Stop();
        });
    }

    // The queries of the requests for one action ("reconnect", ...), as sent.
    std::vector<std::string> Targets(const std::string& action) const {
        // The server thread may be appending in Record, so the list is read under the lock and
        // copies are returned.
        std::lock_guard lock(m_mutex);
        std::vector<std::string> matching;
        for (const auto& [path, target] : m_requests) {
            // The slash keeps "connect" from matching a path that ends in "/reconnect".
            if (path.ends_with("/" + action)) matching.push_back(target);
        }
        return matching;
    }

private:
    void Run(const std::function<void()>& work) { m_thread.Call(work); }

    void Record(const service::http::HttpExchange& exchange) {
        std::lock_guard lock(m_mutex);
        m_requests.emplace_back(exchange.path(), std::string(exchange.request().target()));
    }

    // It keeps serving Run() after the servers have stopped.
    testsupport::ServerThread m_thread;
    std::shared_ptr<service::signalr::HubServer> m_hubs;
    std::shared_ptr<service::http::HttpServer> m_http;
    unsigned short m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, std::string>> m_requests;
};

struct TransportCase {
    const char* name;
    TransportTypes transport;
};

// gtest finds this by argument-dependent lookup and prints the name instead of the raw bytes of
// the parameter.
void PrintTo(const TransportCase& c, std::ostream* out) {
    *out << c.name;
}

class HubConnectionServiceTest : public ::testing::TestWithParam<TransportCase> {
protected:
    void SetUp() override {
        Engine::Reset();
        service::signalr::HubServerSettings settings;
        settings.DisconnectTimeout = 12;
        host = std::make_unique<ServiceHost>(settings);
        connection = std::make_unique<HubConnection>(host->Address(), std::vector<std::string>{"Event"});
        connection->SetTransport(GetParam().transport);
        connection->OnReconnecting += [this](HubConnection&) { log.push_back("reconnecting"); };
        connection->OnReconnected += [this](HubConnection&) { log.push_back("reconnected"); };
        connection->OnClosed += [this](HubConnection&) { log.push_back("closed"); };
        connection->OnError += [this](HubConnection&, const std::string& error) { errors.push_back(error); };
        connection->GetHub("Event")->On("EventResponse", [this](Hub&, const HubMethodCall& call) {
            pushes.push_back(call.Arguments.at(0).AsString());
        });
        connection->Open();
        // A fatal failure here makes gtest skip the test body, so the tests may take an open
        // connection for granted.
        ASSERT_TRUE(WaitFor([&] { return connection->State() == ConnectionStates::Connected; }));
        ASSERT_EQ(connection->Transport(), GetParam().transport);
    }

    // The connection goes first, while the server and the vectors its handlers write to still
    // exist. Left to the members' own order, the vectors would be destroyed before it.
    void TearDown() override {
        connection.reset();
        host.reset();
    }

    // Asks the hub to push `text` back and waits for it.
    void EchoThrough(const std::string& text) {
        std::size_t before = pushes.size();
        connection->GetHub("Event")->Call("Echo", {HubValue::String(text)});
        ASSERT_TRUE(WaitFor([&] { return pushes.size() == before + 1; }));
        EXPECT_EQ(pushes.back(), text);
    }

    std::unique_ptr<ServiceHost> host;
    std::unique_ptr<HubConnection> connection;
    std::vector<std::string> log;
    std::vector<std::string> errors;
    std::vector<std::string> pushes;
};

TEST_P(HubConnectionServiceTest, CallsHubMethodsAndReceivesClientMethods) {
    std::optional<HubValue> sum;
    std::optional<HubError> failure;
    Hub* hub = connection->GetHub("Event");
    // Registered as "Add" on the server: method names match regardless of case. The arguments are
    // JSON text, so they travel as numbers and 40 + 2 comes back as 42.
    hub->Call("add", {HubValue::Json("40"), HubValue::Json("2")}, [&](const HubValue& v) { sum = v; });
    hub->Call("Fail", {}, {}, [&](const HubError& e) { failure = e; });
    ASSERT_TRUE(WaitFor([&] { return sum && failure; }));
    EXPECT_EQ(sum->ToJson(), "42");
    EXPECT_EQ(failure->Message, "Not allowed");
    // A text that looks like JSON must come back as the same string, not as an object.
    EchoThrough("{\"Type\":\"EVENT\"}");
    EXPECT_TRUE(errors.empty());
}

// The server forgets the connection with its transports. Streams and sockets see the end and
// resume after the usual pause; the next poll is told to reconnect, so the hubs hear of it.
TEST_P(HubConnectionServiceTest, CarriesOnWhenTheServerDropsTheTransport) {
    // Gives the client a message to resume from; the reconnect query checked below has to carry a
    // message id.
    EchoThrough("before");
    host->DropConnections();
    ASSERT_TRUE(WaitFor([&] { return connection->State() == ConnectionStates::Reconnecting; }));
    Engine::Advance(2.1);
    ASSERT_TRUE(WaitFor([&] { return host->Targets("reconnect").size() == 1; }));
    // A held long poll means the server took it back.
    if (GetParam().transport == TransportTypes::LongPolling) Engine::Advance(1.1);
    ASSERT_TRUE(WaitFor([&] { return connection->State() == ConnectionStates::Connected; }));
    EXPECT_NE(host->Targets("reconnect")[0].find("messageId="), std::string::npos);
    EXPECT_EQ(log, (std::vector<std::string>{"reconnecting", "reconnected"}));
    EchoThrough("after");
    EXPECT_EQ(host->Targets("start").size(), 1u);
}

TEST_P(HubConnectionServiceTest, ClosesAfterTheDisconnectTimeoutWhenTheServerIsGone) {
    host->Stop();
    ASSERT_TRUE(WaitFor([&] { return connection->State() == ConnectionStates::Reconnecting; }));
    Engine::Advance(11);
    EXPECT_EQ(connection->State(), ConnectionStates::Reconnecting);
    // 12.5 s in total, past the 12 s from SetUp; at 11 s the client was still trying.
    Engine::Advance(1.5);
    EXPECT_EQ(connection->State(), ConnectionStates::Closed);
    // The state has changed by now; one more frame lets the notifications reach their handlers.
    Engine::AdvanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"reconnecting", "closed"}));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("Couldn't reconnect"), std::string::npos) << errors.back();
}

// The case name becomes part of the test name, so it may hold letters and digits but no spaces.
INSTANTIATE_TEST_SUITE_P(EveryTransport, HubConnectionServiceTest,
                         ::testing::Values(TransportCase{"WebSockets", TransportTypes::WebSockets},
                                           TransportCase{"ServerSentEvents",
                                                         TransportTypes::ServerSentEvents},
                                           TransportCase{"LongPolling", TransportTypes::LongPolling}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
