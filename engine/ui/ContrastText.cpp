#include "engine/ui/ContrastText.h"

#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/image/ColorUtility.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

// The enabled labels, in the order they were enabled, and the one frame pass that keeps them all
// (a board has hundreds). A pass that sees the tree of the last one chooses again only for the
// labels that read a colour which changed since; any other pass, for every label.
struct ContrastLabels {
    std::vector<ContrastText*> enabled;
    // Who reads each graphic's colour (its label's own colour too, which the choice keeps), in
    // a tree of the shape `shape`; `all` when every label is to choose again.
    std::unordered_multimap<const Graphic*, ContrastText*> readers;
    uint64_t shape = 0;
    bool all = true;
    std::vector<ContrastText*> due;
    Engine::HookId pass = 0;

    static ContrastLabels& Get() { return World::Registry<ContrastLabels>(); }

    static void Recolored(const Graphic& graphic) {
        ContrastLabels& labels = Get();
        // In a tree of another shape every label chooses again anyway, and those that were
        // read may be gone.
        if (labels.all || labels.shape != GameObject::hierarchyVersion()) return;
        for (auto [at, end] = labels.readers.equal_range(&graphic); at != end; ++at) {
            ContrastText* label = at->second;
            if (label->m_due) continue;
            label->m_due = true;
            labels.due.push_back(label);
        }
    }

    void Pass() {
        const uint64_t now = GameObject::hierarchyVersion();
        if (!all && shape == now) {
            const auto chosen = std::move(due);
            due.clear();
            // A label's own new colour reaches Recolored while it is still due, so it is not
            // due again for it.
            for (ContrastText* label : chosen) {
                label->Apply();
                label->m_due = false;
            }
            return;
        }
        due.clear();
        readers.clear();
        // A copy: a label may be switched off on the way.
        const auto labels = enabled;
        for (ContrastText* label : labels) {
            label->m_due = false;
            if (!label->isActiveAndEnabled()) continue;
            label->Apply();
            const ContrastText::Layers behind = label->Backdrop(true);
            for (size_t i = 0; i < behind.count; ++i) readers.emplace(behind.graphics[i], label);
            if (label->m_label) readers.emplace(label->m_label, label);
        }
        shape = now;
        all = false;
    }
};

void ContrastText::OnEnable() {
    Apply();
    ContrastLabels& labels = ContrastLabels::Get();
    labels.enabled.push_back(this);
    labels.all = true;
    if (labels.pass) return;
    Graphic::colorChanged = &ContrastLabels::Recolored;
    labels.pass = Engine::AddFrameHook(FramePhase::LateUpdate, [] { ContrastLabels::Get().Pass(); });
}

void ContrastText::OnDisable() {
    ContrastLabels& labels = ContrastLabels::Get();
    std::erase(labels.enabled, this);
    std::erase(labels.due, this);
    m_due = false;
    if (!labels.enabled.empty() || !labels.pass) return;
    Engine::RemoveFrameHook(labels.pass);
    labels.pass = 0;
    labels.readers.clear();
    Graphic::colorChanged = nullptr;
}

void ContrastText::SetBackground(Graphic* background) {
    m_background = background;
    if (isActiveAndEnabled()) ContrastLabels::Get().all = true;
}

void ContrastText::SetChoices(Color light, Color dark) {
    m_light = light;
    m_dark = dark;
    if (isActiveAndEnabled()) ContrastLabels::Get().all = true;
}

ContrastText::Layers ContrastText::Backdrop(bool all) const {
    Layers layers;
    const Graphic* front = m_background.Get();
    if (!front) return layers;
    // The parents' plain images, nearest first, until one lets nothing through; what lies
    // deeper than a few translucent layers hardly shows.
    layers.graphics[layers.count++] = front;
    for (const GameObject* o = front->gameObject()->parent();
         o && (all || layers.graphics[layers.count - 1]->color().a < 1) &&
         layers.count < layers.graphics.size();
         o = o->parent())
        if (const auto* image = o->GetComponent<Image>(); image && image->enabled() && !image->sprite)
            layers.graphics[layers.count++] = image;
    for (size_t i = 0; i < layers.count; ++i) layers.colors[i] = layers.graphics[i]->color();
    return layers;
}

bool ContrastText::Layers::Same() const {
    for (size_t i = 0; i < count; ++i)
        if (graphics[i]->color() != colors[i]) return false;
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

// While the tree keeps its shape, the graphics behind stay the same objects: the choice is made
// again only when one of their colours, or the two colours to choose from, changed.
void ContrastText::Apply() {
    const uint64_t shape = GameObject::hierarchyVersion();
    if (m_label && shape == m_shape && m_background.Get() == m_backdrop.graphics[0] &&
        m_light == m_madeLight && m_dark == m_madeDark && m_backdrop.Same()) {
        m_label->SetColor(m_choice);
        return;
    }
    m_label = GetComponent<Text>();
    if (!m_label) return;
    m_shape = shape;
    m_backdrop = Backdrop();
    m_madeLight = m_light;
    m_madeDark = m_dark;
    const Color behind = m_backdrop.Shown();
    m_choice = ColorUtility::ContrastRatio(m_light, behind) >= ColorUtility::ContrastRatio(m_dark, behind)
                   ? m_light
                   : m_dark;
    m_label->SetColor(m_choice);
}

}  // namespace engine
