#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Forward.h"

// The notice dialog: a title and either a text or a remote picture, with off and close
// buttons. Shown and hidden like the action dialog.
class ApplicationNoticeDialogController : public engine::Component {
    ENGINE_COMPONENT(ApplicationNoticeDialogController)

public:
    engine::Ref<engine::Button> BtnOff;
    engine::Ref<engine::Button> BtnClose;
    engine::Ref<engine::Text> TxtTitle;
    engine::Ref<engine::Text> TxtContent;
    engine::Ref<engine::Image> ImgContent;
    engine::Ref<engine::RectTransform> MainPanel;

    // `content` is the text, or the picture's URL when IsEnableImage is set.
    void InitDialog(const std::string& Title, bool IsEnableImage, const std::string& content,
                    bool IsEnableBtnOff, bool IsEnableBtnClose);
    void HideDialog();

protected:
    void OnEnable() override;
    void OnDisable() override;
};
