#pragma once
#include <string>

#include "engine/core/Component.h"

// Hands a screenshot, one of the app's pictures or plain text to the device's share sheet.
// Pictures go as PNG files in the temporary cache folder, overwritten by every share.
class NativeShareController : public engine::Component {
    ENGINE_COMPONENT(NativeShareController)

public:
    engine::Coroutine CShareScreenshot;
    engine::Coroutine CShareImage;

    void ShareScreenshot(const std::string& title, const std::string& subject, const std::string& text);
    // Waits for the end of the frame, so the screenshot holds everything drawn in it.
    engine::Routine NSScreenshot(std::string title, std::string subject, std::string text);
    void ShareImage(const std::string& title, const std::string& subject, const std::string& text,
                    const std::string& imageName);
    // A name that is no picture of the app shares nothing.
    engine::Routine NSImageShare(std::string title, std::string subject, std::string text,
                                 std::string imageName);
    void ShareTextContent(const std::string& title, const std::string& subject, const std::string& text);
};
