#pragma once
#include <memory>

#include "engine/image/Forward.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A sprite drawn in its rectangle, tinted by `color`. With no sprite it is a plain
// rectangle of that colour. A Filled image shows fillAmount of itself, by fillMethod.
class Image : public Graphic {
    ENGINE_COMPONENT(Image)

public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    Image() = default;
    Image(const Image&) = default;

    std::shared_ptr<Sprite> sprite;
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
