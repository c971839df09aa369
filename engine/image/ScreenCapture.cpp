/*
 * Gives the current frame from the installed provider, or a blank texture when there is none or it
 * returns null, so callers such as Texture2D::ReadPixels need no null check.
 */
#include "engine/image/ScreenCapture.h"

#include "engine/device/Screen.h"

namespace engine {

namespace {
ScreenCapture::FrameProvider s_provider;
}

void ScreenCapture::SetFrameProvider(FrameProvider provider) {
    s_provider = std::move(provider);
}

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    if (s_provider)
        if (auto frame = s_provider()) return frame;
    // A new RGB24 texture is already opaque black.
    return std::make_shared<Texture2D>(Screen::width(), Screen::height(), TextureFormat::RGB24, false);
}

}  // namespace engine
