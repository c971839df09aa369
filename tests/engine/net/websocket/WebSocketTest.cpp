/*
 * Drives real client sockets against an EchoServer on loopback and checks their callbacks, states
 * and close codes. A test opens a socket, then pumps or advances the engine until the expected
 * event has been recorded; nothing is expected to arrive inside Open itself. An attempt ends in
 * either a close or an error, and the tests check that the other one stayed away. Time limits are
 * tested by moving the engine's clock, and TLS by certificates made on the spot.
 */
#include "engine/net/websocket/WebSocket.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "EchoServer.h"
#include "engine/core/Engine.h"
#include "engine/net/websocket/IoContext.h"

namespace {

using engine::Engine;
using engine::WebSocket;
using engine::WebSocketState;
using enginetest::EchoServer;
using enginetest::TestCertificate;

// Limit given to the PumpUntil waits. Their results are asserted, so an event that never comes
// fails the test at the wait.
constexpr double kWait = 5;

// Records every callback of one socket.
struct Recorder {
    // The callbacks capture this object's address, so it must not be copied or moved, and must
    // stay alive while the socket can still call back.
    explicit Recorder(WebSocket& socket) {
        socket.OnOpen = [this] { ++opened; };
        socket.OnMessage = [this](const std::string& text) { messages.push_back(text); };
        socket.OnClose = [this](int code, const std::string& reason) { closed.emplace(code, reason); };
        socket.OnError = [this](const std::string& error) { errors.push_back(error); };
    }
    // True after either outcome, so a wait ends promptly on the wrong one and the checks that
    // follow can name it.
    bool Ended() const { return closed || !errors.empty(); }

    int opened = 0;
    std::vector<std::string> messages;
    // Holds the latest close only, whereas errors is a list so that tests can assert there was
    // exactly one.
    std::optional<std::pair<int, std::string>> closed;
    std::vector<std::string> errors;
};

class WebSocketTest : public ::testing::Test {
protected:
    // The engine is reached through static functions and so is shared between tests; each one
    // starts from a reset.
    void SetUp() override { Engine::Reset(); }
};

TEST_F(WebSocketTest, EchoesTextAndSendsTheCallersHeaders) {
    EchoServer server;
    WebSocket socket;
    Recorder events(socket);
    ASSERT_TRUE(socket.Open(server.Url("/echo?room=1"), {{"X-Client", "engine"}}));
    // Checked before the engine is pumped, so the socket must still be connecting whatever the
    // server has done by now.
    EXPECT_EQ(socket.State(), WebSocketState::Connecting);
    ASSERT_TRUE(Engine::PumpUntil([&] { return events.opened == 1; }, kWait));
    EXPECT_EQ(socket.State(), WebSocketState::Open);
    // 101 is HTTP's Switching Protocols, the status of an accepted upgrade.
    EXPECT_EQ(socket.HandshakeStatus(), 101);
    EXPECT_EQ(server.LastTarget(), "/echo?room=1");
    EXPECT_EQ(server.LastHeaders()["x-client"], "engine");

    // Both messages are sent without waiting for the first echo, which checks that they queue and
    // come back in order.
    EXPECT_TRUE(socket.Send("first"));
    EXPECT_TRUE(socket.Send("second, {\"json\":true}"));
    ASSERT_TRUE(Engine::PumpUntil([&] { return events.messages.size() == 2; }, kWait));
    EXPECT_EQ(events.messages, (std::vector<std::string>{"first", "second, {\"json\":true}"}));

    socket.Close(1000, "bye");
    // The state changes within Close itself, and from then on Send refuses with false even though
    // the closing handshake is not finished.
    EXPECT_EQ(socket.State(), WebSocketState::Closing);
    EXPECT_FALSE(socket.Send("late"));
    ASSERT_TRUE(Engine::PumpUntil([&] { return events.Ended(); }, kWait));
    ASSERT_TRUE(events.closed);
    EXPECT_EQ(events.closed->first, 1000);
    EXPECT_TRUE(events.errors.empty());
    EXPECT_EQ(socket.State(), WebSocketState::Closed);
}

TEST_F(WebSocketTest, ReportsTheServersCloseCodeAndReason) {
    EchoServer server;
    WebSocket socket;
    Recorder events(socket);
    socket.Open(server.Url());
    ASSERT_TRUE(Engine::PumpUntil([&] { return events.opened == 1; }, kWait));
    // The server takes this as a command and closes with code 4001 and the reason "gone away".
    socket.Send("close 4001 gone away");
    ASSERT_TRUE(Engine::PumpUntil([&] { return events.Ended(); }, kWait));
    ASSERT_TRUE(events.closed);
    EXPECT_EQ(*events.closed, std::make_pair(4001, std::string("gone away")));
    EXPECT_TRUE(events.errors.empty());
    EXPECT_EQ(socket.State(), WebSocketState::Closed);
}

// Covers failures before the socket has opened. Each must give exactly one error, no close and no
// open, and leave the socket Closed.
TEST_F(WebSocketTest, FailuresEndWithOneErrorAndNoClose) {
    struct Case {
        const char* name;
        EchoServer::Mode mode;
        // A function rather than a string, because the port is known only once the loop has
        // started the server.
        std::string (*url)(const EchoServer&);
        const char* errorFragment;
        int handshakeStatus;
    };
    // The handshake status is 403 where the server answered over HTTP and 0 where no response was
    // received. The last case points at a live server, so the scheme alone has to cause the
    // refusal.
    const Case cases[] = {
        {"refused upgrade", EchoServer::Mode::RefuseUpgrade, [](const EchoServer& s) { return s.Url(); },
         "handshake", 403},
        {"nobody listening", EchoServer::Mode::Echo,
         [](const EchoServer&) { return std::string("ws://127.0.0.1:1/"); }, "connect", 0},
        {"malformed address", EchoServer::Mode::Echo, [](const EchoServer&) { return std::string("ws://"); },
         "address", 0},
        {"not a WebSocket scheme", EchoServer::Mode::Echo,
         [](const EchoServer& s) { return "http://127.0.0.1:" + std::to_string(s.Port()) + "/"; },
         "WebSocket", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EchoServer server(c.mode);
        WebSocket socket;
        Recorder events(socket);
        // Open returns true even for a malformed address; the failure is reported through OnError
        // once the engine runs.
        ASSERT_TRUE(socket.Open(c.url(server)));
        // Never inside the call itself.
        EXPECT_TRUE(events.errors.empty());
        ASSERT_TRUE(Engine::PumpUntil([&] { return events.Ended(); }, kWait));
        ASSERT_EQ(events.errors.size(), 1u);
        EXPECT_NE(events.errors[0].find(c.errorFragment), std::string::npos) << events.errors[0];
        EXPECT_FALSE(events.closed);
        EXPECT_EQ(events.opened, 0);
        EXPECT_EQ(socket.HandshakeStatus(), c.handshakeStatus);
        EXPECT_EQ(socket.State(), WebSocketState::Closed);
    }
}

TEST_F(WebSocketTest, AServerThatDropsTheConnectionIsAnError) {
    EchoServer server;
    WebSocket socket;
    Recorder events(socket);
    socket.Open(server.Url());
    ASSERT_TRUE(Engine::PumpUntil([&] { return events.opened == 1; }, kWait));
    // The connection is lost after a successful open and without a closing frame, so it must be
    // reported as an error and not as a close.
    socket.Send("drop");
    ASSERT_TRUE(Engine::PumpUntil([&] { return events.Ended(); }, kWait));
    EXPECT_EQ(events.errors.size(), 1u);
    EXPECT_FALSE(events.closed);
}

TEST_F(WebSocketTest, OpeningTimesOutOnTheEngineClock) {
    // The server accepts the TCP connection but never answers the upgrade, so only the timeout can
    // end the attempt.
    EchoServer server(EchoServer::Mode::Silent);
    WebSocket socket;
    Recorder events(socket);
    socket.SetOpenTimeout(3);
    socket.Open(server.Url());
    // With a timeout of 3, the clock stands at 2.9 and nothing may have ended; another 0.2 brings
    // it to 3.1, past the limit.
    Engine::Advance(2.9);
    EXPECT_FALSE(events.Ended());
    Engine::Advance(0.2);
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_NE(events.errors[0].find("timed out"), std::string::npos);
}

TEST_F(WebSocketTest, ClosingWhileConnectingEndsWithTheClose) {
    EchoServer server(EchoServer::Mode::Silent);
    WebSocket socket;
    Recorder events(socket);
    socket.Open(server.Url());
    // Lets the attempt get under way first. The silent server cannot complete the handshake, so
    // the socket is still unopened when Close is called.
    Engine::AdvanceFrames(2);
    socket.Close(1000, "changed my mind");
    ASSERT_TRUE(Engine::PumpUntil([&] { return events.Ended(); }, kWait));
    ASSERT_TRUE(events.closed);
    // No closing frame can come from this server, so the code and reason reported are the ones the
    // caller gave to Close.
    EXPECT_EQ(*events.closed, std::make_pair(1000, std::string("changed my mind")));
    EXPECT_TRUE(events.errors.empty());
    EXPECT_EQ(events.opened, 0);
}

TEST_F(WebSocketTest, AMessageOverTheLimitFailsTheConnection) {
    EchoServer server;
    WebSocket socket;
    Recorder events(socket);
    socket.SetMaxMessageSize(16);
    socket.Open(server.Url());
    ASSERT_TRUE(Engine::PumpUntil([&] { return events.opened == 1; }, kWait));
    // At 64 characters the text is over the limit of 16. No part of it may reach OnMessage, and
    // the connection must end with a single error.
    socket.Send(std::string(64, 'x'));
    ASSERT_TRUE(Engine::PumpUntil([&] { return events.Ended(); }, kWait));
    EXPECT_TRUE(events.messages.empty());
    EXPECT_EQ(events.errors.size(), 1u);
}

TEST_F(WebSocketTest, AHandlerMayDestroyItsSocket) {
    EchoServer server;
    // Held by pointer so that the handler can destroy the socket in the middle of its own
    // callback.
    auto socket = std::make_unique<WebSocket>();
    int messages = 0;
    socket->OnOpen = [&] { socket->Send("one"); };
    socket->OnMessage = [&](const std::string&) {
        // Counted before the reset, because destroying the socket may also destroy this lambda and
        // its captures; nothing may be touched after it.
        ++messages;
        socket.reset();
    };
    socket->Open(server.Url());
    ASSERT_TRUE(Engine::PumpUntil([&] { return socket == nullptr; }, kWait));
    // Runs further frames after the socket is gone, so that work still pending for it would show
    // up here.
    Engine::AdvanceFrames(10);
    EXPECT_EQ(messages, 1);
}

TEST_F(WebSocketTest, SecureSocketsVerifyTheServer) {
    // The first two certificates carry the same address and differ only in whether they are added
    // as an authority. The third is added but names another host, which separates the name check
    // from the trust check.
    static const TestCertificate trusted = TestCertificate::Make("IP:127.0.0.1");
    static const TestCertificate unknown = TestCertificate::Make("IP:127.0.0.1");
    static const TestCertificate otherName = TestCertificate::Make("DNS:elsewhere.invalid");
    // Comparing the error text with an empty string makes a failure print the reason.
    ASSERT_EQ(engine::IoContext::Get().AddCertificateAuthority(trusted.certificatePem).Error(), "");
    ASSERT_EQ(engine::IoContext::Get().AddCertificateAuthority(otherName.certificatePem).Error(), "");
    struct Case {
        const char* name;
        const TestCertificate* certificate;
        bool opens;
    };
    const Case cases[] = {
        {"trusted and named for the address", &trusted, true},
        {"signed by nobody we trust", &unknown, false},
        {"trusted but named for another host", &otherName, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EchoServer server(EchoServer::Mode::Echo, c.certificate);
        WebSocket socket;
        Recorder events(socket);
        socket.Open(server.Url());
        // Waits for either outcome, so a socket that opens when it should be refused is caught
        // without using up the whole wait.
        ASSERT_TRUE(Engine::PumpUntil([&] { return events.opened == 1 || events.Ended(); }, kWait));
        if (!c.opens) {
            ASSERT_EQ(events.errors.size(), 1u);
            EXPECT_NE(events.errors[0].find("TLS"), std::string::npos) << events.errors[0];
            continue;
        }
        ASSERT_EQ(events.opened, 1);
        // An echo shows that data passes both ways over the encrypted connection, beyond the
        // handshake having succeeded.
        socket.Send("over TLS");
        ASSERT_TRUE(Engine::PumpUntil([&] { return !events.messages.empty(); }, kWait));
        EXPECT_EQ(events.messages.at(0), "over TLS");
    }
}

}  // namespace
