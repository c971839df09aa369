#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/image/Color.h"
#include "engine/ui/Forward.h"

namespace engine {

// Keeps the label on its object readable on a graphic behind it whose colour changes (a badge
// in a market's colour, blinking): after each frame's updates and routines, before drawing, the
// label takes whichever of `light` and `dark` contrasts more with what shows there, the
// background's colour laid over the images of its parents down to an opaque one (or over
// black). Black and white always reach 4.5:1 on an opaque colour, the WCAG AA ratio for text.
//
//     label->gameObject()->AddComponent<engine::ContrastText>()->background = badge;
class ContrastText : public Component {
    ENGINE_COMPONENT(ContrastText)

public:
    ContrastText() = default;
    // A copy follows its own background once it is enabled.
    ContrastText(const ContrastText& other)
        : Component(other), background(other.background), light(other.light), dark(other.dark) {}

    Ref<Graphic> background;
    Color light = Color::white();
    Color dark = Color::black();

    // The colour that shows behind the label now.
    Color Behind() const;
    void Apply();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // The graphics whose colours make what shows behind, nearest first, with those colours.
    struct Layers {
        std::array<const Graphic*, 8> graphics{};
        std::array<Color, 8> colors{};
        size_t count = 0;
        bool Same() const;  // each still has its colour
        Color Shown() const;
    };
    Layers Backdrop() const;

    // The last choice, what it was made for (in a tree of that shape), and the label it went to.
    uint64_t m_shape = 0;
    Layers m_backdrop;
    Color m_light, m_dark, m_choice;
    Text* m_label = nullptr;
};

}  // namespace engine
