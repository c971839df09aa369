#include "lobby/LobbyController.h"

#include "common/ExtensionLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/time/DateTime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "lobby/MonthlyReportDialogController.h"
#include "lobby/SubscribedMarketsDialogController.h"
#include "net/ServerManager.h"
#include "net/wire/Json.h"
#include "prefs/PreferenceManager.h"
#include "records/Broadcast.h"
#include "shell/ApplicationManager.h"
#include "startup/ApiController.h"

namespace {
void LogRed(const std::string& text) {
    engine::Log::Info(ExtensionLibrary::ToCustomFormatString(text, ExtensionLibrary::CustomColors::RED,
                                                             ExtensionLibrary::CustomTextSize::TEN));
}
}  // namespace

void LobbyController::OnEnable() {
    if (ApplicationManager::Instance) ApplicationManager::Instance->HideLoader();
    m_subscriptions +=
        SignalRConnection::ReconnectedToServer.Subscribe({this, &LobbyController::OnReconnectedToServer});
    // A phone app is expected to check its hub again when it comes back to the foreground.
    m_subscriptions += ApplicationManager::OnApplicationForground.Subscribe(
        {this, &LobbyController::OnApplicationForground});
    SubscribePushMessaging();
    if (ServerManager* server = ServerManager::Instance) {
        engine::WeakRef<LobbyController> self(this);
        server->AttachPublicBroadcast([self](const BroadcastDataModel& broadcast) {
            if (self) self->OnPublicBroadcast(broadcast);
        });
    }
    SetProfile();
    if (SubscribedMarketsDialog) SubscribedMarketsDialog->InitDialog();
    if (BtnMonthlyReport) BtnMonthlyReport->onClick.AddListener({this, &LobbyController::OpenMonthlyReport});
}

void LobbyController::Update() {
    if (!TxtClock) return;
    const engine::DateTime now = engine::DateTime::Now();
    TxtClock->text = now.ToString(kClockFormat);
    // The clock shows seconds: the next frame is wanted when the next one begins.
    const int64_t intoSecond = now.Ticks() % engine::TimeSpan::TicksPerSecond;
    engine::Engine::RequestFrame(static_cast<double>(engine::TimeSpan::TicksPerSecond - intoSecond) /
                                 static_cast<double>(engine::TimeSpan::TicksPerSecond));
}

void LobbyController::OnDisable() {
    m_subscriptions.Clear();
    if (ServerManager* server = ServerManager::Instance) server->DetachPublicBrodcast();
    if (BtnMonthlyReport) BtnMonthlyReport->onClick.RemoveAllListeners();
}

// The push subscriptions outlive deactivation, so a token that arrives meanwhile is still
// forwarded; they end with the lobby.
void LobbyController::OnDestroy() {
    m_pushSubscriptions.Clear();
}

void LobbyController::InitDialog() {
    gameObject()->SetActive(true);
}

void LobbyController::HideDialog() {
    gameObject()->SetActive(false);
}

void LobbyController::SetProfile() {
    userProfile = PreferenceManager::GetUserProfile();
}

void LobbyController::OnTokenReceived(engine::PushMessaging::Sender,
                                      const engine::TokenReceivedEventArgs& token) {
    engine::Log::Info("Received Registration Token: " + token.Token);
    if (ExtensionLibrary::IsNullOrEmpty(token.Token)) return;
    if (ApiController::Instance) ApiController::Instance->UpdateDeviceInfo(token.Token);
}

void LobbyController::OnPushNotificationReceived(engine::PushMessaging::Sender,
                                                 const engine::MessageReceivedEventArgs& e) {
    engine::Log::Info("Received a new message from: " + e.Message.From);
}

void LobbyController::OnApplicationForground() {
    ServerManager* server = ServerManager::Instance;
    const auto state = server ? server->ConnectionState() : engine::ConnectionStates::Closed;
    LogRed(engine::DateTime::Now().ToString() +
           "::::OnApplicationForground:::Connection State::::" + engine::ToString(state));
    ApplicationManager* manager = ApplicationManager::Instance;
    if (manager) manager->ShowLoader("");
    if (!server || state == engine::ConnectionStates::Connected) {
        if (manager) manager->HideLoader();
        // Results may have come out while the app was away; down, the reconnection asks.
        if (server && SubscribedMarketsDialog) SubscribedMarketsDialog->Resync();
        return;
    }
    engine::WeakRef<LobbyController> self(this);
    server->Disconnect([self] {
        ServerManager* server = ServerManager::Instance;
        if (!server) return;
        server->Connect(
            [self] {
                if (self) self->OnReconnectedToServer();
            },
            [](const std::string&) {
                LogRed(engine::DateTime::Now().ToString() + "::LobbyController::Failed to connect server");
            });
    });
}

void LobbyController::OnReconnectedToServer() {
    if (ApplicationManager::Instance) ApplicationManager::Instance->ShowLoader("");
    ServerManager* server = ServerManager::Instance;
    if (!server) return;
    const auto profile = PreferenceManager::GetUserProfile();
    // The board asks for the markets again once the user is back on the hub, so that a result
    // declared while the link was down is shown and none declared from now on is missed.
    engine::WeakRef<LobbyController> self(this);
    server->ConnectUser(
        profile ? profile->UserId.value_or("") : "",
        [self] {
            if (ApplicationManager::Instance) ApplicationManager::Instance->HideLoader();
            if (self && self->SubscribedMarketsDialog) self->SubscribedMarketsDialog->Resync();
        },
        [] { engine::Log::Info("Failed to connect user!"); });
}

void LobbyController::OnPublicBroadcast(const BroadcastDataModel& broadcast) {
    if (broadcast.Method != Broadcast::MARKET_RESULT) return;
    auto market = wire::Deserialize<MarketModel>(broadcast.Data);
    if (!market) {
        engine::Log::Warning("OnPublicBroadcast:::market-result unreadable: " + market.Error());
        return;
    }
    if (SubscribedMarketsDialog) SubscribedMarketsDialog->OnMarketResult(*market);
}

void LobbyController::OpenMonthlyReport() {
    if (MonthlyReportDialog) MonthlyReportDialog->InitDialog();
}

// Adding removes an earlier subscription first: the lobby may become active many times, and a
// token must reach the service once per notification, not once per activation.
void LobbyController::SubscribePushMessaging() {
    m_pushSubscriptions.Clear();
    m_pushSubscriptions +=
        engine::PushMessaging::TokenReceived.Subscribe({this, &LobbyController::OnTokenReceived});
    m_pushSubscriptions += engine::PushMessaging::MessageReceived.Subscribe(
        {this, &LobbyController::OnPushNotificationReceived});
}
