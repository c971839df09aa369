#pragma once
#include <string>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/core/Vector.h"
#include "engine/image/Color.h"
#include "engine/ui/Forward.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextViewHint.h"

// The pieces the lobby's screens are assembled from, in the units of a 1080x2340 portrait
// canvas, and their colours.
namespace UiKit {

inline constexpr engine::Vector2 kReferenceResolution{1080, 2340};

// One palette for every screen. Text on kBackground, kPanel, kRow and kRaised is white or
// kMuted; text on kAccent and kMuted (buttons, badges) is kBackground; each pair reaches WCAG
// AA (4.5:1).
inline constexpr engine::Color kBackground{0.067f, 0.094f, 0.173f, 1};
inline constexpr engine::Color kPanel{0.133f, 0.169f, 0.275f, 1};
inline constexpr engine::Color kRow{0.176f, 0.216f, 0.329f, 1};
// What opens above the rest (a drop-down list's options), a step lighter than a row.
inline constexpr engine::Color kRaised{0.235f, 0.282f, 0.416f, 1};
inline constexpr engine::Color kAccent{0.988f, 0.718f, 0.118f, 1};
inline constexpr engine::Color kMuted{0.74f, 0.78f, 0.86f, 1};
// A switch that is off: a dark track with its knob at the left; on: green, knob at the right.
inline constexpr engine::Color kSwitchOff{0.09f, 0.11f, 0.18f, 1};
inline constexpr engine::Color kSwitchOffKnob{0.58f, 0.63f, 0.72f, 1};
inline constexpr engine::Color kSwitchOn{0.16f, 0.74f, 0.42f, 1};
inline constexpr engine::Color kSwitchOnKnob{1, 1, 1, 1};
// Today's cell of a grid: the accent, faint, under white text.
inline constexpr engine::Color kToday{0.988f, 0.718f, 0.118f, 0.38f};

// The app's logo where the start-up screen and its loader both show it, so that it stays put
// when the loader goes.
inline constexpr engine::Vector2 kLogoPosition{0, 300};
inline constexpr engine::Vector2 kLogoSize{600, 600};

// Where a rectangle sits in its parent (see engine::RectTransform).
struct Placement {
    engine::Vector2 anchorMin{0.5f, 0.5f};
    engine::Vector2 anchorMax{0.5f, 0.5f};
    engine::Vector2 pivot{0.5f, 0.5f};
    engine::Vector2 position{};
    engine::Vector2 size{100, 100};
};

// The whole parent.
inline constexpr Placement kStretch{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
// A band across the parent's top, `height` tall, `top` below the parent's top edge.
Placement TopBand(float top, float height);
// The parent minus a band of `top` above and `bottom` below.
Placement Between(float top, float bottom);
// A `size` rectangle whose `pivot` corner or edge sits at `position` from the same point of the
// parent: Anchored({0, 1}, {24, -24}, {200, 100}) is 24 in from the top-left corner.
Placement Anchored(engine::Vector2 pivot, engine::Vector2 position, engine::Vector2 size);

engine::GameObject* Place(const std::string& name, engine::Transform* parent, const Placement& placement);
// The screen's root: a canvas scaled from the reference resolution.
engine::GameObject* Canvas(const std::string& name, int sortingOrder = 0);
// A coloured rectangle; `blocks` makes it catch presses (a panel over other screens).
engine::Image* Panel(const std::string& name, engine::Transform* parent, const Placement& placement,
                     engine::Color color, bool blocks = true);
engine::Text* Label(const std::string& name, engine::Transform* parent, const Placement& placement,
                    const std::string& text, int fontSize, engine::Color color = engine::Color::white(),
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter, bool bold = false);
// A button whose label is the text of its first child, "Text".
engine::Button* Button(const std::string& name, engine::Transform* parent, const Placement& placement,
                       const std::string& label, engine::Color color, int fontSize = 40);
// A drop-down list showing its choice in a "Label" child, its open list in the panel colours.
engine::Dropdown* Dropdown(const std::string& name, engine::Transform* parent, const Placement& placement);
// How the object reads in the screen's text view (see engine::TextView).
void ReadsAs(engine::GameObject* object, engine::TextViewRole role);

}  // namespace UiKit
