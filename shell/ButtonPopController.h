#pragma once
#include "engine/core/Component.h"
#include "engine/ui/EventData.h"

// Press feedback: the object shrinks a little while a pointer holds it.
class ButtonPopController : public engine::Component,
                            public engine::IPointerDownHandler,
                            public engine::IPointerUpHandler {
    ENGINE_COMPONENT(ButtonPopController)

public:
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
};
