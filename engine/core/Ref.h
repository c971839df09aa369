#pragma once
#include "engine/core/Object.h"

namespace engine {

// Type-erased side of Ref<T>, so that Instantiate can remap every reference field of a copied
// component without knowing the component's class.
class RefBase {
public:
    RefBase(const RefBase&) = delete;
    RefBase& operator=(const RefBase&) = delete;

    virtual Object* TargetObject() const = 0;
    // Points the reference at `target`, which has the same dynamic type as the current target.
    virtual void RetargetObject(Object* target) = 0;

protected:
    // Registers with the component under construction, if any (see Ref below).
    RefBase();
    ~RefBase();

private:
    Component* m_owner = nullptr;
};

// A reference field of a component: reads null once its object is destroyed (like WeakRef),
// and registers itself with the component being constructed or cloned, so that
// Object::Instantiate points references into the copied tree at the copies while references
// outside it stay as they are. Declare it as a plain member; nothing else is needed:
//
//     class ItemRow : public engine::Component { ENGINE_COMPONENT(ItemRow)
//     public: engine::Ref<engine::GameObject> Label;   // may point to a child of the row
//     };
//
// Only Refs constructed while their component is being built (members, members of member
// structs) are remapped; Refs in containers filled later are copied as they are.
template <class T>
class Ref final : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) { Set(obj); }
    Ref(const Ref& other) : RefBase(), m_ref(other.m_ref), m_object(other.m_object), m_cast(other.m_cast) {}
    Ref& operator=(const Ref& other) {
        m_ref = other.m_ref;
        m_object = other.m_object;
        m_cast = other.m_cast;
        return *this;
    }
    Ref& operator=(T* obj) {
        Set(obj);
        return *this;
    }

    T* Get() const { return m_ref.Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    operator T*() const { return Get(); }

    Object* TargetObject() const override { return m_ref.Get() ? m_object : nullptr; }
    void RetargetObject(Object* target) override {
        m_object = target;
        m_ref = WeakRef<T>(m_cast(target), target->life());
    }

private:
    void Set(T* obj) {
        m_ref.Reset(obj);
        m_object = obj;
        m_cast = [](Object* o) { return dynamic_cast<T*>(o); };
    }

    WeakRef<T> m_ref;
    // Kept beside the typed pointer so that a Ref of a class only forward-declared in the
    // owner's header can still be declared, copied and remapped.
    Object* m_object = nullptr;
    T* (*m_cast)(Object*) = nullptr;
};

}  // namespace engine
