/*
 * Reads the raw event stream to pin down its opening bytes, which HubTestClient would otherwise
 * skip or digest. The client supplies the negotiated token and the URLs, and a separate TestStream
 * then opens the transport and keeps the whole body for comparison.
 */
#include "service/signalr/ServerSentEventsTransport.h"

#include <gtest/gtest.h>

#include "tests/service/support/ChatServer.h"
#include "tests/service/support/HubTestClient.h"

namespace service::signalr {
namespace {

using testing::HubTestClient;
using testing::TestTransport;

TEST(ServerSentEventsTransportTest, TheStreamOpensWithInitializedThenTheInitMessageThenKeepAlives) {
    HubServerSettings settings;
    // A short interval lets the idle event arrive well within the read's time limit.
    settings.KeepAlive = 0.05;
    boost::asio::io_context io;
    testing::ChatServer server(settings);
    HubTestClient client(io, server.port(), TestTransport::ServerSentEvents);
    ASSERT_TRUE(client.Negotiate());
    testing::TestStream stream(io, server.port(), testing::Verb::get, client.Url("connect"));
    // The keep-alive comes last, so once it is seen the two earlier events are already in the
    // body.
    ASSERT_TRUE(
        stream.ReadUntil([](const std::string& body) { return body.find("data: {}\n\n") != body.npos; }));
    EXPECT_EQ(stream.status(), 200u);
    EXPECT_EQ(stream.header("Content-Type"), "text/event-stream");
    const std::string& body = stream.body();
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    ASSERT_EQ(body.rfind("data: initialized\n\ndata: {\"C\":", 0), 0u) << body;
    EXPECT_NE(body.find(",\"S\":1,\"M\":[]}\n\n"), std::string::npos) << body;
}

TEST(ServerSentEventsTransportTest, AReconnectStreamAlsoOpensWithInitializedButNoInitMessage) {
    boost::asio::io_context io;
    testing::ChatServer server;
    HubTestClient client(io, server.port(), TestTransport::ServerSentEvents);
    ASSERT_TRUE(client.Open());
    testing::TestStream stream(io, server.port(), testing::Verb::get,
                               client.Url("reconnect") + "&messageId=" + testing::UrlEncode(client.cursor()));
    // 19 is the length of the expected event: 6 for "data: ", 11 for "initialized" and 2 line
    // feeds.
    ASSERT_TRUE(stream.ReadUntil([](const std::string& body) { return body.size() >= 19; }));
    EXPECT_EQ(stream.body(), "data: initialized\n\n");
    // The wait has to run out: an init message sent after the opening event would make the body
    // longer than 19 and fail the test.
    EXPECT_FALSE(stream.ReadUntil([](const std::string& body) { return body.size() > 19; },
                                  std::chrono::milliseconds(100)));
}

}  // namespace
}  // namespace service::signalr
