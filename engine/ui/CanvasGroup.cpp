#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

namespace engine {

namespace {

// Calls `visit` for each enabled group that applies to `object`, nearest first; stops when
// `visit` returns false or a group ignores its parents.
template <class Visit>
void ForEachGroup(const GameObject* object, Visit visit) {
    for (const GameObject* o = object; o; o = o->parent()) {
        bool last = false;
        for (auto* group : o->GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            if (!visit(*group)) return;
            last = last || group->ignoreParentGroups;
        }
        if (last) return;
    }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* object) {
    float alpha = 1;
    ForEachGroup(object, [&](const CanvasGroup& group) {
        alpha *= group.alpha;
        return true;
    });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const GameObject* object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& group) { return allowed = group.interactable; });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const GameObject* object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& group) { return allowed = group.blocksRaycasts; });
    return allowed;
}

}  // namespace engine
