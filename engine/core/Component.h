#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

namespace detail {
int NextComponentTypeId();
}

// Declares a component class to the engine: the copy Object::Instantiate makes of it (through
// its copy constructor, so fields copy as they are; Ref<T> fields are then remapped), the
// number that GetComponent<T> looks the class up by, and whether it (or a base) has an Update,
// so that the frame calls only those that do.
// Put it first in the class body; it leaves the access private, as a class body starts.
#define ENGINE_COMPONENT(Type)                                                            \
public:                                                                                   \
    using EngineComponentType = Type;                                                     \
    std::unique_ptr<::engine::Component> CloneComponent() const override {                \
        return std::make_unique<Type>(*this);                                             \
    }                                                                                     \
    int ComponentTypeId() const override {                                                \
        static const int id = ::engine::detail::NextComponentTypeId();                    \
        return id;                                                                        \
    }                                                                                     \
    bool HasUpdate() const override {                                                     \
        return !std::is_same_v<decltype(&Type::Update), void (::engine::Component::*)()>; \
    }                                                                                     \
                                                                                          \
private:

// A behaviour attached to a GameObject, which owns it. The engine calls the lifecycle methods
// in the order GameObject.h describes; all of them run on the frame thread. Create components
// with GameObject::AddComponent only.
class Component : public Object {
public:
    ~Component() override;

    const std::string& name() const override;
    void SetName(std::string name) override;

    GameObject* gameObject() const { return m_gameObject; }
    Transform* transform() const;

    // A disabled component gets no Update; OnEnable/OnDisable follow enabled && active.
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return m_enabledState; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Runs the routine's first step at once; later steps resume from the frame loop. Routines
    // stop when this component is destroyed or its object becomes inactive. On an inactive
    // object nothing starts and a default handle is returned.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine routine);
    void StopAllCoroutines();

    // Timers in game time; the first call comes on the first frame at or after `delay`, then
    // (repeating) every `period`. They keep running while the object is inactive and die with
    // the component. The returned id cancels one timer; a period of 0 or less schedules nothing
    // (an error is logged) and returns 0.
    using InvokeId = int64_t;
    InvokeId Invoke(std::function<void()> fn, double delay);
    InvokeId InvokeRepeating(std::function<void()> fn, double delay, double period);
    void CancelInvoke();
    void CancelInvoke(InvokeId id);
    bool IsInvoking() const;

    // The copy Instantiate makes, the class's number and whether it has an Update;
    // ENGINE_COMPONENT(Type) writes them.
    virtual std::unique_ptr<Component> CloneComponent() const = 0;
    virtual int ComponentTypeId() const = 0;
    virtual bool HasUpdate() const = 0;
    // ComponentTypeId, asked once.
    int typeId() const {
        if (m_typeId < 0) m_typeId = ComponentTypeId();
        return m_typeId;
    }

protected:
    Component();
    Component(const Component& other);
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnTransformParentChanged() {}

private:
    friend class World;
    friend class GameObject;
    friend class RefBase;
    friend struct WorldInternals;

    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_enabledState = false;  // OnEnable called and OnDisable not yet
    bool m_started = false;
    bool m_destroyQueued = false;    // its destruction takes effect at the end of this frame
    bool m_destroyNotified = false;  // its destruction has begun: nothing new starts
    mutable int m_typeId = -1;
    std::vector<RefBase*> m_refs;
};

// `component` as a T, or nullptr. For component classes the answer is found once per concrete
// class (by dynamic_cast) and then looked up, as lookups run over every object each frame.
template <class T>
T* ComponentCast(Component* component) {
    if constexpr (std::is_base_of_v<Component, T>) {
        if (!component) return nullptr;
        static std::vector<signed char> known;  // by type id: 0 not asked yet, 1 a T, -1 not
        const auto id = static_cast<size_t>(component->typeId());
        if (id >= known.size()) known.resize(id + 1, 0);
        signed char& is = known[id];
        if (is == 0) is = dynamic_cast<T*>(component) ? 1 : -1;
        return is > 0 ? static_cast<T*>(component) : nullptr;
    } else {
        return dynamic_cast<T*>(component);
    }
}
template <class T>
const T* ComponentCast(const Component* component) {
    return ComponentCast<T>(const_cast<Component*>(component));
}

}  // namespace engine

// The component templates above need the complete GameObject.
#include "engine/core/GameObject.h"
