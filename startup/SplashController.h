#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/ui/Forward.h"
#include "net/wire/InternetState.h"
#include "records/MaintenanceUpdateModel.h"
#include "records/UpdateModel.h"
#include "records/UserProfileModel.h"

class ApplicationManager;
class DialogAutoUpdateController;

// The start-up screen of "Splash": asks the service whether this build may run, obeys a
// maintenance announcement or a newer release (self-update when sideloaded, the store page
// when installed from the store), registers the device as a guest and hands over to "Lobby".
// Every authorize reply runs the decision from the top.
class SplashController : public engine::Component {
    ENGINE_COMPONENT(SplashController)

public:
    // Deployment settings, set by the app before the scene loads.
    // The one-time password every guest registration carries.
    static inline std::string GuestOtp = "7395";
    // The store's web address; the store page is it + "/store/apps/details?id=" + package id.
    static inline std::string StoreWebAddress;

    engine::Ref<engine::Text> TxtAppVersion;
    engine::Ref<engine::Image> ImgLogo;
    engine::Ref<DialogAutoUpdateController> DialogAutoUpdate;

    void OnLoginRegistrationResponse(const UserProfileModel& data);
    void LoadLobby();
    void InternetStateChange(InternetState state);
    void OnReconnectedToServer();
    void IsDisconnectedFromInternet(bool IsDataConnectionOn);
    void IsConnectedToInternet(int64_t lag);
    void ValidateApp();
    void CheckForMaintenanceAndUpdate();
    void OnSuccessResponseMaintenance(const MaintenanceUpdateModel& maintenanceUpdateModel);
    void CheckForUpdate(const std::optional<UpdateModel>& updateModel);
    void IsAlreadyLogin();

    // A version text as a 32-bit number with a dot for decimals, whatever the culture; a text
    // that is no decimal number is logged and gives nothing.
    static std::optional<float> ParseVersion(std::optional<std::string_view> text);
    // The release's version for the running platform: Android (and the desktop editor) read
    // the Android one, iOS the iOS one, other platforms have none.
    static std::optional<std::string> ReleaseVersionForPlatform(const std::optional<UpdateModel>& release);
    // True only when both texts parse and the release is newer than the running version.
    static bool IsNewerRelease(std::optional<std::string_view> releaseVersion);
    // The app's page in the store at `webAddress` (StoreWebAddress when not given); empty
    // without an address.
    static std::string StorePageAddress();
    static std::string StorePageAddress(const std::string& webAddress);

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void OnMaintenanceConfirmed(const std::optional<MaintenanceModel>& maintenance,
                                const std::optional<UpdateModel>& release);
    void OpenStorePage();

    engine::Subscriptions m_subscriptions;
};

// A reduced start-up screen: shows the version, authorizes and offers the self-update, and
// nothing else (no preferences, no registration, no scene change).
class Demo : public engine::Component {
    ENGINE_COMPONENT(Demo)

public:
    engine::Ref<engine::Text> TxtAppVersion;
    engine::Ref<engine::Image> ImgLogo;
    engine::Ref<DialogAutoUpdateController> DialogAutoUpdate;

    void IsConnectedToInternet(int64_t lag);
    void IsDisconnectedFromInternet(bool IsDataConnectionOn);
    void CheckForMaintenanceAndUpdate();
    void OnSuccessResponseMaintenance(const MaintenanceUpdateModel& maintenanceUpdateModel);
    void CheckForUpdate(const std::optional<UpdateModel>& updateModel);

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    engine::Subscriptions m_subscriptions;
};
