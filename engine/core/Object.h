#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/Forward.h"

namespace engine {

// Shared between an object and every WeakRef to it; `alive` turns false when the object is
// really destroyed (at the end of the frame of its Destroy), never earlier.
struct ObjectLife {
    bool alive = true;
};

// Base of GameObject and Component: a name, an identity and the statics that create and
// destroy objects. Objects are owned by the engine (roots), by their parent (children) or by
// their GameObject (components); app code holds plain pointers for the current frame and
// WeakRef / Ref across frames.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // A component's name is its GameObject's name.
    virtual const std::string& name() const = 0;
    virtual void SetName(std::string name) = 0;
    int64_t GetInstanceID() const { return m_instanceId; }

    // Schedules the object (a GameObject with its subtree, or one component) for destruction
    // at the end of the frame in which `delay` seconds of game time have passed. The object
    // stays usable until then, but gets no Start or Update once its destruction is due.
    static void Destroy(Object* obj, double delay = 0);
    // Keeps a root GameObject (or the object of a component) across scene loads.
    static void DontDestroyOnLoad(Object* obj);
    // Deep copy of a GameObject (or of the GameObject of a component, returning the copy's
    // matching component) under `parent` (nullptr: a root of the active scene). Local position,
    // scale and rotation are kept as they were in the original. Defined in GameObject.h.
    template <class T>
    static T* Instantiate(T* original, Transform* parent = nullptr);

    const std::shared_ptr<ObjectLife>& life() const { return m_life; }

protected:
    Object();

private:
    std::shared_ptr<ObjectLife> m_life;
    int64_t m_instanceId;
};

// A reference that reads null once its object has been destroyed. Use it to guard callbacks
// that may outlive their owner (a request whose component is gone delivers nothing).
// T may be incomplete where a WeakRef is declared, copied or read; only Reset needs it.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* obj) { Reset(obj); }
    WeakRef(T* obj, std::shared_ptr<ObjectLife> life) : m_life(std::move(life)), m_ptr(obj) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> WeakRef(const WeakRef<U>& other) { Reset(other.Get()); }

    T* Get() const { return m_life && m_life->alive ? m_ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    operator T*() const { return Get(); }
    void Reset(T* obj = nullptr) {
        m_ptr = obj;
        m_life = obj ? static_cast<const Object*>(obj)->life() : nullptr;
    }

private:
    std::shared_ptr<ObjectLife> m_life;
    T* m_ptr = nullptr;
};

}  // namespace engine
