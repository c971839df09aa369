/*
 * Turns an offered release into a running package installer within one coroutine: check the link,
 * poll the request once a frame, write the bytes, then start the installer through Java calls.
 * InitDialog has to store the release first, because the coroutine reads its link from the data
 * member. Download failures appear in the dialog, while failures to save or to start the installer
 * go to the log only.
 */
#include "startup/DialogAutoUpdateController.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/device/AndroidBridge.h"
#include "engine/device/AndroidJavaObject.h"
#include "engine/device/Application.h"
#include "engine/device/File.h"
#include "engine/net/http/HttpRequest.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/uri/Uri.h"
#include "shell/ApplicationManager.h"

namespace {

constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/55.0.2883.87 "
    "Safari/537.36";
constexpr const char* kPackageMimeType = "application/vnd.android.package-archive";

// Serves the log lines only; the file is written and installed under the unchanged path.
std::string WithBackslashes(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

}  // namespace

void DialogAutoUpdateController::OnEnable() {
    if (BtnOff) BtnOff->onClick.AddListener([] {});
    if (BtnClose) BtnClose->onClick.AddListener({this, &DialogAutoUpdateController::HideDialog});
    if (BtnUpdateNow) BtnUpdateNow->onClick.AddListener({this, &DialogAutoUpdateController::OnBtnUpdateNow});
}

// Undoes OnEnable, which runs again whenever the dialog is shown. Without the removal, one tap
// after a second showing would run its handler twice.
void DialogAutoUpdateController::OnDisable() {
    if (BtnOff) BtnOff->onClick.RemoveAllListeners();
    if (BtnClose) BtnClose->onClick.RemoveAllListeners();
    if (BtnUpdateNow) BtnUpdateNow->onClick.RemoveAllListeners();
}

void DialogAutoUpdateController::InitDialog(const UpdateModel& update) {
    data = update;
    // The object is made active before the coroutine starts, because the download runs only while
    // the dialog is active.
    gameObject()->SetActive(true);
    if (TxtVersion) TxtVersion->text = "Current Version: " + engine::Application::version();
    if (TxtDescription) TxtDescription->text = "Updating your app for better performance.";
    if (ApplicationManager* manager = ApplicationManager::Instance) manager->HideLoader();
    StartCoroutine(downLoadFromServer());
}

void DialogAutoUpdateController::HideDialog() {
    gameObject()->SetActive(false);
}

// Runs the download again for the release InitDialog stored. It begins at the first byte, as
// nothing of an earlier transfer is resumed.
void DialogAutoUpdateController::OnBtnUpdateNow() {
    StartCoroutine(downLoadFromServer());
    if (BtnUpdateNow) BtnUpdateNow->interactable = false;
}

// The file name is fixed, so each release overwrites the package saved before it and old ones do
// not pile up.
std::string DialogAutoUpdateController::SavePath() {
    return engine::Path::Combine(engine::Path::Combine(engine::Application::persistentDataPath(), "data"),
                                 kPackageFileName);
}

// A progress of 0.125 is 12.5 percent and shows as 12, while 0.375 is 37.5 percent and shows as
// 38.
std::string DialogAutoUpdateController::ProgressText(float progress) {
    // The default rounding mode rounds half to even.
    const float percent = std::nearbyint(progress * 100.0f);
    return "Complete: " + std::to_string(static_cast<int>(percent)) + " %";
}

engine::Routine DialogAutoUpdateController::downLoadFromServer() {
    // The release record carries no digest of the package, so the transport is all that vouches
    // for what gets installed: https, or plain http only where the deployment allows it.
    const std::string link = data.AndroidAppLink.value_or("");
    // The link is judged before a request exists, so a refused one causes no traffic and leaves an
    // earlier saved package untouched.
    if (!IsFetchable(link)) {
        ReportDownloadFailure(IsAllowHttp ? "The package link is not http or https"
                                          : "The package link is not https");
        co_return;
    }
    const std::string savePath = SavePath();
    auto request = engine::HttpRequest::Get(link);
    request->SetRequestHeader("User-Agent", kUserAgent);
    request->SendWebRequest();
    // Yielding once a frame instead of blocking keeps the dialog drawing and its close button
    // working. The loop ends on failure as well as on success, which is why the result is tested
    // after it.
    while (!request->IsDone()) {
        const float progress = request->downloadProgress();
        if (Progress) Progress->SetFillAmount(progress);
        if (TxtProgress) TxtProgress->text = ProgressText(progress);
        co_await engine::NextFrame{};
    }

    // Only a whole package may reach the installer: an error page or a cut transfer is no
    // package, and writing it would replace a good earlier download.
    if (request->result() != engine::HttpRequest::Result::Success) {
        ReportDownloadFailure(request->error());
        co_return;
    }
    const auto body = request->data();
    // A transfer can succeed and still carry nothing, and zero bytes must not overwrite the saved
    // package.
    if (body.empty()) {
        ReportDownloadFailure("The package is empty");
        co_return;
    }
    engine::Log::Info("Done downloading. Size: " + std::to_string(body.size()));

    // SavePath points into a subfolder that may not exist at the first download, so it is created
    // before the write.
    const std::string directory = engine::Path::GetDirectoryName(savePath);
    if (!engine::Directory::Exists(directory)) {
        engine::Directory::CreateDirectory(directory);
        engine::Log::Info("Created Dir");
    }

    try {
        // WriteAllBytes reports failure through its return value. Throwing it on brings it to the
        // same catch that handles an SDK level that cannot be read.
        if (auto saved = engine::File::WriteAllBytes(savePath, body); !saved)
            throw std::runtime_error(saved.Error());
        engine::Log::Info("Saved Data to: " + WithBackslashes(savePath));
        // From level 24 on, Android throws a FileUriExposedException when an app targeting that
        // level passes a file address to another app, so the newer path shares a content address
        // instead.
        if (GetAndroidSDK() >= 24)
            installApp24(savePath);
        else
            installApp(savePath);
    } catch (const std::exception& e) {
        engine::Log::Warning("Failed To Save Data to: " + WithBackslashes(savePath));
        engine::Log::Warning(std::string("Error: ") + e.what());
        engine::Log::Info("Error saving data");
    }
}

bool DialogAutoUpdateController::IsFetchable(const std::string& link) {
    const auto address = engine::Uri::TryCreateAbsolute(link);  // the scheme in lower case
    if (!address) return false;
    return address->starts_with("https://") || (IsAllowHttp && address->starts_with("http://"));
}

// Called on the early exits of the download, before anything is written. It does not end the
// coroutine itself, so the caller must return after it.
void DialogAutoUpdateController::ReportDownloadFailure(const std::string& reason) {
    engine::Log::Warning("Failed to download the update: " + reason);
    if (TxtDescription) TxtDescription->text = "Download failed: " + reason;
    if (BtnUpdateNow) BtnUpdateNow->interactable = true;
}

// VERSION is a class nested in Build, and Java's binary name for a nested class joins the two with
// a dollar sign.
int DialogAutoUpdateController::GetAndroidSDK() {
    engine::AndroidJavaClass version("android.os.Build$VERSION");
    return version.GetStatic<int>("SDK_INT");
}

// True means only that the installer activity was started; whether the package gets installed is
// decided there. A Java failure is logged and gives false.
bool DialogAutoUpdateController::installApp(const std::string& apkPath) {
    // The quit takes effect after this frame, so the hand-over below still runs.
    engine::Application::Quit();
    engine::Log::Info("Installing App");
    try {
        engine::AndroidJavaClass intentClass("android.content.Intent");
        const auto ACTION_VIEW = intentClass.GetStatic<std::string>("ACTION_VIEW");
        const int FLAG_ACTIVITY_NEW_TASK = intentClass.GetStatic<int>("FLAG_ACTIVITY_NEW_TASK");
        engine::AndroidJavaObject intent("android.content.Intent", ACTION_VIEW);

        engine::AndroidJavaObject file("java.io.File", apkPath);
        engine::AndroidJavaClass uriClass("android.net.Uri");
        const auto uri = uriClass.CallStatic<engine::AndroidJavaObject>("fromFile", file);

        // Address and type are set in one call because Android's setData and setType each clear
        // what the other has set.
        intent.Call<engine::AndroidJavaObject>("setDataAndType", uri, kPackageMimeType);
        // The installer gets a task of its own instead of joining that of this app, which is about
        // to quit.
        intent.Call<engine::AndroidJavaObject>("addFlags", FLAG_ACTIVITY_NEW_TASK);
        // Naming the class skips the choice among apps that handle the type. On a device without
        // that class, startActivity fails and the catch returns false.
        intent.Call<engine::AndroidJavaObject>("setClassName", "com.android.packageinstaller",
                                               "com.android.packageinstaller.PackageInstallerActivity");
        engine::AndroidBridge::CurrentActivity().Call("startActivity", intent);
        engine::Log::Info("Installed Succesfully");
        return true;
    } catch (const std::exception& e) {
        engine::Log::Info(e.what());
        return false;
    }
}

// Does the same hand-over with a content address. No installer class is named here, so Android
// picks the activity from the action and the package type.
bool DialogAutoUpdateController::installApp24(const std::string& apkPath) {
    engine::Application::Quit();
    engine::Log::Info("Installing App");
    try {
        const engine::AndroidJavaObject activity = engine::AndroidBridge::CurrentActivity();
        const auto context = activity.Call<engine::AndroidJavaObject>("getApplicationContext");
        // The authority must equal the one declared for the file provider in the manifest: package
        // "com.a.b" needs "com.a.b.fileprovider". The provider's configured paths must also cover
        // the folder of SavePath, or getUriForFile throws.
        const std::string authority = context.Call<std::string>("getPackageName") + ".fileprovider";

        engine::AndroidJavaClass intentClass("android.content.Intent");
        const auto ACTION_VIEW = intentClass.GetStatic<std::string>("ACTION_VIEW");
        const int FLAG_ACTIVITY_NEW_TASK = intentClass.GetStatic<int>("FLAG_ACTIVITY_NEW_TASK");
        const int FLAG_GRANT_READ_URI_PERMISSION =
            intentClass.GetStatic<int>("FLAG_GRANT_READ_URI_PERMISSION");
        engine::AndroidJavaObject intent("android.content.Intent", ACTION_VIEW);

        engine::AndroidJavaObject file("java.io.File", apkPath);
        engine::AndroidJavaClass fileProvider("androidx.core.content.FileProvider");
        const auto uri =
            fileProvider.CallStatic<engine::AndroidJavaObject>("getUriForFile", context, authority, file);

        intent.Call<engine::AndroidJavaObject>("setDataAndType", uri, kPackageMimeType);
        intent.Call<engine::AndroidJavaObject>("addFlags", FLAG_ACTIVITY_NEW_TASK);
        // A file provider is not exported, so without this grant the installer could not read the
        // address. addFlags joins the flag to the one set before instead of replacing it.
        intent.Call<engine::AndroidJavaObject>("addFlags", FLAG_GRANT_READ_URI_PERMISSION);
        activity.Call("startActivity", intent);
        engine::Log::Info("Installed Succesfully");
        return true;
    } catch (const std::exception& e) {
        engine::Log::Info(e.what());
        return false;
    }
}
