#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine {

// Stacks the active children of its object from the top down, each across the full width
// less the side padding and at its own height. It lays out once a frame after the routines
// and timers have run, as a layout pass does before drawing: rows added by a reply are in
// place by the end of the frame that brought it. A ContentSizeFitter on the same object
// then sizes the object to the stack (preferredHeight) in the same pass, as a scrolled list's
// content needs.
class VerticalLayoutGroup : public Component {
    ENGINE_COMPONENT(VerticalLayoutGroup)

public:
    VerticalLayoutGroup() = default;
    VerticalLayoutGroup(float top, float side, float spacing, float bottom = 0)
        : paddingTop(top), paddingSide(side), paddingBottom(bottom), spacing(spacing) {}
    // A copy lays out on its own once it is enabled.
    VerticalLayoutGroup(const VerticalLayoutGroup& other)
        : Component(other),
          paddingTop(other.paddingTop),
          paddingSide(other.paddingSide),
          paddingBottom(other.paddingBottom),
          spacing(other.spacing) {}

    float paddingTop = 0;
    float paddingSide = 0;
    float paddingBottom = 0;  // below the last row, in preferredHeight
    float spacing = 0;

    void SetLayout();
    // The paddings and the stacked rows with the spacing between them.
    float preferredHeight() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // What a pass depends on: the tree's shape, the rows' placements, the padding and spacing.
    struct Inputs {
        uint64_t hierarchy = 0;
        uint64_t rows = 0;
        float paddingTop = 0, paddingSide = 0, paddingBottom = 0, spacing = 0;
        bool operator==(const Inputs&) const = default;
    };
    Inputs Current() const;

    Engine::HookId m_layoutPass = 0;
    Inputs m_laidOut;  // as the last pass left them
    mutable Inputs m_measured;
    mutable float m_preferredHeight = 0;
};

}  // namespace engine
