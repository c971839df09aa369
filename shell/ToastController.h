#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// A short message that pops in and, when asked, fades out and removes itself: 0.35 s pop,
// 3 s shown, 0.35 s fade. The manager shows clones of a template, never the template.
class ToastController : public engine::Component {
    ENGINE_COMPONENT(ToastController)

public:
    // The visual root: a text on itself or below, a canvas group on itself.
    engine::Ref<engine::GameObject> goToast;

    void Show(const std::string& ToastMessage, bool IsAutoHide);
    void Hide();
};
