#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceProfile.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/store/SecurePrefs.h"
#include "engine/ui/Canvas.h"
#include "net/ServerManager.h"
#include "net/wire/Json.h"
#include "prefs/PreferenceManager.h"
#include "records/MarketModel.h"
#include "scenes/LobbySceneBuilder.h"
#include "startup/ApiController.h"
#include "tests/engine/device/TempDataFolder.h"

namespace lobbytest {

inline MarketModel Market(std::string id, std::string name, bool subscribe, std::string today = "",
                          std::string previous = "", bool isNew = false) {
    MarketModel market;
    market.MarketId = std::move(id);
    market.MarketName = std::move(name);
    market.ResultToday = std::move(today);
    market.ResultPre = std::move(previous);
    market.ResultTime = "10:15 AM";
    market.HexColor = "#8E24AA";
    market.IsSubscribe = subscribe;
    market.IsNew = isNew;
    return market;
}

// Stands in front of the server manager's RaiseAPI: keeps the parameters of every request as JSON
// and hands the request on to the server manager, when there is one.
class RecordingTransport final : public ApiTransport {
public:
    RecordingTransport() { ApiController::Transport = this; }
    ~RecordingTransport() { ApiController::Transport = nullptr; }
    RecordingTransport(const RecordingTransport&) = delete;
    RecordingTransport& operator=(const RecordingTransport&) = delete;

    void RaiseAPI(const std::string& method, const wire::OrderedMap<std::string>& data,
                  const std::optional<std::string>& ApiUrl, int ActionCode,
                  const wire::ValueReading& replyData) override {
        sent.emplace_back(method, wire::Serialize(data));
        if (ServerManager* server = ServerManager::Instance)
            server->RaiseAPI(method, data, ApiUrl, ActionCode, replyData);
    }

    // Method and parameters, oldest first.
    std::vector<std::pair<std::string, std::string>> sent;
};

// The lobby scene on a 1080x2340 screen with a signed-in user ("7") and an API controller but
// no service: requests are recorded on their way to the server manager, and replies are raised
// on the controller's events by the test.
class LobbyFixture : public testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Canvas::SetScreenSource([] { return engine::Canvas::ScreenInfo{1080, 2340, 420}; });
        engine::DeviceProfile::Current().hostAddresses = std::vector<std::string>{"192.168.1.20"};
        PreferenceManager::SetUserProfile(R"({"UserId":"7","Guid":"guid-7","RegType":"GUEST"})");
        api = engine::GameObject::Create("ApiController")->AddComponent<ApiController>();
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::Canvas::SetScreenSource({});
        engine::PlayerPrefs::Close();
        engine::SecurePrefs::Close();
    }

    void OpenLobby() {
        screens = LobbySceneBuilder::BuildScene();
        engine::Engine::AdvanceFrames(1);
    }

    // The parameters of every request of `method` sent so far, as JSON, oldest first.
    std::vector<std::string> Requests(const std::string& method) const {
        std::vector<std::string> found;
        for (const auto& [sentMethod, data] : transport.sent) {
            if (sentMethod == method) found.push_back(data);
        }
        return found;
    }

    engine::TempDataFolder folder;
    engine::LogCapture log;
    RecordingTransport transport;
    ApiController* api = nullptr;
    LobbySceneBuilder::Screens screens;
};

}  // namespace lobbytest
