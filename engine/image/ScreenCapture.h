#pragma once
#include <functional>
#include <memory>

#include "engine/image/Texture2D.h"

namespace engine {

// The drawn frame as an image. Until a renderer installs a provider, the frame is blank:
// opaque black at the screen's size (Screen::width × Screen::height), RGB24, no mip chain.
class ScreenCapture {
public:
    using FrameProvider = std::function<std::shared_ptr<Texture2D>()>;
    // An empty provider goes back to blank frames.
    static void SetFrameProvider(FrameProvider provider);
    static std::shared_ptr<Texture2D> CaptureScreenshotAsTexture();
};

}  // namespace engine
