#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/wire/InternetState.h"
#include "records/UserProfileModel.h"
#include "startup/StartupScreen.h"

// The start-up screen of "Splash": asks the service whether this build may run, obeys a
// maintenance announcement or a newer release (self-update when sideloaded, the store page
// when installed from the store), registers the device as a guest and hands over to "Lobby".
// Every authorize reply runs the decision from the top.
class SplashController : public StartupScreen {
    ENGINE_COMPONENT(SplashController)

public:
    // Deployment settings, set by the app before the scene loads.
    // The one-time password every guest registration carries.
    static inline std::string GuestOtp = "7395";
    // The store's web address; the store page is it + "/store/apps/details?id=" + package id.
    static inline std::string StoreWebAddress;

    void OnLoginRegistrationResponse(const UserProfileModel& data);
    void LoadLobby();
    void InternetStateChange(InternetState state);
    void OnReconnectedToServer();
    void IsConnectedToInternet(int64_t lag) override;
    void ValidateApp();
    void OnSuccessResponseMaintenance(const MaintenanceUpdateModel& maintenanceUpdateModel) override;
    void CheckForUpdate(const std::optional<UpdateModel>& updateModel);
    void IsAlreadyLogin();
    // Every attempt replaces one that start-up was waiting to make by itself.
    void CheckForMaintenanceAndUpdate() override;
    // A failed "authorize-app" or "user-registration": the alert offers "Retry" beside "Ok",
    // and start-up tries again by itself after a wait that doubles from 2 s up to 30 s.
    void OnStartUpFailed(const std::string& message);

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
    void Authorize(bool byItself);
    void CancelRetry();
    void OnMaintenanceConfirmed(const std::optional<MaintenanceModel>& maintenance,
                                const std::optional<UpdateModel>& release);
    void OpenStorePage();

    int m_failedStarts = 0;   // since the screen became active
    InvokeId m_retry = 0;     // the attempt start-up makes by itself, while one is waiting
    bool m_byItself = false;  // whether the attempt under way is one start-up made by itself
};
