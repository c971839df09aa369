#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/device/DeviceProfile.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/store/SecurePrefs.h"
#include "engine/time/DateTime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIDump.h"
#include "lobby/AllMarketsDialogController.h"
#include "lobby/ItemMarket.h"
#include "lobby/LobbyController.h"
#include "lobby/MonthlyReportDialogController.h"
#include "lobby/SubscribedMarketsDialogController.h"
#include "net/ServerManager.h"
#include "prefs/PreferenceManager.h"
#include "scenes/DeploymentSettings.h"
#include "scenes/Scenes.h"
#include "service/AdminCommands.h"
#include "service/Clock.h"
#include "service/Service.h"
#include "service/Store.h"
#include "shell/ApplicationLoaderController.h"
#include "shell/ApplicationManager.h"
#include "shell/DataLoaderDialogController.h"
#include "tests/engine/device/TempDataFolder.h"

namespace wholeapp {

using namespace std::chrono_literals;

// The whole app on a simulated phone against the reference service, in process on a loopback
// port with a clock that stands still (14 May 2024, 08:00, before any result of the day).
// Waits for the service pump the real frame loop until a condition holds, within a bound.
class WholeAppTest : public testing::Test {
protected:
    static constexpr const char* kApiKey = "k3y-for-the-api!";
    static constexpr const char* kGameKey = "key-for-the-hub-messages-32bytes";
    static constexpr double kPatience = 15;  // seconds of real time any one wait may take

    void SetUp() override {
        engine::Engine::Reset();
        // The application manager silences the log when it wakes; the requests are read from it.
        logOn = engine::Engine::AddFrameHook(engine::FramePhase::EarlyUpdate,
                                             [] { engine::Log::SetEnabled(true); });
        engine::DeviceProfile::Current().deviceUniqueIdentifier = "whole-app-phone";
        clock = std::make_shared<service::ManualClock>(
            std::chrono::sys_days{std::chrono::year{2024} / 5 / 14} + 8h);
        StartService(0);
    }
    void TearDown() override {
        engine::Engine::RemoveFrameHook(logOn);
        CloseHub();
        engine::Engine::Reset();
        engine::Canvas::SetScreenSource({});
        engine::PlayerPrefs::Close();
        engine::SecurePrefs::Close();
        engine::DateTime::UseSystemClock();
        if (service) service->Stop();
    }

    // Says goodbye on the hub, as quitting does, and gives the transport a moment to close, so
    // that stopping the service need not wait for it.
    void CloseHub() {
        ServerManager* server = ServerManager::Instance;
        if (!server) return;
        const auto state = server->ConnectionState();
        if (state == engine::ConnectionStates::Initial || state == engine::ConnectionStates::Closed) return;
        server->Disconnect([] {});
        Until([] { return false; }, 0.3);
    }

    // A service on `port` (0: any free one) over the same data file as before.
    void StartService(unsigned short port) {
        service::Settings s;
        s.Listen = "127.0.0.1:" + std::to_string(port);
        s.ApiKey = kApiKey;
        s.GameServerKey = kGameKey;
        s.Database = folder.root() + "/service.db";
        s.UtcOffsetMinutes = 0;
        s.Hub.KeepAlive = 1;
        s.Hub.DisconnectTimeout = 3;
        serviceSettings = s;
        service = std::make_unique<service::Service>(s, clock, [](std::string_view) {});
        ASSERT_TRUE(service->Start()) << service->error();
    }
    void RestartService() {
        const unsigned short port = service->port();
        service->Stop();
        service.reset();
        StartService(port);
    }

    DeploymentSettings Settings() const {
        DeploymentSettings d;
        d.serverAddress = service->host() + ":" + std::to_string(service->port());
        d.BaseURL = service->url() + serviceSettings.ApiPath;
        d.API = kApiKey;
        d.GameServer = kGameKey;
        d.ProbeURL = service->url() + "/probe";
        d.IpEchoURL = service->url() + "/ip";
        d.StoreLink = "https://store.example/brivane";
        return d;
    }

    // What the app does when it starts: its scenes, then "Splash".
    void StartApp() {
        Scenes::Register(Settings());
        engine::SceneManager::LoadScene("Splash");
    }
    // The app until `done`.
    bool Until(const std::function<bool()>& done, double seconds = kPatience) {
        return engine::Engine::PumpUntil(done, seconds);
    }
    // A few real frames, for a click to be seen or a reply that is not expected to come.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Until([] { return false; }, 0.01);
    }

    // Started, in the lobby, with the hub up, the user connected and the first market list in.
    void ReachLobby() {
        StartApp();
        ASSERT_TRUE(Until([&] { return lobby() && Requests("market-list") >= 1 && !Busy(); }));
        ASSERT_TRUE(Until([&] { return log.Contains("OnUserConnected:::::"); }));
    }

    LobbyController* lobby() const {
        engine::GameObject* object = engine::GameObject::Find("Canvas/Lobby");
        return object ? object->GetComponent<LobbyController>() : nullptr;
    }
    SubscribedMarketsDialogController* board() const { return lobby()->SubscribedMarketsDialog; }
    AllMarketsDialogController* catalogue() const { return board()->AllMarketsDialog; }
    MonthlyReportDialogController* report() const { return lobby()->MonthlyReportDialog; }

    static std::vector<ItemMarket*> Rows(const std::vector<engine::WeakRef<engine::GameObject>>& list) {
        std::vector<ItemMarket*> rows;
        for (const auto& row : list)
            if (row) rows.push_back(row->GetComponent<ItemMarket>());
        return rows;
    }
    std::vector<std::string> RowNames(const std::vector<engine::WeakRef<engine::GameObject>>& list) const {
        std::vector<std::string> names;
        for (ItemMarket* row : Rows(list)) names.push_back(row->TxtMarketName->text);
        return names;
    }

    // How many requests of the method the API controller has sent.
    int Requests(const std::string& method) const {
        int count = 0;
        for (const auto& line : log.texts())
            if (line.find("Request API :: " + method + " || Data :: ") != std::string::npos) ++count;
        return count;
    }
    // A loader or the data loader is up: the screen takes no presses.
    bool Busy() const {
        ApplicationManager* app = ApplicationManager::Instance;
        return !app || app->DataLoaderDialog->gameObject()->activeSelf() ||
               app->ApplicationLoader->gameObject()->activeSelf();
    }
    // Clicks once the screen is free again.
    void Click(engine::Component* widget) {
        ASSERT_TRUE(Until([&] { return !Busy(); })) << engine::UIDump::DumpScreen();
        ASSERT_TRUE(engine::EventSystem::Click(widget->gameObject())) << widget->gameObject()->name() << "\n"
                                                                      << engine::UIDump::DumpScreen();
    }

    // The operator's command on the service's data file.
    void Admin(const std::vector<std::string>& command) {
        std::ostringstream out, err;
        ASSERT_EQ(service::AdminCommands::Run(serviceSettings, command, *clock, out, err), 0) << err.str();
    }
    // Follows a market from the catalogue and waits for the board to show it.
    void FollowFromCatalogue(const std::string& shownName) {
        Click(board()->BtnAddMarket->gameObject()->activeInHierarchy() ? board()->BtnAddMarket.Get()
                                                                       : board()->BtnAddMoreMarket.Get());
        ASSERT_TRUE(Until([&] { return catalogue()->list.size() == 12 && !Busy(); }));
        Frames(2);  // the new rows laid out where they show
        ItemMarket* row = RowNamed(catalogue()->list, shownName);
        ASSERT_NE(row, nullptr);
        const size_t before = board()->list.size();
        Click(row);
        ASSERT_TRUE(Until([&] { return board()->list.size() == before + 1 && !Busy(); }));
        Click(catalogue()->BtnBack);
    }
    ItemMarket* RowNamed(const std::vector<engine::WeakRef<engine::GameObject>>& list,
                         const std::string& name) {
        for (ItemMarket* row : Rows(list))
            if (row->TxtMarketName->text == name) return row;
        return nullptr;
    }
    // The service's data, as the service sees it now.
    std::unique_ptr<service::Store> Store() const {
        auto store = service::Store::Open(serviceSettings.Database);
        EXPECT_TRUE(store) << store.Error();
        return store ? std::move(*store) : nullptr;
    }
    std::int64_t UserIdAtService() const {
        auto user = Store()->FindUserByLogin("whole-app-phone");
        return user ? user->Id : 0;
    }

    engine::Engine::HookId logOn = 0;
    engine::TempDataFolder folder;
    engine::LogCapture log;
    std::shared_ptr<service::ManualClock> clock;
    service::Settings serviceSettings;
    std::unique_ptr<service::Service> service;
};

}  // namespace wholeapp
