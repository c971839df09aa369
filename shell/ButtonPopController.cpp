/*
 * Tweens the object to 95% scale on press and to exactly 1 on release.
 */
#include "shell/ButtonPopController.h"

#include "engine/tween/TweenShortcuts.h"

void ButtonPopController::OnPointerDown(engine::PointerEventData&) {
    engine::DOScale(transform(), 0.95f, 0.05f);
}

void ButtonPopController::OnPointerUp(engine::PointerEventData&) {
    engine::DOScale(transform(), 1, 0.05f);
}
