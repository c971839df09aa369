#pragma once
#include <memory>

#include "engine/image/Forward.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A sprite drawn in its rectangle, tinted by `color`. With no sprite it is a plain shape of
// that colour: by `shape`, a rectangle (with rounded corners when it is the graphic of a widget
// and the shape is left Auto), a rounded rectangle or a pill (round ends; a circle when
// square). A Filled image shows fillAmount of itself, by fillMethod.
class Image : public Graphic {
    ENGINE_COMPONENT(Image)

public:
    enum class Shape { Auto, Rectangle, Rounded, Pill };
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    Image() = default;
    Image(const Image&) = default;

    std::shared_ptr<Sprite> sprite;
    Shape shape = Shape::Auto;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount);  // clamped into 0..1

private:
    float m_fillAmount = 1;
};

}  // namespace engine
