/*
 * Keeps a renderer's material shared until material() is called, then swaps in a private clone;
 * setting a shared material drops that clone again.
 */
#include "engine/ui/Renderer.h"

namespace engine {

// m_ownsMaterial stays false, so the copy clones before changing a material it shares with the
// original.
Renderer::Renderer(const Renderer& other) : Component(other), m_material(other.m_material) {}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    m_material = std::move(material);
    m_ownsMaterial = false;
}

Material* Renderer::material() {
    if (!m_ownsMaterial) {
        // The clone still shares the main texture, as only the pointer to it is copied.
        m_material = m_material ? std::make_shared<Material>(*m_material) : std::make_shared<Material>();
        m_ownsMaterial = true;
    }
    return m_material.get();
}

}  // namespace engine
