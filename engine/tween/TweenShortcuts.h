#pragma once
#include "engine/core/Forward.h"
#include "engine/core/Vector.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Forward.h"

namespace engine {

// Tweens of one property of one object, each playing at once with the object as its target
// (for Tweens::Kill). A null object gives an empty Tween. Once the object is destroyed the
// tween (or the sequence holding it) ends quietly, without its OnComplete.

// The local scale, to `end` on all three axes.
Tween DOScale(Transform* transform, float end, float duration);
// The world position.
Tween DOMove(Transform* transform, Vector3 end, float duration);
// The x of the anchored position.
Tween DOAnchorPosX(RectTransform* rect, float end, float duration);
// The group's alpha.
Tween DOFade(CanvasGroup* group, float end, float duration);
// The alpha of the image's colour.
Tween DOFade(Image* image, float end, float duration);

}  // namespace engine
