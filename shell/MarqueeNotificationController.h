#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Forward.h"

// A one-line strip in which a notice scrolls across three times before the strip hides:
// 0.1 s for the layout to size the text, then three passes of a 0.5 s pause and a 10 s move
// to the destination marker.
class MarqueeNotificationController : public engine::Component {
    ENGINE_COMPONENT(MarqueeNotificationController)

public:
    engine::Ref<engine::Text> TxtNotification;  // sized to its content by a fitter
    engine::Ref<engine::RectTransform> MarqueeDestination;
    engine::Sequence sequence;
    engine::Coroutine CStartMarquee;

    void ShowMarquee(const std::string& message);
    // Stops everything (the running scroll ends without its completion) and hides the strip.
    void ResetMarquee();

private:
    engine::Routine StartMarquee();
    void PlaceText();
};
