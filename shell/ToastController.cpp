/*
 * Fills in a toast's text, resets its look and builds one tween sequence that pops it in and, for
 * auto-hide, waits, fades and destroys it.
 */
#include "shell/ToastController.h"

#include "engine/tween/TweenShortcuts.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

void ToastController::Show(const std::string& ToastMessage, bool IsAutoHide) {
    if (!goToast) return;
    if (auto* text = goToast->GetComponentInChildren<engine::Text>(true)) text->text = ToastMessage;
    goToast->SetActive(true);
    auto* group = goToast->GetComponent<engine::CanvasGroup>();
    engine::DOFade(group, 1, 0).SetEase(engine::Ease::Linear);
    goToast->transform()->SetLocalScale(engine::Vector3(0.6f, 0.6f, 0.6f));

    auto sequence = engine::Tweens::Sequence();
    sequence.Append(engine::DOScale(goToast->transform(), 1, 0.35f).SetEase(engine::Ease::OutBounce));
    // Without auto-hide the sequence ends after the pop, and the toast stays up until Hide.
    if (!IsAutoHide) return;
    sequence.AppendInterval(3);
    // Both branches take 0.35 s, so removal comes at 0.35 + 3 + 0.35 = 3.7 s either way.
    if (group)
        sequence.Append(engine::DOFade(group, 0, 0.35f).SetEase(engine::Ease::Linear));
    else
        sequence.AppendInterval(0.35f);
    engine::WeakRef<engine::GameObject> toast(goToast.Get());
    sequence.OnComplete([toast] {
        if (toast) Destroy(toast.Get());
    });
}

void ToastController::Hide() {
    if (goToast) goToast->SetActive(false);
}
