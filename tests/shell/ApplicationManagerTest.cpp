/*
 * Tests the manager as ApplicationManagerBuilder makes it, together with its overlays. The first
 * part checks that calls on the manager reach the loader, the dialogs and the toasts, and that the
 * back key leads to a quit only by way of a confirmation. The middle part follows pause, scene and
 * scale ratio events from the engine or the service to the manager's static events. The rest
 * covers pictures, version text, network address, time conversion and texture scaling. The fixture
 * stops the connection timer, so engine time can be advanced freely without probes starting.
 */
#include "shell/ApplicationManager.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/ImageDownloader.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Application.h"
#include "engine/image/Resources.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "prefs/PreferenceManager.h"
#include "scenes/ApplicationManagerBuilder.h"
#include "shell/ApplicationActionDialogManager.h"
#include "shell/ApplicationLoaderController.h"
#include "shell/ApplicationNoticeDialogController.h"
#include "shell/DataLoaderDialogController.h"
#include "shell/ToastController.h"
#include "tests/engine/time/LocalTimeZone.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

class ApplicationManagerTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Empty builders are enough: the tests need two names to switch between so that scene
        // changes happen.
        for (const char* name : {"Splash", "Lobby"}) engine::SceneManager::RegisterScene(name, [] {});
        manager = ApplicationManagerBuilder::Build();
        manager->CancelInvoke();  // no probes here
        // Must come after Build, because the manager switches the log off when it becomes active.
        engine::Log::SetEnabled(true);
    }

    // Runs one frame on the load, so that callers go on with the new scene in place.
    static void LoadScene(const std::string& name) {
        engine::SceneManager::LoadScene(name);
        engine::Engine::AdvanceFrames(1);
    }
    static bool Shown(engine::Component* widget) { return widget->gameObject()->activeSelf(); }
    static std::string Label(engine::Button* button) {
        return button->transform()->GetChild(0)->GetComponent<engine::Text>()->text;
    }

    ApplicationManager* manager = nullptr;
};

TEST_F(ApplicationManagerTest, RegistersItselfAndSurvivesSceneLoads) {
    EXPECT_EQ(ApplicationManager::Instance.Get(), manager);
    // The same pointer must still be registered afterwards: a scene load neither destroys the
    // manager nor puts another in its place.
    LoadScene("Lobby");
    EXPECT_EQ(ApplicationManager::Instance.Get(), manager);
    EXPECT_TRUE(engine::Application::runInBackground);
}

TEST_F(ApplicationManagerTest, BecomingActiveSwitchesTheLogOff) {
    manager->gameObject()->SetActive(false);
    // Switched on while the manager is inactive, so only its becoming active can have switched the
    // log off again.
    engine::Log::SetEnabled(true);
    manager->gameObject()->SetActive(true);
    EXPECT_FALSE(engine::Log::enabled());
}

TEST_F(ApplicationManagerTest, ForwardsTheOverlayOperations) {
    manager->ShowLoader("Loading");
    EXPECT_TRUE(Shown(manager->ApplicationLoader));
    EXPECT_EQ(manager->ApplicationLoader->TxtLoader->text, "Loading");
    manager->HideLoader();
    EXPECT_FALSE(Shown(manager->ApplicationLoader));

    manager->ShowDataLoader();
    EXPECT_TRUE(Shown(manager->DataLoaderDialog));
    manager->HideDataLoader();
    EXPECT_FALSE(Shown(manager->DataLoaderDialog));

    manager->ShowNoticeDialog("Notice", false, "text", true, false);
    EXPECT_TRUE(Shown(manager->ApplicationNoticeDialog));
    manager->HideNoticeDialog();
    // The loaders above are gone as soon as they are hidden, but the notice dialog gets the 0.35 s
    // of a closing animation before it is checked.
    engine::Engine::Advance(0.35);
    EXPECT_FALSE(Shown(manager->ApplicationNoticeDialog));
}

TEST_F(ApplicationManagerTest, TheTwoButtonDialogPutsCancelLeftAndConfirmRight) {
    ApplicationActionDialogManager* dialog = manager->ApplicationActionDialog;
    int cancelled = 0;
    int confirmed = 0;
    manager->ShowActionDialog(
        "Alert", "Sure?", "Cancel", "Confirm", [&] { ++cancelled; }, [&] { ++confirmed; });
    // With both of these hidden, the user has to choose one of the two action buttons.
    EXPECT_FALSE(Shown(dialog->BtnOff));
    EXPECT_FALSE(Shown(dialog->BtnClose));
    EXPECT_TRUE(Shown(dialog->BtnLeft));
    EXPECT_TRUE(Shown(dialog->BtnRight));
    EXPECT_EQ(Label(dialog->BtnLeft), "Cancel");
    EXPECT_EQ(Label(dialog->BtnRight), "Confirm");
    // Invoke runs the listeners directly, without a press on the screen, so the dialog need not
    // have finished sliding in.
    dialog->BtnLeft->onClick.Invoke();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(confirmed, 0);
}

TEST_F(ApplicationManagerTest, TheBackKeyAsksBeforeQuitting) {
    engine::Input::PressKey(engine::KeyCode::Escape);
    // The key press is picked up in the next frame, not in PressKey itself.
    engine::Engine::AdvanceFrames(1);
    ApplicationActionDialogManager* dialog = manager->ApplicationActionDialog;
    ASSERT_TRUE(Shown(dialog));
    EXPECT_EQ(dialog->TxtTitle->text, "Alert");
    EXPECT_EQ(dialog->TxtContent->text, "Are you sure, you want to quit?");
    engine::Engine::Advance(0.35);

    dialog->BtnLeft->onClick.Invoke();  // Cancel
    // Cancelling closes the dialog with the usual slide out, which has to end before it counts as
    // hidden.
    engine::Engine::Advance(0.35);
    EXPECT_FALSE(Shown(dialog));
    EXPECT_FALSE(engine::Application::isQuitRequested());

    // Asks a second time, which also shows that the cancelled dialog can be opened again with
    // working buttons.
    engine::Input::PressKey(engine::KeyCode::Escape);
    engine::Engine::Advance(0.35);
    dialog->BtnRight->onClick.Invoke();  // Confirm
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(ApplicationManagerTest, ASecondToastReplacesTheFirstAtOnce) {
    manager->ShowToast("first", true);
    manager->ShowToast("second", false);
    // The list holds just the current toast: the second call drops the first one without waiting
    // for it to end.
    ASSERT_EQ(manager->ToastObjectList.size(), 1u);
    engine::GameObject* clone = manager->ToastObjectList.front();
    // What is shown is a copy; the template itself stays inactive so that it can be copied again.
    EXPECT_NE(clone, manager->Toast->gameObject());
    EXPECT_TRUE(clone->activeSelf());
    EXPECT_EQ(clone->GetComponentInChildren<engine::Text>()->text, "second");
    EXPECT_FALSE(manager->Toast->gameObject()->activeSelf());

    // After one frame the replaced clone has to be gone from the scene as well as from the list.
    engine::Engine::AdvanceFrames(1);
    int toasts = 0;
    // Clones are siblings of the template, so looking through its parent's children finds both
    // kinds, inactive ones included. A count of 3 would mean that the first clone was still there.
    for (engine::Transform* t = manager->Toast->transform()->parent();
         auto& child : t->gameObject()->children())
        toasts += child->GetComponent<ToastController>() ? 1 : 0;
    EXPECT_EQ(toasts, 2);  // the template and one clone
    // The clone that does not hide itself stays.
    engine::Engine::Advance(5);
    EXPECT_TRUE(manager->ToastObjectList.front());
}

TEST_F(ApplicationManagerTest, PauseAndResumeAreReportedUnlessOffline) {
    std::vector<std::string> events;
    ApplicationManager::OnApplicationBackground += [&] { events.push_back("background"); };
    ApplicationManager::OnApplicationForground += [&] { events.push_back("foreground"); };
    engine::Engine::SetApplicationPaused(true);
    engine::Engine::SetApplicationPaused(false);
    EXPECT_EQ(events, (std::vector<std::string>{"background", "foreground"}));

    events.clear();
    // Offline mode silences both events, though the engine goes on pausing and resuming.
    ApplicationManager::SetOfflineMode(true);
    EXPECT_TRUE(ApplicationManager::IsOfflineMode());
    engine::Engine::SetApplicationPaused(true);
    engine::Engine::SetApplicationPaused(false);
    EXPECT_TRUE(events.empty());
    // Puts the mode back to online, as it was for the first half of the test.
    ApplicationManager::SetOnlineMode();
    EXPECT_FALSE(ApplicationManager::IsOfflineMode());
}

TEST_F(ApplicationManagerTest, AStoredRatioOfZeroRaisesNoSceneChange) {
    std::vector<float> raised;
    ApplicationManager::OnSceneChanged += [&](float ratio) { raised.push_back(ratio); };
    // No ratio has been stored, so the value is 0, which stands for none: neither a scene change
    // nor the signal from the service may pass it on.
    LoadScene("Lobby");
    ShellEvents::ScaleRatioReceived.Raise();
    EXPECT_TRUE(raised.empty());
}

TEST_F(ApplicationManagerTest, ARatioIsRaisedOnEverySceneChangeAndRereadOnlyWhenTheServiceSendsOne) {
    std::vector<float> raised;
    ApplicationManager::OnSceneChanged += [&](float ratio) { raised.push_back(ratio); };
    // Stored after the manager was built, so the first scene change has to read it.
    PreferenceManager::SetScaleRatio(0.8f);
    LoadScene("Lobby");
    LoadScene("Splash");
    EXPECT_EQ(raised, (std::vector<float>{0.8f, 0.8f}));

    // The manager keeps the 0.8 it has read, so a newly stored value goes unnoticed at the next
    // scene change.
    PreferenceManager::SetScaleRatio(0.5f);
    LoadScene("Lobby");
    EXPECT_EQ(raised.back(), 0.8f);
    // The signal makes the manager read the stored value again and raise it at once, without a
    // scene change. The values raised are 0.8, 0.8, 0.8 and then 0.5.
    ShellEvents::ScaleRatioReceived.Raise();
    EXPECT_EQ(raised.back(), 0.5f);
    EXPECT_EQ(manager->scaleFactor, 0.5f);
}

TEST_F(ApplicationManagerTest, AnInactiveManagerHearsNeitherSceneChangesNorTheServiceRatio) {
    // A ratio other than 0 matters here: with 0 an active manager would raise nothing either, and
    // the test would prove nothing.
    PreferenceManager::SetScaleRatio(0.8f);
    std::vector<float> raised;
    ApplicationManager::OnSceneChanged += [&](float ratio) { raised.push_back(ratio); };
    manager->gameObject()->SetActive(false);
    LoadScene("Lobby");
    ShellEvents::ScaleRatioReceived.Raise();
    EXPECT_TRUE(raised.empty());
}

TEST_F(ApplicationManagerTest, AShortPictureNameIsAnAvatarNumberAndALongerOneIsDownloaded) {
    // The two parts are joined into the address that picture names are added to, as checked in
    // ImageRemotePath below.
    PreferenceManager::SetContactUsData(R"({"BaseUrl":"http://127.0.0.1:9/","PPPath":"pics/"})");
    auto* image = engine::GameObject::Create("Picture")->AddComponent<engine::Image>();
    const auto& avatars = manager->GetAvtarImages();
    // The cases use avatars[3], so there must be at least four.
    ASSERT_GT(avatars.size(), 3u);
    const auto defaultImage = manager->GetDefaultImage();
    ASSERT_TRUE(defaultImage);

    struct Case {
        const char* picUrl;
        std::shared_ptr<engine::Sprite> expected;
    };
    // The part before the extension decides. One or two characters, spaces not counted, are read
    // as an index: "3" gives avatar 3 and " 0 " gives avatar 0. An index past the end, a negative
    // one or text that is no number gives the default image.
    const Case cases[] = {
        {"3.png", avatars[3]},    {" 0 .png", avatars[0]},  {"99.png", defaultImage},  // past the end
        {"-1.png", defaultImage}, {"ab.png", defaultImage},
    };
    for (const Case& c : cases) {
        // Cleared so that a sprite left by the case before cannot pass the check; several cases in
        // a row expect the same default image.
        image->sprite = nullptr;
        manager->SetImageFromUrl(image, c.picUrl);
        EXPECT_EQ(image->sprite, c.expected) << c.picUrl;
    }
    // None of the short names may have started a download.
    EXPECT_EQ(engine::GameObject::Find("ImageDownloader"), nullptr);

    // Three characters before the extension are one too many for an avatar number, so this name is
    // downloaded.
    manager->SetImageFromUrl(image, "abc.jpg");
    EXPECT_EQ(manager->ImageRemotePath, "http://127.0.0.1:9/pics/");
    auto* downloader = engine::GameObject::Find("ImageDownloader")->GetComponent<ImageDownloader>();
    EXPECT_EQ(downloader->url, "http://127.0.0.1:9/pics/abc.jpg");
    EXPECT_TRUE(downloader->cached);
    EXPECT_FLOAT_EQ(downloader->fadeTime, 0.05f);
    EXPECT_EQ(downloader->targetObj.Get(), image->gameObject());
}

TEST_F(ApplicationManagerTest, TheVersionTextHasABetaForm) {
    engine::DeviceProfile::Current().version = "1.2";
    // The beta form adds a line in front of the plain text; the space before the line break is
    // part of it.
    EXPECT_EQ(ApplicationManager::GetAppVersion(true), "Pre-Release BETA \nVersion 1.2");
    EXPECT_EQ(ApplicationManager::GetAppVersion(false), "Version 1.2");
}

TEST_F(ApplicationManagerTest, TheInternetStatusIsAnyReachability) {
    using R = engine::NetworkReachability;
    // Mobile data and a local network count alike; only NotReachable gives false.
    for (auto [reachability, expected] :
         {std::pair{R::NotReachable, false}, std::pair{R::ReachableViaCarrierDataNetwork, true},
          std::pair{R::ReachableViaLocalAreaNetwork, true}}) {
        engine::DeviceProfile::Current().internetReachability = reachability;
        EXPECT_EQ(ApplicationManager::GetInternetStatus(), expected);
    }
}

TEST_F(ApplicationManagerTest, TheLocalAddressIsTheFirstIPv4OneOrAnError) {
    engine::DeviceProfile::Current().hostAddresses =
        std::vector<std::string>{"fe80::1", "192.168.1.20", "10.0.0.7"};
    EXPECT_EQ(ApplicationManager::GetLocalIPAddress(), "192.168.1.20");
    engine::DeviceProfile::Current().hostAddresses = std::vector<std::string>{"fe80::1"};
    // Caught by hand and not with EXPECT_THROW, because the message is checked too.
    try {
        ApplicationManager::GetLocalIPAddress();
        // Reached only when nothing was thrown, which would otherwise let the test pass.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No network adapters with an IPv4 address in the system!");
    }
}

TEST_F(ApplicationManagerTest, AUtcTextBecomesLocalTime) {
    // In this POSIX notation the sign counts hours west of Greenwich, so -5:30 means 5 h 30 min
    // ahead of UTC, and 10:00 UTC becomes 15:30.
    engine::LocalTimeZone india("IST-5:30");
    const engine::DateTime local = ApplicationManager::UtcToLocalTimeZone("2024-03-02 10:00:00");
    EXPECT_EQ(local.Kind(), engine::DateTimeKind::Local);
    EXPECT_EQ(local.Hour(), 15);
    EXPECT_EQ(local.Minute(), 30);
    EXPECT_THROW(ApplicationManager::UtcToLocalTimeZone("not a date"), std::invalid_argument);
}

TEST_F(ApplicationManagerTest, ScaledPicturesAre480HighInTheSourceFormatWithMipmaps) {
    struct Case {
        int width, height, expectedWidth;
        engine::TextureFormat format;
    };
    // The width follows from the fixed height of 480: 1280 * 480 / 720 = 853.3, cut to 853, and
    // 800 * 480 / 600 = 640. The second case also has another pixel format, to show that the
    // format is carried over and not fixed.
    for (Case c : {Case{1280, 720, 853, engine::TextureFormat::RGBA32},
                   Case{800, 600, 640, engine::TextureFormat::RGB24}}) {
        engine::Texture2D source(c.width, c.height, c.format, false);
        auto scaled = ApplicationManager::ScaleTexture(source);
        EXPECT_EQ(scaled->width(), c.expectedWidth);
        EXPECT_EQ(scaled->height(), 480);
        EXPECT_EQ(scaled->format(), c.format);
        EXPECT_TRUE(scaled->mipChain());
        EXPECT_GT(scaled->updateCount(), 0u);
    }
}

TEST_F(ApplicationManagerTest, ScalingSamplesFromTheBottomLeftCornerWithoutAHalfTexelOffset) {
    // Red on the left half, blue on the right. Output column 0 samples u = 0 (red) and column 2
    // samples u = 0.5, halfway between the two middle texels.
    engine::Texture2D wide(4, 480, engine::TextureFormat::RGBA32, false);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 4; ++x) wide.SetPixel(x, y, x < 2 ? engine::Color::red() : engine::Color::blue());
    auto scaled = ApplicationManager::ScaleTexture(wide);
    // The source is already 480 high, so the scale is 1 and output column x samples u = x / 4.
    ASSERT_EQ(scaled->width(), 4);
    // u = 0 lies left of the first texel's centre at 0.125. Pure red comes out only if the edge is
    // clamped; wrapping round would mix in blue from the far side.
    EXPECT_EQ(scaled->GetPixel(0, 0), engine::Color::red());
    // The centres of the two middle texels are at 0.375 and 0.625, so u = 0.5 gives half red and
    // half blue. With a half-texel offset this column would sample 0.625 and be pure blue.
    const engine::Color middle = scaled->GetPixel(2, 0);
    EXPECT_NEAR(middle.r, 0.5f, 0.01f);
    EXPECT_NEAR(middle.b, 0.5f, 0.01f);
}

TEST_F(ApplicationManagerTest, TheSocialPictureCallsBackOnlyAfterASuccessfulDownload) {
    engine::Texture2D picture(64, 32);
    // A real PNG, so that the reply is a picture that can be decoded.
    const auto png = picture.EncodeToPNG();
    testsupport::LoopbackHttpServer server;
    server.Route("/me.png", {.status = 200, .body = std::string(png.begin(), png.end())});
    auto* host = engine::GameObject::Create("Host")->transform();

    // No route exists for the second path, so the server answers it with 404.
    for (auto [path, expected] : {std::pair{"/me.png", 1}, std::pair{"/missing.png", 0}}) {
        // A new capture for each case, so the error line of one cannot show up in the other.
        engine::LogCapture log;
        int called = 0;
        // UploadSocialProfile only returns a routine; a component has to start it, and the
        // transform of an otherwise empty object serves for that.
        const auto routine = host->StartCoroutine(
            ApplicationManager::UploadSocialProfile(server.Url(path), "42", [&] { ++called; }));
        // Waits for the end of the routine and not for the callback, which in the failing case
        // does not come.
        ASSERT_TRUE(engine::Engine::PumpUntil([&] { return routine.IsDone(); }, 10));
        EXPECT_EQ(called, expected) << path;
        // The address and the user id are logged whether the download succeeds or fails.
        EXPECT_TRUE(log.Contains("UploadFacebookProfile:::ImageURL::" + server.Url(path) + ":::UserId:::42"));
        EXPECT_EQ(log.Contains("WWW ERROR HTTP/1.1 404"), expected == 0) << path;
    }
}

}  // namespace
