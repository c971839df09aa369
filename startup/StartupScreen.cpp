/*
 * Supplies the steps the start-up screens share: the version text, the connectivity events, the
 * authorize call and the choice of self-update. A derived screen calls these in its own order and
 * gets the reply through OnSuccessResponseMaintenance. Subscriptions collect in m_subscriptions
 * and end in OnDisable, so an override of that has to call this one.
 */
#include "startup/StartupScreen.h"

#include "engine/core/Log.h"
#include "engine/device/Application.h"
#include "engine/ui/Text.h"
#include "shell/ApplicationManager.h"
#include "startup/ApiController.h"
#include "startup/DialogAutoUpdateController.h"

namespace {
// Android reports this package as the installer of an app that came from Google Play.
constexpr const char* kPlayStoreInstaller = "com.android.vending";
}  // namespace

void StartupScreen::OnDisable() {
    m_subscriptions.Clear();
}

void StartupScreen::IsDisconnectedFromInternet(bool IsDataConnectionOn) {
    engine::Log::Info(IsDataConnectionOn ? "Disconnected from internet"
                                         : "Please check your data connection");
}

void StartupScreen::CheckForMaintenanceAndUpdate() {
    ApiController* api = ApiController::Instance;
    if (!api) return;
    engine::WeakRef<StartupScreen> self(this);
    // The screen is looked up when the reply arrives, so a reply for a destroyed one is dropped.
    api->AuthorizeApp([self](const MaintenanceUpdateModel& reply) {
        if (StartupScreen* screen = self.Get()) screen->OnSuccessResponseMaintenance(reply);
    });
}

void StartupScreen::ShowVersion() {
    if (TxtAppVersion) TxtAppVersion->text = "ver: " + engine::Application::version();
}

// Returns the manager to spare the caller a second lookup; null means that nothing was subscribed.
ApplicationManager* StartupScreen::ListenToConnectivity() {
    ApplicationManager* manager = ApplicationManager::Instance;
    if (!manager) return nullptr;
    m_subscriptions +=
        manager->eventIsConnectedToInternet.Subscribe({this, &StartupScreen::IsConnectedToInternet});
    m_subscriptions += manager->eventIsDisconnectedFromInternet.Subscribe(
        {this, &StartupScreen::IsDisconnectedFromInternet});
    return manager;
}

// False leaves the release to the caller, as for a Play Store install. True says that the
// self-update applies, and it is returned even when no dialog is set.
bool StartupScreen::OfferSelfUpdate(const UpdateModel& release) {
    if (!IsAndroid() || engine::Application::installerName() == kPlayStoreInstaller) return false;
    if (DialogAutoUpdateController* dialog = DialogAutoUpdate) dialog->InitDialog(release);
    return true;
}

bool StartupScreen::IsAndroid() {
    return engine::Application::platform() == engine::RuntimePlatform::Android;
}

void StartupScreen::HideLoader() {
    if (ApplicationManager* manager = ApplicationManager::Instance) manager->HideLoader();
}

void StartupScreen::HideActionDialog() {
    if (ApplicationManager* manager = ApplicationManager::Instance) manager->HideActionDialog();
}
