/*
 * Null-tolerant helpers for the overlays' widgets, plus the shared opening and closing of dialogs.
 * The dialog itself must not be null, but its panel may be: then the object is switched on or off
 * directly, without animation.
 */
#include "shell/DialogWidgets.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/AnimationController.h"

namespace DialogWidgets {

void SetShown(engine::Component* widget, bool shown) {
    if (widget) widget->gameObject()->SetActive(shown);
}

void SetButtonLabel(engine::Component* button, const std::string& label) {
    if (!button) return;
    engine::Transform* child = button->transform()->GetChild(0);
    if (auto* text = child ? child->GetComponent<engine::Text>() : nullptr) text->text = label;
}

void OpenDialog(engine::Component* dialog, engine::RectTransform* panel) {
    // The callback holds the object weakly, so it does nothing if the dialog has been destroyed by
    // the time it runs.
    engine::WeakRef<engine::GameObject> object(dialog->gameObject());
    AnimationController::OpenAnimate(panel, AnimationStyle::LeftSlide, [object] {
        if (object) object->SetActive(true);
    });
    // Without a panel there is nothing to slide, but the dialog still shows.
    if (!panel) dialog->gameObject()->SetActive(true);
}

void CloseDialog(engine::Component* dialog, engine::RectTransform* panel) {
    engine::WeakRef<engine::GameObject> object(dialog->gameObject());
    // Deactivation is handed to the animation as its callback, because hiding the object at once
    // would hide the slide as well.
    auto close = [object] {
        if (object) object->SetActive(false);
    };
    if (panel)
        AnimationController::CloseAnimate(panel, AnimationStyle::RightSlide, close);
    else
        close();
}

}  // namespace DialogWidgets
