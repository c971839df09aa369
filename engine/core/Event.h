#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

// A callable with value identity, so that an event can remove what was added:
// - bound from (object, member function): equal to any other delegate bound from the same
//   pair. When the object is an engine Object, a call after its destruction does nothing.
// - from a plain function pointer: equal to any delegate of the same function.
// - from a callable with an explicit key (Delegate::Keyed): equal to delegates with the same
//   key.
// - from any other callable (a lambda): equal only to copies of itself.
template <class... Args>
class Delegate {
public:
    Delegate() = default;

    template <class C, class M>
    requires std::is_member_function_pointer_v<M> && std::is_invocable_v<M, C*, Args...> Delegate(C* obj,
                                                                                                  M method)
        : m_key(std::make_shared<MemberKey<C, M>>(obj, method)) {
        if constexpr (std::is_base_of_v<Object, C>) {
            m_fn = [ref = WeakRef<C>(obj), method](Args... args) {
                if (C* target = ref.Get()) std::invoke(method, target, std::forward<Args>(args)...);
            };
        } else {
            m_fn = [obj, method](Args... args) { std::invoke(method, obj, std::forward<Args>(args)...); };
        }
    }

    Delegate(void (*fn)(Args...)) : m_fn(fn), m_key(std::make_shared<ValueKey<void (*)(Args...)>>(fn)) {}

    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Delegate> && !std::is_pointer_v<std::decay_t<F>> &&
             std::is_invocable_v<std::decay_t<F>&, Args...>) Delegate(F&& fn)
        : m_fn(std::forward<F>(fn)), m_key(std::make_shared<UniqueKey>()) {}

    template <class F>
    static Delegate Keyed(const void* key, F&& fn) {
        Delegate d;
        d.m_fn = std::forward<F>(fn);
        d.m_key = std::make_shared<ValueKey<const void*>>(key);
        return d;
    }

    void operator()(Args... args) const {
        if (m_fn) m_fn(std::forward<Args>(args)...);
    }
    explicit operator bool() const { return static_cast<bool>(m_fn); }

    bool operator==(const Delegate& other) const {
        if (m_key == other.m_key) return true;
        return m_key && other.m_key && m_key->Equals(*other.m_key);
    }

private:
    struct Key {
        virtual ~Key() = default;
        virtual bool Equals(const Key& other) const = 0;
    };
    template <class C, class M>
    struct MemberKey final : Key {
        MemberKey(C* o, M m) : obj(o), method(m) {}
        bool Equals(const Key& other) const override {
            auto* o = dynamic_cast<const MemberKey*>(&other);
            return o && o->obj == obj && o->method == method;
        }
        C* obj;
        M method;
    };
    template <class V>
    struct ValueKey final : Key {
        explicit ValueKey(V v) : value(v) {}
        bool Equals(const Key& other) const override {
            auto* o = dynamic_cast<const ValueKey*>(&other);
            return o && o->value == value;
        }
        V value;
    };
    // Equal only to itself: copies of one delegate share the key object.
    struct UniqueKey final : Key {
        bool Equals(const Key&) const override { return false; }
    };

    std::function<void(Args...)> m_fn;
    std::shared_ptr<const Key> m_key;
};

template <class... Args>
class Event;

// Keeps one delegate on one event while it lives: destroying or resetting it removes exactly
// that delegate (not another equal one), and does nothing when the event is gone already.
// Move-only; a component keeps its subscriptions in a Subscriptions, which it may be copied
// with. A raise that began before the removal still calls the delegate: the event raises a
// snapshot.
//
//     engine::Subscription listen(SignalRConnection::ReconnectedToServer, [&] { ++reconnected; });
class Subscription {
public:
    Subscription() = default;
    // Adds `handler` to `event` for the lifetime of this object.
    template <class... Args, class F>
    Subscription(Event<Args...>& event, F&& handler);
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept : m_remove(std::exchange(other.m_remove, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            m_remove = std::exchange(other.m_remove, nullptr);
        }
        return *this;
    }
    ~Subscription() { Reset(); }

    void Reset() {
        if (auto remove = std::exchange(m_remove, nullptr)) remove();
    }
    // Whether it still holds a delegate on an event (which may have died since).
    explicit operator bool() const { return static_cast<bool>(m_remove); }

private:
    template <class... Args>
    friend class Event;
    explicit Subscription(std::function<void()> remove) : m_remove(std::move(remove)) {}

    std::function<void()> m_remove;
};

// The subscriptions of one owner that end together, typically what a component adds in OnEnable
// and clears in OnDisable. A copy holds none, as a copied event does, so that Object::Instantiate
// can copy the component and the copy subscribes for itself.
//
//     m_subscriptions += ApiController::EventGetMarketList.Subscribe({this, &Board::OnMarketList});
//     m_subscriptions.Clear();
class Subscriptions {
public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions&) {}
    Subscriptions& operator=(const Subscriptions&) { return *this; }

    Subscriptions& operator+=(Subscription subscription) {
        m_list.push_back(std::move(subscription));
        return *this;
    }
    void Clear() { m_list.clear(); }
    bool empty() const { return m_list.empty(); }

private:
    std::vector<Subscription> m_list;
};

// A multicast event: Add appends (duplicates allowed), Remove takes out the last delegate equal
// to the given one (nothing when absent), Raise calls a snapshot of the list in order, so
// handlers may add or remove during a raise without affecting it. Add and Remove are safe
// from any thread: the list is copied on write and swapped in, retrying when another thread
// swapped first; the lock guards only the pointer. (std::atomic<std::shared_ptr> of GCC 12
// releases its lock with relaxed order after a load, which is a data race.)
// Copying an event gives an empty one: listeners belong to the instance they were added to,
// which is what copying a component (Object::Instantiate) needs.
//
//     static engine::Event<const std::string&> EventGetMarketList;
//     EventGetMarketList += {this, &Board::OnMarketList};
//     EventGetMarketList -= {this, &Board::OnMarketList};
//     m_subscriptions += EventGetMarketList.Subscribe({this, &Board::OnMarketList});  // ends by itself
template <class... Args>
class Event {
public:
    using DelegateType = Delegate<Args...>;

    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    void Add(DelegateType d) {
        Update([&](List& list) {
            list.push_back(d);
            return true;
        });
    }
    void Remove(const DelegateType& d) {
        Update([&](List& list) {
            for (auto it = list.rbegin(); it != list.rend(); ++it) {
                if (*it == d) {
                    list.erase(std::next(it).base());
                    return true;
                }
            }
            return false;
        });
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_list.reset();
    }

    // Adds `d` until the returned subscription is destroyed or reset.
    [[nodiscard]] Subscription Subscribe(DelegateType d) {
        // The list holds a copy of this wrapper, which only its own copies equal, so the
        // subscription takes out its own entry even when an equal delegate was added by hand.
        DelegateType own = [d = std::move(d)](Args... args) { d(std::forward<Args>(args)...); };
        Add(own);
        return Subscription([anchor = std::weak_ptr<Anchor>(EnsureAnchor()), own = std::move(own)] {
            if (auto alive = anchor.lock()) alive->event->Remove(own);
        });
    }

    Event& operator+=(DelegateType d) {
        Add(std::move(d));
        return *this;
    }
    Event& operator-=(const DelegateType& d) {
        Remove(d);
        return *this;
    }

    void Raise(Args... args) const {
        auto snapshot = Snapshot();
        if (!snapshot) return;
        for (const auto& d : *snapshot) d(args...);
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

    size_t Count() const {
        auto snapshot = Snapshot();
        return snapshot ? snapshot->size() : 0;
    }
    bool empty() const { return Count() == 0; }

private:
    using List = std::vector<DelegateType>;
    // What subscriptions hold, weakly, to find their event: it dies with the event.
    struct Anchor {
        Event* event;
    };

    std::shared_ptr<Anchor> EnsureAnchor() {
        std::lock_guard lock(m_mutex);
        if (!m_anchor) m_anchor = std::make_shared<Anchor>(Anchor{this});
        return m_anchor;
    }

    std::shared_ptr<const List> Snapshot() const {
        std::lock_guard lock(m_mutex);
        return m_list;
    }

    template <class Edit>
    void Update(Edit edit) {
        auto current = Snapshot();
        while (true) {
            auto next = current ? std::make_shared<List>(*current) : std::make_shared<List>();
            if (!edit(*next)) return;
            std::lock_guard lock(m_mutex);
            if (m_list == current) {
                m_list = std::move(next);
                return;
            }
            current = m_list;
        }
    }

    mutable std::mutex m_mutex;
    std::shared_ptr<const List> m_list;
    std::shared_ptr<Anchor> m_anchor;  // made by the first Subscribe
};

template <class... Args, class F>
Subscription::Subscription(Event<Args...>& event, F&& handler)
    : Subscription(event.Subscribe(Delegate<Args...>(std::forward<F>(handler)))) {}

}  // namespace engine
