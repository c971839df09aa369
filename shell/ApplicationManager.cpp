/*
 * Acts as the app-wide front for dialogs, toasts, sharing, device facts, profile pictures and the
 * connection check. Most UI calls pass straight to components referenced by the manager, which
 * must be set. A repeating timer started in Awake launches PingNetwork, which reports through the
 * connected and disconnected events. OnEnable subscribes to scene, scale and share events and
 * OnDisable drops them. Scene changes are passed on with a scale factor, once one is known.
 */
#include "shell/ApplicationManager.h"

#include <cmath>
#include <stdexcept>

#include "common/ExtensionLibrary.h"
#include "common/ImageDownloader.h"
#include "common/Utf16.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/crypto/Hash.h"
#include "engine/device/Application.h"
#include "engine/device/Dns.h"
#include "engine/device/File.h"
#include "engine/device/LocationService.h"
#include "engine/device/NativeShare.h"
#include "engine/device/SystemInfo.h"
#include "engine/image/Resources.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/net/http/HttpRequest.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "prefs/PreferenceManager.h"
#include "records/UploadMediaModel.h"
#include "shell/ApplicationActionDialogManager.h"
#include "shell/ApplicationLoaderController.h"
#include "shell/ApplicationNoticeDialogController.h"
#include "shell/DataLoaderDialogController.h"
#include "shell/MarqueeNotificationController.h"
#include "shell/NativeShareController.h"
#include "shell/RootChecker.h"
#include "shell/ShellEvents.h"
#include "shell/ToastController.h"

// A weak reference, so the static does not keep a destroyed manager alive.
engine::WeakRef<ApplicationManager> ApplicationManager::Instance;
engine::Event<> ApplicationManager::OnApplicationForground;
engine::Event<> ApplicationManager::OnApplicationBackground;
engine::Event<float> ApplicationManager::OnSceneChanged;

namespace {

// The address is created on first use, so it can be set or read at any point of start-up, whatever
// the order of static initialisation.
std::string& ProbeAddress() {
    static std::string address;
    return address;
}

// The avatar number of a short picture name: decimal digits only, so "-1" or "ab" name none.
std::optional<size_t> AvatarNumber(std::string_view piece) {
    if (piece.empty()) return std::nullopt;
    size_t number = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
        // Builds the value digit by digit: "12" gives 1, then 1 * 10 + 2. SetImageFromUrl passes
        // pieces of at most two characters, so the number cannot overflow.
        number = number * 10 + static_cast<size_t>(c - '0');
    }
    return number;
}

}  // namespace

void ApplicationManager::Awake() {
    // The first probe comes 0.2 s after creation, then one every 2 s.
    m_probeTimer = InvokeRepeating([this] { StartInternetConnectionCheck(); }, 0.2, 2.0);
    if (!Instance) Instance = this;
    DontDestroyOnLoad(gameObject());
}

void ApplicationManager::OnEnable() {
    // Unlike Awake, this takes the instance over without a check, so the manager enabled last is
    // the current one.
    Instance = this;
    DontDestroyOnLoad(gameObject());
    if (auto* checker = GetComponent<RootChecker>()) checker->InitRootChecker();
    SetDefaultCamera();
    engine::Application::runInBackground = true;
    engine::Log::SetEnabled(false);
    // Subscriptions are collected in m_subscriptions so that OnDisable can end them together; a
    // disabled manager hears no events.
    m_subscriptions +=
        ShellEvents::ScaleRatioReceived.Subscribe({this, &ApplicationManager::OnGetScaleRatio});
    m_subscriptions +=
        engine::SceneManager::activeSceneChanged.Subscribe({this, &ApplicationManager::OnActiveSceneChanged});
    m_subscriptions += engine::NativeShare::Saved.Subscribe({this, &ApplicationManager::OnShareSaved});
}

void ApplicationManager::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    // The dialog keeps the cancel action after this call returns, so the action must not rely on
    // the manager still being there.
    engine::WeakRef<ApplicationManager> self(this);
    ShowActionDialog(
        "Alert", "Are you sure, you want to quit?", "Cancel", "Confirm",
        [self] {
            if (self) self->HideActionDialog();
        },
        [] { engine::Application::Quit(); });
}

void ApplicationManager::OnDisable() {
    // The probe timer is started only on creation, so a manager that comes back stays quiet.
    if (m_probeTimer) CancelInvoke(m_probeTimer);
    // Zero stands for no timer, so a second disable does not cancel an old handle.
    m_probeTimer = 0;
    m_subscriptions.Clear();
}

void ApplicationManager::OnApplicationPause(bool paused) {
    // Offline mode holds back both events, so listeners hear of neither the pause nor the return.
    if (IsOfflineMode()) return;
    if (paused)
        OnApplicationBackground.Raise();
    else
        OnApplicationForground.Raise();
}

void ApplicationManager::SetProbeURL(std::string url) {
    ProbeAddress() = std::move(url);
}

const std::string& ApplicationManager::ProbeURL() {
    return ProbeAddress();
}

void ApplicationManager::ShowLoader(const std::string& msg) {
    ApplicationLoader->InitDialog(msg);
}

void ApplicationManager::HideLoader() {
    ApplicationLoader->HideDialog();
}

void ApplicationManager::ShowDataLoader() {
    DataLoaderDialog->Show();
}

void ApplicationManager::HideDataLoader() {
    DataLoaderDialog->Hide();
}

void ApplicationManager::ShowActionDialog(const std::string& Title, const std::string& Content,
                                          bool IsEnableBtnOff, bool IsEnableBtnClose, bool IsEnableBtnLeft,
                                          const std::string& BtnLeftText, Callback OnButtonLeftClicked,
                                          bool IsEnableBtnRight, const std::string& BtnRightText,
                                          Callback OnButtonRightClicked) {
    ApplicationActionDialog->InitDialog(Title, Content, IsEnableBtnOff, IsEnableBtnClose, IsEnableBtnLeft,
                                        BtnLeftText, std::move(OnButtonLeftClicked), IsEnableBtnRight,
                                        BtnRightText, std::move(OnButtonRightClicked));
}

// The confirmation form: cancel on the left, confirm on the right, with the off and close buttons
// hidden. Each action runs after the dialog has hidden itself.
void ApplicationManager::ShowActionDialog(const std::string& Title, const std::string& Content,
                                          const std::string& BtnCancelText, const std::string& BtnConfirmText,
                                          Callback OnClickCancel, Callback OnClickConfirm) {
    ApplicationActionDialog->InitDialog(Title, Content, false, false, true, BtnCancelText,
                                        std::move(OnClickCancel), true, BtnConfirmText,
                                        std::move(OnClickConfirm));
}

void ApplicationManager::HideActionDialog() {
    ApplicationActionDialog->HideDialog();
}

void ApplicationManager::ShowNoticeDialog(const std::string& Title, bool IsEnableImage,
                                          const std::string& content, bool IsEnableBtnOff,
                                          bool IsEnableBtnClose) {
    ApplicationNoticeDialog->InitDialog(Title, IsEnableImage, content, IsEnableBtnOff, IsEnableBtnClose);
}

void ApplicationManager::HideNoticeDialog() {
    ApplicationNoticeDialog->HideDialog();
}

void ApplicationManager::ShowMarquee(const std::string& message) {
    // Resets what an earlier message left before the new one starts.
    Marquee->ResetMarquee();
    Marquee->ShowMarquee(message);
}

void ApplicationManager::ShowToast(const std::string& Message, bool IsAutoHide) {
    // Removing the earlier toasts first keeps a single toast on screen.
    ClearToasts();
    // Toast serves as the template. The copy goes under the same parent, to share its place in the
    // canvas, and is activated separately in case the template is inactive.
    ToastController* clone = Instantiate(Toast.Get(), Toast->transform()->parent());
    clone->gameObject()->SetActive(true);
    // Remembered so that the next ShowToast can remove it.
    ToastObjectList.push_back(clone->gameObject());
    clone->Show(Message, IsAutoHide);
}

void ApplicationManager::ShareScreenshot(const std::string& title, const std::string& subject,
                                         const std::string& text) {
    ShareComponent->ShareScreenshot(title, subject, text);
}

void ApplicationManager::ShareImage(const std::string& title, const std::string& subject,
                                    const std::string& text, const std::string& imageName) {
    ShareComponent->ShareImage(title, subject, text, imageName);
}

void ApplicationManager::ShareTextContent(const std::string& title, const std::string& subject,
                                          const std::string& text) {
    ShareComponent->ShareTextContent(title, subject, text);
}

std::string ApplicationManager::GetDeviceType() {
    return engine::ToString(engine::Application::platform());
}

std::string ApplicationManager::GetDeviceId() {
    return engine::SystemInfo::deviceUniqueIdentifier();
}

engine::LocationInfo ApplicationManager::GetLocation() {
    return engine::LocationService::lastData();
}

std::string ApplicationManager::GetAppVersion(bool IsBetaRealease) {
    const std::string version = engine::Application::version();
    return IsBetaRealease ? "Pre-Release BETA \nVersion " + version : "Version " + version;
}

bool ApplicationManager::GetInternetStatus() {
    // Asks the device only whether it has a network. Whether a server answers is what PingNetwork
    // finds out.
    return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

std::string ApplicationManager::GetLocalIPAddress() {
    // The first IPv4 address wins. A failed lookup is treated as an empty list, so it ends in the
    // same exception as a host without IPv4; callers must be ready for the throw.
    for (const auto& address : engine::Dns::GetHostAddresses(engine::Dns::GetHostName()).ValueOr({}))
        if (address.family == engine::AddressFamily::InterNetwork) return address.ToString();
    throw std::runtime_error("No network adapters with an IPv4 address in the system!");
}

engine::DateTime ApplicationManager::UtcToLocalTimeZone(const std::string& dateString) {
    // Parsing follows the device's culture, so a text such as "03/04/2024" can mean March or April
    // depending on the settings. Text that does not parse throws.
    auto parsed = engine::DateTime::TryParse(dateString, engine::CultureInfo::CurrentCulture());
    if (!parsed)
        throw std::invalid_argument("String '" + dateString + "' was not recognized as a valid DateTime.");
    // Marking the value as UTC changes no digits; it makes ToLocalTime apply the offset. 10:00
    // becomes 12:00 on a device at UTC+2.
    return engine::DateTime::SpecifyKind(*parsed, engine::DateTimeKind::Utc).ToLocalTime();
}

// Resamples the picture to a height of 480 and keeps its proportions. Smaller pictures are
// enlarged in the same way. The source must have a height above zero, as it is a divisor.
std::shared_ptr<engine::Texture2D> ApplicationManager::ScaleTexture(const engine::Texture2D& texture) {
    constexpr int height = 480;
    const float sourceWidth = static_cast<float>(texture.width());
    const float sourceHeight = static_cast<float>(texture.height());
    // A 1200 by 960 source gives 480 / 960 * 1200, a width of 600.
    const int width = static_cast<int>(std::floor(static_cast<float>(height) / sourceHeight * sourceWidth));
    auto result = std::make_shared<engine::Texture2D>(width, height, texture.format(), true);
    std::vector<engine::Color> pixels(static_cast<size_t>(width) * height);
    // The source size cancels out, leaving one step of 1 / width and 1 / height in the 0 to 1
    // texture coordinates: 1/600 across and 1/480 down in that example.
    const float stepU = 1.0f / sourceWidth * (sourceWidth / static_cast<float>(width));
    const float stepV = 1.0f / sourceHeight * (sourceHeight / static_cast<float>(height));
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Pixels are stored row by row, so at width 600 index 1201 is x 1, y 2.
        const auto x = static_cast<float>(i % static_cast<size_t>(width));
        const auto y = static_cast<float>(i / static_cast<size_t>(width));
        pixels[i] = texture.GetPixelBilinear(stepU * x, stepV * y);
    }
    result->SetPixels(pixels);
    // SetPixels changes the texture's own copy of the pixels; Apply makes the change take effect
    // for drawing.
    result->Apply();
    return result;
}

// The arguments are taken by value because the routine goes on after the caller's own strings may
// be gone.
engine::Routine ApplicationManager::UploadSocialProfile(std::string ImageURL, std::string UserId,
                                                        Callback OnResponsePicUploaded) {
    engine::Log::Info("UploadFacebookProfile:::ImageURL::" + ImageURL + ":::UserId:::" + UserId);
    auto request = ImageDownloader::ImageRequest(ImageURL, true);
    co_await request->SendWebRequest();
    // A failed download, or a reply that holds no picture, ends the routine without the callback,
    // so callers cannot count on being called back.
    if (request->result() != engine::HttpRequest::Result::Success || !request->texture()) {
        engine::Log::Info("WWW ERROR " + request->error());
        co_return;
    }
    // The picture is prepared for an upload that no endpoint takes yet; callers rely only on
    // the callback after a successful download.
    UploadMediaModel media;
    media.Pic = engine::Convert::ToBase64String(ScaleTexture(*request->texture())->EncodeToJPG());
    // Lets the request and its downloaded picture go before the callback runs.
    request.reset();
    if (OnResponsePicUploaded) OnResponsePicUploaded();
}

bool ApplicationManager::IsOfflineMode() {
    return s_isOfflineMode;
}

void ApplicationManager::SetOfflineMode(bool value) {
    s_isOfflineMode = value;
    engine::Log::Info(ExtensionLibrary::ToCustomFormatString("PhotonNetwork.offlineMode::::True",
                                                             ExtensionLibrary::CustomColors::RED,
                                                             ExtensionLibrary::CustomTextSize::TEN));
}

void ApplicationManager::SetOnlineMode() {
    s_isOfflineMode = false;
}

std::shared_ptr<engine::Sprite> ApplicationManager::GetDefaultImage() {
    return engine::Resources::Load<engine::Sprite>("User/default_user");
}

const std::vector<std::shared_ptr<engine::Sprite>>& ApplicationManager::GetAvtarImages() {
    // The set is loaded on first use and kept. An empty result is not remembered as final, so the
    // next call tries again.
    if (DefaultAvtars.empty())
        DefaultAvtars = engine::Resources::LoadAll<engine::Sprite>("User/default_avtar");
    return DefaultAvtars;
}

// Shows a picture in one of two ways, chosen by the length of the name before its first dot. Up to
// two characters are read as the number of a built-in avatar; a longer name is downloaded from the
// remote picture folder.
void ApplicationManager::SetImageFromUrl(engine::Image* ImgProfilePic, const std::string& picUrl) {
    GetAvtarImages();
    // The folder address is put together once and then reused. While no contact data is stored it
    // stays empty, and each call looks again.
    if (ImageRemotePath.empty()) {
        if (auto contact = PreferenceManager::GetContactUsData())
            ImageRemotePath = contact->BaseUrl.value_or("") + contact->PPPath.value_or("");
    }
    // The check comes after the caches are filled, so a call with a null image still prepares them
    // for later calls.
    if (!ImgProfilePic) return;
    // "7.png" gives "7". Without a dot, find returns npos and substr takes the whole name.
    const std::string_view piece =
        Orvel::Library::Utf16::Trim(std::string_view(picUrl).substr(0, picUrl.find('.')));
    if (Orvel::Library::Utf16::Length(piece) > 2) {
        // The download uses the full picUrl with its extension; the trimmed piece only decides
        // which way to go.
        ImageDownloader::get()
            ->load(ImageRemotePath + picUrl)
            ->setCached(true)
            ->into(ImgProfilePic)
            ->setCached(true)
            ->setFadeTime(0.05f)
            ->start();
        return;
    }
    // A piece that names no avatar (past the end, negative, not a number) shows the default.
    auto number = AvatarNumber(piece);
    // With ten avatars, "07.png" shows index 7 while "12.png" is past the end and shows the
    // default.
    ImgProfilePic->sprite =
        number && *number < DefaultAvtars.size() ? DefaultAvtars[*number] : GetDefaultImage();
}

void ApplicationManager::SetDefaultCamera() {
    // The engine's canvases are screen-space overlays without cameras, so there is no world
    // camera to give the manager's canvas.
}

// Runs on each timer tick and keeps the handle of the newest probe for StopCalculatingNetworkLag.
void ApplicationManager::StartInternetConnectionCheck() {
    CNetworkLag = StartCoroutine(PingNetwork());
}

// Makes one check and raises one event: connected with the lag, or disconnected with a flag. The
// flag is false when the device has no network and no request was sent, and true when there is a
// network but the probe failed.
engine::Routine ApplicationManager::PingNetwork() {
    const auto reachability = engine::Application::internetReachability();
    if (reachability != engine::NetworkReachability::ReachableViaCarrierDataNetwork &&
        reachability != engine::NetworkReachability::ReachableViaLocalAreaNetwork) {
        engine::Log::Info("Please check your data connection");
        eventIsDisconnectedFromInternet.Raise(false);
        co_return;
    }
    // Taken just before the request, so the lag covers the whole exchange, connection set-up
    // included.
    const int64_t startTicks = engine::DateTime::Now().Ticks();
    auto request = engine::HttpRequest::Get(ProbeURL());
    request->SetTimeout(2);
    co_await request->SendWebRequest();
    // An answer with status 400 or above counts as a failure even if the transfer itself
    // succeeded.
    const bool failed =
        request->result() != engine::HttpRequest::Result::Success || request->responseCode() >= 400;
    // The result is already in failed, so the request can go before the listeners run.
    request.reset();
    if (failed) {
        eventIsDisconnectedFromInternet.Raise(true);
    } else {
        // Whole tenths of a second: 100-ns ticks divided by a million.
        const int64_t lag = (engine::DateTime::Now().Ticks() - startTicks) / 1'000'000;
        // A probe of 350 ms is 3,500,000 ticks and is reported as 3; anything under 100 ms is
        // reported as 0.
        eventIsConnectedToInternet.Raise(lag);
    }
}

// Stops the newest probe, which then raises no event. The repeating timer is not touched, so the
// next tick starts another.
void ApplicationManager::StopCalculatingNetworkLag() {
    if (CNetworkLag) StopCoroutine(CNetworkLag);
}

// Reads the stored ratio again even if one is already held, because the event says that a new one
// has come in.
void ApplicationManager::OnGetScaleRatio() {
    scaleFactor = PreferenceManager::GetScaleRatio();
    RaiseSceneChanged();
}

void ApplicationManager::ClearToasts() {
    // A toast may already have been destroyed, in which case its reference gives null and is
    // skipped.
    for (auto& toast : ToastObjectList)
        if (engine::GameObject* object = toast.Get()) Destroy(object);
    ToastObjectList.clear();
}

void ApplicationManager::OnActiveSceneChanged(engine::Scene, engine::Scene) {
    // Zero means that no ratio has been read yet, so the stored one is looked up when first
    // needed.
    if (scaleFactor == 0) scaleFactor = PreferenceManager::GetScaleRatio();
    RaiseSceneChanged();
}

void ApplicationManager::OnShareSaved(const engine::SavedShare& saved) {
    // Names the first saved file, or the text file when the share had no others. If both are
    // missing, nothing was saved and the toast shows the error instead.
    const std::string& path = saved.files.empty() ? saved.textFile : saved.files.front();
    if (path.empty()) {
        ShowToast("The share could not be saved: " + saved.error, true);
        return;
    }
    ShowToast("Saved to " + engine::Path::ForDisplay(path) +
                  (saved.copiedText ? "\nText copied to the clipboard" : ""),
              true);
}

void ApplicationManager::RaiseSceneChanged() {
    // Without a ratio the event is held back, as listeners would get a scale of zero;
    // OnGetScaleRatio raises it once the ratio arrives.
    if (!OnSceneChanged.empty() && scaleFactor != 0) OnSceneChanged.Raise(scaleFactor);
}
