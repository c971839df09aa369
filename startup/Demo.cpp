/*
 * Runs a short start-up check that ends with the self-update offer: the authorize reply comes back
 * to OnSuccessResponseMaintenance, which passes the release on only when no maintenance is
 * announced.
 */
#include "startup/Demo.h"

#include <string>

#include "engine/core/Log.h"
#include "shell/ApplicationManager.h"
#include "startup/SplashController.h"

void Demo::OnEnable() {
    ShowVersion();
}

void Demo::Start() {
    ListenToConnectivity();
    CheckForMaintenanceAndUpdate();
    if (ApplicationManager* manager = ApplicationManager::Instance) manager->ShowLoader("Loading");
}

void Demo::IsConnectedToInternet(int64_t lag) {
    engine::Log::Info("Connected to internet :: Lag : " + std::to_string(lag));
}

void Demo::OnSuccessResponseMaintenance(const MaintenanceUpdateModel& m) {
    HideLoader();
    if (!m.MaintenanceModel) CheckForUpdate(m.ActiveAppVersion);
}

void Demo::CheckForUpdate(const std::optional<UpdateModel>& u) {
    // A missing release, or one whose version does not parse, ends the check without a message.
    if (!u || !SplashController::IsNewerRelease(u->AndroidAppVersion)) return;
    HideActionDialog();
    OfferSelfUpdate(*u);
}
