/*
 * Works out world placement by recursing through the parents on each call, with nothing cached,
 * and edits the hierarchy through World, which owns the sibling lists. Local setters go through
 * Place, which counts changes; SetPosition converts into the parent's space first. On the way up a
 * point is scaled, rotated about z, then moved; the way down undoes these steps in reverse.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// A zero scale has no inverse; 0 stands in for the infinity or NaN a plain division would give.
float Divide(float a, float b) {
    return b == 0 ? 0 : a / b;
}
Vector3 Divide(Vector3 a, Vector3 b) {
    return {Divide(a.x, b.x), Divide(a.y, b.y), Divide(a.z, b.z)};
}
Vector3 Multiply(Vector3 a, Vector3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
// Positive degrees turn x towards y: (1, 0) by 90 gives (0, 1).
Vector3 RotateZ(Vector3 v, float degrees) {
    const double r = degrees * std::numbers::pi / 180.0;
    const float c = static_cast<float>(std::cos(r));
    const float s = static_cast<float>(std::sin(r));
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

void Transform::SetLocalPosition(Vector3 position) {
    Place(m_localPosition, position);
}
void Transform::SetLocalScale(Vector3 scale) {
    Place(m_localScale, scale);
}
void Transform::SetLocalEulerAngles(Vector3 angles) {
    Place(m_localEulerAngles, angles);
}

Vector3 Transform::position() const {
    Transform* p = parent();
    return p ? p->TransformPoint(localPosition()) : localPosition();
}

void Transform::SetPosition(Vector3 position) {
    Transform* p = parent();
    SetLocalPosition(p ? p->InverseTransformPoint(position) : position);
}

Vector3 Transform::eulerAngles() const {
    Transform* p = parent();
    return p ? p->eulerAngles() + localEulerAngles() : localEulerAngles();
}

// Multiplies axis by axis and leaves rotation out, so under a rotated parent with uneven scale it
// is only an approximation.
Vector3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? Multiply(p->lossyScale(), localScale()) : localScale();
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // With position (10, 0), scale 2 and angle 90, local (1, 0) becomes (2, 0), then (0, 2), then
    // (10, 2).
    Vector3 inParent = localPosition() + RotateZ(Multiply(local, localScale()), localEulerAngles().z);
    Transform* p = parent();
    return p ? p->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Transform* p = parent();
    Vector3 inParent = p ? p->InverseTransformPoint(world) : world;
    // The ancestors are undone first, then this transform's own steps: (10, 2) in the example of
    // TransformPoint gives back (1, 0).
    return Divide(RotateZ(inParent - localPosition(), -localEulerAngles().z), localScale());
}

Transform* Transform::parent() const {
    GameObject* p = gameObject()->parent();
    return p ? p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* object = gameObject();
    GameObject* newParent = parent ? parent->gameObject() : nullptr;
    if (newParent == object->parent()) return;
    // A cycle would make every walk up the parents endless. IsChildOf is true for the transform
    // itself, so this also covers parenting to itself.
    if (parent && parent->IsChildOf(this)) {
        Log::Error("Cannot make '" + parent->name() + "' the parent of '" + name() + "': it is inside it");
        return;
    }
    // Read before Reparent, since these come from the parent chain that is about to change.
    const Vector3 worldPosition = position();
    const Vector3 worldScale = lossyScale();
    const Vector3 worldAngles = eulerAngles();
    const bool wasActive = object->activeInHierarchy();
    World::Reparent(object, newParent);
    if (worldPositionStays) {
        // World scale 6 under a parent of scale 2 becomes local scale 3.
        SetLocalScale(Divide(worldScale, parent ? parent->lossyScale() : Vector3::one()));
        SetLocalEulerAngles(worldAngles - (parent ? parent->eulerAngles() : Vector3::zero()));
        SetPosition(worldPosition);
    }
    OnParentChanged();
    World::NotifyParentChanged(object);
    // Activity is inherited, so a move into or out of an inactive parent can change it without the
    // object's own flag changing.
    const bool nowActive = object->activeInHierarchy();
    if (wasActive && !nowActive) World::OnBecameInactive(object);
    if (!wasActive && nowActive) World::OnBecameActive(object);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return const_cast<Transform*>(t);
}

int Transform::childCount() const {
    return static_cast<int>(gameObject()->children().size());
}

Transform* Transform::GetChild(int index) const {
    const auto& children = gameObject()->children();
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return children[index]->transform();
}

int Transform::GetSiblingIndex() const {
    const auto& siblings = World::SiblingsOf(gameObject());
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == gameObject()) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto& siblings = World::SiblingsOf(gameObject());
    const int from = GetSiblingIndex();
    const int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    // The order of siblings decides the order of updates, so a real move must make World's cached
    // list stale.
    if (from != to) World::Changed();
    // Rotating just the span between the two places keeps the others in order: in A B C D, moving
    // index 0 to 2 gives B C A D.
    if (from < to)
        std::rotate(siblings.begin() + from, siblings.begin() + from + 1, siblings.begin() + to + 1);
    if (from > to) std::rotate(siblings.begin() + to, siblings.begin() + from, siblings.begin() + from + 1);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(World::SiblingsOf(gameObject()).size()) - 1);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    // Each pass takes one name off the path. Empty parts are skipped, so "/a//b" finds the same as
    // "a/b".
    while (!path.empty() && current) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (const auto& child : current->gameObject()->children()) {
            // The first of several children with the same name wins; the others are not tried if a
            // later part of the path is missing below it.
            if (child->name() == part) {
                next = child->transform();
                break;
            }
        }
        current = next;
    }
    // A path without a single name leaves current at this transform, which counts as not found.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

}  // namespace engine
