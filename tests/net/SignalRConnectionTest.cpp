/*
 * Checks SignalRConnection on its two paths: API requests, which are posted to a real loopback
 * HTTP server, and hub traffic, which goes through a fake client. Outgoing records are deciphered
 * and compared as exact JSON, and incoming ones are enciphered and pushed, so field names, field
 * order and keys are pinned on both sides. Replies and state changes come back through static
 * events that tests subscribe to. Timer behaviour is measured in engine time, which passes when a
 * test advances it, so simulated seconds cost no real waiting.
 */
#include "net/SignalRConnection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceProfile.h"
#include "net/wire/ApiDataModel.h"
#include "net/wire/Constant.h"
#include "net/wire/NetworkConstent.h"
#include "net/wire/OrderedMap.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"

using engine::ConnectionStates;
using engine::Subscription;
using nettest::Cipher;
using nettest::FakeHubClient;
using nettest::kApiKey;
using nettest::kGameKey;
using nettest::Plain;
using nettest::SetOnline;

namespace {

// SetUp builds no link, because many tests need settings of their own. Until a test calls Build,
// link and hub are null.
class SignalRConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::DeviceProfile::Reset();
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::DeviceProfile::Reset();
    }

    // Building again without Engine::Reset points link and hub at the new pair and leaves the
    // engine as it was. Loops over several cases therefore reset the engine before each build.
    SignalRConnection* Build(nettest::LinkSettings settings = {}) {
        link = nettest::BuildLink<SignalRConnection>(settings);
        // Read once per build. Reactivating the link creates another client, which hub does not
        // follow.
        hub = fakes.latest;
        return link;
    }

    nettest::FakeHubClients fakes;
    SignalRConnection* link = nullptr;
    FakeHubClient* hub = nullptr;
};

// -- API transport ---------------------------------------------------------------------------

std::string ApiReply(const BaseDataModel& envelope, const std::string& key = kApiKey) {
    // Two layers, as the service sends them: the envelope's JSON is enciphered, and the cipher
    // text becomes the Data field of an outer JSON object. Passing another key yields a
    // well-formed wrapper that the link cannot decipher.
    return wire::Serialize(ApiDataModel{Cipher(wire::Serialize(envelope), key)});
}

BaseDataModel Answer(std::string method, bool status, std::string message = {}) {
    BaseDataModel answer;
    answer.Method = std::move(method);
    answer.Status = status;
    // An empty message leaves the field unset, so it goes out as null and not as "".
    if (!message.empty()) answer.Message = std::move(message);
    answer.Data = *wire::JsonValue::Parse(R"({"Count":"2"})");
    return answer;
}

// Adds a live HTTP server to the link, so these tests cover the transport itself, with its form
// encoding, refused connections and status codes.
class RaiseApiTest : public SignalRConnectionTest {
protected:
    void SetUp() override {
        // The base SetUp resets the engine, so it has to run before Build; afterwards it would
        // wipe out the link.
        SignalRConnectionTest::SetUp();
        nettest::LinkSettings settings;
        settings.BaseURL = server.Url("/api/app");
        Build(settings);
    }

    // Runs one request to completion and returns every envelope raised meanwhile.
    std::vector<BaseDataModel> Request(std::optional<std::string> apiUrl = std::nullopt, int actionCode = 0) {
        std::vector<BaseDataModel> replies;
        // Listens before the coroutine starts, because a request that fails early could raise its
        // reply before the pumping begins.
        Subscription listen(SignalRConnection::EventResponse, [&](const BaseDataModel& reply) {
            replies.push_back(reply);
            // Overwritten by each reply, so it describes the last one. It is true when that reply
            // came on the test's own thread and inside an engine frame.
            onFrameThread = std::this_thread::get_id() == testThread && engine::Engine::inFrame();
        });
        wire::OrderedMap<std::string> data{{"UserId", "42"}};
        link->StartCoroutine(link->RaiseAPI("market-list", wire::ToJsonValue(data), apiUrl, actionCode));
        // The answer travels over a real socket, so frames are pumped until it arrives instead of
        // being counted.
        engine::Engine::PumpUntil([&] { return !replies.empty(); }, 10);
        engine::Engine::AdvanceFrames(5);  // a second reply would show here
        return replies;
    }

    // A fixture member is destroyed after TearDown, so the server is still there when the engine
    // is reset. It is also constructed before SetUp, which needs its address.
    testsupport::LoopbackHttpServer server;
    // Initialised while the fixture is constructed, hence on the thread that later pumps the
    // frames.
    std::thread::id testThread = std::this_thread::get_id();
    bool onFrameThread = false;
};

TEST_F(RaiseApiTest, PostsOneDataFieldHoldingTheEncipheredRpcEnvelope) {
    server.Route("/api/app", {.body = ApiReply(Answer("market-list", true))});
    Request(std::nullopt, 7);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests.front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.Path(), "/api/app");
    // Form encoding escapes an ampersand inside a value, so a bare one could only separate two
    // fields.
    EXPECT_EQ(request.body.find('&'), std::string::npos) << "one form field only";
    ASSERT_TRUE(request.FormField("Data"));
    // Deciphered with the API key, not the game key. The text shows that the envelope goes out as
    // RPC with the action code 7 given above, although its reply comes back as API.
    EXPECT_EQ(Plain(*request.FormField("Data"), kApiKey),
              R"({"Type":"RPC","RoomId":null,"LobbyId":null,"Method":"market-list","Message":null,)"
              R"("Data":{"UserId":"42"},"Status":false,"ActionCode":7})");
}

TEST_F(RaiseApiTest, PostsToTheGivenAddressInsteadOfBaseUrl) {
    server.Route("/other", {.body = ApiReply(Answer("market-list", true))});
    // No route is set for /api/app in this test. What counts is where the two posts arrive, not
    // how they are answered.
    Request(server.Url("/other"));
    Request(std::string());  // empty means the BaseURL setting, as null does
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[0].Path(), "/other");
    EXPECT_EQ(server.Requests()[1].Path(), "/api/app");
}

TEST_F(RaiseApiTest, ConnectionRefusedGivesOneFailureWithTheTransportsText) {
    // With the server stopped the port refuses the connection, so the failure arises in the
    // transport and no HTTP status exists.
    server.Stop();
    engine::LogCapture log;
    auto replies = Request();

    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].Status);
    EXPECT_EQ(replies[0].Type, RequestType::API);
    // The failure envelope repeats the requested method, so a listener can tell which request
    // failed.
    EXPECT_EQ(replies[0].Method, "market-list");
    EXPECT_EQ(replies[0].Message, "Cannot connect to destination host");
    EXPECT_TRUE(log.Contains("Error While Sending: Cannot connect to destination host"));
}

TEST_F(RaiseApiTest, AKeyThatCannotEncipherGivesOneFailureAndPostsNothing) {
    nettest::LinkSettings settings;
    settings.BaseURL = server.Url("/api/app");
    settings.API = "a key of 17 bytes";  // no AES key has that length
    // Replaces the link built in SetUp, because the keys are copied from the settings at
    // activation.
    Build(settings);
    engine::LogCapture log;
    auto replies = Request();

    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].Status);
    EXPECT_EQ(replies[0].Type, RequestType::API);
    EXPECT_EQ(replies[0].Method, "market-list");
    // The envelope gets a general sentence, while the cause goes to the log. The log check stops
    // after the colon, so the wording of the cipher's own error is not pinned.
    EXPECT_EQ(replies[0].Message, "The request could not be sent.");
    EXPECT_TRUE(log.Contains("Request API :: market-list not sent: it could not be enciphered: "));
    EXPECT_TRUE(server.Requests().empty());
}

// Shared by the replies that have content but cannot be used. An empty body has a message of its
// own.
constexpr const char* kUnreadable = "The service's reply could not be read.";

// One reply of the service and what has to come of it. The method is listed separately because an
// answer may name another method than the request did.
struct ReplyCase {
    // It also becomes the suffix of the test's name, so it has to be unique and made of letters,
    // digits and underscores.
    const char* name;
    int status;
    std::string body;
    bool delivered;       // the expected Status
    const char* method;   // the expected Method
    const char* message;  // the expected Message, in plain words
    const char* logged;   // what the log says of why; nullptr: nothing expected
};

// GoogleTest finds this through the type's namespace. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the server fixture with the parameter, so Request and GetParam are available in the same
// test.
class RaiseApiReplyTest : public RaiseApiTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(RaiseApiReplyTest, GivesExactlyOneApiEnvelopeOnTheFrameThread) {
    const ReplyCase& c = GetParam();
    server.Route("/api/app", {.status = c.status, .body = c.body});
    engine::LogCapture log;
    auto replies = Request();

    // Exactly one, whatever the reply looked like: a bad reply must not be swallowed, and a
    // failure must not be followed by a second envelope.
    ASSERT_EQ(replies.size(), 1u);
    const BaseDataModel& reply = replies[0];
    EXPECT_EQ(reply.Type, RequestType::API);
    EXPECT_EQ(reply.Status, c.delivered);
    EXPECT_EQ(reply.Method, c.method);
    EXPECT_EQ(reply.Message, c.message);
    // Cases that deliver the service's own envelope, including one with Status false, have no
    // reason to check.
    if (c.logged) {
        EXPECT_TRUE(log.Contains(std::string("Response API :: market-list unusable: ") + c.logged));
    }
    EXPECT_TRUE(onFrameThread);
}

// The body decides the outcome, not the HTTP status: a 500 with a valid wrapper is delivered as a
// success, while the 502 page fails because it is no JSON. The unusable cases stop at successive
// stages, namely an empty body, no JSON, no Data text, no decipherment and no envelope. "data" in
// lower case counts as missing, so the field name is case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Replies, RaiseApiReplyTest,
    ::testing::Values(
        ReplyCase{"Answer", 200, ApiReply(Answer("market-list", true, "ok")), true, "market-list", "ok",
                  nullptr},
        ReplyCase{"ServiceFailure", 200, ApiReply(Answer("market-list", false, "No user")), false,
                  "market-list", "No user", nullptr},
        ReplyCase{"AnotherMethod", 200, ApiReply(Answer("market-name-list", true, "ok")), true,
                  "market-name-list", "ok", nullptr},
        ReplyCase{"Http500WithValidWrapper", 500, ApiReply(Answer("market-list", true, "ok")), true,
                  "market-list", "ok", nullptr},
        ReplyCase{"WrongCipherKey", 200, ApiReply(Answer("market-name-list", true), "another-key-1234"),
                  false, "market-list", kUnreadable, "it could not be deciphered: "},
        ReplyCase{"DataUnderAnotherName", 200, R"({"data":")" + Cipher("{}", kApiKey) + R"("})", false,
                  "market-list", kUnreadable, "no Data text"},
        ReplyCase{"HtmlPage", 502, "<html><body>Bad Gateway</body></html>", false, "market-list", kUnreadable,
                  "not the expected JSON: "},
        ReplyCase{"EmptyBody", 200, "", false, "market-list", "The service sent an empty reply.",
                  "an empty body"},
        ReplyCase{"DataOfNull", 200, R"({"Data":null})", false, "market-list", kUnreadable, "no Data text"},
        ReplyCase{"DataDecipheringToNull", 200, wire::Serialize(ApiDataModel{Cipher("null", kApiKey)}), false,
                  "market-list", kUnreadable, "it is not an envelope: "},
        ReplyCase{"DataDecipheringToNoEnvelope", 200, wire::Serialize(ApiDataModel{Cipher("[1,2]", kApiKey)}),
                  false, "market-list", kUnreadable, "it is not an envelope: "}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// -- activation ------------------------------------------------------------------------------

TEST_F(SignalRConnectionTest, ActivationCopiesTheSettingsTrimmedIntoConstant) {
    // Spaces, a tab and a line feed stand at one end or both, so trimming has to cover these kinds
    // of white space on either side. An untrimmed key would have the wrong length for the cipher.
    nettest::LinkSettings settings;
    settings.BaseURL = "  http://127.0.0.1:9/api/app\t";
    settings.API = " " + kApiKey + " ";
    settings.GameServer = "\n" + kGameKey;
    settings.BrandName = " Brivane ";
    Build(settings);

    using Orvel::Library::Constant;
    EXPECT_EQ(Constant::BaseURL, "http://127.0.0.1:9/api/app");
    EXPECT_EQ(Constant::APIKey, kApiKey);
    EXPECT_EQ(Constant::GameServerKey, kGameKey);
    EXPECT_EQ(Constant::BrandName, "Brivane");
}

TEST_F(SignalRConnectionTest, ActivationBuildsAnUnopenedConnectionToTheEventHub) {
    struct Case {
        std::string serverAddress;
        bool IsAllowHttp;
        std::string uri;
    };
    for (const Case& c : {Case{" 127.0.0.1:5080 ", true, "http://127.0.0.1:5080//signalr"},
                          Case{"https://hub.example:443", false, "https://hub.example:443//signalr"}}) {
        engine::Engine::Reset();
        nettest::LinkSettings settings;
        settings.serverAddress = c.serverAddress;
        settings.IsAllowHttp = c.IsAllowHttp;
        Build(settings);
        ASSERT_TRUE(hub);
        EXPECT_EQ(hub->uri, c.uri);
        EXPECT_EQ(hub->hubNames, std::vector<std::string>{"Event"});
        EXPECT_EQ(hub->opens, 0);
    }
    // Looks at the client of the last pass. The vector comparison pins the order of registration
    // as well as the names, which consist of the hub name and the method.
    EXPECT_EQ(hub->registered, (std::vector<std::string>{
                                   "Event.EventResponse", "Event.OnPublicBroadcast", "Event.OnRoomJoined",
                                   "Event.OnRoomJoinFailed", "Event.OnLeaveRoom", "Event.OnSwitchRoom",
                                   "Event.OnConnectUser", "Event.OnConnectUserFailed"}));
}

TEST_F(SignalRConnectionTest, EachActivationReplacesTheConnection) {
    Build();
    FakeHubClient* first = hub;
    link->gameObject()->SetActive(false);
    link->gameObject()->SetActive(true);
    // Connection() must already return the second client. A caller that holds the pointer from the
    // first activation would be talking to a connection the link has left.
    EXPECT_NE(fakes.latest, first);
    EXPECT_EQ(link->Connection(), fakes.latest);
}

// -- Connect, IsAlive, Disconnect ------------------------------------------------------------

struct Calls {
    // Counts the answers and keeps the error texts in order, so a callback that runs twice shows
    // up. The returned lambdas capture this, so a Calls has to outlive the link's use of them.
    int connected = 0;
    std::vector<std::string> failures;
    SignalRConnection::Callback OnConnected() {
        return [this] { ++connected; };
    }
    SignalRConnection::FailureCallback OnFailed() {
        return [this](const std::string& error) { failures.push_back(error); };
    }
};

TEST_F(SignalRConnectionTest, ConnectWithoutServerAddressFailsOnceAndOpensNothing) {
    nettest::LinkSettings settings;
    settings.serverAddress = "";
    Build(settings);
    Calls calls;
    link->Connect(calls.OnConnected(), calls.OnFailed());
    // The caller has already been answered with a failure, so this notification must not lead to
    // another one.
    hub->MoveTo(ConnectionStates::Connected);

    // Compared letter by letter, spelling included.
    EXPECT_EQ(calls.failures, std::vector<std::string>{"Invelid server address!"});
    EXPECT_EQ(hub->opens, 0);
}

TEST_F(SignalRConnectionTest, OnlyTheLatestConnectCallerHearsOfTheConnection) {
    Build();
    Calls first, second;
    link->Connect(first.OnConnected(), first.OnFailed());
    // Puts the second Connect in the middle of the first attempt. There is one pending slot, so
    // the second pair of callbacks replaces the first and the first caller is not told of the
    // connection.
    hub->state = ConnectionStates::Connecting;
    link->Connect(second.OnConnected(), second.OnFailed());
    hub->MoveTo(ConnectionStates::Connected);
    hub->MoveTo(ConnectionStates::Connected);  // a repeated notification finds the slot empty

    EXPECT_EQ(first.connected, 0);
    EXPECT_EQ(second.connected, 1);
    EXPECT_EQ(hub->opens, 2);  // the client itself ignores an open while connecting
}

TEST_F(SignalRConnectionTest, ConnectWhileConnectedAnswersAtOnce) {
    Build();
    // Set silently, so the callback can only be answered from within Connect.
    hub->state = ConnectionStates::Connected;
    Calls calls;
    link->Connect(calls.OnConnected(), calls.OnFailed());
    EXPECT_EQ(calls.connected, 1);
    EXPECT_EQ(hub->opens, 0);
}

// Connected is answered at once and Closed leads to an open. The other four states, Initial among
// them, lead to a reconnect, and the answer waits for the Connected notification.
TEST_F(SignalRConnectionTest, IsAliveMakesTheConnectionUsableFromEveryState) {
    struct Case {
        ConnectionStates state;
        int atOnce;  // callbacks before the connection reports connected
        int opens;
        int reconnects;
    };
    for (const Case& c :
         {Case{ConnectionStates::Connected, 1, 0, 0}, Case{ConnectionStates::Closed, 0, 1, 0},
          Case{ConnectionStates::Initial, 0, 0, 1}, Case{ConnectionStates::Negotiating, 0, 0, 1},
          Case{ConnectionStates::Connecting, 0, 0, 1}, Case{ConnectionStates::Reconnecting, 0, 0, 1}}) {
        SCOPED_TRACE(engine::ToString(c.state));
        engine::Engine::Reset();
        Build();
        hub->state = c.state;
        Calls calls;
        link->IsAlive(calls.OnConnected(), calls.OnFailed());
        EXPECT_EQ(calls.connected, c.atOnce);
        EXPECT_EQ(hub->opens, c.opens);
        EXPECT_EQ(hub->reconnects, c.reconnects);

        // For the case that began as Connected this is a repeated notification. A callback left in
        // the slot would raise its count to 2.
        hub->MoveTo(ConnectionStates::Connected);
        EXPECT_EQ(calls.connected, 1) << "called once in all, and no callback left pending";
        EXPECT_TRUE(calls.failures.empty());
    }
}

TEST_F(SignalRConnectionTest, DisconnectWhileClosedAnswersWithoutClosing) {
    Build();
    // Nothing would be reported for a connection that is already closed, so Disconnect has to
    // answer by itself instead of waiting for a notification.
    hub->state = ConnectionStates::Closed;
    int disconnected = 0;
    link->Disconnect([&] { ++disconnected; });
    EXPECT_EQ(disconnected, 1);
    EXPECT_EQ(hub->closes, 0);
}

TEST_F(SignalRConnectionTest, DisconnectAnswersWhenTheConnectionHasClosed) {
    Build();
    hub->state = ConnectionStates::Connected;
    int disconnected = 0;
    link->Disconnect([&] { ++disconnected; });
    EXPECT_EQ(hub->closes, 1);
    // The request alone is not an answer: the callback stays pending until the hub reports Closed.
    EXPECT_EQ(disconnected, 0);
    hub->MoveTo(ConnectionStates::Closed);
    EXPECT_EQ(disconnected, 1);
    EXPECT_TRUE(link->IsDisconnected());
    // IsDisconnected follows the notifications, so a new connection clears it again.
    hub->MoveTo(ConnectionStates::Connected);
    EXPECT_FALSE(link->IsDisconnected());
}

TEST_F(SignalRConnectionTest, ACallbackAnsweredAtOnceIsNotAnsweredAgainByALaterNotification) {
    Build();
    hub->state = ConnectionStates::Closed;
    int disconnected = 0;
    link->Disconnect([&] { ++disconnected; });
    hub->MoveTo(ConnectionStates::Connected);
    // A disconnect callback still pending from the first call would make the count 2 here.
    hub->MoveTo(ConnectionStates::Closed);  // a close nobody asked for
    EXPECT_EQ(disconnected, 1);

    hub->MoveTo(ConnectionStates::Connected);
    Calls calls;
    link->Connect(calls.OnConnected(), calls.OnFailed());
    EXPECT_EQ(calls.connected, 1);
    // The two resumes stand for a connection that recovers without a request. With the Connect
    // callback left in its slot, the count would end at 3.
    hub->MoveTo(ConnectionStates::Reconnecting);
    hub->MoveTo(ConnectionStates::Connected);  // the connection resumes by itself
    hub->MoveTo(ConnectionStates::Reconnecting);
    hub->MoveTo(ConnectionStates::Connected);
    EXPECT_EQ(calls.connected, 1);
    EXPECT_EQ(hub->opens, 0);
}

TEST_F(SignalRConnectionTest, AnIsAliveMadeWhileReconnectingIsAnsweredOnceWhenTheConnectionResumes) {
    Build();
    hub->MoveTo(ConnectionStates::Connected);
    hub->MoveTo(ConnectionStates::Reconnecting);
    Calls calls;
    // Unlike the calls above, this one cannot be answered at once, so its callback does go into
    // the slot. The first resume uses it up and the second finds nothing.
    link->IsAlive(calls.OnConnected(), calls.OnFailed());
    EXPECT_EQ(calls.connected, 0);
    hub->MoveTo(ConnectionStates::Connected);
    EXPECT_EQ(calls.connected, 1);
    hub->MoveTo(ConnectionStates::Reconnecting);
    hub->MoveTo(ConnectionStates::Connected);
    EXPECT_EQ(calls.connected, 1);
}

// Deactivating the link only stops it from listening. The client keeps its connection, and closing
// that remains a separate request.
TEST_F(SignalRConnectionTest, DeactivationDropsTheSixConnectionSubscriptionsAndLeavesTheConnectionOpen) {
    Build();
    hub->MoveTo(ConnectionStates::Connected);
    int stateChanges = 0, reconnected = 0;
    // Subscribed after the move to Connected, so that change is not counted and 0 below refers to
    // the time after deactivation.
    Subscription states(SignalRConnection::ConnectionStateChanged,
                        [&](HubClient&, ConnectionStates, ConnectionStates) { ++stateChanges; });
    Subscription resumed(SignalRConnection::ReconnectedToServer, [&] { ++reconnected; });
    link->gameObject()->SetActive(false);

    EXPECT_TRUE(hub->OnConnected.empty());
    EXPECT_TRUE(hub->OnClosed.empty());
    EXPECT_TRUE(hub->OnError.empty());
    EXPECT_TRUE(hub->OnReconnecting.empty());
    EXPECT_TRUE(hub->OnReconnected.empty());
    EXPECT_TRUE(hub->OnStateChanged.empty());
    EXPECT_EQ(hub->closes, 0);
    // Runs the client through a resume and a close that the link must no longer hear of.
    hub->MoveTo(ConnectionStates::Reconnecting);
    hub->MoveTo(ConnectionStates::Connected);
    hub->MoveTo(ConnectionStates::Closed);
    // Longer than the one second before a first retry, so no open below means that no retry timer
    // was started.
    engine::Engine::Advance(2);
    EXPECT_EQ(stateChanges, 0);
    EXPECT_EQ(reconnected, 0);
    // The link missed the Closed notification, so it still holds the state it had when it was
    // deactivated.
    EXPECT_FALSE(link->IsDisconnected());
    EXPECT_EQ(hub->opens, 0);
}

// -- timers ----------------------------------------------------------------------------------

TEST_F(SignalRConnectionTest, NetworkLossIsReportedAtHalfASecondThenEveryFive) {
    Build();
    std::vector<std::pair<InternetState, double>> events;
    Subscription listen(SignalRConnection::InternetStateChange,
                        [&](InternetState state) { events.emplace_back(state, engine::Time::time()); });
    engine::Engine::Advance(1);
    const double lost = engine::Time::time();
    SetOnline(false);
    // Twelve seconds take in the reports at 0.5, 5.5 and 10.5 seconds; the next one would come at
    // 15.5. That gives the three events expected below.
    engine::Engine::Advance(12);

    ASSERT_EQ(events.size(), 3u);
    const double frame = 1.0 / 60;
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].first, InternetState::Disconnect);
        // Timers are checked once per frame and may fire slightly late, so two frames, about 0.033
        // seconds, are allowed.
        EXPECT_NEAR(events[i].second - lost, 0.5 + 5.0 * static_cast<double>(i), 2 * frame);
    }

    events.clear();
    SetOnline(true);
    // Long enough for several five-second steps, so a single event shows that the return of the
    // network is reported once and not repeated like its loss.
    engine::Engine::Advance(20);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, InternetState::Connect);
}

TEST_F(SignalRConnectionTest, ClosedConnectionIsRetriedAfterOneSecondThenEveryFive) {
    Build();
    std::vector<double> opens;
    engine::Engine::Advance(1);
    const double closed = engine::Time::time();
    hub->MoveTo(ConnectionStates::Closed);
    int seen = 0;
    // 720 frames at 60 per second make 12 seconds, which takes in the retries at 1, 6 and 11
    // seconds but not the one at 16. The fake stays Closed when opened, so the retries go on.
    for (int frame = 0; frame < 60 * 12; ++frame) {
        engine::Engine::AdvanceFrames(1);
        // Checked after each single frame, because the client counts its opens without a time.
        // Each entry is therefore exact to about one frame.
        if (hub->opens != seen) {
            seen = hub->opens;
            opens.push_back(engine::Time::time() - closed);
        }
    }
    ASSERT_EQ(opens.size(), 3u);
    EXPECT_NEAR(opens[0], 1, 0.05);
    EXPECT_NEAR(opens[1], 6, 0.05);
    EXPECT_NEAR(opens[2], 11, 0.05);
}

TEST_F(SignalRConnectionTest, RetriesWaitWhileTheDeviceIsOffline) {
    Build();
    SetOnline(false);
    engine::Engine::AdvanceFrames(1);
    hub->MoveTo(ConnectionStates::Closed);
    // With a network these twelve seconds would have brought three opens.
    engine::Engine::Advance(12);
    EXPECT_EQ(hub->opens, 0);

    SetOnline(true);
    // Slightly more than one retry interval: the closed connection is tried again after the
    // network returns, without a new notification from the hub.
    engine::Engine::Advance(5.1);
    EXPECT_EQ(hub->opens, 1);
}

TEST_F(SignalRConnectionTest, SuccessfulRetryRaisesReconnectedToServerOnce) {
    Build();
    int reconnected = 0;
    Subscription listen(SignalRConnection::ReconnectedToServer, [&] { ++reconnected; });
    hub->MoveTo(ConnectionStates::Closed);
    // Just past the first retry at one second.
    engine::Engine::Advance(1.1);
    ASSERT_EQ(hub->opens, 1);
    // The way back from Closed leads through Negotiating and Connecting and has no Reconnecting in
    // it, yet it must count as a reconnection when it ends in Connected.
    hub->MoveTo(ConnectionStates::Negotiating);
    hub->MoveTo(ConnectionStates::Connecting);
    hub->MoveTo(ConnectionStates::Connected);
    // A timer still running would have opened the connection again within this time.
    engine::Engine::Advance(12);

    EXPECT_EQ(reconnected, 1);
    EXPECT_EQ(hub->opens, 1) << "the timer stops once the connection leaves Closed";
}

TEST_F(SignalRConnectionTest, OfflineModeClosesOnceAndSilencesMonitorAndStateChanges) {
    Build();
    hub->state = ConnectionStates::Connected;
    int stateChanges = 0, internetEvents = 0;
    Subscription states(SignalRConnection::ConnectionStateChanged,
                        [&](HubClient&, ConnectionStates, ConnectionStates) { ++stateChanges; });
    Subscription internet(SignalRConnection::InternetStateChange, [&](InternetState) { ++internetEvents; });

    link->SetIsOfflineMode(true);
    EXPECT_TRUE(link->IsOfflineMode());
    EXPECT_EQ(hub->closes, 1);
    // The close that offline mode itself asked for. It must neither be raised as a state change
    // nor start the retries.
    hub->MoveTo(ConnectionStates::Closed);
    SetOnline(false);
    // Outside offline mode, twelve seconds without a network would bring three loss reports, so 0
    // shows that the monitor is silenced.
    engine::Engine::Advance(12);
    EXPECT_EQ(stateChanges, 0);
    EXPECT_EQ(internetEvents, 0);
    EXPECT_EQ(hub->opens, 0);

    // The device still has no network, so the monitor takes up its work again and reports the loss
    // once within the next second, at its half-second mark.
    link->SetIsOfflineMode(false);
    engine::Engine::Advance(1);
    EXPECT_EQ(hub->opens, 0) << "leaving offline mode does not reopen";
    EXPECT_EQ(internetEvents, 1);
}

TEST_F(SignalRConnectionTest, OfflineModeStopsRetriesAlreadyRunning) {
    Build();
    hub->MoveTo(ConnectionStates::Closed);
    // The close above has already started the wait for the first retry, so offline mode has to
    // stop a running timer and not just keep a new one from starting.
    link->SetIsOfflineMode(true);
    engine::Engine::Advance(12);
    EXPECT_EQ(hub->opens, 0);
}

TEST_F(SignalRConnectionTest, StateChangesAreRaisedWithTheConnection) {
    Build();
    std::vector<std::pair<ConnectionStates, ConnectionStates>> changes;
    HubClient* seen = nullptr;
    // The listener gets the connection first, then the state it left and the state it entered. A
    // link that has just been built starts from Initial.
    Subscription listen(SignalRConnection::ConnectionStateChanged,
                        [&](HubClient& connection, ConnectionStates from, ConnectionStates to) {
                            seen = &connection;
                            changes.emplace_back(from, to);
                        });
    hub->MoveTo(ConnectionStates::Negotiating);
    EXPECT_EQ(seen, hub);
    EXPECT_EQ(changes, (std::vector<std::pair<ConnectionStates, ConnectionStates>>{
                           {ConnectionStates::Initial, ConnectionStates::Negotiating}}));
}

// -- hub requests ----------------------------------------------------------------------------

struct SendCase {
    const char* name;
    std::function<void(SignalRConnection&)> send;
    const char* hubMethod;
    const char* json;
};

TEST_F(SignalRConnectionTest, EveryRequestIsOneEncipheredArgumentOfItsHubMethod) {
    RoomOptions options;
    options.MaxPlayers = 4;
    const RoomInfo room{std::nullopt, "Brivane", "R1"};
    // Four of the calls share the hub method "JoinRoom" and are told apart by the Method value in
    // the JSON: "1", "2", "3" and "5". Room options travel as a string that itself holds JSON,
    // hence the escaped quotes, and missing options become the text "null", whereas a missing
    // RoomId is a real JSON null. IsPublicRoom is sent as the text "True" or "False".
    const SendCase cases[] = {
        {"RaiseEvent",
         [&](SignalRConnection& c) {
             c.RaiseEvent(room, "move", *wire::JsonValue::Parse("[1]"), 3, RequestType::EVENT);
         },
         "OnRequestEvent",
         R"({"Type":"EVENT","RoomId":"R1","LobbyId":"Brivane","Method":"move","Message":null,"Data":[1],)"
         R"("Status":false,"ActionCode":3})"},
        {"PublicBrodcast", [&](SignalRConnection& c) { c.PublicBrodcast(room, "hello", {}); },
         "PublicBroadcast", R"({"RoomId":"R1","LobbyId":"Brivane","Method":"hello","Data":null})"},
        {"ConnectUser",
         [](SignalRConnection& c) {
             // Coordinates with an exact binary form, one of them negative, so the JSON carries
             // them without rounding.
             c.ConnectUser(Actor{"42", "203.0.113.7", 1.5, -2.25, "device-1"});
         },
         "ConnectUser",
         R"({"UserId":"42","IpAddress":"203.0.113.7","Lat":1.5,"Long":-2.25,"DeviceId":"device-1"})"},
        {"JoinOrCreateRoom",
         [&](SignalRConnection& c) { c.JoinOrCreateRoom("lobby1", "room1", "Cards", options, true); },
         "JoinRoom",
         R"({"lobby":"lobby1","roomName":"room1","Plugin":"Cards","IsPublicRoom":"True","roomOptions":)"
         R"("{\"MaxPlayers\":4,\"PlayerTtl\":0,\"EmptyRoomTtl\":0,\"CustomRoomProperties\":null,)"
         R"(\"PlayerProperties\":null}","Method":"1"})"},
        {"JoinRandomRoom",
         [](SignalRConnection& c) { c.JoinRandomRoom("lobby1", "room1", "Cards", std::nullopt, false); },
         "JoinRoom",
         R"({"lobby":"lobby1","roomName":"room1","Plugin":"Cards","IsPublicRoom":"False","roomOptions":"null",)"
         R"("Method":"2"})"},
        {"JoinRoom", [](SignalRConnection& c) { c.JoinRoom("R1", "L1", std::nullopt); }, "JoinRoom",
         R"({"LobbyId":"L1","RoomId":"R1","roomOptions":"null","Method":"3"})"},
        {"ReJoinRoom", [](SignalRConnection& c) { c.ReJoinRoom("L1", "R1"); }, "ReJoinRoom",
         R"({"LobbyId":"L1","RoomId":"R1","Method":"4"})"},
        {"SwitchRoom", [](SignalRConnection& c) { c.SwitchRoom("L1", "R1"); }, "JoinRoom",
         R"({"LobbyId":"L1","RoomId":"R1","Method":"5"})"},
        {"LeaveRoom", [](SignalRConnection& c) { c.LeaveRoom("L1", std::nullopt); }, "LeaveRoom",
         R"({"LobbyId":"L1","RoomId":null})"},
    };
    // The hub is left in its initial state, and the requests still go out at once. Waiting for a
    // connection is done by ServerManager, not at this level.
    Build();
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the sends of earlier rows would add up and the size check would fail from
        // the second row on.
        hub->sent.clear();
        c.send(*link);
        ASSERT_EQ(hub->sent.size(), 1u);
        EXPECT_EQ(hub->sent[0].hub, "Event");
        EXPECT_EQ(hub->sent[0].method, c.hubMethod);
        ASSERT_EQ(hub->sent[0].arguments.size(), 1u);
        EXPECT_EQ(hub->SentPlain(), c.json);
    }
}

TEST_F(SignalRConnectionTest, RequestsWithALogPrefixLogTheirRecord) {
    Build();
    engine::LogCapture log;
    link->ConnectUser(Actor{"42", std::nullopt, 0, 0, std::nullopt});
    // Compares the prefix, the line break and the start of the record, and leaves the fields after
    // UserId open.
    EXPECT_TRUE(log.Contains("ConnectUser:::\n{\"UserId\":\"42\""));
}

// -- receive steps ---------------------------------------------------------------------------

TEST_F(SignalRConnectionTest, PushedEventResponseIsRaisedAsSent) {
    Build();
    std::vector<BaseDataModel> received;
    Subscription listen(SignalRConnection::EventResponse,
                        [&](const BaseDataModel& r) { received.push_back(r); });
    BaseDataModel event;
    event.Type = RequestType::EVENT;
    event.RoomId = "R1";
    event.Method = "move";
    event.Status = true;
    event.ActionCode = 9;
    // The record names R1 although no room was joined. The link passes it on unchanged, since
    // filtering by room is left to ServerManager.
    hub->PushRecord("EventResponse", event);

    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], event);
}

TEST_F(SignalRConnectionTest, PushedBroadcastIsRaised) {
    Build();
    std::vector<BroadcastDataModel> received;
    // The hub method has another name than the event on which its record is raised, so the two
    // have to be matched by hand when either is changed.
    Subscription listen(SignalRConnection::BrodcastResponse,
                        [&](const BroadcastDataModel& b) { received.push_back(b); });
    hub->PushRecord("OnPublicBroadcast", BroadcastDataModel{"R1", "L1", "hello", {}});
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Method, "hello");
}

// Each push breaks off for a different reason: no cipher text, an unknown Type, a JSON null in
// place of an object, and text enciphered with another key. None of them may reach a listener, and
// each has to leave its own log line.
TEST_F(SignalRConnectionTest, PushThatDoesNotDecipherOrParseIsLoggedAndDropped) {
    Build();
    int received = 0;
    Subscription listen(SignalRConnection::EventResponse, [&](const BaseDataModel&) { ++received; });
    engine::LogCapture log;
    hub->Push("EventResponse", "not a cipher text");
    hub->Push("EventResponse", Cipher("{\"Type\":\"NOPE\"}", kGameKey));
    hub->Push("EventResponse", Cipher("null", kGameKey));
    hub->Push("EventResponse", Cipher("{}", "another-key-1234"));

    EXPECT_EQ(received, 0);
    int failures = 0;
    // Adds 1 for a line that begins with this text, so 4 means one log line for each of the four
    // pushes.
    for (const auto& line : log.lines()) failures += line.text.find("EventResponse: a push") == 0;
    EXPECT_EQ(failures, 4);
}

}  // namespace
