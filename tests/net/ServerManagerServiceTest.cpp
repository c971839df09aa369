// The server manager against the reference service's hub over real loopback sockets, once per
// transport. The hub address goes through a relay that can cut the transport under a server
// that keeps the connection.
#include "net/ServerManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceProfile.h"
#include "net/HubConnectionClient.h"
#include "records/UserProfileModel.h"
#include "scenes/ApplicationManagerBuilder.h"
#include "service/Service.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/TcpRelay.h"

using engine::ConnectionStates;
using engine::Subscription;
using engine::TransportTypes;

namespace {

// Well above the hub's disconnect timeout of 4 set in SetUp, so losing a connection and opening
// another fits into one wait.
constexpr double kWait = 20;  // seconds of real time for one step over the sockets

// Runs the service inside the test process with the manager connected to it through the relay. The
// parameter is the transport, so each test body runs once for WebSockets, server-sent events and
// long polling. Incoming envelopes collect in the rpc and events vectors, which the tests read
// after pumping the engine.
class ServerManagerServiceTest : public ::testing::TestWithParam<TransportTypes> {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::DeviceProfile::Reset();
        std::random_device random;
        // The random suffix keeps runs apart. The folder holds the service's database and its
        // token key, and it stays in place when a test restarts the service.
        folder = std::filesystem::temp_directory_path() / ("brivane-link-test-" + std::to_string(random()));
        std::filesystem::create_directories(folder);
        settings.ApiKey = nettest::kApiKey;
        settings.GameServerKey = nettest::kGameKey;
        settings.Database = (folder / "service.db").string();
        // Short hub times, so that a lost connection is given up within seconds.
        settings.Hub.KeepAlive = 1;
        settings.Hub.DisconnectTimeout = 4;
        StartService();
        // The relay needs the port of a running service. It keeps forwarding there after a restart
        // because StartService holds on to the port.
        relay = std::make_unique<nettest::TcpRelay>(service->port());

        // The factory has to be in place before BuildLink, since the link gets its client from it
        // while being built.
        SignalRConnection::SetHubClientFactory(
            [transport = GetParam()](const std::string& uri, const std::vector<std::string>& hubs) {
                auto client = std::make_unique<HubConnectionClient>(uri, hubs);
                // The transport is chosen while the concrete type is still at hand; the HubClient
                // pointer returned below does not offer it.
                client->connection().SetTransport(transport);
                return std::unique_ptr<HubClient>(std::move(client));
            });
        ApplicationManagerBuilder::Build();
        engine::Log::SetEnabled(true);
        nettest::LinkSettings link;
        // Hub traffic goes through the relay so that a test can cut it, while API calls go
        // straight to the service.
        link.serverAddress = "127.0.0.1:" + std::to_string(relay->Port());
        link.BaseURL = service->url() + settings.ApiPath;
        manager = nettest::BuildLink<ServerManager>(link);
        manager->AttachRpc([this](const BaseDataModel& reply) { rpc.push_back(reply); });
        manager->AttachEvent([this](const BaseDataModel& reply) { events.push_back(reply); });
    }

    void TearDown() override {
        // The order runs from user to provider: the engine with the manager, then the relay, then
        // the service, and last the folder whose database the service was using.
        engine::Engine::Reset();
        SignalRConnection::SetHubClientFactory(nullptr);
        relay.reset();
        service.reset();
        std::error_code ec;
        // The overload with an error code does not throw, so a file that cannot be deleted does
        // not fail the test.
        std::filesystem::remove_all(folder, ec);
        engine::DeviceProfile::Reset();
    }

    void StartService() {
        // The empty callback swallows the service's output, and the service's own error text is
        // shown if the start fails.
        service = std::make_unique<service::Service>(settings, nullptr, [](std::string_view) {});
        ASSERT_TRUE(service->Start()) << service->error();
        // The port is known only after the first start. Writing it back makes the next start
        // listen on the same one, which the relay and the API address from SetUp depend on.
        settings.Listen = "127.0.0.1:" + std::to_string(service->port());  // a restart keeps the port
    }

    // Returns false when the time runs out, so callers wrap it in an assertion.
    static bool Pump(const std::function<bool()>& done) { return engine::Engine::PumpUntil(done, kWait); }

    // Registers a guest over the API and returns the new user id, or an empty string if there was
    // no reply or the profile carries no id.
    std::string RegisterGuest() {
        std::optional<BaseDataModel> reply;
        manager->AttachApi([&](const BaseDataModel& r) { reply = r; });
        manager->RaiseAPI("user-registration",
                          wire::OrderedMap<std::string>{{"LoginId", "device-1"},
                                                        {"Otp", settings.GuestOtp},
                                                        {"Password", "device-1"},
                                                        {"RegType", "GUEST"}},
                          std::nullopt, 0);
        EXPECT_TRUE(Pump([&] { return reply.has_value(); }));
        // The handler refers to the local reply, so it is detached before this function returns; a
        // late answer would otherwise write to a dead variable.
        manager->AttachApi(nullptr);
        if (!reply) return {};
        EXPECT_TRUE(reply->Status) << reply->Message.value_or("");
        auto profile = wire::Deserialize<UserProfileModel>(reply->Data);
        return profile ? profile->UserId.value_or("") : std::string();
    }

    // Connects the hub only; no user is attached to the connection until ConnectUser runs.
    void Open() {
        bool connected = false;
        manager->Connect([&] { connected = true; }, nullptr);
        ASSERT_TRUE(Pump([&] { return connected; }));
        ASSERT_EQ(manager->ConnectionState(), ConnectionStates::Connected);
        auto* client = dynamic_cast<HubConnectionClient*>(manager->Connection());
        ASSERT_TRUE(client);
        // Checks the transport actually in use, so a fallback to another one cannot pass as a
        // success for this parameter.
        EXPECT_EQ(client->connection().Transport(), GetParam());
    }

    // Connects the user and checks the lobby the reply was given.
    void ConnectUser(const std::string& userId) {
        // The capture starts before the call, so the logged reply with its lobby is sure to be in
        // it.
        engine::LogCapture log;
        bool connected = false;
        manager->ConnectUser(
            userId, [&] { connected = true; }, nullptr);
        ASSERT_TRUE(Pump([&] { return connected; }));
        EXPECT_TRUE(log.Contains(R"("LobbyId":"Brivane"})"));
    }

    // An envelope the hub answers to its sender, routed back by its Type.
    void Echo(RequestType type, const std::string& method) {
        // Counting both vectors together lets the wait end wherever the reply lands; the caller
        // then checks that it was the right one.
        const size_t before = rpc.size() + events.size();
        manager->RaiseEvent(method, wire::ToJsonValue(wire::OrderedMap<std::string>{{"n", "1"}}), 3, type);
        ASSERT_TRUE(Pump([&] { return rpc.size() + events.size() > before; }));
    }

    std::filesystem::path folder;
    service::Settings settings;
    std::unique_ptr<service::Service> service;
    std::unique_ptr<nettest::TcpRelay> relay;
    ServerManager* manager = nullptr;
    std::vector<BaseDataModel> rpc, events;
};

TEST_P(ServerManagerServiceTest, ConnectsTheUserRoutesPushesByTypeAndDisconnects) {
    // The user id comes from the API, so the guest is registered before the hub connection is
    // opened.
    const std::string userId = RegisterGuest();
    ASSERT_FALSE(userId.empty());
    Open();
    ConnectUser(userId);

    Echo(RequestType::RPC, "ping");
    ASSERT_EQ(rpc.size(), 1u);
    EXPECT_EQ(rpc[0].Method, "ping");
    EXPECT_TRUE(rpc[0].Status);
    // The 3 is the action code that Echo sends, returned unchanged.
    EXPECT_EQ(rpc[0].ActionCode, 3);
    // The same round trip with another type must land in the other vector, which is the routing
    // under test.
    Echo(RequestType::EVENT, "lobby-wide");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Method, "lobby-wide");

    bool disconnected = false;
    manager->Disconnect([&] { disconnected = true; });
    ASSERT_TRUE(Pump([&] { return disconnected; }));
    EXPECT_EQ(manager->ConnectionState(), ConnectionStates::Closed);
}

// A restarted server that lost its token key refuses the old connection, which ends at once;
// the reconnect timer opens a new one.
TEST_P(ServerManagerServiceTest, ReconnectTimerReopensTheConnectionWhenTheRestartedServerRefusesIt) {
    const std::string userId = RegisterGuest();
    Open();
    bool closed = false;
    int reconnected = 0;
    Subscription states(SignalRConnection::ConnectionStateChanged,
                        [&](HubClient&, ConnectionStates, ConnectionStates to) {
                            // The flag stays set once Closed has been seen, because the state has
                            // already moved on by the time the wait below ends.
                            closed = closed || to == ConnectionStates::Closed;
                        });
    Subscription reconnects(SignalRConnection::ReconnectedToServer, [&] { ++reconnected; });

    service.reset();
    // The key file is removed while no service is running, so the new one starts without the old
    // key and cannot accept the old connection.
    std::filesystem::remove(folder / "hub-token.key");
    StartService();
    // All three conditions are needed: right after the restart the manager may still report
    // Connected for the old link, before the loss is noticed.
    ASSERT_TRUE(Pump([&] {
        return closed && reconnected > 0 && manager->ConnectionState() == ConnectionStates::Connected;
    }));
    engine::Engine::PumpUntil([] { return false; }, 0.3);  // a second event would come now
    EXPECT_EQ(reconnected, 1);
    // The new connection has no user yet. The id from before the restart is still valid, as the
    // database file was left in the folder.
    ConnectUser(userId);
}

// The server kept its token key over the restart, so the connection resumes by itself; the
// user is connected anew, since the server forgot who was on it.
TEST_P(ServerManagerServiceTest, ConnectionResumesAfterTheServerRestartsWithItsKey) {
    const std::string userId = RegisterGuest();
    Open();
    ConnectUser(userId);
    std::vector<ConnectionStates> seen;
    int reconnected = 0;
    // Subscribed only after the first connection is up, so the list holds nothing but the changes
    // caused by the restart.
    Subscription states(SignalRConnection::ConnectionStateChanged,
                        [&](HubClient&, ConnectionStates, ConnectionStates to) { seen.push_back(to); });
    Subscription reconnects(SignalRConnection::ReconnectedToServer, [&] { ++reconnected; });

    // The key file is left alone here, which is the one difference from the restart in the test
    // above.
    service.reset();
    StartService();
    ASSERT_TRUE(Pump([&] { return reconnected > 0; }));
    engine::Engine::PumpUntil([] { return false; }, 0.3);  // a second event would come now
    EXPECT_EQ(reconnected, 1);
    // The exact list shows that Closed was never passed: the old connection recovered and was not
    // replaced.
    EXPECT_EQ(seen,
              (std::vector<ConnectionStates>{ConnectionStates::Reconnecting, ConnectionStates::Connected}));
    ConnectUser(userId);
    Echo(RequestType::RPC, "after-restart");
    EXPECT_TRUE(rpc.back().Status) << "the user is connected again";
}

TEST_P(ServerManagerServiceTest, ConnectionResumesByItselfWhenTheTransportIsDropped) {
    const std::string userId = RegisterGuest();
    Open();
    ConnectUser(userId);
    std::vector<ConnectionStates> seen;
    int reconnected = 0;
    Subscription states(SignalRConnection::ConnectionStateChanged,
                        [&](HubClient&, ConnectionStates, ConnectionStates to) { seen.push_back(to); });
    Subscription reconnects(SignalRConnection::ReconnectedToServer, [&] { ++reconnected; });

    // A long poll is answered and sent anew after every push: cut while the server holds one.
    ASSERT_TRUE(Pump([&] { return relay->DropAllWhileAReplyIsHeld(); }));
    // The service was never stopped, so only the transport has to come back.
    ASSERT_TRUE(Pump([&] { return reconnected > 0; }));
    EXPECT_EQ(reconnected, 1);
    EXPECT_EQ(seen,
              (std::vector<ConnectionStates>{ConnectionStates::Reconnecting, ConnectionStates::Connected}));
    // ConnectUser is deliberately not called again; a true status is possible only if the service
    // still links the user to this connection.
    Echo(RequestType::RPC, "after-resume");
    EXPECT_EQ(rpc.back().Method, "after-resume");
    EXPECT_TRUE(rpc.back().Status) << "the server kept the user's connection";
}

INSTANTIATE_TEST_SUITE_P(Transports, ServerManagerServiceTest,
                         ::testing::Values(TransportTypes::WebSockets, TransportTypes::ServerSentEvents,
                                           TransportTypes::LongPolling),
                         [](const ::testing::TestParamInfo<TransportTypes>& info) {
                             // The transport's name becomes the test's suffix, and GoogleTest
                             // accepts only letters, digits and underscores there.
                             return std::string(engine::ToString(info.param));
                         });

}  // namespace
