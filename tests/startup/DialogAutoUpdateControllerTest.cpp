/*
 * Drives the update dialog from opening a release to handing the saved package to Android's
 * installer. A loopback server supplies the package and can pause midway, which lets a test look
 * at progress or close the dialog at a known point. Success is read from the recorded activities,
 * the saved file and the quit request, and failure from the description text and the log. Several
 * tests call SetUp again inside their loop to give each case a new engine, server and dialog,
 * while the temporary data folder stays the same for the whole test.
 */
#include "startup/DialogAutoUpdateController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/AndroidBridge.h"
#include "engine/device/Application.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/File.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/device/TempDataFolder.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using engine::AndroidBridge;
using engine::Engine;

// Upper limit for the waits on the loopback server; a wait that runs out fails the assertion
// around it.
constexpr double kSocketDeadline = 10;

class DialogAutoUpdateControllerTest : public ::testing::Test {
protected:
    // Also called directly by tests between cases, so it must replace everything a case could have
    // changed in the engine and the server.
    void SetUp() override {
        Engine::Reset();
        // A fresh server: a resumed one sends every later body in full too.
        server = std::make_unique<testsupport::LoopbackHttpServer>();
        engine::GameObject* object = engine::GameObject::Create("DialogAutoUpdate");
        // The dialog starts hidden, so a test that finds it active knows that opening it did that.
        object->SetActive(false);
        dialog = object->AddComponent<DialogAutoUpdateController>();
        auto child = [&](const char* name) { return engine::GameObject::Create(name, object->transform()); };
        dialog->BtnOff = child("BtnOff")->AddComponent<engine::Button>();
        dialog->BtnClose = child("BtnClose")->AddComponent<engine::Button>();
        dialog->BtnUpdateNow = child("BtnUpdateNow")->AddComponent<engine::Button>();
        dialog->TxtDescription = child("TxtDescription")->AddComponent<engine::Text>();
        dialog->TxtVersion = child("TxtVersion")->AddComponent<engine::Text>();
        dialog->TxtProgress = child("TxtProgress")->AddComponent<engine::Text>();
        dialog->Progress = child("Progress")->AddComponent<engine::Image>();
    }
    void TearDown() override {
        Engine::Reset();
        // The flag is static and outlives the fixture, so a test that forbids plain HTTP must not
        // pass that on to the next one.
        DialogAutoUpdateController::IsAllowHttp = true;
    }

    void Open(const std::string& path) { OpenLink(server->Url(path)); }
    // Takes a link as it stands, which lets a test use schemes and hosts other than the loopback
    // server's.
    void OpenLink(const std::string& link) {
        UpdateModel release;
        release.AndroidAppVersion = "2.0";
        release.AndroidAppLink = link;
        dialog->InitDialog(release);
    }
    static bool Pump(const std::function<bool()>& done) { return Engine::PumpUntil(done, kSocketDeadline); }
    // Relies on the bridge's record of activities, which has to be cleared before a second
    // download can be awaited in the same world.
    static bool InstallerStarted() { return !AndroidBridge::startedActivities().empty(); }
    static std::string SavedPackage() {
        return engine::File::ReadAllText(DialogAutoUpdateController::SavePath()).ValueOr("<none>");
    }

    engine::TempDataFolder folder;
    std::unique_ptr<testsupport::LoopbackHttpServer> server;
    DialogAutoUpdateController* dialog = nullptr;
};

TEST_F(DialogAutoUpdateControllerTest, ProgressTextRoundsHalfToEven) {
    // Both middle values are exact halves: 12.5 goes down to 12 and 37.5 up to 38. Rounding halves
    // up would give 13 for the first.
    const std::vector<std::pair<float, std::string>> cases = {
        {0, "Complete: 0 %"}, {0.125f, "Complete: 12 %"}, {0.375f, "Complete: 38 %"}, {1, "Complete: 100 %"}};
    for (const auto& [progress, text] : cases)
        EXPECT_EQ(DialogAutoUpdateController::ProgressText(progress), text);
}

TEST_F(DialogAutoUpdateControllerTest, OpeningShowsTheRunningVersionAndTheTransferProgress) {
    for (const auto& [sent, text] :
         std::vector<std::pair<size_t, std::string>>{{100, "Complete: 12 %"}, {300, "Complete: 38 %"}}) {
        SetUp();
        // The pause freezes the transfer at a known share: 100 of 800 bytes is 0.125 and 300 of
        // 800 is 0.375, the two halves from the rounding test.
        server->Route("/package.apk", {.body = std::string(800, 'p'), .pauseAfterBytes = sent});
        Open("/package.apk");
        EXPECT_TRUE(dialog->gameObject()->activeSelf());
        EXPECT_EQ(dialog->TxtVersion->text, "Current Version: 1.0");
        EXPECT_EQ(dialog->TxtDescription->text, "Updating your app for better performance.");
        ASSERT_TRUE(Pump([&] { return dialog->TxtProgress->text == text; })) << dialog->TxtProgress->text;
        EXPECT_FLOAT_EQ(dialog->Progress->fillAmount(), sent / 800.0f);
        // The transfer is allowed to finish before the next round replaces the server.
        server->Resume();
        ASSERT_TRUE(Pump(InstallerStarted));
    }
    EXPECT_EQ(server->Requests().back().Header("User-Agent").rfind("Mozilla/5.0 (Windows NT 10.0; WOW64)", 0),
              0u);
}

TEST_F(DialogAutoUpdateControllerTest, ThePackageIsSavedAndHandedToTheInstallerOfTheDevicesApiLevel) {
    struct Case {
        int apiLevel;
        std::string data;
        int flags;
        std::string packageName, className;
    };
    const std::vector<Case> cases = {
        {24, "content://com.brivane.results.fileprovider/files/data/Brivane%20Results.apk", 0x10000001, "",
         ""},
        {23, "", 0x10000000, "com.android.packageinstaller",
         "com.android.packageinstaller.PackageInstallerActivity"},
    };
    for (const Case& c : cases) {
        SetUp();
        engine::DeviceProfile::Current().apiLevel = c.apiLevel;
        server->Route("/package.apk", {.body = "package-bytes"});
        engine::LogCapture log;
        Open("/package.apk");
        ASSERT_TRUE(Pump(InstallerStarted)) << c.apiLevel;

        EXPECT_EQ(SavedPackage(), "package-bytes");
        const engine::AndroidIntent& intent = AndroidBridge::startedActivities().at(0);
        EXPECT_EQ(intent.action, "android.intent.action.VIEW");
        EXPECT_EQ(intent.type, "application/vnd.android.package-archive");
        // The file link depends on the temporary folder, so it is put together at run time; the
        // space in the file name is escaped as %20.
        const std::string data =
            c.data.empty() ? "file://" + folder.data() + "/data/Brivane%20Results.apk" : c.data;
        EXPECT_EQ(intent.data, data);
        EXPECT_EQ(intent.flags, c.flags);
        EXPECT_EQ(intent.packageName, c.packageName);
        EXPECT_EQ(intent.className, c.className);
        EXPECT_TRUE(engine::Application::isQuitRequested());
        // 13 is the length of "package-bytes".
        EXPECT_TRUE(log.Contains("Done downloading. Size: 13"));
        EXPECT_TRUE(log.Contains("Installed Succesfully"));
    }
}

TEST_F(DialogAutoUpdateControllerTest, ASecondDownloadReplacesTheFirstPackage) {
    server->Route("/package.apk", {.body = "first"});
    engine::LogCapture log;
    Open("/package.apk");
    ASSERT_TRUE(Pump(InstallerStarted));
    // The folder is created by the first download, so the second one has to cope with a folder and
    // a file that are already there.
    EXPECT_TRUE(log.Contains("Created Dir"));

    // Without this the wait below would be satisfied by the first installer start and could read
    // the old file.
    AndroidBridge::ClearRecords();
    server->Route("/package.apk", {.body = "second"});
    dialog->BtnUpdateNow->onClick.Invoke();
    EXPECT_FALSE(dialog->BtnUpdateNow->interactable);
    ASSERT_TRUE(Pump(InstallerStarted));
    // Appending instead of replacing would leave "firstsecond" here.
    EXPECT_EQ(SavedPackage(), "second");
}

TEST_F(DialogAutoUpdateControllerTest, ClosingDuringTheDownloadWritesNothingAndStartsNoInstaller) {
    server->Route("/stalled.apk", {.body = std::string(800, 'a'), .pauseAfterBytes = 100});
    server->Route("/package.apk", {.body = "package-bytes"});
    Open("/stalled.apk");
    // Waiting for 100 of the 800 bytes makes sure the download is under way when the dialog
    // closes.
    ASSERT_TRUE(Pump([&] { return dialog->TxtProgress->text == "Complete: 12 %"; }));
    dialog->BtnClose->onClick.Invoke();
    EXPECT_FALSE(dialog->gameObject()->activeSelf());
    // The rest of the body is now released, so a download that had survived the closing would
    // finish and be noticed below.
    server->Resume();

    // A later, complete download is the only one that reaches the disk and the installer.
    Open("/package.apk");
    ASSERT_TRUE(Pump(InstallerStarted));
    // The additional frames give a second installer start time to show up before the count is
    // taken.
    Engine::AdvanceFrames(5);
    EXPECT_EQ(AndroidBridge::startedActivities().size(), 1u);
    EXPECT_EQ(SavedPackage(), "package-bytes");
}

TEST_F(DialogAutoUpdateControllerTest, AFailedTransferWritesNothingAndLetsTheUserTryAgain) {
    struct Case {
        std::string name;
        testsupport::HttpReply reply;
        std::string reason;
    };
    // The first case has a body but a bad status, the second a good status but no body, so each
    // check is tested alone.
    const std::vector<Case> cases = {
        {"missing package", {.status = 404, .body = "<html>not here</html>"}, "404"},
        {"empty body", {.status = 200, .body = ""}, "empty"},
    };
    for (const Case& c : cases) {
        SetUp();
        server->Route("/package.apk", c.reply);
        engine::LogCapture log;
        Open("/package.apk");
        // The button's handler is invoked directly, which starts a second attempt although the
        // button is disabled.
        dialog->BtnUpdateNow->onClick.Invoke();  // a retry while the first attempt runs
        EXPECT_FALSE(dialog->BtnUpdateNow->interactable);
        auto failures = [&] {
            const auto lines = log.texts();
            return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                return line.starts_with("Failed to download the update");
            });
        };
        // Both attempts must report their failure before the state is read, or the one still
        // running could change it.
        ASSERT_TRUE(Pump([&] { return failures() == 2; })) << c.name;

        EXPECT_NE(dialog->TxtDescription->text.find(c.reason), std::string::npos)
            << dialog->TxtDescription->text;
        EXPECT_TRUE(log.Contains("Failed to download the update")) << c.name;
        EXPECT_FALSE(log.Contains("Saved Data to")) << c.name;
        EXPECT_FALSE(engine::File::Exists(DialogAutoUpdateController::SavePath())) << c.name;
        EXPECT_FALSE(InstallerStarted()) << c.name;
        EXPECT_FALSE(engine::Application::isQuitRequested()) << c.name;
        // The button is enabled again once no attempt is left, which is what makes the retry below
        // possible for the user.
        EXPECT_TRUE(dialog->BtnUpdateNow->interactable) << c.name;
    }

    // Continues in the world of the last failed case, so the success comes from the same dialog
    // after its failures.
    server->Route("/package.apk", {.body = "package-bytes"});
    dialog->BtnUpdateNow->onClick.Invoke();
    ASSERT_TRUE(Pump(InstallerStarted));
    EXPECT_EQ(SavedPackage(), "package-bytes");
}

TEST_F(DialogAutoUpdateControllerTest,
       APackageLinkIsFetchedOnlyOverHttpsOrOverHttpWhereTheDeploymentAllowsIt) {
    struct Case {
        std::string name;
        bool allowHttp;
        std::string link;
        bool refused;
    };
    // Scheme names ignore case, so the link in capitals must be refused like the lower-case one.
    // The https link is allowed, but its port has no listener, so it fails later, in the transfer.
    const std::vector<Case> cases = {
        {"http where allowed", true, "/package.apk", false},
        {"http where not allowed", false, "/package.apk", true},
        {"http in capitals where not allowed", false, "HTTP://127.0.0.1:9/package.apk", true},
        {"https where http is not allowed", false, "https://127.0.0.1:1/package.apk", false},
        {"another scheme", true, "ftp://127.0.0.1/package.apk", true},
        {"a file", true, "file:///tmp/package.apk", true},
        {"no link", true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The data folder is shared by the cases, so a package saved by an earlier one would upset
        // the check that no file exists.
        engine::File::Delete(DialogAutoUpdateController::SavePath());
        DialogAutoUpdateController::IsAllowHttp = c.allowHttp;
        server->Route("/package.apk", {.body = "package-bytes"});
        engine::LogCapture log;
        OpenLink(c.link.starts_with("/") ? server->Url(c.link) : c.link);
        if (!c.refused && c.link.starts_with("/")) {
            ASSERT_TRUE(Pump(InstallerStarted));
            EXPECT_EQ(SavedPackage(), "package-bytes");
            continue;
        }
        if (!c.refused) {  // nothing listens there: the transfer was tried and failed
            ASSERT_TRUE(Pump([&] { return log.Contains("Failed to download the update"); }));
            // A refused link is reported with the word "link"; its absence shows that this failure
            // came from the transfer and not from the rule.
            EXPECT_EQ(dialog->TxtDescription->text.find("link"), std::string::npos)
                << dialog->TxtDescription->text;
            continue;
        }
        // A refusal leaves no request to wait for, so a few frames pass to let an unwanted one
        // reach the server.
        Engine::AdvanceFrames(5);
        EXPECT_TRUE(dialog->TxtDescription->text.starts_with("Download failed: The package link is not"))
            << dialog->TxtDescription->text;
        EXPECT_TRUE(server->Requests().empty());
        EXPECT_FALSE(engine::File::Exists(DialogAutoUpdateController::SavePath()));
        EXPECT_FALSE(InstallerStarted());
        EXPECT_FALSE(engine::Application::isQuitRequested());
        EXPECT_TRUE(dialog->gameObject()->activeSelf());
    }
}

TEST_F(DialogAutoUpdateControllerTest, WithoutTheAndroidBridgeTheSaveStepFailsAndTheDialogStaysOpen) {
    // Only the platform changes, so the download still succeeds and the failure comes from the
    // save step that needs Android.
    engine::DeviceProfile::Current().platform = engine::RuntimePlatform::LinuxPlayer;
    server->Route("/package.apk", {.body = "package-bytes"});
    engine::LogCapture log;
    Open("/package.apk");
    ASSERT_TRUE(Pump([&] { return log.Contains("Error saving data"); }));
    EXPECT_TRUE(log.Contains("Failed To Save Data to: "));
    EXPECT_TRUE(log.Contains("Error: java.lang.UnsupportedOperationException"));
    EXPECT_TRUE(dialog->gameObject()->activeSelf());
    // Quitting is tied to a started installer; after a failed save the app has to keep running
    // with its dialog open.
    EXPECT_FALSE(engine::Application::isQuitRequested());
}

}  // namespace
