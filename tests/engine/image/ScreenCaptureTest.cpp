/*
 * Captures the screen as a texture, first with no frame provider and then with one installed. Both
 * the device profile and the provider are global, so each test puts back what it changed.
 */
#include "engine/image/ScreenCapture.h"

#include <gtest/gtest.h>

#include "engine/device/DeviceProfile.h"

namespace engine {
namespace {

TEST(ScreenCaptureTest, WithoutAProviderTheFrameIsBlackAtTheScreenSize) {
    DeviceProfile::Current().screenWidth = 64;
    DeviceProfile::Current().screenHeight = 32;
    auto frame = ScreenCapture::CaptureScreenshotAsTexture();
    // The captured frame keeps its own size, so the profile can be reset before the checks.
    DeviceProfile::Reset();
    EXPECT_EQ(frame->width(), 64);
    EXPECT_EQ(frame->height(), 32);
    EXPECT_EQ(frame->format(), TextureFormat::RGB24);
    EXPECT_EQ(frame->mipmapCount(), 1);
    EXPECT_EQ(frame->GetPixel(10, 10), Color::black());
}

TEST(ScreenCaptureTest, AnInstalledProviderSuppliesTheFrameUntilRemoved) {
    auto drawn = std::make_shared<Texture2D>(3, 3);
    ScreenCapture::SetFrameProvider([drawn] { return drawn; });
    // The provider's own texture comes back, not a copy.
    EXPECT_EQ(ScreenCapture::CaptureScreenshotAsTexture(), drawn);
    ScreenCapture::SetFrameProvider({});
    EXPECT_NE(ScreenCapture::CaptureScreenshotAsTexture(), drawn);
}

}  // namespace
}  // namespace engine
