#include "engine/ui/ContrastText.h"

#include <array>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/image/ColorUtility.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// The enabled labels, in the order they were enabled, and the one frame pass that keeps them all
// (a board has hundreds).
struct Labels {
    std::vector<ContrastText*> enabled;
    Engine::HookId pass = 0;
};

Labels& Enabled() {
    return World::Registry<Labels>();
}

}  // namespace

void ContrastText::OnEnable() {
    Apply();
    Labels& labels = Enabled();
    labels.enabled.push_back(this);
    if (labels.pass) return;
    labels.pass = Engine::AddFrameHook(FramePhase::LateUpdate, [] {
        // A copy: a label may be switched off on the way.
        const auto all = Enabled().enabled;
        for (ContrastText* label : all)
            if (label->isActiveAndEnabled()) label->Apply();
    });
}

void ContrastText::OnDisable() {
    Labels& labels = Enabled();
    std::erase(labels.enabled, this);
    if (!labels.enabled.empty() || !labels.pass) return;
    Engine::RemoveFrameHook(labels.pass);
    labels.pass = 0;
}

ContrastText::Layers ContrastText::Backdrop() const {
    Layers layers;
    const Graphic* front = background.Get();
    if (!front) return layers;
    // The parents' plain images, nearest first, until one lets nothing through; what lies
    // deeper than a few translucent layers hardly shows.
    layers.graphics[layers.count++] = front;
    for (const GameObject* o = front->gameObject()->parent();
         o && layers.graphics[layers.count - 1]->color.a < 1 && layers.count < layers.graphics.size();
         o = o->parent())
        if (const auto* image = o->GetComponent<Image>(); image && image->enabled() && !image->sprite)
            layers.graphics[layers.count++] = image;
    for (size_t i = 0; i < layers.count; ++i) layers.colors[i] = layers.graphics[i]->color;
    return layers;
}

bool ContrastText::Layers::Same() const {
    for (size_t i = 0; i < count; ++i)
        if (graphics[i]->color != colors[i]) return false;
    return true;
}

Color ContrastText::Layers::Shown() const {
    Color shown = Color::black();
    for (size_t i = count; i > 0; --i) shown = ColorUtility::Over(colors[i - 1], shown);
    shown.a = 1;
    return shown;
}

Color ContrastText::Behind() const {
    return Backdrop().Shown();
}

// Runs after every frame's routines, for every label that has one. While the tree keeps its
// shape, the graphics behind stay the same objects: the choice is made again only when one of
// their colours, or the two colours to choose from, changed.
void ContrastText::Apply() {
    const uint64_t shape = GameObject::hierarchyVersion();
    if (m_label && shape == m_shape && background.Get() == m_backdrop.graphics[0] && light == m_light &&
        dark == m_dark && m_backdrop.Same()) {
        if (m_label->color != m_choice) m_label->color = m_choice;
        return;
    }
    m_label = GetComponent<Text>();
    if (!m_label) return;
    m_shape = shape;
    m_backdrop = Backdrop();
    m_light = light;
    m_dark = dark;
    const Color behind = m_backdrop.Shown();
    m_choice = ColorUtility::ContrastRatio(light, behind) >= ColorUtility::ContrastRatio(dark, behind) ? light
                                                                                                       : dark;
    m_label->color = m_choice;
}

}  // namespace engine
