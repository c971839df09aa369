/*
 * Routes the three pointer callbacks into Execute, which invokes the entries whose eventID
 * matches, in the order they were added.
 */
#include "engine/ui/EventTrigger.h"

namespace engine {

EventTrigger::EventTrigger(const EventTrigger& other) : Component(other) {
    for (const auto& entry : other.triggers) {
        if (!entry) continue;
        auto copy = std::make_shared<Entry>();
        copy->eventID = entry->eventID;
        triggers.push_back(copy);
    }
}

void EventTrigger::OnPointerDown(PointerEventData& eventData) {
    Execute(EventTriggerType::PointerDown, eventData);
}

void EventTrigger::OnPointerUp(PointerEventData& eventData) {
    Execute(EventTriggerType::PointerUp, eventData);
}

void EventTrigger::OnPointerClick(PointerEventData& eventData) {
    Execute(EventTriggerType::PointerClick, eventData);
}

void EventTrigger::Execute(EventTriggerType type, BaseEventData& eventData) {
    // A snapshot: a callback may add entries.
    auto entries = triggers;
    // The copied shared_ptrs also keep an entry alive if its own callback removes it from
    // triggers. Null entries are skipped.
    for (const auto& entry : entries) {
        if (entry && entry->eventID == type) entry->callback.Invoke(&eventData);
    }
}

}  // namespace engine
