/*
 * Drives the lobby through a scripted hub client and checks its clock, push token forwarding,
 * resume handling, user reconnection and report button. A test opens the scene, moves the hub
 * through connection states or pauses and resumes the application, then looks at the loader, the
 * messages sent on the hub and the recorded requests. A lost link is mended in a fixed order:
 * close, open, connect the user, and hide the loader once the service confirms. Several tests
 * count listeners or requests after hiding and showing the lobby, because a subscription added
 * twice would show up there.
 */
#include "lobby/LobbyController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/device/PushMessaging.h"
#include "engine/time/CultureInfo.h"
#include "engine/time/DateTime.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "lobby/MonthlyReportDialogController.h"
#include "net/ServerManager.h"
#include "net/wire/LobbyInfo.h"
#include "net/wire/NetworkConstent.h"
#include "scenes/ApplicationManagerBuilder.h"
#include "shell/ApplicationActionDialogManager.h"
#include "shell/ApplicationLoaderController.h"
#include "shell/ApplicationManager.h"
#include "tests/lobby/LobbyFixture.h"
#include "tests/net/NetTestSupport.h"

namespace {

using engine::ConnectionStates;

// The lobby with the application manager's overlays and a server manager whose hub client is
// scripted by the test.
class LobbyControllerTest : public lobbytest::LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        engine::BuildScope scope;
        ApplicationManagerBuilder::Build();
        server = nettest::BuildLink<ServerManager>();
    }
    // The clock, the culture and pending push messages are static state that the engine objects do
    // not own, so they are cleared here to keep one test from changing the next.
    void TearDown() override {
        engine::DateTime::UseSystemClock();
        engine::CultureInfo::SetCurrentCulture(engine::CultureInfo::InvariantCulture());
        engine::PushMessaging::ClearPending();
        LobbyFixture::TearDown();
    }
    // Log output has to be on again before a test looks for a line in the captured log. The hub
    // client is picked up once the scene is open.
    void Open() {
        OpenLobby();
        engine::Log::SetEnabled(true);  // the application manager silences the log
        hub = hubs.latest;
        ASSERT_NE(hub, nullptr);
    }

    bool LoaderShown() const {
        return ApplicationManager::Instance->ApplicationLoader->gameObject()->activeSelf();
    }
    // The user ids of the user connections sent on the hub.
    std::vector<std::string> UserConnections() const {
        // Filters the hub's sent messages by method and reads each payload back. A payload that
        // cannot be read gives "?" and a missing id gives "", so a bad message fails the
        // comparison instead of being skipped.
        std::vector<std::string> ids;
        for (size_t i = 0; i < hub->sent.size(); ++i) {
            if (hub->sent[i].method != NetworkConstent::ConnectUser) continue;
            auto actor = wire::Deserialize<Actor>(hub->SentPlain(i));
            ids.push_back(actor ? actor->UserId.value_or("") : "?");
        }
        return ids;
    }
    void ServiceConfirmsUser() {
        LobbyInfo info;
        info.LobbyId = "Brivane";
        hub->PushRecord("OnConnectUser", info);
    }
    void Resume() {
        engine::Engine::SetApplicationPaused(true);
        engine::Engine::SetApplicationPaused(false);
    }

    nettest::FakeHubClients hubs;
    ServerManager* server = nullptr;
    nettest::FakeHubClient* hub = nullptr;
};

TEST_F(LobbyControllerTest, OpeningHidesTheLoaderThePreviousSceneLeft) {
    // Shown before the lobby exists, as a previous scene would leave it; opening the lobby must
    // take it down.
    ApplicationManager::Instance->ShowLoader("Loading");
    Open();
    EXPECT_FALSE(LoaderShown());
}

TEST_F(LobbyControllerTest, TheClockShowsDayMonthYearAndTwelveHourTimeInTheCulture) {
    engine::DateTime::SetNow(engine::DateTime(2024, 3, 2, 13, 5, 9, engine::DateTimeKind::Local));
    Open();
    // 13:05:09 becomes 01:05:09 PM, and the day comes before the month: 2 March is 02/03/24.
    EXPECT_EQ(screens.lobby->TxtClock->text, "02/03/24 01:05:09 PM");
    engine::CultureInfo culture = engine::CultureInfo::InvariantCulture();
    culture.DateSeparator = ".";
    culture.AMDesignator = "vorm.";
    engine::CultureInfo::SetCurrentCulture(culture);
    // Seven minutes past midnight must read 12:07:03 and not 00:07:03, with the morning designator
    // and the date separator of the culture set above.
    engine::DateTime::SetNow(engine::DateTime(2024, 11, 25, 0, 7, 3, engine::DateTimeKind::Local));
    engine::Engine::AdvanceFrames(1);
    EXPECT_EQ(screens.lobby->TxtClock->text, "25.11.24 12:07:03 vorm.");
}

// Frames come only when asked for: the clock asks for the one that shows its next second.
TEST_F(LobbyControllerTest, TheClockAsksForTheFrameOfItsNextSecond) {
    engine::DateTime::SetNow(
        engine::DateTime(2024, 3, 2, 13, 5, 9, engine::DateTimeKind::Local).AddMilliseconds(250));
    Open();
    engine::Engine::Advance(3);  // what opening started has settled
    const double start = engine::Time::unscaledTime();
    EXPECT_EQ(screens.lobby->TxtClock->text, "02/03/24 01:05:12 PM");
    // Opened at 9.25 seconds and advanced by 3, the clock stands at 12.25 and shows 12. The next
    // change is due at 13, so the next frame is 0.75 seconds away.
    EXPECT_NEAR(engine::Engine::NextFrameTime() - start, 0.75, 0.02);
}

TEST_F(LobbyControllerTest, ATokenIsForwardedOncePerNotificationAndAnEmptyOneNotAtAll) {
    Open();
    engine::PushMessaging::DeliverToken("");
    engine::Engine::AdvanceFrames(2);
    EXPECT_TRUE(Requests("update-device-info").empty());
    // Opening the lobby again must not double the subscription.
    screens.lobby->HideDialog();
    screens.lobby->InitDialog();
    engine::PushMessaging::DeliverToken("token-1");
    engine::Engine::AdvanceFrames(2);
    const auto sent = Requests("update-device-info");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find(R"("DeviceToken":"token-1")"), std::string::npos) << sent[0];
}

TEST_F(LobbyControllerTest, ATokenArrivingWhileTheLobbyIsInactiveIsStillForwardedButNotAfterItIsGone) {
    Open();
    screens.lobby->HideDialog();
    engine::PushMessaging::DeliverToken("token-2");
    engine::Engine::AdvanceFrames(2);
    // Unlike the reconnect subscription, the token subscription survives hiding the lobby and ends
    // only when the object is destroyed.
    EXPECT_EQ(Requests("update-device-info").size(), 1u);
    engine::Object::Destroy(screens.lobby->gameObject());
    // Destruction takes effect with the frame, so the subscriber count is read after it.
    engine::Engine::AdvanceFrames(1);
    EXPECT_EQ(engine::PushMessaging::TokenReceived.Count(), 0u);
}

TEST_F(LobbyControllerTest, ResumingWithTheHubConnectedOnlyFlashesTheLoader) {
    Open();
    hub->MoveTo(ConnectionStates::Connected);
    Resume();
    EXPECT_FALSE(LoaderShown());
    // The test scripts the hub's states itself, so a close or an open counted here could only come
    // from the resume.
    EXPECT_EQ(hub->closes, 0);
    EXPECT_EQ(hub->opens, 0);
    EXPECT_TRUE(UserConnections().empty());
    EXPECT_TRUE(log.Contains("::::OnApplicationForground:::Connection State::::Connected"));
}

TEST_F(LobbyControllerTest, ResumingWithTheHubDownDisconnectsConnectsAndConnectsTheUserAgain) {
    Open();
    hub->MoveTo(ConnectionStates::Connecting);
    Resume();
    EXPECT_TRUE(LoaderShown());
    EXPECT_EQ(hub->closes, 1);
    // The new connection must wait until the old one reports Closed; only then does the count of
    // opens go to 1.
    EXPECT_EQ(hub->opens, 0);
    hub->MoveTo(ConnectionStates::Closed);
    EXPECT_EQ(hub->opens, 1);
    hub->MoveTo(ConnectionStates::Connected);
    EXPECT_EQ(UserConnections(), std::vector<std::string>{"7"});
    // A connected hub is not yet a connected user, so the loader stays until the service confirms.
    EXPECT_TRUE(LoaderShown());
    ServiceConfirmsUser();
    EXPECT_FALSE(LoaderShown());
}

TEST_F(LobbyControllerTest, ResumeIsNotHeardWhileTheLobbyIsInactive) {
    Open();
    hub->MoveTo(ConnectionStates::Closed);
    screens.lobby->HideDialog();
    Resume();
    // The hub is closed, so an active lobby would have opened it again on resume.
    EXPECT_EQ(hub->opens, 0);
}

TEST_F(LobbyControllerTest, AfterTheHubReconnectsTheStoredUserIsConnectedAgain) {
    Open();
    // The stored profile is read afresh, not the copy taken when the lobby opened.
    PreferenceManager::SetUserProfile(R"({"UserId":"9","Guid":"guid-9","RegType":"GUEST"})");
    hub->MoveTo(ConnectionStates::Reconnecting);
    hub->MoveTo(ConnectionStates::Connected);
    EXPECT_EQ(UserConnections(), std::vector<std::string>{"9"});
    // The lobby's own copy still holds user 7, which shows that the id 9 sent on the hub came from
    // the store.
    EXPECT_EQ(screens.lobby->userProfile->UserId, "7");
    ServiceConfirmsUser();
    EXPECT_FALSE(LoaderShown());
}

TEST_F(LobbyControllerTest, AFailedUserConnectionIsLogged) {
    Open();
    // Raises the event directly instead of walking the hub through its states, since only the
    // answer to the user connection matters here.
    SignalRConnection::ReconnectedToServer.Raise();
    LobbyInfo info;
    hub->PushRecord("OnConnectUserFailed", info);
    EXPECT_TRUE(log.Contains("Failed to connect user!"));
}

TEST_F(LobbyControllerTest, ReopeningLeavesOneReportListenerAndOneReconnectSubscription) {
    // Others may be subscribed too, so the counts below are compared with this starting value and
    // not with fixed numbers.
    const size_t before = SignalRConnection::ReconnectedToServer.Count();
    Open();
    // Three rounds, so a listener left behind by hiding would add up and show as more than one.
    for (int i = 0; i < 3; ++i) {
        screens.lobby->HideDialog();
        screens.lobby->InitDialog();
    }
    EXPECT_EQ(screens.lobby->BtnMonthlyReport->onClick.GetListenerCount(), 1u);
    EXPECT_EQ(SignalRConnection::ReconnectedToServer.Count(), before + 1);
    screens.lobby->HideDialog();
    EXPECT_EQ(SignalRConnection::ReconnectedToServer.Count(), before);
    EXPECT_EQ(screens.lobby->BtnMonthlyReport->onClick.GetListenerCount(), 0u);
}

TEST_F(LobbyControllerTest, TheReportButtonOpensTheReport) {
    Open();
    ApplicationManager::Instance->HideDataLoader();  // as the board's market list would
    // Without a service the market list fails once its connection is refused; the alert that
    // says so is put away as the user would.
    auto* alert = ApplicationManager::Instance->ApplicationActionDialog->gameObject();
    // The refusal comes from a real connection attempt, so this waits up to five seconds for it.
    // Clicking earlier would risk the alert covering the button, as the click goes through the
    // event system.
    ASSERT_TRUE(engine::Engine::PumpUntil([&] { return alert->activeSelf(); }, 5));
    ApplicationManager::Instance->HideActionDialog();
    engine::Engine::Advance(1);
    ASSERT_TRUE(engine::EventSystem::Click(screens.lobby->BtnMonthlyReport->gameObject()));
    EXPECT_TRUE(screens.report->gameObject()->activeSelf());
}

}  // namespace
