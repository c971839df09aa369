#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace engine {

// The base of widgets the user operates. A widget reacts only while it is interactable:
// enabled, on an active object, `interactable`, and under no group that forbids
// interaction. A widget that does not react still takes the press, as its graphic covers
// what lies under it.
class Selectable : public Component {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;

    bool IsInteractable() const;

protected:
    Selectable() = default;
    Selectable(const Selectable&) = default;
};

}  // namespace engine
