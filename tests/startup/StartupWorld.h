#pragma once
// What the start-up tests share: the reference service on a loopback port with a data file of
// its own, and the app's long-lived objects (application manager with its overlays, server
// manager, API controller) wired to it on a fresh simulated phone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/store/SecurePrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "net/ServerManager.h"
#include "scenes/ApplicationManagerBuilder.h"
#include "service/AdminCommands.h"
#include "service/Service.h"
#include "shell/ApplicationActionDialogManager.h"
#include "shell/ApplicationLoaderController.h"
#include "shell/ApplicationManager.h"
#include "shell/DataLoaderDialogController.h"
#include "startup/ApiController.h"
#include "tests/engine/device/TempDataFolder.h"

namespace startuptest {

inline constexpr const char* kApiKey = "0123456789abcdef0123456789abcdef";
inline constexpr const char* kGameKey = "fedcba9876543210";
inline constexpr double kSocketDeadline = 10;

class StartupWorld {
public:
    StartupWorld() {
        engine::Engine::Reset();
        settings.Listen = "127.0.0.1:0";
        settings.ApiKey = kApiKey;
        settings.GameServerKey = kGameKey;
        settings.Database = folder.root() + "/service.db";
        // The lobby scene is only where start-up hands over; a marker object stands for it.
        engine::SceneManager::RegisterScene("Lobby", [] { engine::GameObject::Create("LobbyMarker"); });
    }
    ~StartupWorld() {
        engine::Engine::Reset();
        for (auto* event : {&ApiController::EventGetMarketList, &ApiController::EventGetMarketNameList,
                            &ApiController::EventMarketSubscribed})
            event->Clear();
        ApiController::OnGetScaleRatio.Clear();
        ApiController::ELoginRegistration.Clear();
        SignalRConnection::InternetStateChange.Clear();
        SignalRConnection::ReconnectedToServer.Clear();
        engine::PlayerPrefs::Close();
        engine::SecurePrefs::Close();
        if (service) service->Stop();
    }
    StartupWorld(const StartupWorld&) = delete;
    StartupWorld& operator=(const StartupWorld&) = delete;

    void StartService() {
        service = std::make_unique<service::Service>(settings, nullptr, [](std::string_view) {});
        ASSERT_TRUE(service->Start()) << service->error();
    }

    // An operator's command on the service's data file ("maintenance on --forceful", ...).
    void Admin(std::vector<std::string> args) {
        std::ostringstream out, err;
        service::SystemClock clock;
        ASSERT_EQ(service::AdminCommands::Run(settings, args, clock, out, err), 0) << err.str();
    }

    // The long-lived objects, as the start-up scene holds them; the API goes to `apiUrl`
    // (empty: the service's API path).
    void BuildLongLived(std::string apiUrl = {}) {
        {
            engine::BuildScope scope;
            manager = ApplicationManagerBuilder::Build();
            server = engine::GameObject::Create("ServerManager")->AddComponent<ServerManager>();
            server->BrandName = "Brivane";
            server->serverAddress = service ? service->host() + ":" + std::to_string(service->port()) : "";
            server->BaseURL = apiUrl.empty() ? service->url() + settings.ApiPath : apiUrl;
            server->API = kApiKey;
            server->GameServer = kGameKey;
            api = engine::GameObject::Create("ApiController")->AddComponent<ApiController>();
        }
        // The manager silences the log when it wakes; the tests read it.
        engine::Log::SetEnabled(true);
        engine::Engine::AdvanceFrames(1);  // Start: the controller attaches its reply handler
    }

    static bool Pump(const std::function<bool()>& done) {
        return engine::Engine::PumpUntil(done, kSocketDeadline);
    }

    bool LoaderShown() const { return manager->ApplicationLoader->gameObject()->activeSelf(); }
    bool DataLoaderShown() const { return manager->DataLoaderDialog->gameObject()->activeSelf(); }
    ApplicationActionDialogManager& ActionDialog() const { return *manager->ApplicationActionDialog; }
    bool ActionDialogShown(const std::string& title) const {
        return ActionDialog().gameObject()->activeSelf() && ActionDialog().TxtTitle->text == title;
    }
    void PressActionDialogLeft() const { ActionDialog().BtnLeft->onClick.Invoke(); }
    static std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name; }

    engine::TempDataFolder folder;
    service::Settings settings;
    std::unique_ptr<service::Service> service;
    ApplicationManager* manager = nullptr;
    ServerManager* server = nullptr;
    ApiController* api = nullptr;
};

}  // namespace startuptest
