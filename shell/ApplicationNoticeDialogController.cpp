/*
 * Fills the notice dialog's widgets and leaves the sliding and activation to DialogWidgets.
 * InitDialog opens the dialog, then sets the title, the two buttons and one of two content
 * widgets, text or picture. Both buttons lead to HideDialog, and their click listeners last only
 * while the component is enabled.
 */
#include "shell/ApplicationNoticeDialogController.h"

#include "common/ImageDownloader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/DialogWidgets.h"

void ApplicationNoticeDialogController::OnEnable() {
    if (BtnOff) BtnOff->onClick.AddListener({this, &ApplicationNoticeDialogController::HideDialog});
    if (BtnClose) BtnClose->onClick.AddListener({this, &ApplicationNoticeDialogController::HideDialog});
}

void ApplicationNoticeDialogController::OnDisable() {
    // Undoes OnEnable, so reopening the dialog does not stack up a second listener. It clears the
    // buttons' whole lists, including listeners added elsewhere.
    for (engine::Button* button : {BtnOff.Get(), BtnClose.Get()})
        if (button) button->onClick.RemoveAllListeners();
}

void ApplicationNoticeDialogController::InitDialog(const std::string& Title, bool IsEnableImage,
                                                   const std::string& content, bool IsEnableBtnOff,
                                                   bool IsEnableBtnClose) {
    DialogWidgets::OpenDialog(this, MainPanel);
    if (TxtTitle) TxtTitle->text = Title;
    if (TxtContent) TxtContent->text = content;
    DialogWidgets::SetShown(BtnOff, IsEnableBtnOff);
    DialogWidgets::SetShown(BtnClose, IsEnableBtnClose);
    // In picture mode `content` is the URL; TxtContent has received it too, so that widget must be
    // hidden below.
    if (IsEnableImage) {
        DialogWidgets::SetShown(ImgContent, true);
        ImageDownloader::get()
            ->load(content)
            ->setCached(true)
            ->into(ImgContent)
            ->setCached(true)
            ->setFadeTime(0.05f)
            ->start();
        DialogWidgets::SetShown(TxtContent, false);
    } else {
        DialogWidgets::SetShown(ImgContent, false);
        DialogWidgets::SetShown(TxtContent, true);
    }
}

void ApplicationNoticeDialogController::HideDialog() {
    DialogWidgets::CloseDialog(this, MainPanel);
}
