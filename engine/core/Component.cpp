/*
 * Ties a component to its object and to the engine's services. Name and transform come from the
 * owning GameObject, enabling is reported to World, and routines and timers go to RoutineScheduler
 * with this component as their owner. Without an owning object the accessors give an empty name or
 * null.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/World.h"

namespace engine {

namespace detail {
extern thread_local std::vector<Component*> t_constructing;

// Numbers follow the order in which classes first ask, so they are dense enough to index a vector
// but must not be stored between runs.
int NextComponentTypeId() {
    static int next = 0;
    return next++;
}
}  // namespace detail

Component::Component() {
    // Fills the innermost slot only while it is null, so a second component constructed meanwhile
    // does not replace the first.
    if (!detail::t_constructing.empty() && !detail::t_constructing.back())
        detail::t_constructing.back() = this;
}

// Only `enabled` is the original's; the copy's lifecycle starts from scratch.
Component::Component(const Component& other) : Component() {
    m_enabled = other.m_enabled;
}

Component::~Component() = default;

const std::string& Component::name() const {
    static const std::string none;
    return m_gameObject ? m_gameObject->name() : none;
}

void Component::SetName(std::string name) {
    if (m_gameObject) m_gameObject->SetName(std::move(name));
}

Transform* Component::transform() const {
    return m_gameObject ? m_gameObject->transform() : nullptr;
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    // Set before World is told, so whatever runs from there reads the new state.
    m_enabled = enabled;
    World::Changed();
    World::OnComponentEnabledChanged(this);
}

Coroutine Component::StartCoroutine(Routine routine) {
    return RoutineScheduler::Start(this, std::move(routine));
}

void Component::StopCoroutine(Coroutine routine) {
    RoutineScheduler::Stop(this, routine);
}

void Component::StopAllCoroutines() {
    RoutineScheduler::StopAll(this);
}

Component::InvokeId Component::Invoke(std::function<void()> fn, double delay) {
    return RoutineScheduler::AddTimer(this, std::move(fn), delay, -1);
}

Component::InvokeId Component::InvokeRepeating(std::function<void()> fn, double delay, double period) {
    // Written as a negation so that NaN is refused as well.
    if (!(period > 0)) {
        Log::Error("InvokeRepeating of '" + name() + "' needs a period above 0; nothing was scheduled");
        return 0;
    }
    return RoutineScheduler::AddTimer(this, std::move(fn), delay, period);
}

void Component::CancelInvoke() {
    RoutineScheduler::CancelTimers(this);
}

void Component::CancelInvoke(InvokeId id) {
    RoutineScheduler::CancelTimer(this, id);
}

bool Component::IsInvoking() const {
    return RoutineScheduler::HasTimers(this);
}

}  // namespace engine
