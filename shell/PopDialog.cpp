/*
 * Plays the pop on each enable and keeps a fitter, if present, disabled for 0.3 s.
 */
#include "shell/PopDialog.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/ContentSizeFitter.h"
#include "shell/AnimationController.h"

void PopDialog::OnEnable() {
    AnimationController::PopDialog(gameObject());
    auto* fitter = GetComponent<engine::ContentSizeFitter>();
    if (!fitter) return;
    // Weak, because the object may be destroyed before the interval ends.
    engine::WeakRef<engine::ContentSizeFitter> ref(fitter);
    engine::Tweens::Sequence()
        .OnStart([ref] {
            if (ref) ref->SetEnabled(false);
        })
        .AppendInterval(0.3f)
        .OnComplete([ref] {
            if (ref) ref->SetEnabled(true);
        });
}
