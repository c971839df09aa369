#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

// The object model. A GameObject has a name, an active flag, a Transform, components and
// children, and owns the components and children; root objects belong to a scene (or to the
// long-lived set after DontDestroyOnLoad) and are owned by the engine.
//
// Lifecycle of a component, all on the frame thread:
//   Awake        once, when it is created on an object active in the hierarchy, otherwise when
//                the object first becomes active (inside a BuildScope and during a scene load or
//                an Instantiate: after the whole build, in creation order);
//   OnEnable     right after Awake, and each time it becomes enabled and active again;
//   Start        once, in the first frame's Start phase after OnEnable, before its first Update;
//   Update       each frame while enabled and active, from the frame of its Start on;
//                neither Start nor Update runs once the object's destruction is due;
//   OnDisable    each time it stops being enabled and active, and before OnDestroy;
//   OnDestroy    once, at the end of the frame of its Destroy, if it was ever awakened.
// Activation walks the subtree parent first, each object's components in order; deactivation
// walks the same way. Every walk goes over a snapshot, so callbacks may create, reparent,
// activate or destroy objects; what they create is handled by its own calls, never skipped
// and never called twice. Deactivating an object stops the routines of its components;
// destroying also cancels their timers. Nothing is freed before the end of the frame.
//
//     auto* row = engine::GameObject::Create("Row", list->transform());
//     auto* label = row->AddComponent<Label>("-");      // Awake and OnEnable run here
//     engine::Object::Destroy(row);                      // gone at the end of this frame
class GameObject final : public Object {
public:
    // A new active object under `parent` (nullptr: a root of the active scene).
    static GameObject* Create(std::string name = "New Game Object", Transform* parent = nullptr);
    // The first active object with this name, depth first over the roots in order; a name with
    // '/' is a path from a root ("Canvas/Panel/Title"). nullptr when absent.
    static GameObject* Find(std::string_view name);

    // A number that changes whenever the shape of the object tree changes: an object created,
    // destroyed, moved, reordered, activated, deactivated or renamed; a component added,
    // removed, enabled, disabled or started. What is built from the tree's shape alone can be
    // kept while it stays the same.
    static uint64_t hierarchyVersion();

    ~GameObject() override;

    const std::string& name() const override { return m_name; }
    void SetName(std::string name) override;

    Transform* transform() const { return m_transform; }
    Scene scene() const;

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    // Constructs T with `args`. A Transform subclass replaces the object's transform, keeping
    // its local values and its place in the hierarchy.
    template <class T, class... A>
    T* AddComponent(A&&... args);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // Itself first, then its descendants depth first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Itself first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const;

    std::vector<Component*> GetAllComponents() const;
    // The same, without a copy: for walks that call no code that could add or remove one.
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    GameObject* parent() const { return m_parent; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return m_children; }

private:
    friend class World;
    friend struct WorldInternals;

    GameObject(std::string name, bool withTransform);
    Component* Attach(std::unique_ptr<Component> component);
    void ReplaceTransform(std::unique_ptr<Transform> transform);
    // Lets Ref fields find the component being constructed (see Ref.h).
    struct ConstructionGuard {
        ConstructionGuard();
        ~ConstructionGuard();
        ConstructionGuard(const ConstructionGuard&) = delete;
        ConstructionGuard& operator=(const ConstructionGuard&) = delete;
    };

    template <class T>
    void Collect(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    std::string m_name;
    bool m_activeSelf = true;
    bool m_destroyQueued = false;
    bool m_destroying = false;
    bool m_dontDestroyOnLoad = false;
    int m_sceneHandle = 0;
    GameObject* m_parent = nullptr;
    Transform* m_transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<std::unique_ptr<GameObject>> m_children;
};

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    static_assert(std::is_same_v<typename T::EngineComponentType, T>,
                  "declare the class with ENGINE_COMPONENT(T)");
    std::unique_ptr<T> component;
    {
        ConstructionGuard guard;
        component = std::make_unique<T>(std::forward<A>(args)...);
    }
    T* raw = component.get();
    if constexpr (std::is_base_of_v<Transform, T>) {
        ReplaceTransform(std::move(component));
    } else {
        Attach(std::move(component));
    }
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : m_components)
        if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components)
        if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
void GameObject::Collect(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (const auto& c : m_components) {
        if (auto* t = ComponentCast<T>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (const auto& child : m_children) {
        child->Collect(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    Collect(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    Collect(out, includeInactive, false);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->m_parent)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return m_gameObject->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return m_gameObject->GetComponentInParent<T>();
}

namespace detail {
GameObject* InstantiateObject(const GameObject* original, Transform* parent);
}

template <class T>
T* Object::Instantiate(T* original, Transform* parent) {
    if (!original) return nullptr;
    if constexpr (std::is_base_of_v<GameObject, T>) {
        return detail::InstantiateObject(original, parent);
    } else {
        static_assert(std::is_base_of_v<Component, T>,
                      "Instantiate copies a GameObject or a component's object");
        const GameObject* source = original->gameObject();
        GameObject* copy = detail::InstantiateObject(source, parent);
        if (!copy) return nullptr;
        // The copy's components sit at the same positions as the original's.
        auto originals = source->GetAllComponents();
        auto copies = copy->GetAllComponents();
        for (size_t i = 0; i < originals.size() && i < copies.size(); ++i)
            if (originals[i] == original) return static_cast<T*>(copies[i]);
        return nullptr;
    }
}

}  // namespace engine
