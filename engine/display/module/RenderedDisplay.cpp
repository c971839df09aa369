/*
 * Joins a renderer with an optional window behind the DisplayBackend interface. The entry point
 * opens the window first and makes the renderer only if that succeeds; without a window, event
 * calls and Present return false, while screenshots still work.
 */
#include "engine/display/module/RenderedDisplay.h"

namespace engine {

RenderedDisplay::RenderedDisplay(std::unique_ptr<Window> window) : m_window(std::move(window)) {}

bool RenderedDisplay::hasWindow() const {
    return m_window != nullptr;
}

bool RenderedDisplay::PollEvents() {
    return m_window && m_window->PollEvents();
}

bool RenderedDisplay::WakesTheLoop() const {
    return m_window && m_window->WakesTheLoop();
}

bool RenderedDisplay::Present() {
    if (!m_window) return false;
    const uint64_t painted = m_renderer.paintedFrames();
    const bool changed = painted != m_presentedFrames;
    // A damaged window is shown the current frame again even when nothing new was painted; the
    // result is then still false, because it reports only new frames.
    if (!changed && !m_window->damaged()) return false;
    m_presentedFrames = painted;
    m_window->Present(m_renderer.frame(), m_renderer.TakeDamage());
    return changed;
}

Result<void> RenderedDisplay::SaveScreenshot(const std::string& path) {
    return m_renderer.SaveScreenshot(path);
}

}  // namespace engine

engine::Result<std::unique_ptr<engine::DisplayBackend>> BrivaneMakeDisplayBackend(const char* title) {
    std::unique_ptr<engine::Window> window;
    // A null title leaves the window null, which is how an offscreen display is made.
    if (title) {
        auto opened = engine::Window::TryOpen(title);
        if (!opened) return engine::Failure(opened.Error());
        window = std::move(*opened);
    }
    return std::unique_ptr<engine::DisplayBackend>(
        std::make_unique<engine::RenderedDisplay>(std::move(window)));
}
