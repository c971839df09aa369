/*
 * Carries a start from the first authorize call to the lobby scene. The reply passes the
 * maintenance check, then the update check, then guest registration, whose answer loads the lobby.
 * Regained internet, a server reconnect and the retry timer all go back to the top through
 * Authorize, which first cancels a waiting retry so that timers do not pile up. Dialog callbacks
 * and the failure handler hold weak references, because the screen may be gone when they run.
 */
#include "startup/SplashController.h"

#include <algorithm>
#include <charconv>

#include "common/Extensions.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Application.h"
#include "engine/device/SystemInfo.h"
#include "net/SignalRConnection.h"
#include "prefs/PreferenceManager.h"
#include "records/LoginRegModel.h"
#include "records/Scene.h"
#include "shell/ApplicationActionDialogManager.h"
#include "shell/ApplicationManager.h"
#include "startup/ApiController.h"

namespace {

// After a failed start, start-up tries again by itself: first after this wait, then after
// twice the previous one, never after longer than the last.
constexpr double kFirstRetryWait = 2;
constexpr double kLongestRetryWait = 30;

// Failures 1 to 4 give 2, 4, 8 and 16 seconds; the fifth doubles to 32, which the final min cuts
// to 30. The loop stops once the limit is reached, so a large count cannot make the wait overflow.
double RetryWait(int failures) {
    double wait = kFirstRetryWait;
    for (int i = 1; i < failures && wait < kLongestRetryWait; ++i) wait *= 2;
    return std::min(wait, kLongestRetryWait);
}

// A missing manager or dialog counts as not shown, which leaves the caller free to raise its
// alert.
bool ActionDialogShown() {
    ApplicationManager* manager = ApplicationManager::Instance;
    ApplicationActionDialogManager* dialog = manager ? manager->ApplicationActionDialog.Get() : nullptr;
    return dialog && dialog->gameObject()->activeSelf();
}

// Android (with the desktop editor) and iOS each have a release version; other platforms none.
bool HasReleaseVersion() {
    switch (engine::Application::platform()) {
        case engine::RuntimePlatform::Android:
        case engine::RuntimePlatform::WindowsEditor:
        case engine::RuntimePlatform::IPhonePlayer:
            return true;
        default:
            return false;
    }
}

// Without a manager no dialog appears and onOk is not called, so the step behind it does not run.
void ShowOkDialog(const std::string& title, const std::string& text, ApplicationManager::Callback onOk) {
    if (ApplicationManager* manager = ApplicationManager::Instance)
        manager->ShowActionDialog(title, text, false, false, true, "Ok", std::move(onOk), false, "Text",
                                  nullptr);
}

}  // namespace

void SplashController::OnEnable() {
    m_failedStarts = 0;
    PreferenceManager::InitDefaultSetting();
    // Subscriptions are gathered in m_subscriptions, which the base OnDisable clears together. One
    // kept elsewhere would need its own removal.
    m_subscriptions +=
        ApiController::ELoginRegistration.Subscribe({this, &SplashController::OnLoginRegistrationResponse});
    ShowVersion();
    m_subscriptions +=
        SignalRConnection::ReconnectedToServer.Subscribe({this, &SplashController::OnReconnectedToServer});
    m_subscriptions +=
        SignalRConnection::InternetStateChange.Subscribe({this, &SplashController::InternetStateChange});
}

void SplashController::Start() {
    if (ApplicationManager* manager = ListenToConnectivity()) manager->ShowLoader("Loading");
    CheckForMaintenanceAndUpdate();
}

// Stops what could restart the flow on an inactive screen: the base call drops the event
// subscriptions, then the waiting retry and the failure handler held by the API controller go. The
// base call must stay, as nothing else here clears the subscriptions.
void SplashController::OnDisable() {
    StartupScreen::OnDisable();
    CancelRetry();
    if (ApiController* api = ApiController::Instance) api->OnStartUpFailed = nullptr;
}

// The profile is not read here; its arrival alone shows that the registration is done.
void SplashController::OnLoginRegistrationResponse(const UserProfileModel&) {
    LoadLobby();
}

void SplashController::LoadLobby() {
    engine::SceneManager::LoadScene(std::string(Scene::Lobby));
}

void SplashController::InternetStateChange(InternetState state) {
    // Other states are ignored, so losing the connection does not cancel an attempt under way.
    if (state == InternetState::Connect) CheckForMaintenanceAndUpdate();
}

void SplashController::OnReconnectedToServer() {
    CheckForMaintenanceAndUpdate();
}

void SplashController::IsConnectedToInternet(int64_t) {}

void SplashController::ValidateApp() {
    CheckForMaintenanceAndUpdate();
}

void SplashController::CheckForMaintenanceAndUpdate() {
    Authorize(false);
}

// Only the retry timer passes true; start, events and the user's own retry pass false. The flag
// and the handler are set before the request goes out, so that even an early failure finds those
// of this attempt.
void SplashController::Authorize(bool byItself) {
    ApiController* api = ApiController::Instance;
    if (!api) return;
    CancelRetry();
    m_byItself = byItself;
    engine::WeakRef<SplashController> self(this);
    api->OnStartUpFailed = [self](const std::string& message) {
        if (SplashController* splash = self.Get()) splash->OnStartUpFailed(message);
    };
    // The base version is named on purpose: an unqualified call would reach this class's override,
    // which calls Authorize again without end.
    StartupScreen::CheckForMaintenanceAndUpdate();
}

void SplashController::OnStartUpFailed(const std::string& message) {
    // Counted before the wait is worked out, so the first failure gives RetryWait(1), which is 2
    // seconds.
    ++m_failedStarts;
    // An attempt of its own never takes a dialog away from the user: the question whether to
    // quit, say, or the alert of the failure before.
    if (!m_byItself || !ActionDialogShown()) {
        engine::WeakRef<SplashController> self(this);
        // Retrying from the alert goes through Authorize(false), which cancels the timer set
        // below, so the user's attempt replaces the automatic one.
        ApiController::ShowAlert(message, [self] {
            if (SplashController* splash = self.Get()) splash->CheckForMaintenanceAndUpdate();
        });
    }
    // If an earlier timer were still waiting, storing the new id would lose the old one, and that
    // timer could no longer be cancelled.
    CancelRetry();
    m_retry = Invoke(
        [this] {
            // This timer has fired, so its id is cleared before Authorize calls CancelRetry, which
            // would otherwise cancel a spent one. The lambda holds plain this and relies on
            // OnDisable to cancel it.
            m_retry = 0;
            Authorize(true);
        },
        RetryWait(m_failedStarts));
}

// Zero means that no retry is waiting, so a call with nothing pending has no effect.
void SplashController::CancelRetry() {
    if (m_retry) CancelInvoke(m_retry);
    m_retry = 0;
}

void SplashController::OnSuccessResponseMaintenance(const MaintenanceUpdateModel& m) {
    HideLoader();
    if (!m.MaintenanceModel) {
        CheckForUpdate(m.ActiveAppVersion);
        return;
    }
    // The callback below takes copies of both records, because m is a reference that need not last
    // until the user taps Ok.
    engine::WeakRef<SplashController> self(this);
    ShowOkDialog("Maintenance", m.MaintenanceModel->Msg.value_or(""),
                 [self, maintenance = m.MaintenanceModel, release = m.ActiveAppVersion] {
                     if (SplashController* splash = self.Get())
                         splash->OnMaintenanceConfirmed(maintenance, release);
                 });
}

void SplashController::OnMaintenanceConfirmed(const std::optional<MaintenanceModel>& maintenance,
                                              const std::optional<UpdateModel>& release) {
    // A compulsory maintenance holds back every build up to the current release; a newer build
    // (one under test, say) may go on. A version that cannot be compared, either side's, holds
    // the build back too: a damaged or missing text must not lift the maintenance.
    bool blocked = false;
    // A maintenance that is not compulsory holds nobody back, and neither does one on a platform
    // without a release version, where there is nothing to compare.
    if (maintenance && maintenance->IsForefull && HasReleaseVersion()) {
        const auto running = ParseVersion(engine::Application::version());
        const auto current = ParseVersion(ReleaseVersionForPlatform(release));
        // With release 1.4, builds 1.3 and 1.4 are held back and 1.5 goes on. The two empty checks
        // come first, so the values are read only when both exist.
        blocked = !running || !current || *running <= *current;
    }
    // A held build asks the service again, so the notice comes back for as long as the reply
    // announces the maintenance.
    if (blocked)
        CheckForMaintenanceAndUpdate();
    else
        IsAlreadyLogin();
}

// A newer release has three outcomes: a sideloaded Android install gets the self-update, one from
// the store gets an alert leading to the store page, and other platforms carry on to registration.
// The first two stop here without registering, so this pass does not reach the lobby.
void SplashController::CheckForUpdate(const std::optional<UpdateModel>& u) {
    if (!u || !IsNewerRelease(u->AndroidAppVersion)) {
        IsAlreadyLogin();
        return;
    }
    HideActionDialog();
    if (OfferSelfUpdate(*u)) return;
    if (!IsAndroid()) {
        IsAlreadyLogin();
        return;
    }
    engine::WeakRef<SplashController> self(this);
    ShowOkDialog("Alert", "Please Update Your App for better experience!", [self] {
        if (SplashController* splash = self.Get()) splash->OpenStorePage();
    });
}

// Looks up no earlier login: each pass sends a guest registration with the device id in five
// fields, so a device presents the same data every time. The answer arrives in
// OnLoginRegistrationResponse.
void SplashController::IsAlreadyLogin() {
    HideActionDialog();
    const std::string deviceId = engine::SystemInfo::deviceUniqueIdentifier();
    LoginRegModel model;
    model.LoginId = deviceId;
    model.Password = deviceId;
    model.MobileNo = deviceId;
    model.UName = deviceId;
    model.SocialId = deviceId;
    model.RegType = RegType::GUEST;
    model.Otp = GuestOtp;
    if (ApiController* api = ApiController::Instance) api->UserRegistration(model);
}

std::optional<float> SplashController::ParseVersion(std::optional<std::string_view> text) {
    std::string_view t = text.value_or("");
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    // std::from_chars accepts no leading plus sign, so it is removed by hand.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    float value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::fixed);
    // The whole text has to be used up: " 1.5 " gives 1.5 after trimming, but "1.2.3" stops behind
    // 1.2 and gives nothing. The fixed format likewise refuses "1e3".
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
        engine::Log::Warning(Orvel::Library::Extensions::Colored(
            "Version is not a decimal number: \"" + std::string(text.value_or("")) + "\"",
            Orvel::Library::Colors::red));
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> SplashController::ReleaseVersionForPlatform(
    const std::optional<UpdateModel>& release) {
    if (!release) return std::nullopt;
    switch (engine::Application::platform()) {
        case engine::RuntimePlatform::Android:
        case engine::RuntimePlatform::WindowsEditor:
            return release->AndroidAppVersion;
        case engine::RuntimePlatform::IPhonePlayer:
            return release->IOSAppVersion;
        default:
            return std::nullopt;
    }
}

// Running 1.4 against release 1.5 gives true, and equal versions give false. Decimal numbers are
// compared, not dotted parts, so 1.10 counts the same as 1.1.
bool SplashController::IsNewerRelease(std::optional<std::string_view> releaseVersion) {
    const auto release = ParseVersion(releaseVersion);
    const auto running = ParseVersion(engine::Application::version());
    return release && running && *release > *running;
}

std::string SplashController::StorePageAddress() {
    return StorePageAddress(StoreWebAddress);
}

std::string SplashController::StorePageAddress(const std::string& webAddress) {
    // An empty base gives an empty result instead of a bare path, and OpenStorePage takes that as
    // a sign not to open anything.
    if (webAddress.empty()) return {};
    return webAddress + "/store/apps/details?id=" + engine::Application::identifier();
}

void SplashController::OpenStorePage() {
    const std::string address = StorePageAddress();
    if (address.empty()) {
        engine::Log::Warning("No store web address is configured");
        return;
    }
    engine::Application::OpenURL(address);
}
