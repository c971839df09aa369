#pragma once
#include <memory>
#include <string>

#include "engine/core/Vector.h"
#include "engine/image/Texture2D.h"

namespace engine {

// A rectangle of a texture (in pixels, origin bottom-left) with a pivot given as a fraction
// of the rectangle: (0.5, 0.5) is its centre, (0, 0) its bottom-left corner.
class Sprite {
public:
    // nullptr when there is no texture or the rectangle does not lie inside it.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100);

    std::string name;

    const std::shared_ptr<Texture2D>& texture() const { return m_texture; }
    Rect rect() const { return m_rect; }
    Vector2 pivot() const { return m_pivot; }
    float pixelsPerUnit() const { return m_pixelsPerUnit; }

private:
    Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
        : m_texture(std::move(texture)), m_rect(rect), m_pivot(pivot), m_pixelsPerUnit(pixelsPerUnit) {}

    std::shared_ptr<Texture2D> m_texture;
    Rect m_rect;
    Vector2 m_pivot;
    float m_pixelsPerUnit;
};

}  // namespace engine
