/*
 * Scrolls a message across the strip with a coroutine followed by a tween sequence. ShowMarquee
 * sets the text and starts StartMarquee, which waits, places the text and builds the looping move.
 * When the last loop completes, ResetMarquee clears up and hides the strip.
 */
#include "shell/MarqueeNotificationController.h"

#include "engine/tween/TweenShortcuts.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

void MarqueeNotificationController::ShowMarquee(const std::string& message) {
    gameObject()->SetActive(true);
    if (TxtNotification) TxtNotification->text = message;
    // Cancels a start still in its 0.1 s wait, so two quick messages do not both build a sequence.
    if (CStartMarquee) StopCoroutine(CStartMarquee);
    CStartMarquee = StartCoroutine(StartMarquee());
}

void MarqueeNotificationController::ResetMarquee() {
    if (TxtNotification) {
        // Hidden here so that the next message stays unseen until StartMarquee has placed it.
        TxtNotification->gameObject()->SetActive(false);
        if (auto* fitter = TxtNotification->GetComponent<engine::ContentSizeFitter>())
            fitter->SetEnabled(true);
    }
    if (sequence.IsActive()) sequence.Kill(false);
    if (CStartMarquee) StopCoroutine(CStartMarquee);
    CStartMarquee = {};
    gameObject()->SetActive(false);
}

engine::Routine MarqueeNotificationController::StartMarquee() {
    co_await engine::WaitForSeconds{0.1};
    if (!TxtNotification || !MarqueeDestination) co_return;
    PlaceText();
    TxtNotification->gameObject()->SetActive(true);

    auto* text = TxtNotification->rectTransform();
    // Read once: moving the marker later does not redirect a scroll already built. A full run
    // takes 0.1 + 3 × (0.5 + 10) = 31.6 s.
    const engine::Vector3 destination = MarqueeDestination->position();
    engine::WeakRef<MarqueeNotificationController> self(this);
    sequence = engine::Tweens::Sequence();
    sequence
        .OnStart([self] {
            if (self) self->PlaceText();
        })
        .AppendInterval(0.5f)
        .Append(engine::DOMove(text, destination, 10).SetEase(engine::Ease::Linear))
        .SetLoops(3, engine::LoopType::Restart)
        .OnComplete([self] {
            if (self) self->ResetMarquee();
        });
}

void MarqueeNotificationController::PlaceText() {
    if (!TxtNotification) return;
    auto* text = TxtNotification->rectTransform();
    // The strip is hidden while the message changes, so its fitter may not have run yet.
    if (auto* fitter = TxtNotification->GetComponent<engine::ContentSizeFitter>())
        fitter->SetLayoutHorizontal();
    // With the pivot on the right edge, a text 300 wide gets x = 400, so its left edge starts 100
    // past the anchor whatever its length. The move also carries the pivot, so each pass ends with
    // the right edge on the marker.
    text->SetPivot({1, 0.5f});
    text->SetAnchoredPosition({text->rect().width + 100, 0});
}
