/*
 * Checks how the app starts against a live service: authorization, guest registration, the hub
 * connection and the first market list, then a restart on kept data and a start while the service
 * is down. Results are read from the scene's objects, from the captured log, where requests are
 * counted, and from the service's own store. ReachLobby serves the tests that only need a running
 * app; the others load the splash scene and wait for the stages themselves.
 */
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "shell/ApplicationActionDialogManager.h"
#include "startup/SplashController.h"
#include "tests/e2e/WholeAppFixture.h"

namespace {

using wholeapp::WholeAppTest;

TEST_F(WholeAppTest, AFreshStartAuthorizesRegistersTheGuestAndOpensTheLobbyWithNothingFollowed) {
    StartApp();
    ASSERT_TRUE(Until([&] { return engine::GameObject::Find("Canvas/SplashScreen") != nullptr; }));
    ASSERT_TRUE(Until([&] { return lobby() != nullptr; }));
    EXPECT_EQ(Requests("authorize-app"), 1);
    EXPECT_EQ(Requests("user-registration"), 1);
    ASSERT_TRUE(Until(
        [&] { return ServerManager::Instance->ConnectionState() == engine::ConnectionStates::Connected; }));
    ASSERT_TRUE(Until([&] { return log.Contains("OnUserConnected:::::"); }));
    ASSERT_TRUE(Until([&] { return Requests("market-list") == 1 && !Busy(); }));

    EXPECT_TRUE(board()->list.empty());
    EXPECT_TRUE(board()->BtnAddMarket->gameObject()->activeInHierarchy());
    EXPECT_FALSE(board()->BtnAddMoreMarket->gameObject()->activeInHierarchy());
    // The app keeps the id as a string while the service holds a number, so the number is
    // converted before they are compared.
    EXPECT_EQ(PreferenceManager::GetUserProfile()->UserId, std::to_string(UserIdAtService()));
}

TEST_F(WholeAppTest, AGuestsLogHoldsNeitherItsDeviceIdNorItsGuid) {
    ReachLobby();
    auto user = Store()->FindUserByLogin("whole-app-phone");
    ASSERT_TRUE(user);
    // An empty string is found at position 0 of every line, so without this check a missing Guid
    // would make the loop below fail misleadingly.
    ASSERT_FALSE(user->Guid.empty());
    // The device id is the guest's login id and password; the Guid proves the account.
    EXPECT_TRUE(log.Contains("Request API :: user-registration"));
    for (const std::string& line : log.texts()) {
        EXPECT_EQ(line.find("whole-app-phone"), std::string::npos) << line;
        EXPECT_EQ(line.find(user->Guid), std::string::npos) << line;
    }
}

TEST_F(WholeAppTest, TheBoardShowsExactlyTheFollowedMarketsWithTheirTexts) {
    ReachLobby();
    {
        // The block destroys this store before the lobby is loaded again.
        auto store = Store();
        const auto user = UserIdAtService();
        // Followed in the reverse of the expected order, so the order on the board cannot come
        // from the order of following.
        store->SetFollow(user, store->FindMarket("Silver Bay")->Id, true);
        store->SetFollow(user, store->FindMarket("Morning Star")->Id, true);
    }
    engine::SceneManager::LoadScene("Lobby");  // the board asks again when it opens
    // ReachLobby caused the first list request and the reload the second. lobby() is tested before
    // board(), which dereferences it.
    ASSERT_TRUE(Until([&] { return Requests("market-list") == 2 && lobby() && board()->list.size() == 2; }));

    // In the service's order, which is by result time; nothing is declared yet at 08:00.
    EXPECT_EQ(RowNames(board()->list), (std::vector<std::string>{"Morning\nStar", "Silver\nBay"}));
    for (ItemMarket* row : Rows(board()->list)) {
        EXPECT_EQ(row->TxtResultToday->text, "-");
        // rfind with position 0 is a prefix test. Together with the length check it demands "LAST
        // - " and exactly two more characters, whatever the previous result was.
        EXPECT_EQ(row->TxtResultPre->text.rfind("LAST - ", 0), 0u) << row->TxtResultPre->text;
        EXPECT_EQ(row->TxtResultPre->text.size(), std::string("LAST - 45").size());
        EXPECT_TRUE(row->toggle()->isOn());
    }
    EXPECT_EQ(Rows(board()->list)[0]->TxtTime->text, "09:30 AM");
    EXPECT_TRUE(board()->BtnAddMoreMarket->gameObject()->activeInHierarchy());
    EXPECT_FALSE(board()->BtnAddMarket->gameObject()->activeInHierarchy());
}

TEST_F(WholeAppTest, ASecondStartWithTheSameDataFolderIsTheSameUser) {
    ReachLobby();
    const auto profile = PreferenceManager::GetUserProfile();
    const auto user = UserIdAtService();

    // The app goes away and starts again on the same phone.
    engine::Engine::Reset();
    // With the engine reset and both preference stores closed, the profile compared below has to
    // be obtained again through a reopened store.
    engine::PlayerPrefs::Close();
    engine::SecurePrefs::Close();
    EXPECT_EQ(PreferenceManager::GetUserProfile(), profile);
    // ReachLobby waits for lines in this log; those of the first start would satisfy it before the
    // second start had done anything.
    log.Clear();
    ReachLobby();

    EXPECT_EQ(PreferenceManager::GetUserProfile()->UserId, profile->UserId);
    EXPECT_EQ(UserIdAtService(), user);
    EXPECT_TRUE(PreferenceManager::GetLoginInfo().has_value());
}

TEST_F(WholeAppTest, AStartAgainstAClosedPortRecoversByItselfOnceTheServiceIsUp) {
    const unsigned short port = service->port();
    // Settings reads host and port from the service object, so it must be called before that
    // object is reset.
    const DeploymentSettings deployment = Settings();
    service->Stop();
    service.reset();
    auto refusals = [&] {
        int count = 0;
        for (const auto& line : log.texts())
            if (line.find("authorize-app \n Cannot connect to destination host") != std::string::npos)
                ++count;
        return count;
    };
    // StartApp is not used here because it calls Settings, which needs the service that is now
    // gone.
    Scenes::Register(deployment);
    engine::SceneManager::LoadScene("Splash");
    ASSERT_TRUE(Until([&] { return refusals() == 1; }));
    ApplicationActionDialogManager* alert = ApplicationManager::Instance->ApplicationActionDialog;
    EXPECT_TRUE(alert->gameObject()->activeSelf());
    EXPECT_EQ(alert->TxtContent->text, "Cannot connect to destination host");
    EXPECT_TRUE(alert->BtnRight->gameObject()->activeSelf());  // "Retry"

    // Slightly more than the two-second wait, so the retry is due; the advance after the next
    // refusal likewise just passes four seconds.
    engine::Engine::Advance(2.1);  // the first wait: still nobody there
    ASSERT_TRUE(Until([&] { return refusals() == 2; }));
    // The same port as before, since the app was registered with that address and keeps retrying
    // it.
    StartService(port);
    engine::Engine::Advance(4.1);  // the next wait, twice as long
    ASSERT_TRUE(Until([&] { return lobby() && Requests("market-list") >= 1; }));
    // Two refused attempts and the one that got through. Registration comes after authorization,
    // so it is sent just once.
    EXPECT_EQ(Requests("authorize-app"), 3);
    EXPECT_EQ(Requests("user-registration"), 1);
    EXPECT_TRUE(Until([&] { return !alert->gameObject()->activeSelf(); }));  // it slides away
}

TEST_F(WholeAppTest, TheSplashScreenShowsTheVersion) {
    StartApp();
    ASSERT_TRUE(Until([&] { return engine::GameObject::Find("Canvas/SplashScreen") != nullptr; }));
    auto* splash = engine::GameObject::Find("Canvas/SplashScreen")->GetComponent<SplashController>();
    EXPECT_EQ(splash->TxtAppVersion->text, "ver: " + std::string(engine::DeviceProfile::BuildVersion()));
}

}  // namespace
