/*
 * Turns calls from the app into named requests and turns the replies into stored preferences,
 * callbacks and events. A request leaves through RaiseApi, and its reply comes back through
 * ApiResponse, which goes by the lower-cased method name to decide what to read and whom to tell.
 * What a reply needs from its request, such as a password or a callback, waits in members, so
 * these are set before sending. Registration and login go on in steps: store the profile, connect
 * the hub, connect the user, then raise the login event.
 */
#include "startup/ApiController.h"

#include <exception>
#include <utility>

#include "common/ExtensionLibrary.h"
#include "common/Extensions.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Application.h"
#include "engine/device/Screen.h"
#include "engine/device/SystemInfo.h"
#include "net/ServerManager.h"
#include "net/wire/Json.h"
#include "net/wire/SecretMembers.h"
#include "prefs/PreferenceManager.h"
#include "records/Api.h"
#include "records/MarketModel.h"
#include "records/Param.h"
#include "records/Scene.h"
#include "shell/ApplicationManager.h"

using Orvel::Library::Colors;
using Orvel::Library::Extensions::Colored;

namespace {

constexpr const char* kLoading = "Loading";

// Changes ASCII letters only, so the result does not depend on the device's locale. Replies are
// matched on this form, so a method constant must be lower case to be recognised.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The records the reply to each request holds as its Data, as ApiResponse reads them: read with
// the envelope in one pass, they are handed over there instead of read a second time.
wire::ValueReading ReplyData(const std::string& method) {
    // The record types chosen here must agree with those ApiResponse deserializes for the same
    // method. A method not listed gets an empty reading.
    const std::string name = Lower(method);
    if (name == Api::AUTHORIZE_APP) return wire::ReadValuesAs<MaintenanceUpdateModel>();
    if (name == Api::USER_REGISTRATION || name == Api::USER_LOGIN)
        return wire::ReadValuesAs<UserProfileModel>();
    if (name == Api::MARKET_MONTH_RESULT) return wire::ReadValuesAs<GamesModel>();
    if (name == Api::MARKET_LIST || name == Api::MARKET_NAME_LIST || name == Api::MARKET_SUBSCRIBE)
        return wire::ReadValuesAs<std::vector<MarketModel>>();
    return {};
}

ApplicationManager* Manager() {
    return ApplicationManager::Instance;
}

void ShowLoader() {
    if (ApplicationManager* manager = Manager()) manager->ShowLoader(kLoading);
}

void ShowDataLoader() {
    if (ApplicationManager* manager = Manager()) manager->ShowDataLoader();
}

// The user the market requests speak for. Without a cached profile there is nobody to ask for,
// and the record's default user id would ask for someone else's markets.
std::optional<UserProfileModel> CachedProfile(std::string_view method) {
    auto profile = PreferenceManager::GetUserProfile();
    if (!profile)
        engine::Log::Warning(
            Colored("Request API :: " + std::string(method) + " not sent: nobody is signed in", Colors::red));
    return profile;
}

}  // namespace

engine::WeakRef<ApiController> ApiController::Instance;

void ApiController::Awake() {
    // A newer controller takes over the slot without destroying the older one.
    Instance = this;
    engine::Object::DontDestroyOnLoad(gameObject());
}

void ApiController::Start() {
    ServerManager* server = ServerManager::Instance;
    if (!server) {
        engine::Log::Warning(
            Colored("ApiController: no server manager, so no reply can arrive", Colors::red));
        return;
    }
    // The server manager keeps this handler, so it holds the controller weakly; a reply that
    // arrives after the controller is destroyed is ignored.
    engine::WeakRef<ApiController> self(this);
    server->AttachApi([self](const BaseDataModel& response) {
        if (ApiController* api = self.Get()) api->ApiResponse(response);
    });
}

void ApiController::GetMarketList() {
    const auto profile = CachedProfile(Api::MARKET_LIST);
    // Checked before the loader is shown, because without a request no reply would come to hide
    // it.
    if (!profile) return;
    ShowDataLoader();
    Parameters data;
    data[Param::USER_ID] = profile->UserId.value_or("");
    LogRequest(std::string(Api::MARKET_LIST), data);
    RaiseApi(std::string(Api::MARKET_LIST), data, "", 0);
}

void ApiController::GetMarketNameList() {
    const auto profile = CachedProfile(Api::MARKET_NAME_LIST);
    if (!profile) return;
    ShowDataLoader();
    Parameters data;
    data[Param::USER_ID] = profile->UserId.value_or("");
    LogRequest(std::string(Api::MARKET_NAME_LIST), data);
    RaiseApi(std::string(Api::MARKET_NAME_LIST), data, "", 0);
}

// Shows the plain loader, unlike the list requests. The reply hides both kinds, so either choice
// is undone.
void ApiController::SubscribeMarket(const std::string& marketId, bool isSubscribe) {
    const auto profile = CachedProfile(Api::MARKET_SUBSCRIBE);
    if (!profile) return;
    ShowLoader();
    Parameters data;
    data[Param::USER_ID] = profile->UserId.value_or("");
    data[Param::MARKET_ID] = marketId;
    // The parameters are text only, so the flag travels as a word.
    data[Param::IS_SUBSCRIBE] = isSubscribe ? "True" : "False";
    LogRequest(std::string(Api::MARKET_SUBSCRIBE), data);
    RaiseApi(std::string(Api::MARKET_SUBSCRIBE), data, "", 0);
}

void ApiController::MarketMonthResult(const std::string& startMonth, const std::string& endMonth,
                                      const std::string& year, const std::string& marketId,
                                      std::function<void(const GamesModel&)> OnSuccess) {
    // Stored before sending, so the reply finds it. The slot is not emptied after use and holds
    // this callback until the next call replaces it.
    OnApiSuccessMarketMonthResult = std::move(OnSuccess);
    ShowDataLoader();
    Parameters data;
    data[Param::START_MONTH] = startMonth;
    data[Param::END_MONTH] = endMonth;
    data[Param::YEAR] = year;
    data[Param::MARKET_ID] = marketId;
    LogRequest(std::string(Api::MARKET_MONTH_RESULT), data);
    RaiseApi(std::string(Api::MARKET_MONTH_RESULT), data, "", 0);
}

void ApiController::AuthorizeApp(std::function<void(const MaintenanceUpdateModel&)> OnSuccess) {
    ShowLoader();
    OnApiSuccessAuthorizeApp = std::move(OnSuccess);
    Parameters data;
    data[Param::WIDTH] = std::to_string(engine::Screen::width());
    data[Param::HEIGHT] = std::to_string(engine::Screen::height());
    LogRequest(std::string(Api::AUTHORIZE_APP), data);
    RaiseApi(std::string(Api::AUTHORIZE_APP), data, "", 0);
}

// Unlike the other requests this one shows no loader, and its reply only gets logged, with no
// event or callback to follow.
void ApiController::UpdateDeviceInfo(const std::string& deviceToken) {
    const auto profile = CachedProfile(Api::UPDATE_DEVICE_INFO);
    if (!profile) return;
    std::string ip;
    try {
        // The address lookup reports failure by throwing. It runs before the parameters are built,
        // so a failure ends the call with a warning and nothing half-filled is sent.
        ip = ApplicationManager::GetLocalIPAddress();
    } catch (const std::exception& e) {
        engine::Log::Warning(Colored(e.what(), Colors::red));
        return;
    }
    Parameters data;
    data[Param::USER_ID] = profile->UserId.value_or("");
    data[Param::GUID] = profile->Guid.value_or("");
    data[Param::INSTALLER] = engine::Application::installerName();
    data[Param::APP_VER] = engine::Application::version();
    data[Param::DEVICE_MODEL] = engine::SystemInfo::deviceModel();
    data[Param::DEVICE_ID] = engine::SystemInfo::deviceUniqueIdentifier();
    data[Param::DEVICE_NAME] = engine::SystemInfo::deviceName();
    data[Param::DEVICE_TOKEN] = deviceToken;
    data[Param::OS] = engine::SystemInfo::operatingSystem();
    data[Param::WIDTH] = std::to_string(engine::Screen::width());
    data[Param::HEIGHT] = std::to_string(engine::Screen::height());
    data[Param::IP] = ip;
    LogRequest(std::string(Api::UPDATE_DEVICE_INFO), data);
    RaiseApi(std::string(Api::UPDATE_DEVICE_INFO), data, "", 0);
}

void ApiController::UserRegistration(const LoginRegModel& request) {
    // The password is kept because the login info saved after the reply takes it from here, not
    // from the returned profile. The picture waits in the same way for ConnectUser.
    loginRegModel.Password = request.Password;
    FbProfilePic = request.FbPPic;
    ShowLoader();
    Parameters data;
    data[Param::MOBILE_NO] = "";
    data[Param::LOGIN_ID] = request.LoginId.value_or("");
    data[Param::USER_NAME] = "";
    data[Param::OTP] = request.Otp.value_or("");
    data[Param::PASSWORD] = request.Password.value_or("");
    data[Param::REG_TYPE] = wire::EnumText(request.RegType);
    data[Param::SOCIAL_ID] = request.SocialId.value_or("");
    LogRequest(std::string(Api::USER_REGISTRATION), data);
    RaiseApi(std::string(Api::USER_REGISTRATION), data, "", 0);
}

void ApiController::UserLogin(const LoginRegModel& request, std::function<void()> onLoginSuccess) {
    // Overwrites the password of an earlier registration or login, so the reply is paired with the
    // latest one entered.
    loginRegModel.Password = request.Password;
    OnLoginSuccess = std::move(onLoginSuccess);
    ShowLoader();
    Parameters data;
    data[Param::LOGIN_ID] = request.LoginId.value_or("");
    data[Param::PASSWORD] = request.Password.value_or("");
    LogRequest(std::string(Api::USER_LOGIN), data);
    RaiseApi(std::string(Api::USER_LOGIN), data, "", 0);
}

void ApiController::RaiseApi(const std::string& method, const Parameters& data, const std::string& ApiUrl,
                             int ActionCode) {
    if (engine::Application::internetReachability() == engine::NetworkReachability::NotReachable) {
        engine::Log::Info("Please check internet connection!");
        return;
    }
    ApiTransport* transport = Transport;
    if (!transport) transport = ServerManager::Instance.Get();
    // The reading chosen for the method goes along with the request, so the reply's Data can be
    // turned into records while its envelope is read.
    if (transport) transport->RaiseAPI(method, data, ApiUrl, ActionCode, ReplyData(method));
}

void ApiController::LogRequest(const std::string& method, const Parameters& data) const {
    // Secrets never reach the log; the request itself carries them unchanged.
    Parameters shown = data;
    // Masks the values in the copy only; the caller's dictionary is the one that gets sent.
    for (auto& [name, value] : shown)
        if (wire::IsSecretMember(name)) value = "***";
    engine::Log::Info(ExtensionLibrary::ToCustomFormatString(
        "Request API :: " + method + " || Data :: " + wire::Serialize(shown),
        ExtensionLibrary::CustomColors::BLUE, ExtensionLibrary::CustomTextSize::TEN));
}

void ApiController::ApiResponse(const BaseDataModel& responseData) {
    const std::string method = responseData.Method.value_or("");
    if (!responseData.Status) {
        const std::string message = responseData.Message.value_or("");
        engine::Log::Info(Colored(method + " \n " + message, Colors::red));
        if (ApplicationManager* manager = Manager()) manager->HideLoader();
        const std::string name = Lower(method);
        // Only these two methods go to the start-up screen. A refused login shows the alert even
        // while that handler is set.
        if (OnStartUpFailed && (name == Api::AUTHORIZE_APP || name == Api::USER_REGISTRATION))
            OnStartUpFailed(message);
        else
            ShowAlert(message);
        return;
    }
    const std::string dataText = responseData.Data.Json();
    // A successful reply without a method name cannot be matched to a request, so the user gets a
    // general alert.
    if (ExtensionLibrary::IsNullOrEmpty(responseData.Method)) {
        ShowAlert("Something went wrong please check API response data");
        return;
    }

    const std::string name = Lower(method);
    const bool hidesDataLoader = name == Api::MARKET_LIST || name == Api::MARKET_NAME_LIST ||
                                 name == Api::MARKET_MONTH_RESULT || name == Api::MARKET_SUBSCRIBE;
    const bool handled = hidesDataLoader || name == Api::AUTHORIZE_APP || name == Api::USER_REGISTRATION ||
                         name == Api::USER_LOGIN || name == Api::UPDATE_DEVICE_INFO;
    // An unknown method is dropped before the loaders are touched, so it cannot hide one that
    // belongs to another request.
    if (!handled) return;
    // The loaders go before the data is read, so a reply that turns out unreadable does not leave
    // them on screen.
    if (ApplicationManager* manager = Manager()) {
        manager->HideLoader();
        if (hidesDataLoader) manager->HideDataLoader();
    }
    engine::Log::Info(Colored(
        "Response Api :: " + method + " || Response " + wire::MaskSecretMembers(dataText), Colors::green));

    // Data that does not fit the record is logged and dropped, like any unreadable reply.
    auto fail = [&](const std::string& error) {
        engine::Log::Warning(Colored("Response Api :: " + method + " unreadable: " + error, Colors::red));
    };

    if (name == Api::AUTHORIZE_APP) {
        auto reply = wire::Deserialize<MaintenanceUpdateModel>(responseData.Data);
        if (!reply) return fail(reply.Error());
        // The callback runs before the contact data and scale ratio are stored, so it must take
        // them from the record it is given and not from the preferences.
        if (OnApiSuccessAuthorizeApp) OnApiSuccessAuthorizeApp(*reply);
        PreferenceManager::SetContactUsData(wire::Serialize(reply->ContactInfo));
        // Stored before the event is raised, because the event carries no value and its listeners
        // have to read the ratio from the preferences.
        PreferenceManager::SetScaleRatio(reply->ScaleRatio);
        if (!OnGetScaleRatio.empty()) OnGetScaleRatio.Raise();
    } else if (name == Api::USER_REGISTRATION || name == Api::USER_LOGIN) {
        auto profile = wire::Deserialize<UserProfileModel>(responseData.Data);
        if (!profile) return fail(profile.Error());
        // Only a registration opens the lobby from here; after a login the scene is left as it is.
        OnLoginRegistration(*profile, name == Api::USER_REGISTRATION);
    } else if (name == Api::MARKET_MONTH_RESULT) {
        auto games = wire::Deserialize<GamesModel>(responseData.Data);
        if (!games) return fail(games.Error());
        if (OnApiSuccessMarketMonthResult) OnApiSuccessMarketMonthResult(*games);
    } else if (name != Api::UPDATE_DEVICE_INFO) {
        // A subscription answers with the whole market list, which the board rebuilds from; an
        // acknowledgement without a list has nothing to raise.
        if (name == Api::MARKET_SUBSCRIBE && !responseData.Data.IsArray()) return;
        auto markets = wire::Deserialize<std::vector<MarketModel>>(responseData.Data);
        if (!markets) return fail(markets.Error());
        // By now only the three market-list methods remain, so the last case stands for the
        // subscription. The reference matters: it raises the shared static event itself.
        auto& event = name == Api::MARKET_LIST        ? EventGetMarketList
                      : name == Api::MARKET_NAME_LIST ? EventGetMarketNameList
                                                      : EventMarketSubscribed;
        if (!event.empty()) event.Raise(*markets);
    }
}

void ApiController::OnLoginRegistration(const UserProfileModel& profile, bool loadLobby) {
    PreferenceManager::SetUserProfile(wire::Serialize(profile));
    // With nobody listening for the login event, the flow stops after storing the profile: no
    // login info is saved, no scene loads and the hub is not connected.
    if (ELoginRegistration.empty()) return;

    LoginRegModel login;
    // The saved login id is the mobile number from the returned profile, not the id typed into the
    // request, while the password does come from the request.
    login.LoginId = profile.MobileNo;
    login.Password = loginRegModel.Password;
    PreferenceManager::SetLoginInfo(wire::Serialize(login));
    if (loadLobby) engine::SceneManager::LoadScene(std::string(Scene::Lobby));

    ServerManager* server = ServerManager::Instance;
    if (!server) return;
    engine::WeakRef<ApiController> self(this);
    // The connection completes later, when the caller's profile may be gone, so the callback holds
    // its own copy. A failed connection is ignored here, and the login event is then not raised.
    server->Connect(
        [self, profile] {
            if (ApiController* api = self.Get()) api->ConnectUser(profile);
        },
        [](const std::string&) {});
}

void ApiController::ConnectUser(const UserProfileModel& profile) {
    const std::string userId = profile.UserId.value_or("");
    // A Facebook user joins the hub only from the upload's callback, so the picture step comes
    // first. Guests and mobile users join at once, and other registration types do not join.
    switch (profile.RegType) {
        case RegType::FACEBOOK: {
            engine::WeakRef<ApiController> self(this);
            StartCoroutine(
                ApplicationManager::UploadSocialProfile(FbProfilePic.value_or(""), userId, [self, profile] {
                    if (ApiController* api = self.Get()) api->ConnectUserOnHub(profile);
                }));
            break;
        }
        case RegType::GUEST:
        case RegType::MOBILE:
            ConnectUserOnHub(profile);
            break;
        default:
            break;
    }
}

void ApiController::ConnectUserOnHub(const UserProfileModel& profile) {
    ServerManager* server = ServerManager::Instance;
    if (!server) return;
    server->ConnectUser(
        profile.UserId.value_or(""),
        [profile] {
            engine::Log::Info(Colored("User Successfully connected!", Colors::green));
            // Raised only once the hub has accepted the user, so listeners can count on that.
            // Subscribers are checked again because they may have left since the reply came.
            if (!ELoginRegistration.empty()) ELoginRegistration.Raise(profile);
        },
        [] { engine::Log::Info(Colored("Failed to connect user!", Colors::green)); });
}

void ApiController::ShowAlert(const std::string& message, std::function<void()> OnRetry) {
    ApplicationManager* manager = Manager();
    if (!manager) return;
    // Read before OnRetry is moved from. Testing it inside the call would not do, since the order
    // in which arguments are evaluated is not fixed.
    const bool retry = OnRetry != nullptr;
    manager->ShowActionDialog(
        "Alert", message, false, false, true, "Ok",
        [] {
            // Looks the manager up when the button is pressed, as the one that opened the dialog
            // may no longer exist.
            if (ApplicationManager* m = ApplicationManager::Instance) m->HideActionDialog();
        },
        retry, retry ? "Retry" : "Text", std::move(OnRetry));
}
