/*
 * Builds a sprite only for a rectangle of positive size inside its texture, and gives it the
 * texture's name at that moment.
 */
#include "engine/image/Sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    if (!texture || rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
        rect.xMax() > static_cast<float>(texture->width()) ||
        rect.yMax() > static_cast<float>(texture->height()))
        return nullptr;
    // Copied before the move below empties `texture`.
    std::string name = texture->name;
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<Sprite> sprite(new Sprite(std::move(texture), rect, pivot, pixelsPerUnit));
    sprite->name = std::move(name);
    return sprite;
}

}  // namespace engine
