#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/device/DeviceTypes.h"
#include "engine/device/Forward.h"
#include "engine/image/Forward.h"
#include "engine/time/DateTime.h"
#include "engine/ui/Forward.h"

class ApplicationActionDialogManager;
class ApplicationLoaderController;
class ApplicationNoticeDialogController;
class DataLoaderDialogController;
class MarqueeNotificationController;
class NativeShareController;
class ToastController;

// The app's one long-lived shell object: every screen reaches the overlays (loaders, dialogs,
// toasts, marquee), the share sheet and the device facts through `Instance`. The overlays are
// separate objects assigned to the fields below; the manager forwards to them. It also runs
// the connectivity probe and republishes pause/resume, scene changes and the service's UI
// scale ratio as its own events.
//
//     ApplicationManager::Instance->ShowLoader("Loading");
//     m_subscriptions +=
//         ApplicationManager::OnSceneChanged.Subscribe({this, &UIScaler::ApplicationManager_OnSceneChanged});
class ApplicationManager : public engine::Component {
    ENGINE_COMPONENT(ApplicationManager)

public:
    using ApplicationForground = engine::Delegate<>;
    using SceneChanged = engine::Delegate<float>;
    using DelegateIsConnectedToInternet = engine::Delegate<int64_t>;
    using DelegateIsDisconnectedFromInternet = engine::Delegate<bool>;
    using Callback = std::function<void()>;

    // The newest manager to become active; reads null once it is destroyed.
    static engine::WeakRef<ApplicationManager> Instance;

    // Assigned by the scene.
    engine::Ref<DataLoaderDialogController> DataLoaderDialog;
    engine::Ref<ApplicationActionDialogManager> ApplicationActionDialog;
    engine::Ref<ApplicationLoaderController> ApplicationLoader;
    engine::Ref<ApplicationNoticeDialogController> ApplicationNoticeDialog;
    engine::Ref<MarqueeNotificationController> Marquee;
    engine::Ref<ToastController> Toast;  // the template: only ever cloned
    engine::Ref<NativeShareController> ShareComponent;

    static engine::Event<> OnApplicationForground;
    static engine::Event<> OnApplicationBackground;
    static engine::Event<float> OnSceneChanged;

    float scaleFactor = 0;
    std::vector<engine::WeakRef<engine::GameObject>> ToastObjectList;

    engine::Event<int64_t> eventIsConnectedToInternet;
    engine::Event<bool> eventIsDisconnectedFromInternet;
    engine::Coroutine CNetworkLag;

    std::vector<std::shared_ptr<engine::Sprite>> DefaultAvtars;
    std::string ImageRemotePath;

    // The address the probe asks; a deployment setting the app sets at start.
    static void SetProbeURL(std::string url);
    static const std::string& ProbeURL();

    // Overlays and share, forwarded unchanged.
    void ShowLoader(const std::string& msg);
    void HideLoader();
    void ShowDataLoader();
    void HideDataLoader();
    void ShowActionDialog(const std::string& Title, const std::string& Content, bool IsEnableBtnOff,
                          bool IsEnableBtnClose, bool IsEnableBtnLeft, const std::string& BtnLeftText,
                          Callback OnButtonLeftClicked, bool IsEnableBtnRight,
                          const std::string& BtnRightText, Callback OnButtonRightClicked);
    void ShowActionDialog(const std::string& Title, const std::string& Content,
                          const std::string& BtnCancelText, const std::string& BtnConfirmText,
                          Callback OnClickCancel, Callback OnClickConfirm);
    void HideActionDialog();
    void ShowNoticeDialog(const std::string& Title, bool IsEnableImage, const std::string& content,
                          bool IsEnableBtnOff, bool IsEnableBtnClose);
    void HideNoticeDialog();
    void ShowMarquee(const std::string& message);
    void ShowToast(const std::string& Message, bool IsAutoHide);
    void ShareScreenshot(const std::string& title, const std::string& subject, const std::string& text);
    void ShareImage(const std::string& title, const std::string& subject, const std::string& text,
                    const std::string& imageName);
    void ShareTextContent(const std::string& title, const std::string& subject, const std::string& text);

    // Device and utility operations.
    static std::string GetDeviceType();
    static std::string GetDeviceId();
    static engine::LocationInfo GetLocation();
    static std::string GetAppVersion(bool IsBetaRealease);
    static bool GetInternetStatus();
    // Throws std::runtime_error "No network adapters with an IPv4 address in the system!".
    static std::string GetLocalIPAddress();
    // Local time of a UTC date-time text (current culture); throws std::invalid_argument when
    // the text is no date-time.
    static engine::DateTime UtcToLocalTimeZone(const std::string& dateString);
    static std::shared_ptr<engine::Texture2D> ScaleTexture(const engine::Texture2D& texture);
    // The caller starts the routine; the callback runs only after a successful download.
    static engine::Routine UploadSocialProfile(std::string ImageURL, std::string UserId,
                                               Callback OnResponsePicUploaded);

    static bool IsOfflineMode();
    static void SetOfflineMode(bool value);
    static void SetOnlineMode();

    std::shared_ptr<engine::Sprite> GetDefaultImage();
    const std::vector<std::shared_ptr<engine::Sprite>>& GetAvtarImages();
    void SetImageFromUrl(engine::Image* ImgProfilePic, const std::string& picUrl);
    void SetDefaultCamera();

    // Connectivity probe.
    void StartInternetConnectionCheck();
    engine::Routine PingNetwork();
    void StopCalculatingNetworkLag();

    // Handler of the API controller's OnGetScaleRatio.
    void OnGetScaleRatio();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

private:
    void ClearToasts();
    void OnActiveSceneChanged(engine::Scene previous, engine::Scene next);
    // The desktop's stand-in for the share sheet saved a share: a toast says where.
    void OnShareSaved(const engine::SavedShare& saved);
    void RaiseSceneChanged();

    static inline bool s_isOfflineMode = false;
    InvokeId m_probeTimer = 0;
    engine::Subscriptions m_subscriptions;
};
