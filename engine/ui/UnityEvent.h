#pragma once
#include <cstddef>

#include "engine/core/Event.h"

namespace engine {

// The listener list of a widget (a button's onClick, a toggle's onValueChanged). Listeners
// are Delegates, so one bound from (object, member function) can be removed again. A copy of
// a widget starts with no listeners: they belong to the code that added them, not to the
// widget's state.
//
//     button->onClick.AddListener({this, &Dialog::Close});
//     button->onClick.RemoveAllListeners();
template <class... Args>
class UnityEvent {
public:
    using Listener = Delegate<Args...>;

    void AddListener(Listener listener) { m_event.Add(std::move(listener)); }
    // Removes every listener equal to this one.
    void RemoveListener(const Listener& listener) {
        size_t count;
        do {
            count = m_event.Count();
            m_event.Remove(listener);
        } while (m_event.Count() < count);
    }
    void RemoveAllListeners() { m_event.Clear(); }
    // Calls the listeners present when it starts, in the order they were added.
    void Invoke(Args... args) const { m_event.Raise(args...); }
    size_t GetListenerCount() const { return m_event.Count(); }

private:
    Event<Args...> m_event;
};

}  // namespace engine
