/*
 * Sends screenshots, bundled pictures and plain text to the share sheet. The two picture paths run
 * as coroutines that wait for the end of the frame, obtain a texture and pass it to ShareFile,
 * which writes a PNG and shares its path. Text needs no file and is shared within the call itself.
 */
#include "shell/NativeShareController.h"

#include "engine/device/Application.h"
#include "engine/device/File.h"
#include "engine/device/NativeShare.h"
#include "engine/device/Screen.h"
#include "engine/image/Resources.h"
#include "engine/image/Texture2D.h"

namespace {

// Writes the picture into the temporary cache folder and opens the share sheet with it; a
// failed write shares nothing.
void ShareFile(const engine::Texture2D& picture, const std::string& fileName, const std::string& title,
               const std::string& subject, const std::string& text) {
    const std::string path = engine::Path::Combine(engine::Application::temporaryCachePath(), fileName);
    // The file must be completely written before the sheet opens, since the sheet receives only
    // its path.
    if (!engine::File::WriteAllBytes(path, picture.EncodeToPNG())) return;
    engine::NativeShare().AddFile(path).SetSubject(subject).SetText(text).SetTitle(title).Share();
}

}  // namespace

void NativeShareController::ShareScreenshot(const std::string& title, const std::string& subject,
                                            const std::string& text) {
    CShareScreenshot = StartCoroutine(NSScreenshot(title, subject, text));
}

// The strings are taken by value because the routine goes on after ShareScreenshot has returned,
// when the caller's references may no longer be valid.
engine::Routine NativeShareController::NSScreenshot(std::string title, std::string subject,
                                                    std::string text) {
    co_await engine::WaitForEndOfFrame{};
    const int width = engine::Screen::width();
    const int height = engine::Screen::height();
    engine::Texture2D screenshot(width, height, engine::TextureFormat::RGB24, false);
    // The rectangle covers the whole screen at its current size, and the texture was created with
    // the same width and height, so pixels map one to one from the corner.
    screenshot.ReadPixels({0, 0, static_cast<float>(width), static_cast<float>(height)}, 0, 0);
    screenshot.Apply();
    // The file name differs from the one NSImageShare uses, so a screenshot and a shared picture
    // do not overwrite each other.
    ShareFile(screenshot, "shared img.png", title, subject, text);
}

void NativeShareController::ShareImage(const std::string& title, const std::string& subject,
                                       const std::string& text, const std::string& imageName) {
    CShareImage = StartCoroutine(NSImageShare(title, subject, text, imageName));
}

engine::Routine NativeShareController::NSImageShare(std::string title, std::string subject, std::string text,
                                                    std::string imageName) {
    co_await engine::WaitForEndOfFrame{};
    // `imageName` is a resource name, not a file path; an unknown one ends the routine before the
    // sheet opens.
    auto picture = engine::Resources::Load<engine::Texture2D>(imageName);
    if (!picture) co_return;
    ShareFile(*picture, "capture.png", title, subject, text);
}

void NativeShareController::ShareTextContent(const std::string& title, const std::string& subject,
                                             const std::string& text) {
    engine::NativeShare().SetSubject(subject).SetText(text).SetTitle(title).Share();
}
