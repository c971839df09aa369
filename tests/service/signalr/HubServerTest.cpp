/*
 * Runs a hub server in the process and talks to it over HTTP, long polling and WebSockets,
 * checking negotiation, errors, invocations, groups, timeouts and draining. A client negotiates
 * for a token, connects with it, starts, and then invokes hub methods and reads calls. The tests
 * compare raw answers, and the server's event list where connect and disconnect steps matter. One
 * fixture keeps the default settings, and one derived from it shortens the timeouts so that lost
 * connections are soon forgotten.
 */
#include "service/signalr/HubServer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "tests/service/support/ChatServer.h"
#include "tests/service/support/HubTestClient.h"

namespace service::signalr {
namespace {

namespace json = boost::json;
using testing::HubTestClient;
using testing::TestHttp;
using testing::TestTransport;
using testing::UrlEncode;

const std::string kChatHub = UrlEncode(R"([{"name":"chathub"}])");

// Text that fails to parse or is no object becomes an empty object, so a member looked up with []
// is null and the comparison fails instead of the parse throwing.
json::object ParseObject(const std::string& text) {
    boost::system::error_code ec;
    auto value = json::parse(text, ec);
    return !ec && value.is_object() ? value.get_object() : json::object();
}

class HubServerTest : public ::testing::Test {
protected:
    // http needs io and the server's port, so the members must stay declared in this order.
    explicit HubServerTest(HubServerSettings settings = {}) : server(settings), http(io, server.port()) {}

    boost::asio::io_context io;
    testing::ChatServer server;
    TestHttp http;
};

TEST_F(HubServerTest, NegotiateAnswersTheTenMembersInServerOrder) {
    auto reply = http.Get("/signalr/negotiate?clientProtocol=1.5&connectionData=" + kChatHub);
    ASSERT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.headers[boost::beast::http::field::content_type], "application/json; charset=UTF-8");
    auto negotiation = ParseObject(reply.body);
    std::vector<std::string> names;
    // A Boost.JSON object keeps its members in the order of the text, so the names show the order
    // sent.
    for (const auto& member : negotiation) names.emplace_back(member.key());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Url", "ConnectionToken", "ConnectionId", "KeepAliveTimeout",
                                        "DisconnectTimeout", "ConnectionTimeout", "TryWebSockets",
                                        "ProtocolVersion", "TransportConnectTimeout", "LongPollDelay"}));
    EXPECT_EQ(negotiation["Url"], "/signalr");
    EXPECT_EQ(negotiation["ProtocolVersion"], "1.5");
    EXPECT_EQ(negotiation["TryWebSockets"], true);
    EXPECT_EQ(negotiation["KeepAliveTimeout"].to_number<double>(), 20.0);
    EXPECT_EQ(negotiation["DisconnectTimeout"].to_number<double>(), 30.0);
    EXPECT_EQ(negotiation["ConnectionTimeout"].to_number<double>(), 110.0);
    EXPECT_EQ(negotiation["TransportConnectTimeout"].to_number<double>(), 5.0);
    EXPECT_EQ(negotiation["LongPollDelay"].to_number<double>(), 0.0);
    // to_number also accepts an integer, so the raw text is searched to make sure the value is
    // written as 20.0.
    EXPECT_NE(reply.body.find("\"KeepAliveTimeout\":20.0"), std::string::npos) << reply.body;
    std::string id(negotiation["ConnectionId"].as_string());
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id, json::string_view(json::string(id)));
}

// Versions above 2.0 come down to 2.0; those below 1.2, and texts that are no number, get 1.2.
TEST_F(HubServerTest, TheRequestedProtocolIsClampedToTheSupportedRange) {
    struct Case {
        std::string requested;
        std::string answered;
    };
    for (const auto& c : std::vector<Case>{{"2.1", "2.0"},
                                           {"2.0", "2.0"},
                                           {"1.5", "1.5"},
                                           {"1.4", "1.4"},
                                           {"1.0", "1.2"},
                                           {"abc", "1.2"},
                                           {"", "1.2"}}) {
        auto reply =
            http.Get("/signalr/negotiate?clientProtocol=" + c.requested + "&connectionData=" + kChatHub);
        EXPECT_EQ(ParseObject(reply.body)["ProtocolVersion"], c.answered.c_str()) << c.requested;
    }
}

TEST_F(HubServerTest, TheClientsDoubleSlashAndAnyCaseOfTheHubNameAreAccepted) {
    // Both the member Name and its value CHATHUB differ in case from kChatHub.
    auto reply = http.Get("//signalr/negotiate?clientProtocol=1.4&connectionData=" +
                          UrlEncode(R"([{"Name":"CHATHUB"}])"));
    ASSERT_EQ(reply.status, 200u);
    EXPECT_EQ(ParseObject(reply.body)["Url"], "/signalr");
}

TEST_F(HubServerTest, PingAnswersPongWithoutAToken) {
    auto reply = http.Get("/signalr/ping");
    ASSERT_EQ(reply.status, 200u);
    EXPECT_EQ(ParseObject(reply.body)["Response"], "pong");
}

TEST_F(HubServerTest, BadRequestsGetTheClassicStatusAndText) {
    // A negotiated token is needed so that the rows on transports fail for their own reason and
    // not for the token.
    HubTestClient client(io, server.port(), TestTransport::WebSockets);
    ASSERT_TRUE(client.Negotiate());
    std::string token = UrlEncode(client.token());
    std::string rawPlus = client.token();
    struct Case {
        std::string target;
        unsigned status;
        std::string body;
    };
    std::string base = "/signalr/connect?clientProtocol=1.5&connectionData=" + kChatHub;
    // Faults in transport, token and upgrade get 400, while faults in the hub list get 500. The
    // send row shows that webSockets is refused there too when the request is plain HTTP.
    std::vector<Case> cases{
        {base + "&transport=foo&connectionToken=" + token, 400, "Protocol error: Unknown transport."},
        {base + "&connectionToken=" + token, 400, "Protocol error: Unknown transport."},
        {base + "&transport=longPolling", 400, "Protocol error: Missing connection token."},
        {base + "&transport=longPolling&connectionToken=garbage", 400,
         "The ConnectionId is in the incorrect format."},
        {base + "&transport=webSockets&connectionToken=" + token, 400, "Not a valid web socket request."},
        {"/signalr/send?transport=webSockets&connectionToken=" + token, 400,
         "Not a valid web socket request."},
        {"/signalr/negotiate?connectionData=" + UrlEncode(R"([{"name":"nohub"}])"), 500,
         "'nohub' Hub could not be resolved."},
        {"/signalr/negotiate?connectionData=" + UrlEncode(R"([{"name":"chathub"},{"Name":"ChatHub"}])"), 500,
         "Duplicate hub names found."},
        {"/signalr/negotiate?connectionData=" + UrlEncode("{"), 500, "Invalid connection data."},
    };
    // An unencoded '+' reads as a space, which spoils the token.
    if (rawPlus.find('+') != std::string::npos) {
        // A token may hold no '+', so this row joins only when it can show the effect.
        cases.push_back({base + "&transport=longPolling&connectionToken=" + rawPlus, 400,
                         "The ConnectionId is in the incorrect format."});
    }
    for (const auto& c : cases) {
        auto reply = http.Post(c.target, "");
        EXPECT_EQ(reply.status, c.status) << c.target;
        EXPECT_EQ(reply.body, c.body) << c.target;
    }
    // The callback parameter triggers the refusal, and its text stands in the reason phrase of the
    // status line.
    auto jsonp = http.Get("/signalr/negotiate?callback=f");
    EXPECT_EQ(jsonp.status, 403u);
    EXPECT_EQ(jsonp.reason, "Forbidden: JSONP is disabled.");
}

TEST_F(HubServerTest, InvocationsAreAnsweredWithClassicResultFrames) {
    HubTestClient client(io, server.port(), TestTransport::LongPolling);
    ASSERT_TRUE(client.Open());
    struct Case {
        std::string invocation;
        std::string result;
    };
    // The rows share one connection and differ in their ids. Hub and method names match in any
    // case, but an error repeats the caller's spelling, as in 'chathub.Throw'. Echo with two
    // arguments counts as unresolved, so the argument count takes part in the lookup. Remember
    // sends a:1 and gets only b:2 back, the part of the state that changed.
    for (const auto& c : std::vector<Case>{
             {R"({"H":"chathub","M":"echo","A":[5],"I":0})", R"({"R":5,"I":"0"})"},
             {R"({"I":"1","H":"ChatHub","M":"ECHO","A":["x"]})", R"({"R":"x","I":"1"})"},
             {R"({"H":"chathub","M":"Join","A":["g"],"I":2})", R"({"I":"2"})"},
             {R"({"H":"chathub","M":"Fail","A":[],"I":3})",
              R"({"I":"3","H":true,"E":"Not allowed","D":{"code":7}})"},
             {R"({"H":"chathub","M":"Throw","I":4})",
              R"({"I":"4","E":"There was an error invoking Hub method 'chathub.Throw'."})"},
             {R"({"H":"chathub","M":"Remember","A":[],"I":5,"S":{"a":1}})", R"({"S":{"b":2},"I":"5"})"},
             {R"({"H":"chathub","M":"Nope","A":[],"I":6})",
              R"({"I":"6","E":"'Nope' method could not be resolved."})"},
             {R"({"H":"chathub","M":"Echo","A":[1,2],"I":7})",
              R"({"I":"7","E":"'Echo' method could not be resolved."})"},
             {R"({"H":"other","M":"Echo","A":[1],"I":8})",
              R"({"I":"8","E":"'other' Hub could not be resolved."})"},
             {R"({"H":"chat.hub","M":"Echo","A":[1],"I":9})",
              R"({"I":"9","E":"'chat.hub' Hub could not be resolved."})"},
         }) {
        auto reply = client.SendRaw(c.invocation);
        EXPECT_EQ(reply.status, 200u) << c.invocation;
        EXPECT_EQ(reply.body, c.result) << c.invocation;
    }
    // A failed call still has status 200 and an E member; text that is no invocation at all gets
    // 400.
    EXPECT_EQ(client.SendRaw("not an invocation").status, 400u);
}

TEST_F(HubServerTest, StartRunsTheConnectStepOnceAndAbortTheDisconnectStep) {
    HubTestClient client(io, server.port(), TestTransport::LongPolling);
    ASSERT_TRUE(client.Open());
    ASSERT_TRUE(client.Start());
    std::string id(client.negotiation().at("ConnectionId").as_string());
    auto abort = client.Abort();
    EXPECT_EQ(abort.status, 200u);
    EXPECT_EQ(abort.body, "");
    // The list is compared whole, so a second connected entry would fail here. The true marks a
    // disconnect the client asked for.
    EXPECT_EQ(server.Events(), (std::vector<std::string>{"connected:" + id, "disconnected:" + id + ":true"}));
    EXPECT_EQ(server.ConnectionCount(), 0u);
    // Any token that unprotects is accepted again after the disconnect.
    EXPECT_EQ(client.Abort().status, 200u);
}

TEST_F(HubServerTest, OldProtocolsAreConnectedOnConnectWithoutStart) {
    HubTestClient client(io, server.port(), TestTransport::WebSockets);
    ASSERT_TRUE(client.Negotiate("1.3"));
    // The test makes no call to Start, yet the connected event must be there once Connect returns.
    ASSERT_TRUE(client.Connect());
    std::string id(client.negotiation().at("ConnectionId").as_string());
    EXPECT_EQ(server.Events(), (std::vector<std::string>{"connected:" + id}));
}

TEST_F(HubServerTest, GroupMessagesReachOnlyTheMembers) {
    HubTestClient member(io, server.port(), TestTransport::WebSockets);
    HubTestClient outsider(io, server.port(), TestTransport::WebSockets);
    ASSERT_TRUE(member.Open());
    ASSERT_TRUE(outsider.Open());
    ASSERT_TRUE(member.Invoke("Join", {"room"}));
    // The group message is sent before the one for all, so the outsider's first call being "for
    // all" shows that the group message passed it by.
    ASSERT_TRUE(outsider.Invoke("ToGroup", {"room", "for members"}));
    ASSERT_TRUE(outsider.Invoke("Send", {"for all"}));
    auto first = member.NextCall();
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["A"], (json::array{"for members"}));
    auto second = outsider.NextCall();
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["A"], (json::array{"for all"}));
    EXPECT_EQ((*second)["H"], "ChatHub");
    EXPECT_EQ((*second)["M"], "addMessage");
    // Joining gave the client a token for its groups, which serves it when it reconnects.
    EXPECT_FALSE(member.groupsToken().empty());
}

class ShortTimeoutTest : public HubServerTest {
protected:
    // Static, since the result is needed before the base and its server exist. The values are in
    // seconds, so 0.2 gives a lost connection 200 ms.
    static HubServerSettings Short() {
        HubServerSettings settings;
        settings.DisconnectTimeout = 0.2;
        settings.KeepAlive = 0.05;
        settings.ConnectionTimeout = 0.2;
        return settings;
    }
    ShortTimeoutTest() : HubServerTest(Short()) {}

    // The observer hears left(id, stopCalled) when the server drops a connection.
    std::optional<json::array> NextLeft(HubTestClient& observer) {
        // Other calls are skipped, each starting a fresh wait of kWait; an empty result means one
        // wait passed without a call.
        for (;;) {
            auto call = observer.NextCall(testing::kWait);
            if (!call) return std::nullopt;
            if ((*call)["M"] == "left") return (*call)["A"].as_array();
        }
    }
};

TEST_F(ShortTimeoutTest, AConnectionThatStopsPollingIsDroppedAfterTheDisconnectTimeout) {
    HubTestClient observer(io, server.port(), TestTransport::WebSockets);
    HubTestClient poller(io, server.port(), TestTransport::LongPolling);
    // The observer opens first so that it is there to hear the poller leave.
    ASSERT_TRUE(observer.Open());
    ASSERT_TRUE(poller.Open());
    // 300 ms outlast the ConnectionTimeout of 200 ms, so a held poll can run out without costing
    // the client its connection. After this the test asks for nothing more, and the disconnect
    // timeout can pass.
    ASSERT_TRUE(poller.NextCall(std::chrono::milliseconds(300)) == std::nullopt);  // polls answered empty
    std::string id(poller.negotiation().at("ConnectionId").as_string());
    auto left = NextLeft(observer);
    ASSERT_TRUE(left);
    // False says that the server dropped the connection without a stop from the client.
    EXPECT_EQ(*left, (json::array{json::string(id), false}));
    EXPECT_EQ(server.ConnectionCount(), 1u);
}

TEST_F(ShortTimeoutTest, AWebSocketLostWithoutACloseIsDroppedAfterTheDisconnectTimeout) {
    HubTestClient observer(io, server.port(), TestTransport::WebSockets);
    HubTestClient lost(io, server.port(), TestTransport::WebSockets);
    ASSERT_TRUE(observer.Open());
    ASSERT_TRUE(lost.Open());
    // The test sends no abort, so the timeout has to end the connection.
    lost.DropTransport();
    auto left = NextLeft(observer);
    ASSERT_TRUE(left);
    EXPECT_EQ((*left)[0], lost.negotiation().at("ConnectionId"));
}

TEST_F(ShortTimeoutTest, TheGroupsTokenRestoresGroupsOnceTheServerForgotTheConnection) {
    HubTestClient observer(io, server.port(), TestTransport::WebSockets);
    HubTestClient member(io, server.port(), TestTransport::WebSockets);
    ASSERT_TRUE(observer.Open());
    ASSERT_TRUE(member.Open());
    ASSERT_TRUE(member.Invoke("Join", {"room"}));
    ASSERT_TRUE(member.NextCall(std::chrono::milliseconds(100)) == std::nullopt);  // takes the frame with G
    ASSERT_FALSE(member.groupsToken().empty());
    member.DropTransport();
    // Until this has been heard, the server could still know the groups itself, and the reconnect
    // would not test the token.
    ASSERT_TRUE(NextLeft(observer));

    ASSERT_TRUE(member.Reconnect());
    ASSERT_TRUE(observer.Invoke("ToGroup", {"room", "back"}));
    std::optional<json::object> call;
    // Calls such as left may come first; the loop takes them off until addMessage arrives or a
    // wait yields nothing.
    while ((call = member.NextCall()) && (*call)["M"] != "addMessage") {
    }
    ASSERT_TRUE(call);
    EXPECT_EQ((*call)["A"], (json::array{"back"}));
}

// Its hubs never heard of the connection the poll names, so the client is sent through
// reconnect, which they do hear of; a connection the server knows is simply polled.
TEST_F(ShortTimeoutTest, APollForAConnectionTheServerForgotAsksTheClientToReconnect) {
    HubTestClient observer(io, server.port(), TestTransport::WebSockets);
    HubTestClient poller(io, server.port(), TestTransport::LongPolling);
    ASSERT_TRUE(observer.Open());
    ASSERT_TRUE(poller.Open());
    const std::string id(poller.negotiation().at("ConnectionId").as_string());
    auto poll = [&] {
        return ParseObject(http.Post(poller.Url("poll"), "messageId=" + UrlEncode(poller.cursor())).body);
    };
    // The server still knows the connection here, so the frame has no T.
    EXPECT_FALSE(poll().contains("T"));
    ASSERT_TRUE(NextLeft(observer));  // the poller stopped polling: forgotten

    auto frame = poll();
    // The same kind of request now brings T, which tells the client to reconnect.
    EXPECT_EQ(frame["T"], 1) << json::serialize(frame);
    EXPECT_TRUE(frame["M"].is_array());
    ASSERT_TRUE(poller.Reconnect());
    const auto events = server.Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "reconnected:" + id), events.end());
}

// A thousand WebSocket connections at once, each of which must get one broadcast.
TEST_F(HubServerTest, AThousandConnectionsEachReceiveABroadcast) {
    constexpr std::size_t kConnections = 1000;
    // Each connection takes a descriptor on both ends of the loopback.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // 1000 connections need 2000 descriptors, and 256 are kept for the rest of the process. The
    // soft limit is raised to 2512, or to the hard limit if that is lower, since it cannot go
    // beyond it.
    if (limit.rlim_cur < 2 * kConnections + 256) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 2 * kConnections + 512);
        setrlimit(RLIMIT_NOFILE, &limit);
        // Read back, since setrlimit may have failed or the hard limit been too low; the test is
        // then skipped.
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur < 2 * kConnections + 256)
        GTEST_SKIP() << "descriptor limit " << limit.rlim_cur << " too low";

    // One minute is shared by opening and reading. Should it run out while connecting, the loop
    // ends early and the check on the number of sockets fails.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<std::unique_ptr<testing::TestWebSocket>> sockets;
    for (std::size_t i = 0; i < kConnections && std::chrono::steady_clock::now() < deadline; ++i) {
        auto negotiation =
            ParseObject(http.Get("/signalr/negotiate?clientProtocol=1.5&connectionData=" + kChatHub).body);
        std::string query =
            "?clientProtocol=1.5&transport=webSockets&connectionData=" + kChatHub +
            "&connectionToken=" + UrlEncode(json::string_view(negotiation["ConnectionToken"].as_string()));
        auto socket = std::make_unique<testing::TestWebSocket>(io, server.port(), "/signalr/connect" + query);
        ASSERT_TRUE(socket->open()) << "connection " << i;
        // The first frame, known by its S, is read before start is requested.
        auto init = socket->Read();
        ASSERT_TRUE(init && ParseObject(*init).contains("S")) << "connection " << i;
        ASSERT_EQ(http.Get("/signalr/start" + query).status, 200u);
        sockets.push_back(std::move(socket));
    }
    ASSERT_EQ(sockets.size(), kConnections);
    // Sent once all sockets are open, so no connection can miss it by being late.
    ASSERT_TRUE(sockets[0]->Write(R"({"H":"chathub","M":"Send","A":["to everyone"],"I":0})"));

    std::size_t received = 0;
    // The sockets are read in turn, and what reaches the later ones waits until then. Frames
    // without calls, such as a result frame that has no M, are passed over until one with messages
    // arrives.
    for (auto& socket : sockets) {
        while (std::chrono::steady_clock::now() < deadline) {
            auto frame = socket->Read(std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()));
            // Nothing came in the time left: this socket is not counted, and the total falls short
            // of 1000.
            if (!frame) break;
            auto messages = ParseObject(*frame)["M"];
            if (messages.is_array() && !messages.as_array().empty()) {
                EXPECT_EQ(messages.as_array()[0].as_object().at("A"), (json::array{"to everyone"}));
                ++received;
                break;
            }
        }
    }
    EXPECT_EQ(received, kConnections);
    EXPECT_EQ(server.ConnectionCount(), kConnections);
}

TEST_F(HubServerTest, ADrainingServerAnswersTheHeldPollWithReconnectAndRefusesNewcomers) {
    HubTestClient client(io, server.port(), TestTransport::LongPolling);
    ASSERT_TRUE(client.Open());
    // A separate stream lets the test act between the header and the end of the answer.
    testing::TestStream poll(io, server.port(), testing::Verb::post,
                             client.Url("poll") + "&messageId=" + UrlEncode(client.cursor()));
    ASSERT_TRUE(poll.ReadHeader());  // held: nothing to say yet

    server.Run([](HubServer& hubs, testing::ChatHub&) { hubs.Drain(); });
    ASSERT_TRUE(poll.ReadToEnd());
    // Spaces that keep the poll alive may precede the JSON, so parsing starts at the first brace;
    // without one, substr would throw.
    auto frame = ParseObject(poll.body().substr(poll.body().find('{')));
    EXPECT_EQ(frame["T"], 1) << poll.body();
    EXPECT_EQ(http.Get("/signalr/negotiate?clientProtocol=1.5&connectionData=" + kChatHub).status, 503u);
    // The refusal also covers a client that already holds a token.
    EXPECT_EQ(http.Post(client.Url("reconnect"), "").status, 503u);
}

}  // namespace
}  // namespace service::signalr
