/*
 * Drives a ServerManager through a fake hub client: a test pushes records or moves the fake's
 * connection state, then reads the outcome from the loader, the toasts, the tips dialog, the log
 * and the list of sent requests. The fixture builds the application objects first and the manager
 * after them, and takes the hub from the fakes right after the manager is built. Assigning
 * hub->state changes the state silently, while MoveTo also notifies the manager, so the choice
 * between them decides what a test exercises. Loader, toast and dialog text are compared word for
 * word.
 */
#include "net/ServerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "net/DeviceManager.h"
#include "scenes/ApplicationManagerBuilder.h"
#include "shell/ApplicationActionDialogManager.h"
#include "shell/ApplicationLoaderController.h"
#include "shell/ApplicationManager.h"
#include "shell/ToastController.h"
#include "tests/net/NetTestSupport.h"

using engine::ConnectionStates;
using nettest::FakeHubClient;
using nettest::SetOnline;
using engine::Subscription;

namespace {

// The pointers refer to objects of the current engine. A test that calls Engine::Reset itself has
// to build the app again, switch the log back on and call Build, in that order, before it uses
// app, manager or hub.
class ServerManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::DeviceProfile::Reset();
        app = ApplicationManagerBuilder::Build();
        engine::Log::SetEnabled(true);  // the manager switches the log off as the app does
        Build();
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::DeviceProfile::Reset();
    }

    // Settings take effect when the manager is built, so a test that needs another brand or server
    // address builds a new manager instead of changing the one from SetUp.
    void Build(nettest::LinkSettings settings = {}) {
        manager = nettest::BuildLink<ServerManager>(settings);
        // Read after the build, because building the manager is what creates the client; a pointer
        // taken earlier would belong to a previous one.
        hub = fakes.latest;
    }

    // The loader's message while it is shown, nullopt while it is hidden.
    std::optional<std::string> Loader() const {
        ApplicationLoaderController* loader = app->ApplicationLoader;
        // The text can outlive the showing, so visibility is checked first and a leftover message
        // is not reported as a current one.
        if (!loader->gameObject()->activeSelf()) return std::nullopt;
        return loader->TxtLoader->text;
    }
    std::vector<std::string> Toasts() const {
        std::vector<std::string> texts;
        for (const auto& toast : app->ToastObjectList) {
            if (!toast) continue;
            if (auto* text = toast->GetComponentInChildren<engine::Text>(true)) texts.push_back(text->text);
        }
        return texts;
    }
    ApplicationActionDialogManager* Dialog() const { return app->ApplicationActionDialog; }
    static std::string Label(engine::Button* button) {
        return button->GetComponentInChildren<engine::Text>(true)->text;
    }

    // Pushes the hub's reply without making a request, so the room becomes active while hub->sent
    // stays empty. Tests that later expect exactly one send depend on this.
    void JoinRoom(const char* roomId) {
        hub->PushRecord("OnRoomJoined", RoomInfo{"joined", "Brivane", roomId});
    }

    nettest::FakeHubClients fakes;
    ApplicationManager* app = nullptr;
    ServerManager* manager = nullptr;
    FakeHubClient* hub = nullptr;
};

// -- routing ---------------------------------------------------------------------------------

struct Received {
    std::vector<std::string> api, rpc, event, broadcast;
    // The handlers capture this, so the Received has to live as long as envelopes may still be
    // routed to it. A missing Method is recorded as an empty string, which keeps such a call
    // visible in the lists.
    void AttachAll(ServerManager& manager) {
        manager.AttachApi([this](const BaseDataModel& r) { api.push_back(r.Method.value_or("")); });
        manager.AttachRpc([this](const BaseDataModel& r) { rpc.push_back(r.Method.value_or("")); });
        manager.AttachEvent([this](const BaseDataModel& r) { event.push_back(r.Method.value_or("")); });
        manager.AttachPublicBroadcast(
            [this](const BroadcastDataModel& b) { broadcast.push_back(b.Method.value_or("")); });
    }
};

// Leaving roomId out gives an envelope without a room, which the room filter treats differently
// from one that names a room.
BaseDataModel Envelope(RequestType type, std::string method,
                       std::optional<std::string> roomId = std::nullopt) {
    BaseDataModel envelope;
    envelope.Type = type;
    envelope.Method = std::move(method);
    envelope.RoomId = std::move(roomId);
    return envelope;
}

TEST_F(ServerManagerTest, EnvelopesReachOnlyTheHandlerOfTheirType) {
    Received received;
    received.AttachAll(*manager);
    // Raised on the static event itself, which bypasses the hub and its cipher and tests the
    // routing by Type alone.
    SignalRConnection::EventResponse.Raise(Envelope(RequestType::API, "market-list"));
    SignalRConnection::EventResponse.Raise(Envelope(RequestType::RPC, "ping"));
    SignalRConnection::EventResponse.Raise(Envelope(RequestType::EVENT, "move"));

    EXPECT_EQ(received.api, std::vector<std::string>{"market-list"});
    EXPECT_EQ(received.rpc, std::vector<std::string>{"ping"});
    EXPECT_EQ(received.event, std::vector<std::string>{"move"});
    EXPECT_TRUE(received.broadcast.empty());
}

// An event passes when its room equals the active room, and having no room counts as a value of
// its own. Before the join, "lobby-wide" passes and the event for R1 is dropped; after it, the
// event for R1 passes, while the one for R2 and the one without a room are dropped. Two of the
// five arrive.
TEST_F(ServerManagerTest, EventsAreFilteredByTheActiveRoom) {
    Received received;
    received.AttachAll(*manager);
    hub->PushRecord("EventResponse", Envelope(RequestType::EVENT, "lobby-wide"));
    hub->PushRecord("EventResponse", Envelope(RequestType::EVENT, "for-R1-too-early", "R1"));
    JoinRoom("R1");
    hub->PushRecord("EventResponse", Envelope(RequestType::EVENT, "for-R1", "R1"));
    hub->PushRecord("EventResponse", Envelope(RequestType::EVENT, "for-R2", "R2"));
    hub->PushRecord("EventResponse", Envelope(RequestType::EVENT, "lobby-wide-in-room"));

    EXPECT_EQ(received.event, (std::vector<std::string>{"lobby-wide", "for-R1"}));
}

TEST_F(ServerManagerTest, BroadcastsAreNotFilteredAndStopWithDetachEvent) {
    Received received;
    received.AttachAll(*manager);
    JoinRoom("R1");
    hub->PushRecord("OnPublicBroadcast", BroadcastDataModel{"R2", "Brivane", "other-room", {}});
    // DetachEvent takes away the broadcast handler along with the event handler. The event pushed
    // afterwards names the active room R1, so the filter would have let it through and its absence
    // is due to the detaching.
    manager->DetachEvent();
    hub->PushRecord("OnPublicBroadcast", BroadcastDataModel{"R1", "Brivane", "after-detach", {}});
    hub->PushRecord("EventResponse", Envelope(RequestType::EVENT, "after-detach", "R1"));

    EXPECT_EQ(received.broadcast, std::vector<std::string>{"other-room"});
    EXPECT_TRUE(received.event.empty());
}

// Covers both ways of having no handler: none attached yet, and one attached and then detached.
// The test passes if neither raise crashes or reaches the lambda.
TEST_F(ServerManagerTest, EnvelopeWithoutHandlerIsDropped) {
    SignalRConnection::EventResponse.Raise(Envelope(RequestType::RPC, "ping"));
    manager->AttachRpc([](const BaseDataModel&) { FAIL() << "detached"; });
    manager->DetachRpc();
    SignalRConnection::EventResponse.Raise(Envelope(RequestType::RPC, "ping"));
}

TEST_F(ServerManagerTest, InactiveManagerRoutesNothing) {
    Received received;
    received.AttachAll(*manager);
    // The handlers stay attached, so the empty list shows that the manager itself stops routing
    // while its object is inactive.
    manager->gameObject()->SetActive(false);
    SignalRConnection::EventResponse.Raise(Envelope(RequestType::API, "market-list"));
    EXPECT_TRUE(received.api.empty());
}

// -- connecting ------------------------------------------------------------------------------

TEST_F(ServerManagerTest, ConnectShowsTheLoaderUntilConnected) {
    // The callback has to wait for the Connected notification: the loader appears with the call,
    // stays through Connecting and goes away once the callback has been due.
    int connected = 0;
    manager->Connect([&] { ++connected; }, nullptr);
    EXPECT_EQ(hub->opens, 1);
    EXPECT_EQ(Loader(), "Connecting");
    hub->MoveTo(ConnectionStates::Connecting);
    EXPECT_EQ(Loader(), "Connecting");
    hub->MoveTo(ConnectionStates::Connected);
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(Loader(), std::nullopt);
}

TEST_F(ServerManagerTest, ConnectWhileConnectedAnswersAtOnceWithoutLoaderOrLog) {
    // Assigned directly so that no notification runs, which leaves Connect's own look at the state
    // as the one thing that can answer the callback.
    hub->state = ConnectionStates::Connected;
    engine::LogCapture log;
    int connected = 0;
    manager->Connect([&] { ++connected; }, nullptr);
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(Loader(), std::nullopt);
    EXPECT_TRUE(log.texts().empty());
}

// How many times the user was connected on the hub.
size_t ConnectUserSends(const FakeHubClient& hub) {
    return std::count_if(hub.sent.begin(), hub.sent.end(),
                         [](const FakeHubClient::Sent& call) { return call.method == "ConnectUser"; });
}

TEST_F(ServerManagerTest, AUserConnectedOnceIsNotConnectedAgainByLaterResumesOrCloses) {
    // After a registration while the hub is already up: connected at once, then two resumes.
    hub->MoveTo(ConnectionStates::Connected);
    // The hub is already up, so the callback runs at once. Were it also kept for the next
    // Connected notification, the two resumes below would bring the count to 3 instead of 1.
    manager->Connect([&] { manager->ConnectUser("42", nullptr, nullptr); }, nullptr);
    EXPECT_EQ(ConnectUserSends(*hub), 1u);
    for (int i = 0; i < 2; ++i) {
        hub->MoveTo(ConnectionStates::Reconnecting);
        hub->MoveTo(ConnectionStates::Connected);
    }
    EXPECT_EQ(ConnectUserSends(*hub), 1u);

    // Back from the background while closed: disconnect, open, connect the user; then a close
    // nobody asked for.
    hub->sent.clear();
    hub->MoveTo(ConnectionStates::Closed);
    // Taken as a base because opens keeps counting through the whole test, whereas sent was
    // cleared above.
    const int opens = hub->opens;
    // On a closed connection Disconnect answers at once, and its callback connects, which gives
    // one open. If that callback stayed pending, the later close would run it again and give opens
    // + 2. No engine time passes in this test, so the retry timer adds no open of its own.
    manager->Disconnect(
        [&] { manager->Connect([&] { manager->ConnectUser("42", nullptr, nullptr); }, nullptr); });
    EXPECT_EQ(hub->opens, opens + 1);
    hub->MoveTo(ConnectionStates::Connected);
    hub->MoveTo(ConnectionStates::Closed);
    EXPECT_EQ(hub->opens, opens + 1);
    EXPECT_EQ(ConnectUserSends(*hub), 1u);
}

// SignalRConnectionTest expects a plain SignalRConnection to drop these six subscriptions when
// deactivated. The manager has to keep them, one on each event, and still show the loader while
// inactive.
TEST_F(ServerManagerTest, DeactivationKeepsTheConnectionsSubscriptions) {
    manager->gameObject()->SetActive(false);
    EXPECT_EQ(hub->OnConnected.Count(), 1u);
    EXPECT_EQ(hub->OnClosed.Count(), 1u);
    EXPECT_EQ(hub->OnError.Count(), 1u);
    EXPECT_EQ(hub->OnReconnecting.Count(), 1u);
    EXPECT_EQ(hub->OnReconnected.Count(), 1u);
    EXPECT_EQ(hub->OnStateChanged.Count(), 1u);
    hub->MoveTo(ConnectionStates::Reconnecting);
    EXPECT_EQ(Loader(), "Connecting");
}

TEST_F(ServerManagerTest, ConnectWithoutNetworkOffersReconnectInTheTipsDialog) {
    SetOnline(false);
    int connected = 0;
    manager->Connect([&] { ++connected; }, nullptr);

    ASSERT_TRUE(Dialog()->gameObject()->activeSelf());
    EXPECT_EQ(Dialog()->TxtTitle->text, "Tips");
    EXPECT_EQ(Dialog()->TxtContent->text, "Internet Connection Error");
    EXPECT_TRUE(Dialog()->BtnLeft->gameObject()->activeSelf());
    EXPECT_EQ(Label(Dialog()->BtnLeft), "Reconnect");
    EXPECT_FALSE(Dialog()->BtnRight->gameObject()->activeSelf());
    EXPECT_FALSE(Dialog()->BtnOff->gameObject()->activeSelf());
    EXPECT_FALSE(Dialog()->BtnClose->gameObject()->activeSelf());
    EXPECT_EQ(hub->opens, 0);

    // The network has to be back before the button is pressed, so that the new attempt reaches the
    // hub instead of meeting the same condition again.
    SetOnline(true);
    // The button repeats the request with the callback of the first Connect, which is why
    // connected reaches 1 without a second call from the test.
    Dialog()->BtnLeft->onClick.Invoke();
    EXPECT_EQ(Loader(), "Connecting");
    EXPECT_EQ(hub->opens, 1);
    hub->MoveTo(ConnectionStates::Connected);
    EXPECT_EQ(connected, 1);
}

TEST_F(ServerManagerTest, FirstCloseSinceConnectShowsTheDisconnectedToastOnce) {
    hub->MoveTo(ConnectionStates::Connected);
    hub->MoveTo(ConnectionStates::Closed);
    ASSERT_EQ(Toasts(), std::vector<std::string>{"Disconnected From Server"});
    // Kept for comparison, since a toast that was removed and replaced would also leave a list of
    // size one.
    engine::GameObject* first = app->ToastObjectList.at(0);
    // A second close with no Connected in between, so it must not announce the disconnection
    // again.
    hub->MoveTo(ConnectionStates::Closed);
    ASSERT_EQ(app->ToastObjectList.size(), 1u);
    EXPECT_EQ(app->ToastObjectList[0].Get(), first) << "no second toast";
    EXPECT_EQ(Loader(), "Connecting");
}

TEST_F(ServerManagerTest, NetworkLossShowsTheLoaderAndTheInternetToast) {
    SetOnline(false);
    // Just past the half second after which a loss of network is first reported.
    engine::Engine::Advance(0.6);
    EXPECT_EQ(Loader(), "Connecting");
    EXPECT_EQ(Toasts(), std::vector<std::string>{"Internet Connection Error"});
}

TEST_F(ServerManagerTest, ReconnectionRaisesTheEventAndHidesTheLoader) {
    int reconnected = 0;
    Subscription listen(SignalRConnection::ReconnectedToServer, [&] { ++reconnected; });
    // A first connection is not a reconnection: of the two Connected notifications here, only the
    // one after Reconnecting raises the event, so the count ends at 1.
    hub->MoveTo(ConnectionStates::Connected);
    hub->MoveTo(ConnectionStates::Reconnecting);
    EXPECT_EQ(Loader(), "Connecting");
    hub->MoveTo(ConnectionStates::Connected);
    EXPECT_EQ(reconnected, 1);
    EXPECT_EQ(Loader(), std::nullopt);
}

TEST_F(ServerManagerTest, ErrorsAreOnlyLogged) {
    engine::LogCapture log;
    // Raised without a change of state, so neither the loader nor a toast has a reason to appear.
    hub->OnError.Raise(*hub, "transport lost");
    EXPECT_TRUE(log.Contains("OnError: transport lost"));
    EXPECT_EQ(Loader(), std::nullopt);
}

TEST_F(ServerManagerTest, DisconnectIsLoggedAndCloses) {
    hub->state = ConnectionStates::Connected;
    engine::LogCapture log;
    int disconnected = 0;
    // The log line is written with the request, while the callback waits until the hub reports
    // Closed.
    manager->Disconnect([&] { ++disconnected; });
    EXPECT_TRUE(log.Contains("Raise a request for Disconnect to server"));
    hub->MoveTo(ConnectionStates::Closed);
    EXPECT_EQ(disconnected, 1);
}

TEST_F(ServerManagerTest, StartKeepsTheScreenAwake) {
    // Set after the manager was built, so that NeverSleep below can only come from the first frame
    // and not from the build.
    engine::Screen::sleepTimeout = engine::SleepTimeout::SystemSetting;
    engine::Engine::AdvanceFrames(1);
    EXPECT_EQ(engine::Screen::sleepTimeout, engine::SleepTimeout::NeverSleep);
    EXPECT_EQ(ServerManager::Instance.Get(), manager);
}

// -- user connection -------------------------------------------------------------------------

TEST_F(ServerManagerTest, ConnectUserSendsTheActorOfThisDevice) {
    engine::DeviceProfile::Current().deviceUniqueIdentifier = "device-1";
    // Both values have an exact binary form as float, so the JSON shows them unrounded as 12.5 and
    // 77.25.
    engine::DeviceProfile::Current().location = engine::LocationInfo{12.5f, 77.25f};
    auto* lookup = engine::GameObject::Create("DeviceManager")->AddComponent<DeviceManager>();
    // Set before ConnectUser, which reads the IP address from this object when it puts the actor
    // together.
    DeviceManager::Instance = lookup;
    lookup->SetIpAddress("203.0.113.7");
    hub->state = ConnectionStates::Connected;

    manager->ConnectUser("42", nullptr, nullptr);
    ASSERT_EQ(hub->sent.size(), 1u);
    EXPECT_EQ(hub->sent[0].method, "ConnectUser");
    EXPECT_EQ(hub->SentPlain(),
              R"({"UserId":"42","IpAddress":"203.0.113.7","Lat":12.5,"Long":77.25,"DeviceId":"device-1"})");
}

TEST_F(ServerManagerTest, UserConnectedReplyCarriesTheFixedLobbyWhateverTheBrand) {
    // Padded and empty brands are included to show that the setting has no influence. The reply
    // names "ServiceLobby", yet the logged record carries the fixed lobby, so the manager
    // overrides the service's value too.
    for (const std::string brand : {"Brivane", "  Acme ", ""}) {
        SCOPED_TRACE(brand);
        engine::Engine::Reset();
        app = ApplicationManagerBuilder::Build();
        engine::Log::SetEnabled(true);
        nettest::LinkSettings settings;
        settings.BrandName = brand;
        Build(settings);

        int connected = 0, failed = 0;
        // The hub is not connected here. The callbacks are kept all the same and are answered by
        // the push alone.
        manager->ConnectUser(
            "42", [&] { ++connected; }, [&] { ++failed; });
        engine::LogCapture log;
        hub->PushRecord("OnConnectUser", LobbyInfo{"welcome", "ServiceLobby"});
        EXPECT_EQ(connected, 1);
        EXPECT_EQ(failed, 0);
        EXPECT_TRUE(log.Contains(R"(OnUserConnected:::::{"Msg":"welcome","LobbyId":"Brivane"})"));
    }
}

TEST_F(ServerManagerTest, ConnectUserFailureReachesItsCallback) {
    int connected = 0, failed = 0;
    // Success and failure are separate hub methods with a callback each, so a failure push must
    // leave the first counter at 0.
    manager->ConnectUser(
        "42", [&] { ++connected; }, [&] { ++failed; });
    hub->PushRecord("OnConnectUserFailed", LobbyInfo{"unknown user", std::nullopt});
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(failed, 1);
}

// -- rooms -----------------------------------------------------------------------------------

TEST_F(ServerManagerTest, RequestsWaitForTheConnectionAndUseTheActiveRoom) {
    hub->state = ConnectionStates::Connected;
    JoinRoom("R1");
    hub->state = ConnectionStates::Reconnecting;
    // While the hub is reconnecting, the request is held back and a reconnect is asked for. It
    // goes out on the next Connected, carrying the room and lobby of the R1 reply.
    manager->RaiseEvent("move", *wire::JsonValue::Parse("{}"), 5, RequestType::EVENT);
    EXPECT_TRUE(hub->sent.empty());
    EXPECT_EQ(hub->reconnects, 1);

    hub->MoveTo(ConnectionStates::Connected);
    ASSERT_EQ(hub->sent.size(), 1u);
    EXPECT_EQ(hub->sent[0].method, "OnRequestEvent");
    EXPECT_EQ(hub->SentPlain(),
              R"({"Type":"EVENT","RoomId":"R1","LobbyId":"Brivane","Method":"move","Message":null,"Data":{},)"
              R"("Status":false,"ActionCode":5})");
}

TEST_F(ServerManagerTest, RoomRepliesMoveTheActiveRoomAndReachTheirCallbacks) {
    hub->state = ConnectionStates::Connected;
    std::vector<std::string> seen;
    // Tags each reply with its callback and room, as in "joined:R1". "none" would mean a reply
    // without a record and "-" a record without a room id.
    auto record = [&](const char* what) {
        return [&seen, what](const std::optional<RoomInfo>& info) {
            seen.push_back(std::string(what) + ":" + (info ? info->RoomId.value_or("-") : "none"));
        };
    };
    manager->ReJoinRoom(RoomInfo{std::nullopt, "Brivane", "R1"}, record("joined"), record("join-failed"));
    EXPECT_EQ(Loader(), "Synchronizing Game");
    EXPECT_EQ(hub->sent.back().method, "ReJoinRoom");
    JoinRoom("R1");

    // Each request below shows the active room left by the reply before it: the switch is sent
    // from R1, its reply moves the room to R2, the leave names R2, and the broadcast after leaving
    // has neither room nor lobby. The index of SentPlain counts sends from 0, where 0 is the
    // rejoin.
    manager->SwitchRoom(record("switched"));
    EXPECT_EQ(hub->SentPlain(1), R"({"LobbyId":"Brivane","RoomId":"R1","Method":"5"})");
    hub->PushRecord("OnSwitchRoom", RoomInfo{"switched", "Brivane", "R2"});

    manager->LeaveRoom(record("left"));
    EXPECT_EQ(hub->SentPlain(2), R"({"LobbyId":"Brivane","RoomId":"R2"})");
    hub->PushRecord("OnLeaveRoom", RoomInfo{"left", "Brivane", "R2"});

    manager->PublicBrodcast("hello", {});
    EXPECT_EQ(hub->SentPlain(3), R"({"RoomId":null,"LobbyId":null,"Method":"hello","Data":null})");
    // The failure callback handed to ReJoinRoom is still kept after that join succeeded, so this
    // later push for R3 reaches it.
    hub->PushRecord("OnRoomJoinFailed", RoomInfo{"full", "Brivane", "R3"});
    EXPECT_EQ(seen, (std::vector<std::string>{"joined:R1", "switched:R2", "left:R2", "join-failed:R3"}));
}

TEST_F(ServerManagerTest, AFailedJoinEmptiesTheActiveRoom) {
    Received received;
    received.AttachAll(*manager);
    JoinRoom("R1");
    // The failure concerns R3, but it clears the active room R1 as well. The request then carries
    // nulls, and the filter goes back to passing events without a room and dropping those for R1.
    hub->PushRecord("OnRoomJoinFailed", RoomInfo{"full", "Brivane", "R3"});
    hub->state = ConnectionStates::Connected;
    manager->RaiseEvent("move", {}, 0, RequestType::EVENT);
    ASSERT_EQ(hub->sent.size(), 1u);
    EXPECT_NE(hub->SentPlain().find(R"("RoomId":null,"LobbyId":null)"), std::string::npos)
        << hub->SentPlain();
    hub->PushRecord("EventResponse", Envelope(RequestType::EVENT, "for-R1", "R1"));
    hub->PushRecord("EventResponse", Envelope(RequestType::EVENT, "lobby-wide"));
    EXPECT_EQ(received.event, std::vector<std::string>{"lobby-wide"});
}

TEST_F(ServerManagerTest, RejoinWithoutServerAddressFailsWithNoRoom) {
    engine::Engine::Reset();
    app = ApplicationManagerBuilder::Build();
    engine::Log::SetEnabled(true);
    nettest::LinkSettings settings;
    settings.serverAddress = "";
    Build(settings);
    // From Closed a request has to open the connection first, and that needs the address which is
    // missing here.
    hub->state = ConnectionStates::Closed;
    engine::LogCapture log;

    std::vector<std::optional<RoomInfo>> failures;
    manager->ReJoinRoom(RoomInfo{}, nullptr,
                        [&](const std::optional<RoomInfo>& info) { failures.push_back(info); });
    ASSERT_EQ(failures.size(), 1u);
    // The failure hands over no record at all, as opposed to a RoomInfo with empty fields.
    EXPECT_FALSE(failures[0]);
    manager->ReJoinRoom(RoomInfo{}, nullptr, nullptr);  // no failure callback: only the log
    manager->LeaveRoom(nullptr);
    int logged = 0;
    // Adds 1 for a text that matches exactly. Two rejoins and one leave give 3, whether or not
    // they had a callback to tell.
    for (const auto& text : log.texts()) logged += text == "Failed to connect server";
    EXPECT_EQ(logged, 3);
    EXPECT_TRUE(hub->sent.empty());
}

TEST_F(ServerManagerTest, PushedLeaveIsLoggedBeforeItsStepRuns) {
    engine::LogCapture log;
    hub->PushRecord("OnLeaveRoom", RoomInfo{"left", "Brivane", "R1"});
    const auto texts = log.texts();
    // Two entries and no more: the first comes from receiving the push, the second from the step
    // that handles it. They differ in the number of colons and in the line break, which is how the
    // order is recognised.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], R"(OnLeaveRoom:::)"
                        "\n"
                        R"({"Msg":"left","LobbyId":"Brivane","RoomId":"R1"})");
    EXPECT_EQ(texts[1], R"(OnLeaveRoom::::{"Msg":"left","LobbyId":"Brivane","RoomId":"R1"})");
}

}  // namespace
