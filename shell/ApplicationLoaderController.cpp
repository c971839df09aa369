/*
 * Shows and hides the loader and animates the dots behind its message. InitDialog starts the dot
 * routine and keeps its handle in CAnimateDots, through which the next InitDialog or HideDialog
 * stops it. At most one routine should write the dots at a time.
 */
#include "shell/ApplicationLoaderController.h"

#include "common/ExtensionLibrary.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/DialogWidgets.h"

void ApplicationLoaderController::InitDialog(const std::string& LoadingMessage) {
    gameObject()->SetActive(true);
    // Nothing shows the logo or the opaque background again: outside the start-up scene the
    // loader is text over the dimmed screen.
    if (engine::SceneManager::GetActiveScene().name != "Splash") {
        DialogWidgets::SetShown(ImgLogo, false);
        DialogWidgets::SetShown(ImgBackground, false);
    }
    if (TxtLoader) TxtLoader->text = LoadingMessage;
    DialogWidgets::SetShown(TxtDots, false);
    if (ExtensionLibrary::IsNullOrEmpty(LoadingMessage)) return;
    // A second message while the loader is showing restarts the dots rather than adding a second
    // routine.
    if (CAnimateDots) StopCoroutine(CAnimateDots);
    CAnimateDots = StartCoroutine(AnimateDots());
}

void ApplicationLoaderController::HideDialog() {
    if (CAnimateDots) StopCoroutine(CAnimateDots);
    CAnimateDots = {};
    gameObject()->SetActive(false);
}

engine::Routine ApplicationLoaderController::AnimateDots() {
    DialogWidgets::SetShown(TxtDots, true);
    IsStartLoadar = true;
    int count = 1;
    while (IsStartLoadar) {
        if (TxtDots) TxtDots->text = std::string(count, '.');
        // Cycles 1, 2, 3, 1: 1 % 3 + 1 is 2, and 3 % 3 + 1 is 1 again.
        count = count % 3 + 1;
        co_await engine::WaitForSeconds{0.3};
    }
}
