/*
 * Runs the same connect, reconnect and abort scenarios over the three transports, so that a hub
 * behaves alike whichever one carries it. Each test gets a new ChatServer on its own thread and
 * drives a HubTestClient from the test thread. Messages are pushed through the server directly,
 * and the hub's recorded events show how the server saw the connection.
 */
#include "service/signalr/Transport.h"

#include <gtest/gtest.h>

#include "tests/service/support/ChatServer.h"
#include "tests/service/support/HubTestClient.h"

namespace service::signalr {
namespace {

namespace json = boost::json;
using testing::HubTestClient;
using testing::TestTransport;

// What every transport must do, run over each of them.
class TransportTest : public ::testing::TestWithParam<TestTransport> {
protected:
    // Drives the client's sockets on the test thread; the server does not use it. Clients are
    // locals of the tests, so they are gone before it is destroyed.
    boost::asio::io_context io;
    testing::ChatServer server;

    // Run waits for the step, so successive pushes reach the hub in the order written.
    void Push(const std::string& text) {
        server.Run([&](HubServer&, testing::ChatHub& hub) {
            hub.clients().All("addMessage", {json::string(text)});
        });
    }

    // Stops at the first call that fails to arrive, so a missing message shows up as a shorter
    // list in the comparison instead of an endless loop.
    std::vector<std::string> Receive(HubTestClient& client, std::size_t count) {
        std::vector<std::string> texts;
        while (texts.size() < count) {
            auto call = client.NextCall();
            if (!call) break;
            texts.emplace_back((*call)["A"].as_array()[0].as_string());
        }
        return texts;
    }
};

TEST_P(TransportTest, AClientConnectsStartsSendsAndReceives) {
    HubTestClient client(io, server.port(), GetParam());
    ASSERT_TRUE(client.Negotiate());
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(client.Start());
    auto echoed = client.Invoke("Echo", {"ping"});
    ASSERT_TRUE(echoed);
    EXPECT_EQ((*echoed)["R"], "ping");
    // The broadcast may arrive before the result does; the client queues it meanwhile, and Receive
    // finds it afterwards.
    ASSERT_TRUE(client.Invoke("Send", {"hello"}));
    EXPECT_EQ(Receive(client, 1), (std::vector<std::string>{"hello"}));
}

TEST_P(TransportTest, AReconnectWithTheLastCursorGetsWhatWasMissedExactlyOnce) {
    HubTestClient client(io, server.port(), GetParam());
    ASSERT_TRUE(client.Open());
    Push("one");
    ASSERT_EQ(Receive(client, 1), (std::vector<std::string>{"one"}));

    // With long polling there is no open socket to lose, so this does nothing there and the gap is
    // simply the time without a poll.
    client.DropTransport();
    Push("two");
    Push("three");
    ASSERT_TRUE(client.Reconnect());
    Push("four");
    EXPECT_EQ(Receive(client, 3), (std::vector<std::string>{"two", "three", "four"}));
    // The second half of "exactly once": a replayed duplicate would turn up here as a fourth call.
    EXPECT_FALSE(client.NextCall(std::chrono::milliseconds(100)));
    std::string id(client.negotiation().at("ConnectionId").as_string());
    // No "disconnected" entry may appear, since the dropped link must not have ended the logical
    // connection.
    EXPECT_EQ(server.Events(), (std::vector<std::string>{"connected:" + id, "reconnected:" + id}));
}

TEST_P(TransportTest, AbortEndsTheConnection) {
    HubTestClient client(io, server.port(), GetParam());
    ASSERT_TRUE(client.Open());
    EXPECT_EQ(client.Abort().status, 200u);
    // Long polling holds nothing open between polls, so WaitTransportClosed would answer false for
    // it.
    if (GetParam() != TestTransport::LongPolling) {
        EXPECT_TRUE(client.WaitTransportClosed());
    }
    std::string id(client.negotiation().at("ConnectionId").as_string());
    EXPECT_EQ(server.Events().back(), "disconnected:" + id + ":true");
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EachTransport, TransportTest,
                         ::testing::Values(TestTransport::WebSockets, TestTransport::ServerSentEvents,
                                           TestTransport::LongPolling),
                         [](const auto& info) { return testing::TransportName(info.param); });

}  // namespace
}  // namespace service::signalr
