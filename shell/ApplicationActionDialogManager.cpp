/*
 * Fills, shows and hides the action dialog and routes its button clicks. InitDialog stores the two
 * actions and sets up the widgets; a click on the left or right button then hides the dialog and
 * runs the stored action, while the off and close buttons just hide it. Listeners live from
 * OnEnable to OnDisable, so each showing of the object wires the buttons afresh.
 */
#include "shell/ApplicationActionDialogManager.h"

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/DialogWidgets.h"

void ApplicationActionDialogManager::OnEnable() {
    if (BtnOff) BtnOff->onClick.AddListener({this, &ApplicationActionDialogManager::HideDialog});
    if (BtnClose) BtnClose->onClick.AddListener({this, &ApplicationActionDialogManager::HideDialog});
    if (BtnLeft) BtnLeft->onClick.AddListener({this, &ApplicationActionDialogManager::OnLeftClicked});
    if (BtnRight) BtnRight->onClick.AddListener({this, &ApplicationActionDialogManager::OnRightClicked});
}

void ApplicationActionDialogManager::OnDisable() {
    // Clears every listener on these buttons, including ones added from elsewhere. Without this,
    // each enable would add another set and one click would run its action several times.
    for (engine::Button* button : {BtnOff.Get(), BtnClose.Get(), BtnLeft.Get(), BtnRight.Get()})
        if (button) button->onClick.RemoveAllListeners();
}

void ApplicationActionDialogManager::InitDialog(const std::string& Title, const std::string& Content,
                                                bool IsEnableBtnOff, bool IsEnableBtnClose,
                                                bool IsEnableBtnLeft, const std::string& BtnLeftText,
                                                std::function<void()> OnButtonLeftClicked,
                                                bool IsEnableBtnRight, const std::string& BtnRightText,
                                                std::function<void()> OnButtonRightClicked) {
    DialogWidgets::OpenDialog(this, MainPanel);
    // The parameters hide the members of the same name, so this-> is needed to reach the stored
    // actions. Both are replaced even when empty, so no action from an earlier showing remains.
    this->OnButtonLeftClicked = std::move(OnButtonLeftClicked);
    this->OnButtonRightClicked = std::move(OnButtonRightClicked);
    if (TxtTitle) TxtTitle->text = Title;
    if (TxtContent) TxtContent->text = Content;
    DialogWidgets::SetShown(BtnOff, IsEnableBtnOff);
    DialogWidgets::SetShown(BtnClose, IsEnableBtnClose);
    DialogWidgets::SetShown(BtnLeft, IsEnableBtnLeft);
    DialogWidgets::SetShown(BtnRight, IsEnableBtnRight);
    DialogWidgets::SetButtonLabel(BtnLeft, BtnLeftText);
    DialogWidgets::SetButtonLabel(BtnRight, BtnRightText);
}

void ApplicationActionDialogManager::HideDialog() {
    DialogWidgets::CloseDialog(this, MainPanel);
}

void ApplicationActionDialogManager::OnLeftClicked() {
    // Without an action the click leaves the dialog open.
    if (!OnButtonLeftClicked) return;
    // The action may open the dialog again, so it runs on a copy after the hide.
    auto action = OnButtonLeftClicked;
    // Hiding comes first: if it came after the action, it would close a dialog that the action had
    // just opened.
    HideDialog();
    action();
}

void ApplicationActionDialogManager::OnRightClicked() {
    if (!OnButtonRightClicked) return;
    auto action = OnButtonRightClicked;
    HideDialog();
    action();
}
