#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasScaler.h"

namespace engine {

namespace {

struct Canvases {
    std::vector<Canvas*> existing;  // in the order they were made
    std::vector<Canvas*> active;    // in the order they became active
};

std::vector<Canvas*>& Existing() {
    return World::Registry<Canvases>().existing;
}

std::vector<Canvas*>& Registry() {
    return World::Registry<Canvases>().active;
}

std::function<Canvas::ScreenInfo()>& ScreenSource() {
    static std::function<Canvas::ScreenInfo()> source;
    return source;
}

}  // namespace

Canvas::Canvas() {
    Existing().push_back(this);
}

Canvas::Canvas(const Canvas& other)
    : Component(other),
      renderMode(other.renderMode),
      sortingOrder(other.sortingOrder),
      overrideSorting(other.overrideSorting),
      m_scaleFactor(other.m_scaleFactor) {
    Existing().push_back(this);
}

Canvas::~Canvas() {
    std::erase(Existing(), this);
    std::erase(Registry(), this);
}

void Canvas::OnEnable() {
    Registry().push_back(this);
}

void Canvas::OnDisable() {
    std::erase(Registry(), this);
}

float Canvas::scaleFactor() const {
    auto* scaler = GetComponent<CanvasScaler>();
    // Bounded below, so that a canvas's size in its own units stays finite.
    if (scaler && scaler->enabled()) return std::max(0.01f, scaler->ScaleFactorFor(screen()));
    return m_scaleFactor;
}

// Kept until the tree changes: a canvas above is added, removed, enabled or disabled only by
// such a change, and so is the object moved.
bool Canvas::isRootCanvas() const {
    if (const uint64_t version = GameObject::hierarchyVersion(); m_rootVersion != version) {
        m_root = true;
        for (GameObject* o = gameObject()->parent(); o && m_root; o = o->parent()) {
            for (auto* canvas : o->GetComponents<Canvas>())
                if (canvas->enabled()) m_root = false;
        }
        m_rootVersion = version;
    }
    return m_root;
}

void Canvas::SetScreenSource(std::function<ScreenInfo()> source) {
    ScreenSource() = std::move(source);
}

Canvas::ScreenInfo Canvas::screen() {
    auto& source = ScreenSource();
    return source ? source() : ScreenInfo{};
}

const std::vector<Canvas*>& Canvas::AllCanvases() {
    return Existing();
}

const std::vector<Canvas*>& Canvas::ActiveCanvases() {
    return Registry();
}

std::vector<Canvas*> Canvas::Layers() {
    std::vector<Canvas*> layers;
    for (Canvas* canvas : Registry())
        if (canvas->isLayer()) layers.push_back(canvas);
    std::stable_sort(layers.begin(), layers.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return layers;
}

}  // namespace engine
