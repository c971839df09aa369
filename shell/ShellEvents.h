#pragma once
#include "engine/core/Event.h"

// What the layers above the shell tell it. The shell cannot name them, so it owns these events
// and they raise them under their own names: ApiController::OnGetScaleRatio is
// ScaleRatioReceived.
struct ShellEvents {
    // The service sent a UI scale ratio; it is already stored in the preferences.
    static inline engine::Event<> ScaleRatioReceived;
};
