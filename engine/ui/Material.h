#pragma once
#include <memory>
#include <string>

#include "engine/image/Color.h"
#include "engine/image/Forward.h"

namespace engine {

// What a Renderer draws with: a tint and a main texture.
class Material {
public:
    Material() = default;
    explicit Material(std::string name) : name(std::move(name)) {}

    std::string name;
    Color color = Color::white();
    std::shared_ptr<Texture2D> mainTexture;
};

}  // namespace engine
