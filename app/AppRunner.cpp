#include "app/AppRunner.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/crypto/Hash.h"
#include "engine/device/Application.h"
#include "engine/device/PushMessaging.h"
#include "engine/display/Display.h"
#include "engine/store/KeyStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextView.h"
#include "engine/ui/UIDump.h"
#include "net/ServerManager.h"
#include "records/Scene.h"
#include "scenes/Scenes.h"

namespace {

// A text as a person reads it on one line: tags dropped, line breaks as spaces.
std::string Plain(const std::string& text) {
    std::string plain = engine::RichText::StripTags(text);
    std::replace(plain.begin(), plain.end(), '\n', ' ');
    return plain;
}

// The widget on screen that shows `label` in a text of its own (a row's switch shows its
// market's name) and takes a press there, pressed; false when there is none yet.
bool PressWidgetLabelled(const std::string& label) {
    for (engine::Canvas* canvas : engine::Canvas::ActiveCanvases()) {
        for (engine::Selectable* widget : canvas->GetComponentsInChildren<engine::Selectable>()) {
            if (!widget->IsInteractable()) continue;
            for (engine::Text* text : widget->GetComponentsInChildren<engine::Text>())
                if (Plain(text->text) == label && engine::EventSystem::Click(widget->gameObject()))
                    return true;
        }
    }
    return false;
}

}  // namespace

AppRunner::AppRunner(DeploymentSettings settings, Options options)
    : m_settings(std::move(settings)), m_options(std::move(options)) {}

AppRunner::~AppRunner() = default;

int AppRunner::Run(const std::atomic<bool>& stopRequested) {
    engine::Log::SetEnabled(m_options.verbose);
    if (!m_options.headless) {
        if (auto display = engine::Display::OpenWindow("Brivane Results")) {
            m_display = std::move(*display);
        } else {
            std::cerr << "brivane: " << display.Error() << "; running headless\n";
        }
    }
    if (!m_display && m_options.screenshot) {
        if (auto display = engine::Display::Offscreen()) {
            m_display = std::move(*display);
        } else {
            std::cerr << "brivane: cannot draw the screenshot: " << display.Error() << '\n';
            return 1;
        }
    }
    const bool windowed = m_display && m_display->hasWindow();
    if (!windowed && !m_options.dumpUi)
        m_view = std::make_unique<engine::TextView>(isatty(STDOUT_FILENO) == 1);
    Scenes::Register(m_settings);
    DeliverPushToken();
    engine::SceneManager::LoadScene(std::string(Scene::Splash));

    engine::FrameLoop loop(kFrameRate);
    if (windowed) loop.SetInput([this] { return m_display->PollEvents(); }, m_display->WakesTheLoop());
    int exitCode = 0;
    while (true) {
        // Until the run's time is up; the quit-time sequence of --back and the presses still to
        // come go frame by frame.
        double wait = engine::FrameLoop::kForever;
        if (m_options.quitAfter) wait = std::max(0.0, *m_options.quitAfter - loop.now());
        if (m_backStep > 0 || m_pressed < m_options.presses.size()) wait = 1 / kFrameRate;
        if (loop.RunOnce(wait)) {
            // The application manager switches the log off when it wakes; a verbose run keeps it.
            if (m_options.verbose && !engine::Log::enabled()) engine::Log::SetEnabled(true);
            // What changed in this frame may go on changing (an Update that animates, a layout
            // that follows a text): the next frame looks again.
            if (Present()) engine::Engine::RequestFrame();
        }
        PressNext();

        if (engine::Application::isQuitRequested()) {
            exitCode = engine::Application::quitExitCode();
            break;
        }
        if (stopRequested) {
            exitCode = 130;
            break;
        }
        if (m_options.quitAfter && loop.now() >= *m_options.quitAfter) {
            if (!m_options.back) break;
            if (PressBackAndConfirm()) {
                exitCode = 1;
                std::cerr << "brivane: the back key did not lead to \"Confirm\"\n";
                break;
            }
        }
    }
    if (m_options.screenshot) {
        if (auto saved = m_display->SaveScreenshot(*m_options.screenshot); !saved) {
            std::cerr << "brivane: cannot write the screenshot " << *m_options.screenshot << ": "
                      << saved.Error() << '\n';
            if (exitCode == 0) exitCode = 1;
        }
    }
    SayGoodbye(loop);
    engine::Engine::Reset();
    return exitCode;
}

// Closes the hub connection and gives its transport a moment to tell the service, as the
// phone does when the app quits; the service then need not wait for a peer that is gone.
void AppRunner::SayGoodbye(engine::FrameLoop& loop) {
    ServerManager* server = ServerManager::Instance;
    if (!server) return;
    const auto state = server->ConnectionState();
    if (state == engine::ConnectionStates::Initial || state == engine::ConnectionStates::Closed) return;
    server->Disconnect([] {});
    loop.RunUntil([] { return false; }, 0.25);
}

// What the phone's push service does at start: hand the app this install's registration
// token, which the lobby then reports with the device's facts. The desktop has no push service,
// so the token is made once per data folder and kept with its keys.
void AppRunner::DeliverPushToken() {
    auto secret = engine::KeyStore::GetOrCreate("push-registration");
    if (!secret) {
        std::cerr << "brivane: no push registration token: " << secret.Error() << '\n';
        return;
    }
    engine::PushMessaging::DeliverToken(engine::Convert::ToHexString(std::span(*secret).first(20)));
}

bool AppRunner::Present() {
    if (m_display && m_display->hasWindow()) return m_display->Present();
    if (m_view) {
        if (!m_view->Update()) return false;
        char when[32];
        std::snprintf(when, sizeof when, "--- %.1f s ---\n", engine::Time::unscaledTime());
        std::cout << when << m_view->view() << std::flush;
        return true;
    }
    if (!m_screen.Update()) return false;
    std::cout << "--- " << engine::Time::frameCount() << " ---\n" << m_screen.screen() << std::flush;
    return true;
}

void AppRunner::PressNext() {
    if (m_pressed < m_options.presses.size() && PressWidgetLabelled(m_options.presses[m_pressed]))
        ++m_pressed;
}

bool AppRunner::PressBackAndConfirm() {
    constexpr double kPatience = 3;  // seconds for the dialog to appear and take the click
    const double now = engine::Time::unscaledTime();
    if (m_backStep == 0) {
        engine::Input::PressKey(engine::KeyCode::Escape);
        engine::Engine::RequestFrame();  // for the key to be seen
        m_backStep = 1;
        m_backStarted = now;
        return false;
    }
    if (m_backStep == 1) {
        // The dialog slides in: the click lands once its button is where it is drawn.
        if (PressWidgetLabelled("Confirm")) m_backStep = 2;
    }
    return now - m_backStarted > kPatience;
}
