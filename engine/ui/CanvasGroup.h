#pragma once
#include "engine/core/Component.h"

namespace engine {

// One opacity and two switches for an object and everything under it. Groups nest: the
// alpha of an object is the product of the enabled groups from it up to the first group
// that ignores its parents; interaction and raycasts are allowed only where every such
// group allows them.
class CanvasGroup : public Component {
    ENGINE_COMPONENT(CanvasGroup)

public:
    CanvasGroup() = default;
    CanvasGroup(const CanvasGroup&) = default;

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static float EffectiveAlpha(const GameObject* object);
    static bool AllowsInteraction(const GameObject* object);
    static bool AllowsRaycasts(const GameObject* object);
};

}  // namespace engine
