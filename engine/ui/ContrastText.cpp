#include "engine/ui/ContrastText.h"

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
    static constexpr uint32_t kNone = UINT32_MAX;

    std::vector<ContrastText*> enabled;
    // Who reads each graphic's colour (a label's own colour too, which its choice keeps), in a
    // tree of the shape `shape`: a graphic read is marked (Graphic::colorMark) with this
    // generation and its place in `first`, where its readers' list in `readers` begins.
    struct Reader {
        ContrastText* label;
        uint32_t next;
    };
    std::vector<uint32_t> first;
    std::vector<Reader> readers;
    uint32_t generation = 0;
    uint64_t shape = 0;
    bool all = true;  // every label is to choose again
    std::vector<ContrastText*> due;
    Engine::HookId pass = 0;

    static ContrastLabels& Get() {
        static ContrastLabels& labels = World::Registry<ContrastLabels>();
        return labels;
    }

    static void Recolored(const Graphic& graphic) {
        ContrastLabels& labels = Get();
        // In a tree of another shape every label chooses again anyway, and those that were
        // read may be gone.
        if (labels.all || labels.shape != GameObject::hierarchyVersion()) return;
        if (graphic.colorMark >> 32 != labels.generation) return;
        for (uint32_t i = labels.first[graphic.colorMark & kNone]; i != kNone; i = labels.readers[i].next) {
            ContrastText* label = labels.readers[i].label;
            if (label->m_due) continue;
            label->m_due = true;
            labels.due.push_back(label);
        }
    }

    void Read(const Graphic* graphic, ContrastText* label) {
        if (graphic->colorMark >> 32 != generation) {
            graphic->colorMark = static_cast<uint64_t>(generation) << 32 | first.size();
            first.push_back(kNone);
        }
        uint32_t& head = first[graphic->colorMark & kNone];
        readers.push_back({label, head});
        head = static_cast<uint32_t>(readers.size() - 1);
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
        first.clear();
        readers.clear();
        ++generation;
        // A copy: a label may be switched off on the way.
        const auto labels = enabled;
        for (ContrastText* label : labels) {
            label->m_due = false;
            if (!label->isActiveAndEnabled()) continue;
            label->Apply();
            if (!label->m_label) continue;
            // Every layer that may show, so that one that starts to show when those above it
            // turn clear is heard too.
            for (size_t i = 0; i < label->m_layers.count; ++i) Read(label->m_layers.graphics[i], label);
            Read(label->m_label, label);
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
    Graphic::colorChanged = nullptr;
}

void ContrastText::SetBackground(Graphic* background) {
    m_background = background;
    if (isActiveAndEnabled()) ContrastLabels::Get().all = true;
}

void ContrastText::SetChoices(Color light, Color dark) {
    m_light = light;
    m_dark = dark;
    m_measured = false;
    if (isActiveAndEnabled()) ContrastLabels::Get().all = true;
}

ContrastText::Layers ContrastText::Backdrop() const {
    Layers layers;
    const Graphic* front = m_background.Get();
    if (!front) return layers;
    layers.graphics[layers.count++] = front;
    for (const GameObject* o = front->gameObject()->parent(); o && layers.count < layers.graphics.size();
         o = o->parent())
        if (const auto* image = o->GetComponent<Image>(); image && image->enabled() && !image->sprite)
            layers.graphics[layers.count++] = image;
    return layers;
}

Color ContrastText::Layers::Shown() const {
    size_t shows = 0;
    while (shows < count && (shows == 0 || graphics[shows - 1]->color().a < 1)) ++shows;
    Color shown = Color::black();
    for (size_t i = shows; i > 0; --i) shown = ColorUtility::Over(graphics[i - 1]->color(), shown);
    shown.a = 1;
    return shown;
}

Color ContrastText::Behind() const {
    return Backdrop().Shown();
}

// While the tree keeps its shape, the graphics behind stay the same objects: the choice is made
// again only when what shows through them, or the two colours to choose from, changed.
void ContrastText::Apply() {
    const uint64_t shape = GameObject::hierarchyVersion();
    if (!m_label || shape != m_shape || m_background.Get() != m_layers.graphics[0]) {
        m_label = GetComponent<Text>();
        if (!m_label) return;
        m_shape = shape;
        m_layers = Backdrop();
    }
    if (!m_measured) {
        m_lightLuminance = ColorUtility::RelativeLuminance(m_light);
        m_darkLuminance = ColorUtility::RelativeLuminance(m_dark);
        m_measured = true;
        m_chosen = false;
    }
    const Color behind = m_layers.Shown();
    if (!m_chosen || behind != m_behind) {
        const float shown = ColorUtility::RelativeLuminance(behind);
        m_chosen = true;
        m_behind = behind;
        m_choice = ColorUtility::ContrastRatio(m_lightLuminance, shown) >=
                           ColorUtility::ContrastRatio(m_darkLuminance, shown)
                       ? m_light
                       : m_dark;
    }
    m_label->SetColor(m_choice);
}

}  // namespace engine
