/*
 * Builds property tweens for engine objects from a small getter and setter per property. Each
 * shortcut calls Play(), which adds a weak reference and a liveness test and hands everything to
 * PlayProperty. For a tween with a length, the getter runs once, at the first step, and the setter
 * on each step.
 */
#include "engine/tween/TweenShortcuts.h"

#include "engine/core/GameObject.h"
#include "engine/tween/PropertyTween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Plays a tween of `T` read and written through `get` and `set` on a live `object`.
template <class T, class C, class Get, class Set>
Tween Play(C* object, T end, float duration, Get get, Set set) {
    if (!object) return {};
    // The getter and setter lambdas dereference Get() unchecked, so PropertyTween must ask the
    // third lambda, the liveness test, before it reads or writes.
    WeakRef<C> ref(object);
    return detail::PlayProperty<T>([ref, get] { return get(*ref.Get()); },
                                   [ref, set](const T& value) { set(*ref.Get(), value); },
                                   [ref] { return ref.Get() != nullptr; }, end, duration, object);
}

}  // namespace

Tween DOScale(Transform* transform, float end, float duration) {
    return Play<Vector3>(
        transform, Vector3(end, end, end), duration, [](Transform& t) { return t.localScale(); },
        [](Transform& t, const Vector3& v) { t.SetLocalScale(v); });
}

Tween DOMove(Transform* transform, Vector3 end, float duration) {
    return Play<Vector3>(
        transform, end, duration, [](Transform& t) { return t.position(); },
        [](Transform& t, const Vector3& v) { t.SetPosition(v); });
}

Tween DOAnchorPosX(RectTransform* rect, float end, float duration) {
    return Play<float>(
        rect, end, duration, [](RectTransform& r) { return r.anchoredPosition().x; },
        [](RectTransform& r, const float& x) {
            // The y is read afresh on each step, so movement along y by other code is kept.
            r.SetAnchoredPosition({x, r.anchoredPosition().y});
        });
}

// With the default OutQuad, fading from 1 to 0 over 1 s gives 1 + (0 - 1) * 0.75 = 0.25 at 0.5 s.
Tween DOFade(CanvasGroup* group, float end, float duration) {
    return Play<float>(
        group, end, duration, [](CanvasGroup& g) { return g.alpha; },
        [](CanvasGroup& g, const float& a) { g.alpha = a; });
}

Tween DOFade(Image* image, float end, float duration) {
    return Play<float>(
        image, end, duration, [](Image& i) { return i.color().a; },
        [](Image& i, const float& a) {
            // Starting from the current colour leaves the other channels as they are now.
            Color faded = i.color();
            faded.a = a;
            i.SetColor(faded);
        });
}

}  // namespace engine
