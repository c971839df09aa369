#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Forward.h"
#include "records/UpdateModel.h"

// The self-update dialog of a sideloaded install: downloads the release's package, shows the
// progress, saves it under the data folder and hands it to the Android package installer
// (a plain file address below API level 24, the file provider's content address from 24 on).
// Only a complete, successful transfer with a body, from an https link (or a plain http one
// where the deployment allows it), is written and installed; anything else is reported in the
// dialog and the update button works again.
//
//     DialogAutoUpdate->InitDialog(updateModel);   // shows the dialog and starts the download
class DialogAutoUpdateController : public engine::Component {
    ENGINE_COMPONENT(DialogAutoUpdateController)

public:
    static constexpr const char* kPackageFileName = "Brivane Results.apk";
    // Deployment setting, set by the app before the scene loads: whether the package may come
    // over plain http. An https link is always fetched; a link of any other kind never is.
    static inline bool IsAllowHttp = true;

    engine::Ref<engine::Button> BtnOff;
    engine::Ref<engine::Button> BtnClose;
    engine::Ref<engine::Button> BtnUpdateNow;
    engine::Ref<engine::Text> TxtDescription;
    engine::Ref<engine::Text> TxtVersion;
    engine::Ref<engine::Text> TxtProgress;
    engine::Ref<engine::Image> Progress;
    UpdateModel data;

    void InitDialog(const UpdateModel& data);
    // Stops any download with the dialog.
    void HideDialog();
    bool installApp(const std::string& apkPath);
    bool installApp24(const std::string& apkPath);
    // Throws engine::AndroidJavaException when the level cannot be read.
    static int GetAndroidSDK();

    // "<data folder>/data/Brivane Results.apk".
    static std::string SavePath();
    // "Complete: N %", N the percentage rounded half to even.
    static std::string ProgressText(float progress);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine downLoadFromServer();
    void OnBtnUpdateNow();
    static bool IsFetchable(const std::string& link);
    void ReportDownloadFailure(const std::string& reason);
};
