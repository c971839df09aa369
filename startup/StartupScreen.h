#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Forward.h"
#include "records/MaintenanceUpdateModel.h"
#include "records/UpdateModel.h"

class ApplicationManager;
class DialogAutoUpdateController;

// What the start-up screens share: the version line, the logo and the self-update dialog, the
// connectivity log, and asking the service whether this build may run. Each screen decides what
// the answer leads to.
class StartupScreen : public engine::Component {
public:
    engine::Ref<engine::Text> TxtAppVersion;
    engine::Ref<engine::Image> ImgLogo;
    engine::Ref<DialogAutoUpdateController> DialogAutoUpdate;

    virtual void IsConnectedToInternet(int64_t lag) = 0;
    void IsDisconnectedFromInternet(bool IsDataConnectionOn);
    // Authorizes the app; the reply goes to OnSuccessResponseMaintenance while the screen lives.
    virtual void CheckForMaintenanceAndUpdate();
    virtual void OnSuccessResponseMaintenance(const MaintenanceUpdateModel& maintenanceUpdateModel) = 0;

protected:
    void OnDisable() override;

    // "ver: " and the running version on the version line.
    void ShowVersion();
    // Follows the application manager's connectivity probe until the screen is disabled; the
    // manager, or nullptr when there is none.
    ApplicationManager* ListenToConnectivity();
    // The self-update dialog for `release`, which only a build installed outside the store on
    // Android gets; false when this build is not one.
    bool OfferSelfUpdate(const UpdateModel& release);

    static bool IsAndroid();
    static void HideLoader();
    static void HideActionDialog();

    engine::Subscriptions m_subscriptions;
};
