/*
 * Checks the HubConnection client against a scripted server that records requests and lets a test
 * push raw frames, refuse steps or drop transports. A test typically opens a connection, waits
 * with WaitFor until a state or notification appears, disturbs it, moves the engine clock past a
 * time limit with Engine::Advance, and compares the recorded requests with what the client
 * reported. Notes collects the notifications of a connection and Outcome the answer to a call;
 * both hand out callbacks that point back at themselves. Behaviour that should hold for all
 * transports is checked in a loop over kTransports, with a new server per round.
 */
#include "engine/net/signalr/HubConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "FakeClassicServer.h"
#include "engine/core/Engine.h"

namespace {

using engine::ConnectionStates;
using engine::Engine;
using engine::Hub;
using engine::HubConnection;
using engine::HubError;
using engine::HubMethodCall;
using engine::HubValue;
using engine::TransportTypes;
using enginetest::FakeClassicServer;

constexpr double kWait = 5;

// Gives up after kWait and returns false, so tests wrap it in an assertion rather than hang.
bool WaitFor(const std::function<bool()>& condition) {
    return Engine::PumpUntil(condition, kWait);
}

bool Contains(const std::string& text, const std::string& fragment) {
    return text.find(fragment) != std::string::npos;
}

// Every notification of one connection, in order.
struct Notes {
    // The handlers keep a pointer to this object, so it must stay where it is. Tests create it
    // after the connection and it is destroyed first, which relies on a connection notifying
    // nobody while it is being destroyed. Notes made for a connection that is already open have no
    // "connected" entry.
    explicit Notes(HubConnection& connection) {
        connection.OnConnected += [this](HubConnection&) { log.push_back("connected"); };
        connection.OnClosed += [this](HubConnection&) { log.push_back("closed"); };
        connection.OnReconnecting += [this](HubConnection&) { log.push_back("reconnecting"); };
        connection.OnReconnected += [this](HubConnection&) { log.push_back("reconnected"); };
        connection.OnError += [this](HubConnection&, const std::string& error) { errors.push_back(error); };
        // The state left behind is dropped, so a list begins with the first state entered.
        connection.OnStateChanged +=
            [this](HubConnection&, ConnectionStates, ConnectionStates next) { states.push_back(next); };
    }
    int Count(const std::string& what) const {
        return static_cast<int>(std::count(log.begin(), log.end(), what));
    }

    std::vector<std::string> log;
    std::vector<std::string> errors;
    std::vector<ConnectionStates> states;
};

// What came back from one hub call.
struct Outcome {
    // Both callbacks point at this object, so it must not move while the call is pending.
    Hub::ResultCallback Result() {
        return [this](const HubValue& value) { result = value; };
    }
    Hub::ErrorCallback Error() {
        return [this](const HubError& e) { error = e; };
    }
    // False while the call is pending. A call without a return value still counts as done, because
    // its result is a JSON null.
    bool Done() const { return result || error; }
    std::optional<HubValue> result;
    std::optional<HubError> error;
};

struct TransportCase {
    const char* name;
    TransportTypes transport;
    // The ending pushed after an event; the CR LF row checks that the event stream is also split
    // at that form of blank line.
    std::string sseEnding = "\n\n";
};

const TransportCase kTransports[] = {
    {"webSockets", TransportTypes::WebSockets},
    {"serverSentEvents", TransportTypes::ServerSentEvents},
    {"serverSentEvents with CR LF", TransportTypes::ServerSentEvents, "\r\n\r\n"},
    {"longPolling", TransportTypes::LongPolling},
};

// Answers invocations by method name, the way hub methods would.
std::string AnswerInvocation(const std::string& text) {
    auto invocation = boost::json::parse(text).as_object();
    std::string id = boost::json::value_to<std::string>(invocation.at("I"));
    std::string method = boost::json::value_to<std::string>(invocation.at("M"));
    if (method == "Add") {
        const auto& args = invocation.at("A").as_array();
        return "{\"R\":" + std::to_string(args.at(0).as_int64() + args.at(1).as_int64()) + ",\"I\":\"" + id +
               "\"}";
    }
    if (method == "Void") return "{\"I\":\"" + id + "\"}";
    if (method == "Fail") return "{\"I\":\"" + id + "\",\"E\":\"boom\"}";
    // H marks the error as a hub exception and D carries its data; the tests read them back as
    // IsHubException and Data.
    if (method == "Deny") return "{\"I\":\"" + id + "\",\"H\":true,\"E\":\"Not allowed\",\"D\":{\"code\":7}}";
    return {};  // "Hang": never answered
}

class HubConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }

    // A connection with the hub "Event", connected over `transport`.
    std::unique_ptr<HubConnection> Connect(FakeClassicServer& to,
                                           std::optional<TransportTypes> transport = {}) {
        auto connection = std::make_unique<HubConnection>(to.Url(), std::vector<std::string>{"Event"});
        // Without a value the client picks the transport itself; with the fake server's defaults
        // that is WebSockets.
        connection->SetTransport(transport);
        connection->Open();
        // EXPECT and not ASSERT, because gtest's fatal assertions work only in functions that
        // return void. After a failed connect the caller still gets the connection.
        EXPECT_TRUE(WaitFor([&] { return connection->State() == ConnectionStates::Connected; }));
        return connection;
    }
    std::unique_ptr<HubConnection> Connect(std::optional<TransportTypes> transport = {}) {
        return Connect(server, transport);
    }

    // Pushes `text`, then a marker, and pumps until the marker's client method has run.
    void PushAndSettle(FakeClassicServer& from, HubConnection& connection, const std::string& text,
                       const std::string& ending = "\n\n") {
        // Frames are handled in the order they were pushed, so once the marker has run, `text` has
        // been dealt with as well, even if it had no visible effect. The marker's own id,
        // "settle", is then the last one the client has seen.
        int seen = 0;
        connection.GetHub("Event")->On("settled", [&](Hub&, const HubMethodCall&) { ++seen; });
        from.Push(text, ending);
        from.Push("{\"C\":\"settle\",\"M\":[{\"H\":\"Event\",\"M\":\"settled\",\"A\":[]}]}", ending);
        // A non-fatal check, so that Off is reached even after a failure; the handler refers to
        // the local `seen`.
        EXPECT_TRUE(WaitFor([&] { return seen == 1; }));
        connection.GetHub("Event")->Off("settled");
    }

    FakeClassicServer server;
};

TEST_F(HubConnectionTest, ConnectsOverWebSocketsOnlyAfterInitAndStart) {
    // As the app builds it: address + "//signalr".
    std::string uri = server.Url("//signalr?app=1");
    HubConnection connection(uri, {"Event"});
    Notes notes(connection);
    EXPECT_EQ(connection.State(), ConnectionStates::Initial);
    connection.Open();
    // Open itself moves to Negotiating; the rest happens while the engine is pumped.
    EXPECT_EQ(connection.State(), ConnectionStates::Negotiating);
    ASSERT_TRUE(WaitFor([&] { return notes.Count("connected") == 1; }));

    EXPECT_EQ(notes.states,
              (std::vector<ConnectionStates>{ConnectionStates::Negotiating, ConnectionStates::Connecting,
                                             ConnectionStates::Connected}));
    EXPECT_TRUE(notes.errors.empty());
    EXPECT_EQ(connection.Uri(), uri);
    EXPECT_EQ(connection.Transport(), TransportTypes::WebSockets);
    EXPECT_EQ(connection.ConnectionId(), "conn-1");

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The doubled slash of the address is reduced to one in the request paths, while Uri() keeps
    // the address as given.
    EXPECT_EQ(requests[0].path, "/signalr/negotiate");
    EXPECT_EQ(requests[0].Query("clientProtocol"), "1.5");
    EXPECT_EQ(requests[0].Query("connectionData"), "[{\"name\":\"Event\"}]");
    EXPECT_EQ(requests[0].Query("app"), "1");
    for (const auto& request : {requests[1], requests[2]}) {
        EXPECT_EQ(request.Query("transport"), "webSockets");
        EXPECT_EQ(request.Query("connectionToken"), FakeClassicServer::kToken);
        // The raw target is checked too: decoded, the token is tok+en/1==, and a plus sign left
        // unescaped could be read as a space on the other side.
        EXPECT_TRUE(Contains(request.target, "connectionToken=tok%2Ben%2F1%3D%3D")) << request.target;
        EXPECT_EQ(request.Query("connectionData"), "[{\"name\":\"Event\"}]");
        EXPECT_EQ(request.Query("app"), "1");
    }
    EXPECT_EQ(requests[1].path, "/signalr/connect");
    EXPECT_EQ(requests[2].path, "/signalr/start");
}

TEST_F(HubConnectionTest, ANegotiationItCannotUseClosesTheConnection) {
    struct Case {
        const char* name;
        std::string body;
        int status;
        const char* errorFragment;
    };
    // The first body is a usable negotiation, so that case fails on its status alone; the others
    // arrive with 200 and fail on their content.
    const Case cases[] = {
        {"server error", FakeClassicServer::Negotiation(), 500, "negotiation"},
        {"not JSON", "<html>", 200, "not a JSON object"},
        {"a newer server", "{\"negotiateVersion\":1,\"availableTransports\":[]}", 200, "ASP.NET Core"},
        {"protocol too old", FakeClassicServer::Negotiation({{"ProtocolVersion", "\"1.3\""}}), 200,
         "version 1.3"},
        {"protocol too new", FakeClassicServer::Negotiation({{"ProtocolVersion", "\"3.0\""}}), 200,
         "version 3.0"},
        {"refused by the server", FakeClassicServer::Negotiation({{"Error", "\"Not today\""}}), 200,
         "Not today"},
        {"no token", FakeClassicServer::Negotiation({{"ConnectionToken", "\"\""}}), 200, "token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetNegotiation(c.body, c.status);
        HubConnection connection(server.Url(), {"Event"});
        Notes notes(connection);
        connection.Open();
        ASSERT_TRUE(WaitFor([&] { return notes.Count("closed") == 1; }));
        ASSERT_EQ(notes.errors.size(), 1u);
        EXPECT_TRUE(Contains(notes.errors[0], c.errorFragment)) << notes.errors[0];
        // Connecting is missing from the list: the client closes before it tries a transport.
        EXPECT_EQ(notes.states,
                  (std::vector<ConnectionStates>{ConnectionStates::Negotiating, ConnectionStates::Closed}));
    }
    // The server is shared by the cases, so this covers them all.
    EXPECT_TRUE(server.Requests("connect").empty());
}

TEST_F(HubConnectionTest, AStartReplyOtherThanStartedStopsWithoutFallingBack) {
    struct Case {
        const char* name;
        std::string body;
        int status;
    };
    // The first body is the right answer with the wrong status, so both have to fit.
    const Case cases[] = {
        {"server error", "{\"Response\":\"started\"}", 500},
        {"another answer", "{\"Response\":\"nope\"}", 200},
        {"not JSON", "started", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetStart(c.body, c.status);
        // The requests of earlier cases are still recorded on the shared server, hence the count
        // beforehand.
        std::size_t connectsBefore = server.Requests("connect").size();
        HubConnection connection(server.Url(), {"Event"});
        Notes notes(connection);
        connection.Open();
        ASSERT_TRUE(WaitFor([&] { return notes.Count("closed") == 1; }));
        ASSERT_EQ(notes.errors.size(), 1u);
        EXPECT_TRUE(Contains(notes.errors[0], "Error during start request")) << notes.errors[0];
        EXPECT_EQ(notes.Count("connected"), 0);
        // Falling back would have shown as a second connect. Unlike a refused connect, a bad start
        // reply comes after the transport has been opened, and it ends the attempt.
        EXPECT_EQ(server.Requests("connect").size(), connectsBefore + 1);
    }
    // The server hears that the connection it initialized is over.
    EXPECT_TRUE(WaitFor([&] { return server.Requests("abort").size() == std::size(cases); }));
}

TEST_F(HubConnectionTest, FallsBackToTheNextTransportWithTheSameToken) {
    // `refused` lists the transports the server turns down, `tried` the connect requests expected,
    // in order.
    struct Case {
        const char* name;
        std::vector<std::string> refused;
        std::string tryWebSockets;
        std::vector<std::string> tried;
        TransportTypes connected;
    };
    const Case cases[] = {
        {"WebSockets refused",
         {"webSockets"},
         "true",
         {"webSockets", "serverSentEvents"},
         TransportTypes::ServerSentEvents},
        {"only long polling left",
         {"webSockets", "serverSentEvents"},
         "true",
         {"webSockets", "serverSentEvents", "longPolling"},
         TransportTypes::LongPolling},
        {"server without WebSockets", {}, "false", {"serverSentEvents"}, TransportTypes::ServerSentEvents},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClassicServer fresh;
        for (const auto& transport : c.refused) fresh.RefuseTransport(transport);
        fresh.SetNegotiation(FakeClassicServer::Negotiation({{"TryWebSockets", c.tryWebSockets}}));
        HubConnection connection(fresh.Url(), {"Event"});
        Notes notes(connection);
        connection.Open();
        ASSERT_TRUE(WaitFor([&] { return notes.Count("connected") == 1; }));
        EXPECT_EQ(connection.Transport(), c.connected);
        std::vector<std::string> tried;
        for (const auto& request : fresh.Requests("connect")) {
            tried.push_back(request.Query("transport"));
            EXPECT_EQ(request.Query("connectionToken"), FakeClassicServer::kToken);
        }
        EXPECT_EQ(tried, c.tried);
        // Falling back reuses the first negotiation, so one negotiate request serves all the
        // connects.
        EXPECT_EQ(fresh.Requests("negotiate").size(), 1u);
        // The start request names the transport that worked in the end, not the first one tried.
        EXPECT_EQ(fresh.Requests("start").at(0).Query("transport"), tried.back());
        // A refused transport is not reported as an error as long as another one works.
        EXPECT_TRUE(notes.errors.empty());
    }
}

TEST_F(HubConnectionTest, AnInitWithoutMessagesIsNoInitAndEveryTransportTimesOut) {
    // Official clients honour S only alongside an M array; a server that omits it never starts.
    server.SetInitMessage("{\"C\":\"x\",\"S\":1}");
    HubConnection connection(server.Url(), {"Event"});
    Notes notes(connection);
    connection.Open();
    // The request count grows by one per transport. Waiting for it before moving the clock makes
    // sure that the 5.1 s run against the transport just tried and not the one before.
    for (std::size_t tried = 1; tried <= 3; ++tried) {
        ASSERT_TRUE(WaitFor([&] { return server.Requests("connect").size() == tried; }));
        EXPECT_EQ(connection.State(), ConnectionStates::Connecting);
        Engine::Advance(5.1);  // the negotiated TransportConnectTimeout
    }
    ASSERT_TRUE(WaitFor([&] { return notes.Count("closed") == 1; }));
    ASSERT_EQ(notes.errors.size(), 1u);
    EXPECT_TRUE(Contains(notes.errors[0], "No transport could be initialized")) << notes.errors[0];
    EXPECT_TRUE(server.Requests("start").empty());
}

TEST_F(HubConnectionTest, ClientMethodCallsArriveInOrderOverEveryTransport) {
    for (const auto& c : kTransports) {
        SCOPED_TRACE(c.name);
        FakeClassicServer fresh;
        auto connection = Connect(fresh, c.transport);
        ASSERT_EQ(connection->Transport(), c.transport);
        std::vector<std::string> seen;
        // Registered under "event" and "updateResults", while the frame spells both names in
        // several ways: names match regardless of case. The hub reports its name as given to the
        // connection, and Method keeps the spelling of the frame.
        connection->GetHub("event")->On("updateResults", [&](Hub& hub, const HubMethodCall& call) {
            EXPECT_EQ(hub.Name(), "Event");
            seen.push_back(call.Method + ":" + (call.Arguments.empty() ? "" : call.Arguments[0].AsString()));
        });
        Notes notes(*connection);
        // Of the five calls, three reach the handler. The one without a handler and the one for an
        // unknown hub are dropped without an error.
        PushAndSettle(fresh, *connection,
                      "{\"C\":\"c-1\",\"M\":[{\"H\":\"event\",\"M\":\"UpdateResults\",\"A\":[1]},"
                      "{\"H\":\"EVENT\",\"M\":\"updateresults\",\"A\":[\"two\"]},"
                      "{\"H\":\"Event\",\"M\":\"NobodyListens\",\"A\":[]},"
                      "{\"H\":\"Elsewhere\",\"M\":\"updateResults\",\"A\":[\"x\"]},"
                      "{\"H\":\"Event\",\"M\":\"updateResults\",\"A\":[{\"race\":3}]}]}",
                      c.sseEnding);
        // AsString gives a number as its digits, a string without quotes and an object as its JSON
        // text.
        EXPECT_EQ(seen, (std::vector<std::string>{"UpdateResults:1", "updateresults:two",
                                                  "updateResults:{\"race\":3}"}));
        EXPECT_TRUE(notes.errors.empty());
    }
}

TEST_F(HubConnectionTest, HubCallsGetTheirResultsOverEveryTransport) {
    struct Call {
        std::string method;
        std::vector<HubValue> arguments;
        std::optional<std::string> result;  // JSON; nullopt: an error
        std::string error = {};
        bool hubException = false;
        std::string data = "null";
    };
    // The position in this list is also the invocation id, as each connection numbers its calls
    // from 0: Add is 0 and Deny is 3.
    const std::vector<Call> calls = {
        {"Add", {HubValue::Json("40"), HubValue::Json("2")}, "42"},
        {"Void", {}, "null"},
        {"Fail", {}, std::nullopt, "boom"},
        {"Deny", {HubValue::String("x")}, std::nullopt, "Not allowed", true, "{\"code\":7}"},
    };
    for (const auto& c : kTransports) {
        SCOPED_TRACE(c.name);
        FakeClassicServer fresh;
        fresh.OnInvoke(AnswerInvocation);
        auto connection = Connect(fresh, c.transport);
        Hub* hub = connection->GetHub("Event");
        // Sized in advance: the callbacks hold pointers to the elements, which a growing vector
        // would move.
        std::vector<Outcome> outcomes(calls.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_TRUE(
                hub->Call(calls[i].method, calls[i].arguments, outcomes[i].Result(), outcomes[i].Error()));
        }
        ASSERT_TRUE(WaitFor(
            [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o.Done(); }); }));
        for (std::size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE(calls[i].method);
            if (calls[i].result) {
                ASSERT_TRUE(outcomes[i].result);
                EXPECT_EQ(outcomes[i].result->ToJson(), *calls[i].result);
            } else {
                ASSERT_TRUE(outcomes[i].error);
                EXPECT_EQ(outcomes[i].error->Message, calls[i].error);
                EXPECT_EQ(outcomes[i].error->IsHubException, calls[i].hubException);
                EXPECT_EQ(outcomes[i].error->Data.ToJson(), calls[i].data);
            }
        }
        // Ids are strings from "0", as the server echoes them. Over HTTP every call is a request
        // of its own, so the server may take them in any order.
        std::vector<std::string> invocations = fresh.Invocations();
        // The entries are alike up to the method name, so sorting puts them in the order Add,
        // Deny, Fail, Void.
        std::sort(invocations.begin(), invocations.end());
        EXPECT_EQ(invocations, (std::vector<std::string>{
                                   "{\"H\":\"Event\",\"M\":\"Add\",\"A\":[40,2],\"I\":\"0\"}",
                                   "{\"H\":\"Event\",\"M\":\"Deny\",\"A\":[\"x\"],\"I\":\"3\"}",
                                   "{\"H\":\"Event\",\"M\":\"Fail\",\"A\":[],\"I\":\"2\"}",
                                   "{\"H\":\"Event\",\"M\":\"Void\",\"A\":[],\"I\":\"1\"}",
                               }));
    }
}

TEST_F(HubConnectionTest, ProgressReachesItsCallBeforeTheResult) {
    auto connection = Connect();
    std::vector<std::string> steps;
    // No reply comes by itself here, so the call stays pending until the test pushes its result.
    connection->GetHub("Event")->Call(
        "Hang", {}, [&](const HubValue& result) { steps.push_back("result " + result.AsString()); }, {},
        [&](const HubValue& progress) { steps.push_back("progress " + progress.ToJson()); });
    ASSERT_TRUE(WaitFor([&] { return server.Invocations().size() == 1; }));
    // The second progress entry is for id 9, which no call has, and must leave no trace in
    // `steps`.
    server.Push(
        "{\"C\":\"c-1\",\"M\":[{\"I\":\"P|0\",\"P\":{\"I\":\"0\",\"D\":50}},{\"I\":\"P|9\",\"P\":{\"I\":"
        "\"9\",\"D\":1}}]}");
    server.Push("{\"I\":\"0\",\"R\":\"done\"}");
    ASSERT_TRUE(WaitFor([&] { return steps.size() == 2; }));
    EXPECT_EQ(steps, (std::vector<std::string>{"progress 50", "result done"}));
}

TEST_F(HubConnectionTest, CallerStateGoesOutWithCallsAndComesBackMerged) {
    // The reply hands back a state that has b but not a.
    server.OnInvoke([](const std::string& text) {
        auto id = boost::json::value_to<std::string>(boost::json::parse(text).at("I"));
        return "{\"I\":\"" + id + "\",\"S\":{\"b\":2}}";
    });
    auto connection = Connect();
    Hub* hub = connection->GetHub("Event");
    hub->SetState("a", HubValue::Json("1"));
    Outcome first, second;
    hub->Call("One", {}, first.Result());
    ASSERT_TRUE(WaitFor([&] { return first.Done(); }));
    // The reply's state is merged into the hub's: b is added and a stays, so the second call sends
    // both.
    EXPECT_EQ(hub->GetState("b").ToJson(), "2");
    hub->Call("Two", {}, second.Result());
    ASSERT_TRUE(WaitFor([&] { return second.Done(); }));
    auto invocations = server.Invocations();
    // Compared as parsed values, so the order of the keys does not matter.
    EXPECT_EQ(boost::json::parse(invocations.at(0)).at("S"), boost::json::parse("{\"a\":1}"));
    EXPECT_EQ(boost::json::parse(invocations.at(1)).at("S"), boost::json::parse("{\"a\":1,\"b\":2}"));
}

TEST_F(HubConnectionTest, CallsThatCannotBeSentFailFromTheFrameLoop) {
    HubConnection connection(server.Url(), {"Event"});
    Outcome notConnected;
    // Call returns false at once, but the error callback waits for the next frame, so the caller
    // is not called back from inside its own call.
    EXPECT_FALSE(connection.GetHub("Event")->Call("Add", {}, notConnected.Result(), notConnected.Error()));
    EXPECT_FALSE(notConnected.Done());  // never inside the call
    Engine::AdvanceFrames(1);
    ASSERT_TRUE(notConnected.error);
    EXPECT_TRUE(Contains(notConnected.error->Message, "not connected"));

    auto connected = Connect();
    Outcome badArgument;
    // The connection is open here, but the argument is not valid JSON, so the call fails before it
    // reaches the server.
    EXPECT_FALSE(connected->GetHub("Event")->Call("Add", {HubValue::Json("{oops")}, {}, badArgument.Error()));
    Engine::AdvanceFrames(1);
    ASSERT_TRUE(badArgument.error);
    EXPECT_TRUE(server.Invocations().empty());
}

TEST_F(HubConnectionTest, MessagesInTheInitFrameWaitUntilConnected) {
    // The init frame, marked by S, carries a client method call as well. Running it at once would
    // call the handler before the start request has been answered.
    server.SetInitMessage("{\"C\":\"c-0\",\"S\":1,\"M\":[{\"H\":\"Event\",\"M\":\"hello\",\"A\":[]}]}");
    HubConnection connection(server.Url(), {"Event"});
    Notes notes(connection);
    // Writes into the log of Notes, so that its place relative to "connected" can be compared.
    connection.GetHub("Event")->On("hello",
                                   [&](Hub&, const HubMethodCall&) { notes.log.push_back("hello"); });
    connection.Open();
    ASSERT_TRUE(WaitFor([&] { return notes.Count("hello") == 1; }));
    EXPECT_EQ(notes.log, (std::vector<std::string>{"connected", "hello"}));
}

TEST_F(HubConnectionTest, SilenceBeyondTheKeepAliveResumesFromTheLastMessage) {
    // The limit for silence, in seconds: 5.8 s leaves the connection alone, and 5.8 + 0.3 = 6.1 s
    // does not.
    server.SetNegotiation(FakeClassicServer::Negotiation({{"KeepAliveTimeout", "6.0"}}));
    auto connection = Connect();
    Notes notes(*connection);
    // The marker that follows has no G, so the groups token from this frame has to survive it,
    // while the message id moves on to "settle".
    PushAndSettle(server, *connection, "{\"C\":\"c-7\",\"G\":\"g+/=\",\"M\":[]}");
    Outcome pending;
    connection->GetHub("Event")->Call("Hang", {}, pending.Result(), pending.Error());

    ASSERT_TRUE(WaitFor([&] { return server.Invocations().size() == 1; }));

    Engine::Advance(5.8);
    EXPECT_EQ(connection->State(), ConnectionStates::Connected);
    Engine::Advance(0.3);
    EXPECT_EQ(connection->State(), ConnectionStates::Reconnecting);
    // A call pending at this moment fails right away instead of waiting for the resume.
    ASSERT_TRUE(pending.error);
    EXPECT_TRUE(Contains(pending.error->Message, "reconnecting before invocation result"));

    Engine::Advance(2.1);
    ASSERT_TRUE(WaitFor([&] { return notes.Count("reconnected") == 1; }));
    EXPECT_EQ(notes.log, (std::vector<std::string>{"reconnecting", "reconnected"}));
    auto reconnects = server.Requests("reconnect");
    ASSERT_EQ(reconnects.size(), 1u);
    EXPECT_EQ(reconnects[0].Query("messageId"), "settle");
    EXPECT_EQ(reconnects[0].Query("groupsToken"), "g+/=");
    EXPECT_TRUE(Contains(reconnects[0].target, "groupsToken=g%2B%2F%3D")) << reconnects[0].target;
    EXPECT_EQ(server.Requests("start").size(), 1u);
    // Silence alone is not reported as an error.
    EXPECT_TRUE(notes.errors.empty());
}

TEST_F(HubConnectionTest, ADroppedTransportIsResumedOverEveryTransport) {
    for (const auto& c : kTransports) {
        SCOPED_TRACE(c.name);
        FakeClassicServer fresh;
        // Built by hand instead of through Connect, so that Notes and the push handler are in
        // place before Open and "connected" is logged.
        HubConnection connection(fresh.Url(), {"Event"});
        connection.SetTransport(c.transport);
        Notes notes(connection);
        int pushes = 0;
        connection.GetHub("Event")->On("push", [&](Hub&, const HubMethodCall&) { ++pushes; });
        connection.Open();
        ASSERT_TRUE(WaitFor([&] { return connection.State() == ConnectionStates::Connected; }));
        fresh.Push("{\"C\":\"c-5\",\"M\":[{\"H\":\"Event\",\"M\":\"push\",\"A\":[]}]}", c.sseEnding);
        ASSERT_TRUE(WaitFor([&] { return pushes == 1; }));

        // Dropped while the server holds the next poll, if polling.
        if (c.transport == TransportTypes::LongPolling) {
            // The push answered the first poll, so the second is the one being held.
            ASSERT_TRUE(WaitFor([&] { return fresh.Requests("poll").size() == 2; }));
        }
        fresh.DropTransports();
        ASSERT_TRUE(WaitFor([&] { return connection.State() == ConnectionStates::Reconnecting; }));
        Engine::Advance(2.1);
        ASSERT_TRUE(WaitFor([&] { return fresh.Requests("reconnect").size() == 1; }));
        // A held long poll means the server took it back.
        if (c.transport == TransportTypes::LongPolling) Engine::Advance(1.1);
        ASSERT_TRUE(WaitFor([&] { return notes.Count("reconnected") == 1; }));
        // Resumes from c-5, the last message received before the drop.
        EXPECT_EQ(fresh.Requests("reconnect")[0].Query("messageId"), "c-5");
        EXPECT_EQ(fresh.Requests("reconnect")[0].Query("transport"), ToString(c.transport));

        // The handler registered before the drop still gets calls on the resumed transport.
        fresh.Push("{\"C\":\"c-6\",\"M\":[{\"H\":\"Event\",\"M\":\"push\",\"A\":[]}]}", c.sseEnding);
        ASSERT_TRUE(WaitFor([&] { return pushes == 2; }));
        EXPECT_EQ(notes.log, (std::vector<std::string>{"connected", "reconnecting", "reconnected"}));
        EXPECT_EQ(fresh.Requests("start").size(), 1u);
    }
}

TEST_F(HubConnectionTest, GivesUpAfterTheDisconnectTimeoutWithoutAborting) {
    server.SetNegotiation(FakeClassicServer::Negotiation({{"DisconnectTimeout", "10"}}));
    auto connection = Connect();
    Notes notes(*connection);
    server.RefuseReconnects(503);
    server.DropTransports();
    ASSERT_TRUE(WaitFor([&] { return connection->State() == ConnectionStates::Reconnecting; }));
    Engine::Advance(2.1);
    ASSERT_TRUE(WaitFor([&] { return notes.errors.size() >= 2; }));  // the drop, then the refusal
    EXPECT_EQ(connection->State(), ConnectionStates::Reconnecting);
    // 2.1 + 8 = 10.1 s, just past the DisconnectTimeout of 10 s.
    Engine::Advance(8);
    EXPECT_EQ(connection->State(), ConnectionStates::Closed);
    // The state is already Closed; the notifications need one more frame.
    Engine::AdvanceFrames(1);
    EXPECT_TRUE(Contains(notes.errors.back(), "Couldn't reconnect within the configured timeout of 10000 ms"))
        << notes.errors.back();
    EXPECT_EQ(notes.Count("closed"), 1);
    // Giving up sends no abort, unlike Close.
    EXPECT_TRUE(server.Requests("abort").empty());
}

// A server that lost its key (restarted, another farm member) answers every reconnect with 400;
// waiting out the disconnect time-out would only delay the new connection that can work.
TEST_F(HubConnectionTest, AReconnectRefusedWithAClientErrorClosesAtOnceOverEveryTransport) {
    struct Status {
        int status;
        bool closes;
    };
    for (const auto& c : kTransports) {
        // Of the statuses tried here, 400 and 403 are final, while after 408, 429 and 503 the
        // client stays in Reconnecting and asks again.
        for (const auto& [status, closes] : {Status{400, true}, Status{403, true}, Status{408, false},
                                             Status{429, false}, Status{503, false}}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(status));
            FakeClassicServer fresh;
            // 30 s is far beyond the clock advances below, so a close comes from the refusal and
            // not from the time-out.
            fresh.SetNegotiation(FakeClassicServer::Negotiation({{"DisconnectTimeout", "30"}}));
            auto connection = Connect(fresh, c.transport);
            Notes notes(*connection);
            fresh.RefuseReconnects(status);
            if (c.transport == TransportTypes::LongPolling) {
                ASSERT_TRUE(WaitFor([&] { return fresh.Requests("poll").size() == 1; }));
            }
            fresh.DropTransports();
            ASSERT_TRUE(WaitFor([&] { return connection->State() == ConnectionStates::Reconnecting; }));
            // Just past the pause: a long poll held a second longer would count as taken back.
            Engine::Advance(1.05);
            ASSERT_TRUE(WaitFor([&] { return fresh.Requests("reconnect").size() == 1; }));
            if (closes) {
                ASSERT_TRUE(WaitFor([&] { return notes.Count("closed") == 1; }));
                EXPECT_TRUE(Contains(notes.errors.back(), "refused to resume the connection (HTTP " +
                                                              std::to_string(status) + ")"))
                    << notes.errors.back();
                // Time enough for further attempts, had any been planned; the count of reconnects
                // stays at one.
                Engine::Advance(4.1);
                EXPECT_EQ(connection->State(), ConnectionStates::Closed);
                EXPECT_EQ(fresh.Requests("reconnect").size(), 1u);
                EXPECT_TRUE(fresh.Requests("abort").empty());
                // Open again: a new connection, negotiated afresh.
                connection->Open();
                ASSERT_TRUE(WaitFor([&] { return connection->State() == ConnectionStates::Connected; }));
                EXPECT_EQ(fresh.Requests("negotiate").size(), 2u);
            } else {
                // Tried again after the usual pause, until the disconnect time-out.
                ASSERT_TRUE(WaitFor([&] { return notes.errors.size() >= 2; }));  // the drop, the refusal
                Engine::Advance(1.05);
                ASSERT_TRUE(WaitFor([&] { return fresh.Requests("reconnect").size() == 2; }));
                EXPECT_EQ(connection->State(), ConnectionStates::Reconnecting);
                EXPECT_EQ(notes.Count("closed"), 0);
            }
        }
    }
}

TEST_F(HubConnectionTest, AServerErrorClosesWithoutReconnecting) {
    auto connection = Connect();
    Notes notes(*connection);
    // E in a frame is an error from the server that ends the connection.
    server.Push("{\"C\":\"x\",\"E\":\"boom\",\"M\":[]}");
    ASSERT_TRUE(WaitFor([&] { return notes.Count("closed") == 1; }));
    EXPECT_EQ(notes.errors, (std::vector<std::string>{"boom"}));
    // Longer than the pause before a reconnect, so an attempt to resume would show by now.
    Engine::Advance(3);
    EXPECT_EQ(connection->State(), ConnectionStates::Closed);
    EXPECT_TRUE(server.Requests("reconnect").empty());
    EXPECT_TRUE(server.Requests("abort").empty());
}

TEST_F(HubConnectionTest, CloseAbortsOnTheServerAndFailsPendingCalls) {
    auto connection = Connect();
    Notes notes(*connection);
    Outcome pending;
    connection->GetHub("Event")->Call("Hang", {}, pending.Result(), pending.Error());
    // Close moves to Closed within the call; the abort request reaches the server while the engine
    // is pumped.
    connection->Close();
    EXPECT_EQ(connection->State(), ConnectionStates::Closed);
    ASSERT_TRUE(WaitFor([&] { return server.Requests("abort").size() == 1; }));
    auto abort = server.Requests("abort")[0];
    EXPECT_EQ(abort.method, "POST");
    EXPECT_EQ(abort.Query("transport"), "webSockets");
    EXPECT_EQ(abort.Query("connectionToken"), FakeClassicServer::kToken);
    ASSERT_TRUE(pending.error);
    EXPECT_TRUE(Contains(pending.error->Message, "disconnected before invocation result"));
    EXPECT_EQ(notes.log, (std::vector<std::string>{"closed"}));
    EXPECT_EQ(connection->Transport(), std::nullopt);

    // Closed is where a new Open starts from.
    connection->Open();
    ASSERT_TRUE(WaitFor([&] { return connection->State() == ConnectionStates::Connected; }));
    EXPECT_EQ(server.Requests("negotiate").size(), 2u);
}

TEST_F(HubConnectionTest, BadFramesAreReportedAndTheConnectionCarriesOn) {
    auto connection = Connect();
    Notes notes(*connection);
    // The first three frames are no JSON objects and are reported. The other four are objects with
    // members of the wrong type, or with a result for a call nobody made, and are passed over in
    // silence.
    const std::string frames[] = {
        "not json",
        "[1,2]",
        "\"text\"",
        "{\"C\":5,\"G\":[],\"L\":\"x\",\"M\":\"x\"}",
        "{\"C\":\"c\",\"M\":[1,\"x\",null,{\"H\":5,\"M\":[]},{\"I\":{}},{\"P\":7}]}",
        "{\"I\":\"999\",\"R\":1}",
        "{\"P\":{\"I\":[],\"D\":1}}"};
    for (const auto& frame : frames) server.Push(frame);
    // The marker still runs after the bad frames, which shows that reading has not stopped.
    PushAndSettle(server, *connection, "{}");
    EXPECT_EQ(notes.errors.size(), 3u);  // the frames that are no JSON object
    EXPECT_EQ(connection->State(), ConnectionStates::Connected);
}

TEST_F(HubConnectionTest, LongPollingWaitsTheServersDelayAndReconnectsOnShutdown) {
    auto connection = Connect(TransportTypes::LongPolling);
    Notes notes(*connection);
    ASSERT_TRUE(WaitFor([&] { return server.Requests("poll").size() == 1; }));
    // The id comes from the init message, the one message received so far.
    EXPECT_EQ(server.Requests("poll")[0].Query("messageId"), "c-0");
    // L is the delay in milliseconds before the next poll, here 2 s.
    server.Push("{\"C\":\"c-1\",\"L\":2000,\"M\":[]}");
    ASSERT_TRUE(WaitFor([&] {
        return server.Requests("poll").size() == 1 && connection->State() == ConnectionStates::Connected;
    }));
    // 1.5 s is short of that delay, so pumping for a further 0.2 s must bring no second poll.
    Engine::Advance(1.5);
    EXPECT_FALSE(Engine::PumpUntil([&] { return server.Requests("poll").size() == 2; }, 0.2));
    Engine::Advance(0.4);
    ASSERT_TRUE(WaitFor([&] { return server.Requests("poll").size() == 2; }));
    EXPECT_EQ(server.Requests("poll")[1].Query("messageId"), "c-1");

    // T tells the client to reconnect although the transport has not failed; it resumes from c-2,
    // the id of this very frame.
    server.Push("{\"C\":\"c-2\",\"T\":1,\"M\":[]}");
    ASSERT_TRUE(WaitFor([&] { return connection->State() == ConnectionStates::Reconnecting; }));
    ASSERT_TRUE(WaitFor([&] { return server.Requests("reconnect").size() == 1; }));
    EXPECT_EQ(server.Requests("reconnect")[0].Query("messageId"), "c-2");
}

TEST_F(HubConnectionTest, ReconnectWhileConnectedResumesAtOnce) {
    auto connection = Connect();
    Notes notes(*connection);
    // Needs no lost transport and changes the state within the call.
    connection->Reconnect();
    EXPECT_EQ(connection->State(), ConnectionStates::Reconnecting);
    ASSERT_TRUE(WaitFor([&] { return notes.Count("reconnected") == 1; }));
    EXPECT_EQ(server.Requests("reconnect").size(), 1u);
    EXPECT_EQ(server.Requests("negotiate").size(), 1u);
}

TEST_F(HubConnectionTest, AHandlerMayDestroyItsConnection) {
    auto connection = std::make_unique<HubConnection>(server.Url(), std::vector<std::string>{"Event"});
    bool closedSeen = false;
    // Destroys the connection from inside one of its own notifications, so the client must not
    // touch its members after a handler returns without knowing that it still exists.
    connection->OnStateChanged += [&](HubConnection&, ConnectionStates, ConnectionStates next) {
        if (next == ConnectionStates::Connected) connection.reset();
    };
    connection->OnClosed += [&](HubConnection&) { closedSeen = true; };
    connection->Open();
    ASSERT_TRUE(WaitFor([&] { return connection == nullptr; }));
    // Gives anything still queued for the destroyed connection a chance to run and show itself.
    Engine::AdvanceFrames(5);
    EXPECT_FALSE(closedSeen);  // destroying is no close: nobody is notified
}

}  // namespace
