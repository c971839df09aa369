#pragma once
#include <functional>

#include "engine/core/Forward.h"
#include "engine/ui/Forward.h"
#include "shell/AnimationStyle.h"

// The app's animation recipes for panels and dialogs. Slides move the panel's anchored x by one
// screen width; the pop grows it from half size.
class AnimationController {
public:
    // Base duration of opening and closing, in seconds.
    static inline float Speed = 0.35f;

    // Bounces the object in from 0.9 of its size.
    static void PopDialog(engine::GameObject* dialog);
    // Kills the panel's running tweens first, so an open always starts clean. The slides call
    // OnOpen at once, before the slide; the pop calls it when its sequence starts.
    static void OpenAnimate(engine::RectTransform* transform, AnimationStyle OpenStyle,
                            std::function<void()> OnOpen = {});
    // Leaves running tweens alone; OnClose runs when the panel is out.
    static void CloseAnimate(engine::RectTransform* transform, AnimationStyle CloseStyle,
                             std::function<void()> OnClose = {});
};
