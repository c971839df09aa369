#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "net/ApiTransport.h"
#include "net/wire/BaseDataModel.h"
#include "net/wire/OrderedMap.h"
#include "records/GamesModel.h"
#include "records/LoginRegModel.h"
#include "records/MaintenanceUpdateModel.h"
#include "records/UserProfileModel.h"
#include "startup/ApiControllerEvents.h"

// The app's one gateway to the service's HTTP API. Each request operation builds a flat
// dictionary of text parameters, shows its loader, logs the request (secrets masked) and
// hands it to the server manager. Every reply comes back to ApiResponse, which parses it,
// updates the preference cache, raises the static events (declared in ApiControllerEvents)
// and, after registration or login, opens the hub connection and connects the user.
//
//     m_subscriptions += ApiController::EventGetMarketList.Subscribe({this, &Board::OnMarketList});
//     ApiController::Instance->GetMarketList();
class ApiController : public engine::Component, public ApiControllerEvents {
    ENGINE_COMPONENT(ApiController)

public:
    // Request parameters: text to text, written to the wire in insertion order.
    using Parameters = wire::OrderedMap<std::string>;

    // The newest controller created; reads null once it is destroyed.
    static engine::WeakRef<ApiController> Instance;
    // Where RaiseApi hands a request: the server manager unless a test stands in front of it.
    static inline ApiTransport* Transport = nullptr;

    // Single slots: a newer request replaces the callback of one still waiting.
    std::function<void(const GamesModel&)> OnApiSuccessMarketMonthResult;
    std::function<void(const MaintenanceUpdateModel&)> OnApiSuccessAuthorizeApp;
    // The social picture of the last registration request, uploaded after a Facebook sign-up.
    std::optional<std::string> FbProfilePic;
    // Only Password is used: the password of the last registration or login until its reply.
    LoginRegModel loginRegModel;
    // Kept for callers of UserLogin; no reply calls it.
    std::function<void()> OnLoginSuccess;
    // Set by the start-up screen while it is up: a failed "authorize-app" or
    // "user-registration" (no reply, or the service's refusal) goes to it with the failure's
    // text instead of to the plain alert, so that start-up can offer a retry and retry by itself.
    std::function<void(const std::string& message)> OnStartUpFailed;

    void GetMarketList();
    void GetMarketNameList();
    void SubscribeMarket(const std::string& marketId, bool isSubscribe);
    void MarketMonthResult(const std::string& startMonth, const std::string& endMonth,
                           const std::string& year, const std::string& marketId,
                           std::function<void(const GamesModel&)> OnSuccess);
    void AuthorizeApp(std::function<void(const MaintenanceUpdateModel&)> OnSuccess);
    // Sends nothing when the device has no local IPv4 address.
    void UpdateDeviceInfo(const std::string& deviceToken);
    void UserRegistration(const LoginRegModel& loginRegModel);
    void UserLogin(const LoginRegModel& loginRegModel, std::function<void()> OnLoginSuccess);

    // Sends through the transport unless the device reports no network at all; an empty ApiUrl
    // means the transport's configured address.
    void RaiseApi(const std::string& method, const Parameters& data, const std::string& ApiUrl,
                  int ActionCode);

    // The reply handler the controller attaches to the server manager.
    void ApiResponse(const BaseDataModel& responseData);

    // The "Alert" of a failed request, with "Ok" to close it; given a retry, "Retry" beside it.
    static void ShowAlert(const std::string& message, std::function<void()> OnRetry = nullptr);

protected:
    void Awake() override;
    void Start() override;

private:
    void LogRequest(const std::string& method, const Parameters& data) const;
    void OnLoginRegistration(const UserProfileModel& profile, bool loadLobby);
    void ConnectUser(const UserProfileModel& profile);
    void ConnectUserOnHub(const UserProfileModel& profile);
};
