/*
 * Hands the deployment's settings to the classes that need them, mostly through static members,
 * and registers a builder for each scene. No scene is built here: the builders run when a scene is
 * loaded, so Register has to come before the first load.
 */
#include "scenes/Scenes.h"

#include <cmath>
#include <string>

#include "common/ImageDownloader.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Screen.h"
#include "engine/net/http/HttpRequest.h"
#include "engine/net/signalr/HttpExchange.h"
#include "engine/ui/Canvas.h"
#include "lobby/SubscribedMarketsDialogController.h"
#include "net/DeviceManager.h"
#include "records/Api.h"
#include "records/Scene.h"
#include "scenes/DeploymentSettings.h"
#include "scenes/LobbySceneBuilder.h"
#include "scenes/LongLivedObjectsBuilder.h"
#include "scenes/SplashSceneBuilder.h"
#include "scenes/UiKit.h"
#include "shell/ApplicationManager.h"
#include "startup/DialogAutoUpdateController.h"
#include "startup/SplashController.h"

void Scenes::Register(const DeploymentSettings& settings) {
    // A function rather than fixed numbers, so the size is read from the device whenever it is
    // asked for.
    engine::Canvas::SetScreenSource([] {
        return engine::Canvas::ScreenInfo{static_cast<float>(engine::Screen::width()),
                                          static_cast<float>(engine::Screen::height()), 0};
    });
    engine::HttpRequest::SetDefaultTimeouts(settings.ConnectTimeout, settings.StallTimeout);
    engine::HttpExchange::SetDefaultTimeouts({settings.ConnectTimeout, settings.StallTimeout});
    // Whole seconds, rounded up so that a fraction such as 0.5 does not become 0.
    ImageDownloader::DownloadTimeout = static_cast<int>(std::ceil(settings.RequestTimeout));
    ImageDownloader::MaxImageBytes = static_cast<std::size_t>(settings.MaxImageBytes);
    ApplicationManager::SetProbeURL(settings.ProbeURL);
    DeviceManager::SetIpEchoURL(settings.IpEchoURL);
    SplashController::StoreWebAddress = settings.StoreWebAddress;
    SplashController::GuestOtp = settings.GuestOtp;
    DialogAutoUpdateController::IsAllowHttp = settings.IsAllowHttp;
    SubscribedMarketsDialogController::StoreLink = settings.ShareLink();
    Api::SetBaseUrl((settings.IsAllowHttp ? "http://" : "") + settings.serverAddress);

    // Captures the settings by value, since the builder can run long after the caller's object is
    // gone.
    engine::SceneManager::RegisterScene(std::string(Scene::Splash), [settings] {
        engine::BuildScope scope;
        // The long-lived objects come before the screen, and the outer scope joins both into one
        // build.
        LongLivedObjectsBuilder::Build(settings);
        SplashSceneBuilder::Build(UiKit::Canvas("Canvas")->transform());
    });
    engine::SceneManager::RegisterScene(std::string(Scene::Lobby), [] { LobbySceneBuilder::BuildScene(); });
}
