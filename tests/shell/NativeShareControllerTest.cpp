/*
 * Shares a screenshot, an app picture and plain text through NativeShareController and inspects
 * the requests that engine::NativeShare records. The two picture paths finish a frame after the
 * call and leave a PNG in the temporary cache folder, which the tests read back and decode. Text
 * takes no frame and no file. Screenshots come from a frame provider that the tests install, so
 * the captured colour is known.
 */
#include "shell/NativeShareController.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/device/Application.h"
#include "engine/device/File.h"
#include "engine/device/NativeShare.h"
#include "engine/image/ScreenCapture.h"
#include "engine/image/Texture2D.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

class NativeShareControllerTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        share = engine::GameObject::Create("Share")->AddComponent<NativeShareController>();
        // The recorded requests are static, so they are emptied here to let the tests count from
        // zero.
        engine::NativeShare::ClearRecords();
    }
    void TearDown() override {
        // The provider is static as well; an empty one takes its place so that no later test
        // captures this test's picture.
        engine::ScreenCapture::SetFrameProvider({});
        ShellTest::TearDown();
    }
    static std::string CacheFile(const char* name) {
        return engine::Path::Combine(engine::Application::temporaryCachePath(), name);
    }
    static std::shared_ptr<engine::Texture2D> StoredPicture(const char* name) {
        // Gives null both when the file cannot be read and when its bytes do not decode, so a
        // non-null result vouches for both. The 2x2 size is only a start: loading takes on the
        // size of the stored picture, as the 1080 and 2340 checks rely on.
        auto bytes = engine::File::ReadAllBytes(CacheFile(name));
        if (!bytes) return nullptr;
        auto picture = std::make_shared<engine::Texture2D>(2, 2);
        return picture->LoadImage(*bytes) ? picture : nullptr;
    }
    static void DrawFrame(engine::Color color) {
        // The colour is captured by value because the provider runs at capture time, after
        // DrawFrame has returned.
        engine::ScreenCapture::SetFrameProvider([color] {
            auto frame = std::make_shared<engine::Texture2D>(1080, 2340, engine::TextureFormat::RGB24, false);
            // One colour per pixel of the simulated screen, 2,527,200 in all; the count must match
            // the texture's width times height.
            std::vector<engine::Color> pixels(1080 * 2340, color);
            frame->SetPixels(pixels);
            return frame;
        });
    }

    NativeShareController* share = nullptr;
};

TEST_F(NativeShareControllerTest, AScreenshotIsSharedAsAScreenSizedPngAtTheEndOfTheFrame) {
    DrawFrame(engine::Color::red());
    share->ShareScreenshot("Invite", "Results", "Join me");
    // Nothing may be shared during the call itself, since the capture waits for the frame to end;
    // the next step completes that frame.
    EXPECT_TRUE(engine::NativeShare::sharedRequests().empty());
    engine::Engine::AdvanceFrames(1);
    ASSERT_EQ(engine::NativeShare::sharedRequests().size(), 1u);
    // The order differs from the call: the first argument, "Invite", comes last in the request,
    // after the files and the two texts.
    EXPECT_EQ(engine::NativeShare::sharedRequests()[0],
              (engine::ShareRequest{{CacheFile("shared img.png")}, "Results", "Join me", "Invite"}));
    auto picture = StoredPicture("shared img.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 1080);
    EXPECT_EQ(picture->height(), 2340);

    // A second screenshot overwrites the first.
    DrawFrame(engine::Color::blue());
    share->ShareScreenshot("Invite", "Results", "Join me");
    engine::Engine::AdvanceFrames(1);
    // The whole frame has one colour, so a single pixel is enough to show that the file now holds
    // the second capture.
    EXPECT_EQ(StoredPicture("shared img.png")->GetPixel(5, 5), engine::Color::blue());
}

TEST_F(NativeShareControllerTest, AnAppPictureIsSharedAsCapturePngAndAnUnknownNameSharesNothing) {
    // The unknown name goes first, while the record is empty, so the single request counted later
    // must belong to "app_icon".
    share->ShareImage("Invite", "Results", "Join me", "no/such/picture");
    engine::Engine::AdvanceFrames(1);
    EXPECT_TRUE(engine::NativeShare::sharedRequests().empty());

    share->ShareImage("Invite", "Results", "Join me", "app_icon");
    engine::Engine::AdvanceFrames(1);
    ASSERT_EQ(engine::NativeShare::sharedRequests().size(), 1u);
    EXPECT_EQ(engine::NativeShare::sharedRequests()[0].files,
              std::vector<std::string>{CacheFile("capture.png")});
    EXPECT_TRUE(StoredPicture("capture.png"));
}

TEST_F(NativeShareControllerTest, TextIsSharedAtOnceWithoutAFile) {
    share->ShareTextContent("Invite", "Results", "Join me");
    // Checked without advancing a frame, which is what fixes text sharing as immediate.
    ASSERT_EQ(engine::NativeShare::sharedRequests().size(), 1u);
    EXPECT_EQ(engine::NativeShare::sharedRequests()[0],
              (engine::ShareRequest{{}, "Results", "Join me", "Invite"}));
}

}  // namespace
