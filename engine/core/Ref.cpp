#include "engine/core/Ref.h"

#include <algorithm>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

namespace detail {
// The components whose construction is in progress on this thread, innermost last; an entry is
// null until the component's base constructor has run.
thread_local std::vector<Component*> t_constructing;
}  // namespace detail

RefBase::RefBase() {
    if (!detail::t_constructing.empty() && detail::t_constructing.back()) {
        m_owner = detail::t_constructing.back();
        m_owner->m_refs.push_back(this);
    }
}

RefBase::~RefBase() {
    if (!m_owner) return;
    auto& refs = m_owner->m_refs;
    auto it = std::find(refs.rbegin(), refs.rend(), this);
    if (it != refs.rend()) refs.erase(std::next(it).base());
}

}  // namespace engine
