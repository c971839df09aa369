#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/display/DisplayBackend.h"
#include "engine/render/UIRenderer.h"
#include "engine/window/Window.h"

namespace engine {

// The display module's side of engine::Display: the renderer, from the moment it is made, and
// the window that shows its frames, if one opened. Only the module holds this code.
class RenderedDisplay : public DisplayBackend {
public:
    explicit RenderedDisplay(std::unique_ptr<Window> window);

    bool hasWindow() const override;
    bool PollEvents() override;
    bool WakesTheLoop() const override;
    bool Present() override;
    Result<void> SaveScreenshot(const std::string& path) override;

private:
    std::unique_ptr<Window> m_window;
    UIRenderer m_renderer;
    uint64_t m_presentedFrames = 0;
};

}  // namespace engine
