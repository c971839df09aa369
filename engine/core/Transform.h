#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Vector.h"

namespace engine {

// The placement of a GameObject and the view of its hierarchy: every GameObject has exactly
// one, as its first component. Positions are 2D-affine: scale and a rotation about z (degrees)
// compose from the parent down; x and y Euler angles are kept for callers but do not move
// points. A subclass (RectTransform) may replace it through AddComponent<Subclass>(), which
// keeps the local values; the placement accessors are virtual for such subclasses.
class Transform : public Component {
    ENGINE_COMPONENT(Transform)

public:
    Transform() = default;
    Transform(const Transform&) = default;

    virtual Vector3 localPosition() const { return m_localPosition; }
    virtual void SetLocalPosition(Vector3 position);
    virtual Vector3 localScale() const { return m_localScale; }
    virtual void SetLocalScale(Vector3 scale);
    virtual Vector3 localEulerAngles() const { return m_localEulerAngles; }
    virtual void SetLocalEulerAngles(Vector3 angles);

    virtual Vector3 position() const;
    virtual void SetPosition(Vector3 position);
    Vector3 eulerAngles() const;  // sum of the local angles up to the root
    Vector3 lossyScale() const;
    // From this transform's local space to world space, and back.
    virtual Vector3 TransformPoint(Vector3 local) const;
    virtual Vector3 InverseTransformPoint(Vector3 world) const;

    // A number that changes whenever a placement changes anywhere: a local position, scale or
    // angle, or a RectTransform's anchors, pivot, position or size. What is worked out from
    // placements alone (a layout pass) can be kept while it stays the same.
    static uint64_t placementVersion() { return s_placementVersion; }
    // The same for the placements of this transform's children alone: what is worked out from
    // them (a layout group's rows) is kept while it and the tree's shape stay the same.
    uint64_t childPlacementVersion() const { return m_childPlacements; }

    Transform* parent() const;
    // worldPositionStays keeps the world position (and scale and angle) by adjusting the local
    // values; false keeps the local values. nullptr makes the object a root of its scene.
    // Refused with an error when `parent` is this transform or one of its descendants.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const;
    Transform* GetChild(int index) const;  // nullptr when out of range
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped into range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;  // true for itself
    // A child by name, or a descendant by a path of names separated by '/'; inactive objects
    // count. nullptr when absent.
    Transform* Find(std::string_view path) const;

protected:
    // Called after the object moved in the hierarchy, before components hear of it.
    virtual void OnParentChanged() {}
    // Assigns a placement field, counting a change (here and in the parent's children).
    template <class T>
    void Place(T& field, const T& value) {
        if (field == value) return;
        field = value;
        ++s_placementVersion;
        if (Transform* up = parent()) ++up->m_childPlacements;
    }

    Vector3 m_localPosition;
    Vector3 m_localScale = Vector3::one();
    Vector3 m_localEulerAngles;

private:
    friend class GameObject;
    static inline uint64_t s_placementVersion = 1;
    uint64_t m_childPlacements = 0;
};

}  // namespace engine
