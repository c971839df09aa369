#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"
#include "engine/ui/UnityEvent.h"

namespace engine {

enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    Drag,
    Drop,
    Scroll,
    UpdateSelected,
    Select,
    Deselect,
    Move,
    InitializePotentialDrag,
    BeginDrag,
    EndDrag,
    Submit,
    Cancel,
};

// Calls the entries registered for a pointer event on its object. Entries are shared
// objects, so one can be filled after it was added. The pointer delivers PointerDown,
// PointerUp and PointerClick; entries of other types are kept but never called here.
//
//     auto entry = std::make_shared<engine::EventTrigger::Entry>();
//     entry->eventID = engine::EventTriggerType::PointerDown;
//     entry->callback.AddListener([](engine::BaseEventData*) { Pressed(); });
//     trigger->triggers.push_back(entry);
class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
    ENGINE_COMPONENT(EventTrigger)

public:
    using TriggerEvent = UnityEvent<BaseEventData*>;
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        TriggerEvent callback;
    };

    EventTrigger() = default;
    // The copy gets entries of its own, for the same events, without listeners.
    EventTrigger(const EventTrigger& other);

    std::vector<std::shared_ptr<Entry>> triggers;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;

private:
    void Execute(EventTriggerType type, BaseEventData& eventData);
};

}  // namespace engine
