/*
 * Covers what is particular to the WebSocket transport: its first frames, the replacement of one
 * socket by another, and the end of a socket that sends too much. Where exact frames matter the
 * tests read a bare TestWebSocket, because HubTestClient digests frames as it reads them.
 */
#include "service/signalr/WebSocketTransport.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "tests/service/support/ChatServer.h"
#include "tests/service/support/HubTestClient.h"

namespace service::signalr {
namespace {

namespace json = boost::json;
using testing::HubTestClient;
using testing::TestTransport;

// Makes idle frames come fast enough for a test to wait for one.
HubServerSettings QuickKeepAlive() {
    HubServerSettings settings;
    settings.KeepAlive = 0.05;
    return settings;
}

TEST(WebSocketTransportTest, TheFirstFrameIsTheInitMessageAndIdleTimeBringsKeepAlives) {
    boost::asio::io_context io;
    testing::ChatServer server(QuickKeepAlive());
    HubTestClient client(io, server.port(), TestTransport::WebSockets);
    ASSERT_TRUE(client.Negotiate());
    // Negotiate must come first, as the URL carries the token it stored.
    testing::TestWebSocket socket(io, server.port(), client.Url("connect"));
    ASSERT_TRUE(socket.open());
    auto init = json::parse(*socket.Read()).as_object();
    EXPECT_EQ(init.at("S"), 1);
    EXPECT_EQ(init.at("M"), json::array());
    EXPECT_TRUE(init.at("C").is_string());
    EXPECT_EQ(socket.Read(), "{}");
}

TEST(WebSocketTransportTest, ANewerTransportOnTheSameConnectionClosesTheOlder) {
    boost::asio::io_context io;
    testing::ChatServer server;
    HubTestClient client(io, server.port(), TestTransport::WebSockets);
    ASSERT_TRUE(client.Open());
    // Opened beside the client's own socket, which is deliberately not dropped, so the server has
    // to choose between two live transports.
    testing::TestWebSocket newer(
        io, server.port(), client.Url("reconnect") + "&messageId=" + testing::UrlEncode(client.cursor()));
    ASSERT_TRUE(newer.open());
    EXPECT_TRUE(client.WaitTransportClosed());
    // The newer socket took over the existing connection instead of adding a second one.
    EXPECT_EQ(server.ConnectionCount(), 1u);
}

TEST(WebSocketTransportTest, AnOversizedMessageEndsTheSocketButNotTheServer) {
    boost::asio::io_context io;
    testing::ChatServer server;
    HubTestClient client(io, server.port(), TestTransport::WebSockets);
    ASSERT_TRUE(client.Open());
    // 65 * 1024 is 66560 bytes, sent as a single message.
    client.SendRaw(std::string(65 * 1024, ' '));
    EXPECT_TRUE(client.WaitTransportClosed());
    // A new client going through all the opening steps shows that the server still accepts
    // connections.
    HubTestClient next(io, server.port(), TestTransport::WebSockets);
    EXPECT_TRUE(next.Open());
}

}  // namespace
}  // namespace service::signalr
