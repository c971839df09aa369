/*
 * Checks over real connections when a held long poll ends and what its answer holds: on a message,
 * on a newer poll, on an abort, or when its time runs out. The fixture opens a client, sends polls
 * as streams that can be watched while they are held, and pushes messages to all clients through
 * the hub. The header of an answer comes first and its JSON frame last, with spaces possible in
 * between.
 */
#include "service/signalr/LongPollingTransport.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "tests/service/support/ChatServer.h"
#include "tests/service/support/HubTestClient.h"

namespace service::signalr {
namespace {

namespace json = boost::json;
using testing::HubTestClient;
using testing::TestStream;
using testing::TestTransport;
using testing::Verb;

class LongPollingTransportTest : public ::testing::Test {
protected:
    explicit LongPollingTransportTest(HubServerSettings settings = {})
        : server(settings), client(io, server.port(), TestTransport::LongPolling) {
        EXPECT_TRUE(client.Open());
    }

    std::unique_ptr<TestStream> Poll(const std::string& query = {}) {
        // By default the cursor goes in the form body; a given query takes its place and the body
        // stays empty.
        std::string form = query.empty() ? "messageId=" + testing::UrlEncode(client.cursor()) : std::string();
        auto poll =
            std::make_unique<TestStream>(io, server.port(), Verb::post, client.Url("poll") + query, form);
        // Waiting for the header means the server has taken the poll before a test pushes or
        // aborts.
        EXPECT_TRUE(poll->ReadHeader());
        return poll;
    }

    static json::object Frame(const TestStream& poll) {
        std::string body = poll.body();
        // A body of nothing but spaces would make substr throw.
        return json::parse(body.substr(body.find_first_not_of(' '))).as_object();
    }

    void Push(const std::string& text) {
        server.Run([&](HubServer&, testing::ChatHub& hub) {
            hub.clients().All("addMessage", {json::string(text)});
        });
    }

    boost::asio::io_context io;
    testing::ChatServer server;
    HubTestClient client;
};

TEST_F(LongPollingTransportTest, AHeldPollIsAnsweredWhenAMessageArrives) {
    auto poll = Poll();
    // The answer must not end within 50 ms, which shows that the poll is held.
    EXPECT_FALSE(poll->ReadToEnd(std::chrono::milliseconds(50)));
    Push("late");
    ASSERT_TRUE(poll->ReadToEnd());
    auto frame = Frame(*poll);
    EXPECT_EQ(frame.at("M").as_array().size(), 1u);
    EXPECT_EQ(poll->header("Content-Type"), "application/json; charset=UTF-8");
}

TEST_F(LongPollingTransportTest, TheMessageIdMayComeInTheQueryInstead) {
    // Pushed before the poll is sent, so the message already waits behind the cursor.
    Push("waiting");
    auto poll = Poll("&messageId=" + testing::UrlEncode(client.cursor()));
    ASSERT_TRUE(poll->ReadToEnd());
    EXPECT_EQ(Frame(*poll).at("M").as_array()[0].as_object().at("A"), (json::array{"waiting"}));
}

TEST_F(LongPollingTransportTest, ANewerPollEndsTheHeldOneEmpty) {
    auto first = Poll();
    auto second = Poll();
    ASSERT_TRUE(first->ReadToEnd());
    // The first poll has ended without messages before the push, so the message is left for the
    // second.
    EXPECT_EQ(Frame(*first).at("M"), json::array());
    Push("for the second");
    ASSERT_TRUE(second->ReadToEnd());
    EXPECT_EQ(Frame(*second).at("M").as_array().size(), 1u);
}

TEST_F(LongPollingTransportTest, AbortEndsAHeldPoll) {
    auto poll = Poll();
    EXPECT_EQ(client.Abort().status, 200u);
    ASSERT_TRUE(poll->ReadToEnd());
    EXPECT_EQ(Frame(*poll).at("M"), json::array());
}

class ShortLongPollingTest : public LongPollingTransportTest {
protected:
    static HubServerSettings Short() {
        HubServerSettings settings;
        // Spaces are due every 20 ms and the poll ends after 200 ms, which leaves time for several
        // of them.
        settings.KeepAlive = 0.02;
        settings.ConnectionTimeout = 0.2;
        settings.LongPollDelay = 0.5;
        return settings;
    }
    ShortLongPollingTest() : LongPollingTransportTest(Short()) {}
};

TEST_F(ShortLongPollingTest, AnIdlePollGetsSpacesThenAnEmptyAnswerWithTheDelay) {
    auto poll = Poll();
    ASSERT_TRUE(poll->ReadToEnd());
    const std::string& body = poll->body();
    EXPECT_EQ(body.front(), ' ') << body;
    auto frame = Frame(*poll);
    EXPECT_EQ(frame.at("M"), json::array());
    // The delay of 0.5 seconds is sent as 500 milliseconds.
    EXPECT_EQ(frame.at("L"), 500);
}

}  // namespace
}  // namespace service::signalr
