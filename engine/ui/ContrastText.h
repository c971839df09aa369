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
// A label chooses again only when one of the colours it reads changed (Graphic::colorChanged)
// or the tree's shape did, so a board of hundreds costs what blinked.
//
//     label->gameObject()->AddComponent<engine::ContrastText>()->SetBackground(badge);
class ContrastText : public Component {
    ENGINE_COMPONENT(ContrastText)

public:
    ContrastText() = default;
    // A copy follows its own background once it is enabled.
    ContrastText(const ContrastText& other)
        : Component(other), m_background(other.m_background), m_light(other.m_light), m_dark(other.m_dark) {}

    Graphic* background() const { return m_background.Get(); }
    void SetBackground(Graphic* background);
    Color light() const { return m_light; }
    Color dark() const { return m_dark; }
    void SetChoices(Color light, Color dark);

    // The colour that shows behind the label now.
    Color Behind() const;
    void Apply();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // The graphics that may show behind, nearest first: the background and its parents' plain
    // images. What shows is those down to the first opaque one, laid over black; what lies
    // deeper than a few translucent layers hardly shows.
    struct Layers {
        std::array<const Graphic*, 8> graphics{};
        size_t count = 0;
        Color Shown() const;
    };
    Layers Backdrop() const;
    friend struct ContrastLabels;

    Ref<Graphic> m_background;
    Color m_light = Color::white();
    Color m_dark = Color::black();
    // What the graphics behind are in a tree of the shape m_shape; the luminances of the two
    // colours to choose from; the last choice and what showed behind then; the label it went to.
    uint64_t m_shape = 0;
    Layers m_layers;
    bool m_measured = false, m_chosen = false;  // m_measured: the luminances are m_light's and m_dark's
    float m_lightLuminance = 0, m_darkLuminance = 0;
    Color m_behind, m_choice;
    Text* m_label = nullptr;
    bool m_due = false;  // to choose again in this frame's pass
};

}  // namespace engine
