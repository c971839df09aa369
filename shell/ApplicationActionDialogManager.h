#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Forward.h"

// The action dialog: a title, a text and up to four buttons. It carries every alert and
// confirmation of the app. Its object is active exactly while it is shown; the panel slides in
// from the left and out to the right.
class ApplicationActionDialogManager : public engine::Component {
    ENGINE_COMPONENT(ApplicationActionDialogManager)

public:
    engine::Ref<engine::Button> BtnOff;
    engine::Ref<engine::Button> BtnClose;
    engine::Ref<engine::Text> TxtTitle;
    engine::Ref<engine::Button> BtnLeft;  // its label is the text of its first child
    engine::Ref<engine::Button> BtnRight;
    engine::Ref<engine::Text> TxtContent;
    engine::Ref<engine::RectTransform> MainPanel;
    std::function<void()> OnButtonLeftClicked;
    std::function<void()> OnButtonRightClicked;

    // Shows the dialog, also while it is showing or closing: texts, buttons and actions are
    // replaced and it slides in anew. A left or right button without an action does nothing.
    void InitDialog(const std::string& Title, const std::string& Content, bool IsEnableBtnOff,
                    bool IsEnableBtnClose, bool IsEnableBtnLeft, const std::string& BtnLeftText,
                    std::function<void()> OnButtonLeftClicked, bool IsEnableBtnRight,
                    const std::string& BtnRightText, std::function<void()> OnButtonRightClicked);
    void HideDialog();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLeftClicked();
    void OnRightClicked();
};
