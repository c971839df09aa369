#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/ui/Material.h"

namespace engine {

// Draws its object (a 3D quad, say) with a material. sharedMaterial may be shared by many
// renderers; material() gives this renderer a copy of its own on first use, so that changing
// it changes only this renderer. A copy of the renderer draws with what the original draws
// with, and makes its own copy on first use too.
class Renderer : public Component {
    ENGINE_COMPONENT(Renderer)

public:
    Renderer() = default;
    Renderer(const Renderer& other);

    std::shared_ptr<Material> sharedMaterial() const { return m_material; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    Material* material();

private:
    std::shared_ptr<Material> m_material;
    bool m_ownsMaterial = false;
};

}  // namespace engine
