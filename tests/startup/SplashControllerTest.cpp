/*
 * Runs the start-up screen over real HTTP: it sends "authorize-app", and the answer leads to a
 * maintenance dialog, an update or guest registration and the Lobby, while a failure leads to an
 * alert and timed retries. StartupWorld supplies the service and the long-lived objects, and some
 * tests point the API at a scripted loopback endpoint instead. The captured log is the shared
 * record of what was sent. Pump and WaitFor wait for real answers, whereas Engine::Advance moves
 * virtual time. Device, release and endpoint settings have to be in place before LoadSplash, which
 * starts the flow.
 */
#include "startup/SplashController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/device/AndroidBridge.h"
#include "engine/device/Application.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/File.h"
#include "engine/device/SystemInfo.h"
#include "engine/time/CultureInfo.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "net/wire/ApiDataModel.h"
#include "net/wire/Encrypt.h"
#include "net/wire/Json.h"
#include "prefs/PreferenceManager.h"
#include "scenes/SplashSceneBuilder.h"
#include "scenes/UiKit.h"
#include "startup/Demo.h"
#include "startup/DialogAutoUpdateController.h"
#include "tests/startup/StartupWorld.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using startuptest::StartupWorld;

// Fragments of the request log. Counting them is how the tests know which requests went out, so
// rewording that log line breaks the counts.
constexpr const char* kRegistration = "Request API :: user-registration";
constexpr const char* kAuthorize = "Request API :: authorize-app";

// "Splash" with the screen under test on its canvas, over the reference service.
class SplashControllerTest : public ::testing::Test {
protected:
    void SetUp() override { world.StartService(); }
    // These settings are static or process-wide, so a value changed by one test would otherwise
    // reach the next.
    void TearDown() override {
        SplashController::StoreWebAddress.clear();
        SplashController::GuestOtp = "7395";
        engine::CultureInfo::SetCurrentCulture(engine::CultureInfo::InvariantCulture());
    }

    // Loads "Splash" with the long-lived objects already there, and lets its first frame run.
    // The API goes to `apiUrl` (empty: the service).
    template <class Screen = SplashController>
    void LoadSplash(const std::string& apiUrl = {}) {
        world.BuildLongLived(apiUrl);
        // The builder runs when the scene is loaded, not here, so `splash` is unset until then and
        // is replaced by each later load.
        engine::SceneManager::RegisterScene("Splash", [this] {
            engine::GameObject* canvas = UiKit::Canvas("SplashCanvas");
            SplashController* screen = SplashSceneBuilder::Build(canvas->transform());
            if constexpr (std::is_same_v<Screen, Demo>) {
                // The reduced screen on the same layout.
                auto* demo = screen->gameObject()->AddComponent<Demo>();
                demo->TxtAppVersion = screen->TxtAppVersion.Get();
                demo->ImgLogo = screen->ImgLogo.Get();
                demo->DialogAutoUpdate = screen->DialogAutoUpdate.Get();
                // Both components sit on one object. With the full screen switched off only Demo
                // runs the flow, which the Demo test's count of a single "authorize-app" depends
                // on.
                screen->SetEnabled(false);
            }
            // For Demo too this is the full screen: its fields point at the same widgets, so the
            // helpers below work for both.
            splash = screen;
        });
        engine::SceneManager::LoadScene("Splash");
        engine::Engine::AdvanceFrames(2);
    }

    // Counts matching lines since the last log.Clear(), so a line holding the fragment twice
    // counts once.
    size_t Count(const char* fragment) const {
        const auto lines = log.texts();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(fragment) != std::string::npos;
        });
    }
    // `times` is a total, not a number of new lines: to wait for a second request pass 2, and a
    // total already reached ends the wait at once.
    bool WaitFor(const char* fragment, size_t times = 1) {
        return StartupWorld::Pump([&] { return Count(fragment) >= times; });
    }
    // Virtual time, frame by frame, until start-up sends its next "authorize-app".
    double UntilNextAttempt() {
        // The count is taken first, so any later request ends the loop. If none comes, the 60
        // second limit ends it and the caller's comparison fails instead of the test hanging.
        const size_t attempts = Count(kAuthorize);
        const double start = engine::Time::time();
        while (Count(kAuthorize) == attempts && engine::Time::time() - start < 60)
            engine::Engine::AdvanceFrames(1);
        return engine::Time::time() - start;
    }
    // Reads through `splash`, so it may only be called while the "Splash" scene is loaded.
    bool UpdateDialogShown() const { return splash->DialogAutoUpdate->gameObject()->activeSelf(); }
    bool WaitForDialog(const std::string& title) {
        return StartupWorld::Pump([&] { return world.ActionDialogShown(title); });
    }

    // Declared before `world`, so it is constructed first and destroyed last, and captures what
    // the world logs while it is set up and torn down.
    engine::LogCapture log;
    StartupWorld world;
    SplashController* splash = nullptr;
};

TEST_F(SplashControllerTest, TheCurrentReleaseWithoutMaintenanceGoesStraightToRegistrationAndTheLobby) {
    LoadSplash();
    EXPECT_EQ(splash->TxtAppVersion->text, "ver: 1.0");
    EXPECT_TRUE(world.LoaderShown());
    ASSERT_TRUE(StartupWorld::Pump([] { return StartupWorld::ActiveScene() == "Lobby"; }));

    EXPECT_EQ(Count(kAuthorize), 1u);
    EXPECT_EQ(Count(kRegistration), 1u);
    EXPECT_TRUE(world.ActionDialog().TxtTitle->text.empty());  // no dialog was ever shown
    const auto profile = PreferenceManager::GetUserProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->RegType, RegType::GUEST);
    // The screen went with its scene and took its handlers along.
    EXPECT_TRUE(ApiController::ELoginRegistration.empty());
    EXPECT_TRUE(SignalRConnection::ReconnectedToServer.empty());
    EXPECT_TRUE(world.manager->eventIsConnectedToInternet.empty());
}

TEST_F(SplashControllerTest, TheGuestRegistrationCarriesTheDeviceAndTheConfiguredOneTimePassword) {
    SplashController::GuestOtp = "2468";
    // The service is stopped around the change so that it starts with the same password the app is
    // going to send.
    world.service->Stop();
    world.settings.GuestOtp = "2468";
    world.StartService();
    LoadSplash();
    ASSERT_TRUE(StartupWorld::Pump([] { return StartupWorld::ActiveScene() == "Lobby"; }));
    const auto login = PreferenceManager::GetLoginInfo();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->Password, engine::SystemInfo::deviceUniqueIdentifier());
}

TEST_F(SplashControllerTest, TheMaintenanceDecisionAfterOk) {
    struct Case {
        std::string name;
        std::vector<std::string> maintenance;
        std::string release;
        std::string running;
        bool registers;
    };
    // Under forceful maintenance only a running version above the release goes on: 1.1 over 1.0
    // registers, while 1.0 against 1.0 and 1.0 against 1.1 are held back. Without the force, OK
    // goes on whatever the versions are.
    const std::vector<Case> cases = {
        {"not forceful, newer release", {"maintenance", "on", "--msg", "Back soon"}, "2.0", "1.0", true},
        {"forceful, same release",
         {"maintenance", "on", "--forceful", "--msg", "Back soon"},
         "1.0",
         "1.0",
         false},
        {"forceful, older running",
         {"maintenance", "on", "--forceful", "--msg", "Back soon"},
         "1.1",
         "1.0",
         false},
        {"forceful, newer running",
         {"maintenance", "on", "--forceful", "--msg", "Back soon"},
         "1.0",
         "1.1",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service keeps running across the cases, so each one sets both the maintenance and
        // the release and inherits neither from the case before.
        world.Admin(c.maintenance);
        world.Admin({"release", c.release});
        engine::DeviceProfile::Current().version = c.running;
        // The counts below are per case, so the requests of the previous case have to go first.
        log.Clear();
        LoadSplash();
        ASSERT_TRUE(WaitForDialog("Maintenance"));
        EXPECT_EQ(world.ActionDialog().TxtContent->text, "Back soon");
        EXPECT_FALSE(world.LoaderShown());
        // Nothing is registered while the announcement is still waiting for OK.
        EXPECT_EQ(Count(kRegistration), 0u);

        world.PressActionDialogLeft();
        if (c.registers) {
            ASSERT_TRUE(WaitFor(kRegistration));
            // The first case runs 1.0 against release 2.0, so this also shows that OK goes to
            // registration without offering the update.
            EXPECT_FALSE(UpdateDialogShown());
            EXPECT_EQ(Count(kAuthorize), 1u);
        } else {
            // Held back: the app asks again, and the announcement comes back.
            ASSERT_TRUE(WaitFor(kAuthorize, 2));
            engine::Engine::Advance(1);  // the dialog slides out and in again
            ASSERT_TRUE(WaitForDialog("Maintenance"));
            EXPECT_EQ(Count(kRegistration), 0u);
        }
        engine::Engine::Reset();
    }
}

// An API endpoint that answers "authorize-app" with `answer` and every other request with a
// reply nothing handles, so the flow stops wherever the answer leads it.
void AnswerAuthorize(testsupport::LoopbackHttpServer& endpoint, const MaintenanceUpdateModel& answer) {
    endpoint.Route("/api", [answer](const testsupport::RecordedRequest& request) {
        // The request travels as an encrypted envelope in the form field "Data". One that cannot
        // be decrypted is read as "{}", has no method and so gets the "echo" reply.
        const auto plain = Encrypt::ToDecrypt(request.FormField("Data").value_or(""), startuptest::kApiKey);
        const auto envelope = wire::Deserialize<BaseDataModel>(plain.Ok() ? *plain : "{}");
        BaseDataModel reply;
        reply.Status = true;
        reply.Method = "echo";
        if (envelope && envelope->Method == "authorize-app") {
            reply.Method = "authorize-app";
            reply.Data = wire::ToJsonValue(answer);
        }
        ApiDataModel body;
        // The reply is wrapped the same way round: serialized, encrypted with the same key, then
        // placed in the outer model's Data.
        body.Data = Encrypt::ToEncrypt(wire::Serialize(reply), startuptest::kApiKey).Value();
        return testsupport::HttpReply{.body = wire::Serialize(body)};
    });
}

TEST_F(SplashControllerTest, ACompulsoryMaintenanceReadsThePlatformsReleaseAndHoldsBackWhatCannotBeCompared) {
    using P = engine::RuntimePlatform;
    struct Case {
        std::string name;
        P platform;
        std::optional<UpdateModel> release;
        std::string running;
        bool registers;
    };
    auto release = [](std::optional<std::string> android, std::optional<std::string> ios) {
        UpdateModel model;
        model.AndroidAppVersion = std::move(android);
        model.IOSAppVersion = std::move(ios);
        return std::optional<UpdateModel>(model);
    };
    // The two release texts differ wherever it matters, so the outcome tells which one was read.
    // With Android "2.0-beta" and iOS "0.1", reading iOS's by mistake would let 1.0 register. In
    // the editor case Android's 1.0 holds 1.0 back, while iOS's 0.5 would not. A text that does
    // not parse, on either side of the comparison, holds the app back.
    const std::vector<Case> cases = {
        {"a release that is no number", P::Android, release("2.0-beta", "0.1"), "1.0", false},
        {"a release without its version", P::Android, release(std::nullopt, "0.1"), "1.0", false},
        {"a release with an empty version", P::Android, release("", "0.1"), "1.0", false},
        {"no release at all", P::Android, std::nullopt, "1.0", false},
        {"a running version of three parts", P::Android, release("1.0", "0.1"), "1.0.3", false},
        {"iOS held back by its own release", P::IPhonePlayer, release("0.5", "1.0"), "1.0", false},
        {"iOS newer than its own release", P::IPhonePlayer, release("1.0", "0.5"), "1.0", true},
        {"the desktop editor reads Android's", P::WindowsEditor, release("1.0", "0.5"), "1.0", false},
        {"another platform has no release to compare", P::LinuxPlayer, release("1.0", "1.0"), "1.0", true},
        {"another platform ignores a bad text", P::LinuxPlayer, release("2.0-beta", "x"), "1.0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaintenanceUpdateModel answer;
        answer.MaintenanceModel = MaintenanceModel{};
        answer.MaintenanceModel->IsForefull = true;
        answer.MaintenanceModel->Msg = "Back soon";
        answer.ActiveAppVersion = c.release;
        // A fresh endpoint for each case, because the route's handler keeps its own copy of that
        // case's answer.
        testsupport::LoopbackHttpServer endpoint;
        AnswerAuthorize(endpoint, answer);
        engine::DeviceProfile::Current().platform = c.platform;
        engine::DeviceProfile::Current().version = c.running;
        log.Clear();
        LoadSplash(endpoint.Url("/api"));
        ASSERT_TRUE(WaitForDialog("Maintenance"));

        world.PressActionDialogLeft();
        if (c.registers) {
            ASSERT_TRUE(WaitFor(kRegistration));
            EXPECT_EQ(Count(kAuthorize), 1u);
        } else {
            ASSERT_TRUE(WaitFor(kAuthorize, 2));
            engine::Engine::Advance(1);
            ASSERT_TRUE(WaitForDialog("Maintenance"));
            EXPECT_EQ(Count(kRegistration), 0u);
        }
        // Runs while `endpoint` still exists, so the engine is reset before the address its
        // requests go to disappears.
        engine::Engine::Reset();
    }
}

TEST_F(SplashControllerTest, ANewerReleaseOffAndroidGoesOnToRegistration) {
    world.Admin({"release", "2.0"});
    for (const auto platform : {engine::RuntimePlatform::IPhonePlayer, engine::RuntimePlatform::WindowsEditor,
                                engine::RuntimePlatform::LinuxPlayer}) {
        SCOPED_TRACE(engine::ToString(platform));
        engine::DeviceProfile::Current().platform = platform;  // installed outside any store
        log.Clear();
        LoadSplash();
        ASSERT_TRUE(WaitFor(kRegistration));
        // These three rule out each way an update shows itself: the download dialog, the store
        // alert and an opened store page.
        EXPECT_FALSE(UpdateDialogShown());
        EXPECT_FALSE(world.ActionDialogShown("Alert"));
        EXPECT_TRUE(engine::Application::openedURLs().empty());
        engine::Engine::Reset();
    }
}

TEST_F(SplashControllerTest, ANewerReleaseOnASideloadedInstallDownloadsAndInstallsInsteadOfRegistering) {
    const std::string package = world.folder.root() + "/brivane-2.0.apk";
    // The temporary stream closes at the end of the statement, so the package is complete on disk
    // before the service is told about it.
    std::ofstream(package) << "new-package";
    world.Admin({"release", "2.0", "--package", package});
    LoadSplash();
    ASSERT_TRUE(StartupWorld::Pump([&] { return UpdateDialogShown(); }));
    EXPECT_FALSE(world.LoaderShown());
    // Waits for the install activity and not just for the dialog, since the saved package is read
    // right after.
    ASSERT_TRUE(StartupWorld::Pump([] { return !engine::AndroidBridge::startedActivities().empty(); }));

    EXPECT_EQ(engine::File::ReadAllText(DialogAutoUpdateController::SavePath()), "new-package");
    EXPECT_EQ(Count(kRegistration), 0u);
    EXPECT_NE(StartupWorld::ActiveScene(), "Lobby");
}

TEST_F(SplashControllerTest, ANewerReleaseInstalledFromTheStoreSendsTheUserToTheStorePage) {
    SplashController::StoreWebAddress = "https://store.example";
    // The installer name is what separates this case from the sideloaded one: it turns the same
    // newer release into a store page instead of a download.
    engine::DeviceProfile::Current().installerName = "com.android.vending";
    world.Admin({"release", "2.0"});
    LoadSplash();
    ASSERT_TRUE(WaitForDialog("Alert"));
    EXPECT_EQ(world.ActionDialog().TxtContent->text, "Please Update Your App for better experience!");

    world.PressActionDialogLeft();
    ASSERT_EQ(engine::Application::openedURLs().size(), 1u);
    EXPECT_EQ(engine::Application::openedURLs()[0],
              "https://store.example/store/apps/details?id=com.brivane.results");
    // Leaves a few frames in which a registration or a download dialog would appear if pressing
    // the button let the flow go on.
    engine::Engine::AdvanceFrames(5);
    EXPECT_FALSE(UpdateDialogShown());
    EXPECT_EQ(Count(kRegistration), 0u);
}

TEST_F(SplashControllerTest, VersionTextsCompareAsDecimalNumbersWhateverTheCulture) {
    // German writes the decimal separator as a comma, so a parser that followed the culture would
    // accept "1,5" and misread "1.5".
    engine::CultureInfo::SetCurrentCulture(engine::CultureInfo::GetCultureInfo("de-DE"));
    struct Case {
        std::string text;
        std::optional<float> value;
    };
    // Surrounding spaces are accepted, but a second point, a comma or an empty text gives no value
    // at all.
    for (const Case& c :
         std::vector<Case>{{"1.5", 1.5f}, {" 2 ", 2.0f}, {"1,5", {}}, {"1.0.3", {}}, {"", {}}})
        EXPECT_EQ(SplashController::ParseVersion(c.text), c.value) << c.text;
    // Compared with the running version 1.0. The test is strict, so an equal release is not a
    // newer one.
    EXPECT_TRUE(SplashController::IsNewerRelease("1.5"));
    EXPECT_FALSE(SplashController::IsNewerRelease("1.0"));
    EXPECT_FALSE(SplashController::IsNewerRelease("0.9"));
}

TEST_F(SplashControllerTest, AReleaseVersionThatIsNoNumberIsLoggedAndStartUpGoesOnToRegistration) {
    LoadSplash();
    ASSERT_TRUE(WaitFor(kRegistration));
    // Drops the registration the normal start has already sent, so the one counted below comes
    // from the direct call.
    log.Clear();
    UpdateModel release;
    release.AndroidAppVersion = "2.0-beta";
    // An unreadable release counts as no update here and start-up goes on, whereas under
    // compulsory maintenance the same text holds the app back.
    splash->CheckForUpdate(release);
    EXPECT_EQ(Count("Version is not a decimal number"), 1u);
    EXPECT_EQ(Count(kRegistration), 1u);
    EXPECT_FALSE(UpdateDialogShown());
}

TEST_F(SplashControllerTest, TheNetworkComingBackOrAHubReconnectionAuthorizesAgain) {
    world.Admin({"release", "2.0"});  // the update dialog holds the flow, so nothing else moves
    LoadSplash();
    ASSERT_TRUE(StartupWorld::Pump([&] { return UpdateDialogShown(); }));
    // Losing the network sends nothing; only its return does. Raise runs the handlers within the
    // call, so the counts can be read without pumping frames.
    SignalRConnection::InternetStateChange.Raise(InternetState::Disconnect);
    EXPECT_EQ(Count(kAuthorize), 1u);
    SignalRConnection::InternetStateChange.Raise(InternetState::Connect);
    EXPECT_EQ(Count(kAuthorize), 2u);
    SignalRConnection::ReconnectedToServer.Raise();
    EXPECT_EQ(Count(kAuthorize), 3u);
}

// An API endpoint that answers "authorize-app" with `authorized` (nothing: a failure too) and
// fails every other request, each with the service's text `refusal`.
void Refuse(testsupport::LoopbackHttpServer& endpoint, std::string refusal,
            std::optional<MaintenanceUpdateModel> authorized = std::nullopt) {
    endpoint.Route("/api", [refusal, authorized](const testsupport::RecordedRequest& request) {
        const auto plain = Encrypt::ToDecrypt(request.FormField("Data").value_or(""), startuptest::kApiKey);
        const auto envelope = wire::Deserialize<BaseDataModel>(plain.Ok() ? *plain : "{}");
        BaseDataModel reply;
        // The method is sent back unchanged, so that a refusal is matched to the request it
        // answers.
        reply.Method = envelope ? envelope->Method : std::nullopt;
        // True only for "authorize-app", and only when the test supplied an answer for it. Every
        // other reply carries the refusal text and no data.
        reply.Status = authorized && reply.Method == "authorize-app";
        if (reply.Status)
            reply.Data = wire::ToJsonValue(*authorized);
        else
            reply.Message = refusal;
        ApiDataModel body;
        body.Data = Encrypt::ToEncrypt(wire::Serialize(reply), startuptest::kApiKey).Value();
        return testsupport::HttpReply{.body = wire::Serialize(body)};
    });
}

// Relies on the caption being the button's first child and having a Text component.
std::string Label(const engine::Button& button) {
    return button.gameObject()->children().front()->GetComponent<engine::Text>()->text;
}

TEST_F(SplashControllerTest, AFailedStartOffersRetryAndTriesAgainByItselfAfterWaitsThatDoubleUpTo30Seconds) {
    testsupport::LoopbackHttpServer endpoint;
    Refuse(endpoint, "The service is busy.");
    LoadSplash(endpoint.Url("/api"));
    ASSERT_TRUE(WaitForDialog("Alert"));
    const ApplicationActionDialogManager& dialog = world.ActionDialog();
    EXPECT_EQ(dialog.TxtContent->text, "The service is busy.");
    EXPECT_TRUE(dialog.BtnLeft->gameObject()->activeSelf());
    EXPECT_EQ(Label(*dialog.BtnLeft), "Ok");
    EXPECT_TRUE(dialog.BtnRight->gameObject()->activeSelf());
    EXPECT_EQ(Label(*dialog.BtnRight), "Retry");

    // Each wait runs from the failure before, which the real frames of WaitFor deliver.
    for (double wait : {2, 4, 8, 16, 30, 30}) {
        SCOPED_TRACE(wait);
        // The wait doubles from 2 to 16, and the next step, 32, is cut to 30 and stays there. The
        // tolerance leaves room for time moving in whole frames.
        EXPECT_NEAR(UntilNextAttempt(), wait, 0.02);
        // Waits until there are as many refusals as attempts, so the next measurement starts after
        // the latest failure has arrived and its wait has begun.
        ASSERT_TRUE(WaitFor("The service is busy.", Count(kAuthorize)));
    }
    EXPECT_EQ(Count(kRegistration), 0u);
}

TEST_F(SplashControllerTest, RetryAuthorizesAtOnceInsteadOfTheWaitingAttemptAndTheWaitsGoOnDoubling) {
    testsupport::LoopbackHttpServer endpoint;
    Refuse(endpoint, "The service is busy.");
    LoadSplash(endpoint.Url("/api"));
    ASSERT_TRUE(WaitForDialog("Alert"));

    // The request goes out within the click itself, so the second attempt is counted with no time
    // passing.
    world.ActionDialog().BtnRight->onClick.Invoke();
    EXPECT_EQ(Count(kAuthorize), 2u);
    ASSERT_TRUE(WaitFor("The service is busy.", 2));
    engine::Engine::Advance(0.5);  // past the slide out of the alert that was pressed
    EXPECT_TRUE(world.ActionDialogShown("Alert"));  // a failure the user asked for is shown again
    // The second failure starts a 4 second wait. At 0.5 + 3.4 = 3.9 seconds nothing more has been
    // sent, and at 4.1 the third attempt has. Had the first failure's 2 second attempt survived
    // the click, it would already show here.
    engine::Engine::Advance(3.4);
    EXPECT_EQ(Count(kAuthorize), 2u);
    engine::Engine::Advance(0.2);
    EXPECT_EQ(Count(kAuthorize), 3u);
}

TEST_F(SplashControllerTest, AFailedRegistrationRetriesTheDecisionFromTheTop) {
    MaintenanceUpdateModel current;
    current.ActiveAppVersion = UpdateModel{};
    // The release equals the running version and no maintenance is set, so the flow passes
    // straight through to the registration that is refused.
    current.ActiveAppVersion->AndroidAppVersion = engine::Application::version();
    testsupport::LoopbackHttpServer endpoint;
    Refuse(endpoint, "Registration is closed.", current);
    LoadSplash(endpoint.Url("/api"));
    ASSERT_TRUE(WaitForDialog("Alert"));
    EXPECT_EQ(world.ActionDialog().TxtContent->text, "Registration is closed.");
    EXPECT_EQ(Count(kRegistration), 1u);

    // Just past the first wait of 2 seconds. The retry begins with "authorize-app" again, and a
    // second registration follows only once that is answered.
    engine::Engine::Advance(2.1);
    EXPECT_EQ(Count(kAuthorize), 2u);
    ASSERT_TRUE(WaitFor(kRegistration, 2));
}

TEST_F(SplashControllerTest, WhileStartUpRetriesTheBackKeyStillQuits) {
    testsupport::LoopbackHttpServer endpoint;
    Refuse(endpoint, "The service is busy.");
    LoadSplash(endpoint.Url("/api"));
    ASSERT_TRUE(WaitForDialog("Alert"));

    engine::Input::PressKey(engine::KeyCode::Escape);
    engine::Engine::AdvanceFrames(1);
    EXPECT_EQ(world.ActionDialog().TxtContent->text, "Are you sure, you want to quit?");
    // An attempt start-up makes by itself fails meanwhile, and leaves the question standing.
    engine::Engine::Advance(2.1);
    ASSERT_TRUE(WaitFor("The service is busy.", 2));
    // Time for an alert to slide in, had the background failure raised one over the question.
    engine::Engine::Advance(0.35);
    EXPECT_EQ(world.ActionDialog().TxtContent->text, "Are you sure, you want to quit?");
    // The right button was Retry on the failure alert. It confirms quitting only because the
    // question is the dialog now showing, which the line above has checked.
    world.ActionDialog().BtnRight->onClick.Invoke();  // Confirm
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(SplashControllerTest, TheDemoScreenOffersTheUpdateButNeverRegisters) {
    world.Admin({"release", "2.0"});
    LoadSplash<Demo>();
    EXPECT_EQ(splash->TxtAppVersion->text, "ver: 1.0");
    EXPECT_TRUE(world.LoaderShown());
    ASSERT_TRUE(StartupWorld::Pump([&] { return UpdateDialogShown(); }));
    // Extra frames after the dialog, in which a registration would have been sent if this screen
    // made one.
    engine::Engine::AdvanceFrames(5);
    EXPECT_EQ(Count(kAuthorize), 1u);
    EXPECT_EQ(Count(kRegistration), 0u);
    EXPECT_TRUE(PreferenceManager::GetAppVersion().empty());  // preferences are left alone
}

}  // namespace
