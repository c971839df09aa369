#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

// Declares a component class to the engine: the copy Object::Instantiate makes of it (through
// its copy constructor, so fields copy as they are; Ref<T> fields are then remapped).
// Put it first in the class body; it leaves the access private, as a class body starts.
#define ENGINE_COMPONENT(Type)                                             \
public:                                                                    \
    using EngineComponentType = Type;                                      \
    std::unique_ptr<::engine::Component> CloneComponent() const override { \
        return std::make_unique<Type>(*this);                              \
    }                                                                      \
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

    // The copy Instantiate makes; ENGINE_COMPONENT(Type) writes it.
    virtual std::unique_ptr<Component> CloneComponent() const = 0;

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
    std::vector<RefBase*> m_refs;
};

}  // namespace engine

// The component templates above need the complete GameObject.
#include "engine/core/GameObject.h"
