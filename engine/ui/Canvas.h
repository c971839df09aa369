#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// The root of a piece of UI drawn over the screen. A canvas with no enabled canvas above it
// is a root canvas: its RectTransform covers the screen (see RectTransform). Root canvases
// draw in order of sortingOrder, and a nested canvas with overrideSorting draws as a layer of
// its own at its sortingOrder; everything else draws in tree order inside its layer, later
// siblings on top. Both screen-space modes behave alike here, as there is no camera.
class Canvas : public Component {
    ENGINE_COMPONENT(Canvas)

public:
    // The screen the canvases cover. Until the device layer installs a source, a
    // 1080 x 1920 screen of unknown density (dpi 0).
    struct ScreenInfo {
        float width = 1080;
        float height = 1920;
        float dpi = 0;
        bool operator==(const ScreenInfo&) const = default;
    };

    Canvas();
    Canvas(const Canvas& other);
    ~Canvas() override;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;

    // The scale of a root canvas: its CanvasScaler's, when it has an enabled one.
    float scaleFactor() const;
    void SetScaleFactor(float factor) { m_scaleFactor = factor > 0 ? factor : m_scaleFactor; }
    bool isRootCanvas() const;
    // Whether it starts a draw layer: a root canvas, or a nested one with overrideSorting.
    bool isLayer() const { return isRootCanvas() || overrideSorting; }

    static void SetScreenSource(std::function<ScreenInfo()> source);  // empty: the default
    static ScreenInfo screen();
    // Every canvas that exists, on active objects or not, in the order they were made.
    static const std::vector<Canvas*>& AllCanvases();
    // Enabled canvases on active objects, in the order they became so.
    static const std::vector<Canvas*>& ActiveCanvases();
    // The draw layers, bottom first: by sortingOrder, then in the order they became active.
    static std::vector<Canvas*> Layers();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float m_scaleFactor = 1;
    // isRootCanvas as of a GameObject::hierarchyVersion.
    mutable uint64_t m_rootVersion = 0;
    mutable bool m_root = true;
};

}  // namespace engine
