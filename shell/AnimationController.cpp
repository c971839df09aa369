/*
 * Starts the tweens that bring panels and dialogs in and take them out. The functions return at
 * once; the movement and the later callbacks run from the tween engine. Callbacks that touch a
 * panel hold it through a weak reference, since it may be destroyed while a tween is pending.
 * Opening also undoes what an earlier close left behind: faded image, reduced scale or shifted
 * position.
 */
#include "shell/AnimationController.h"

#include "engine/core/GameObject.h"
#include "engine/device/Screen.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

float ScreenWidth() {
    return static_cast<float>(engine::Screen::width());
}

void Call(const std::function<void()>& callback) {
    // Calling an empty std::function would throw, and both open and close callbacks are optional.
    if (callback) callback();
}

}  // namespace

void AnimationController::PopDialog(engine::GameObject* dialog) {
    if (!dialog) return;
    engine::WeakRef<engine::Transform> transform(dialog->transform());
    engine::Tweens::Sequence()
        .OnStart([transform] {
            if (transform) transform->SetLocalScale(engine::Vector3(0.9f, 0.9f, 0.9f));
        })
        .Append(engine::DOScale(transform, 1, 0.35f).SetEase(engine::Ease::OutBounce));
}

void AnimationController::OpenAnimate(engine::RectTransform* transform, AnimationStyle OpenStyle,
                                      std::function<void()> OnOpen) {
    if (!transform) return;
    // A pop close leaves the image at 0.2 alpha, so opening brings it back to full with a
    // zero-length fade.
    if (auto* image = transform->GetComponent<engine::Image>()) engine::DOFade(image, 1, 0);
    engine::Tweens::Kill(transform);

    const float width = ScreenWidth();
    switch (OpenStyle) {
        case AnimationStyle::RightSlide:
        case AnimationStyle::LeftSlide: {
            // A panel last closed with a pop is still at half size, which a slide would not
            // correct.
            transform->SetLocalScale(engine::Vector3(1, 1, 1));
            // The zero-length move places the panel one screen width outside: at width 1080,
            // RightSlide starts from 1080 and LeftSlide from -1080.
            engine::DOAnchorPosX(transform, OpenStyle == AnimationStyle::RightSlide ? width : -width, 0);
            Call(OnOpen);
            engine::DOAnchorPosX(transform, 0, Speed).SetEase(engine::Ease::OutBack);
            break;
        }
        case AnimationStyle::Pop: {
            engine::WeakRef<engine::RectTransform> rect(transform);
            engine::Tweens::Sequence()
                .SetTarget(transform)
                .OnStart([rect, OnOpen = std::move(OnOpen)] {
                    if (!rect) return;
                    // Centres the panel first, because an earlier slide close may have left it off
                    // screen.
                    engine::DOAnchorPosX(rect, 0, 0);
                    rect->SetLocalScale(engine::Vector3(0.5f, 0.5f, 1));
                    Call(OnOpen);
                })
                .Append(engine::DOScale(transform, 1, Speed).SetEase(engine::Ease::OutBack));
            break;
        }
    }
}

void AnimationController::CloseAnimate(engine::RectTransform* transform, AnimationStyle CloseStyle,
                                       std::function<void()> OnClose) {
    if (!transform) return;
    const float width = ScreenWidth();
    switch (CloseStyle) {
        case AnimationStyle::Pop: {
            engine::WeakRef<engine::RectTransform> rect(transform);
            // Closes in two steps. With Speed 0.35 the panel swells to 1.05 in 0.175 s, then
            // shrinks to half size in another 0.175 s while its image fades. OnClose follows the
            // shrink; if the panel is gone after the swell, OnClose is not called.
            engine::DOScale(transform, 1.05f, Speed * 0.5f)
                .SetEase(engine::Ease::InBack)
                .OnComplete([rect, OnClose = std::move(OnClose)] {
                    if (!rect) return;
                    if (auto* image = rect->GetComponent<engine::Image>())
                        engine::DOFade(image, 0.2f, Speed / 1.5f);
                    engine::DOScale(rect, 0.5f, Speed * 0.5f).OnComplete(OnClose);
                });
            break;
        }
        case AnimationStyle::LeftSlide:
        case AnimationStyle::RightSlide:
            // The style names the side the panel leaves by, whichever side it came from.
            engine::DOAnchorPosX(transform, CloseStyle == AnimationStyle::RightSlide ? width : -width, Speed)
                .SetEase(engine::Ease::InBack)
                .OnComplete(std::move(OnClose));
            break;
    }
}
