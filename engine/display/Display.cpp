#include "engine/display/Display.h"

#include <dlfcn.h>

#include <cstdlib>

#include "engine/display/DisplayBackend.h"

namespace engine {

namespace {

// Found on the executable's run path: beside it in a build tree (see engine/CMakeLists.txt).
constexpr const char* kModule = "libbrivane-display.so";

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

void Display::CloseModule::operator()(void* handle) const {
    dlclose(handle);
}

bool Display::Named() {
    return Set("SDL_VIDEODRIVER") || Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

Result<std::unique_ptr<Display>> Display::OpenWindow(const std::string& title) {
    // Without a display server to name, loading the module would only find that out.
    if (!Named()) return Failure("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    return Make(title.c_str());
}

Result<std::unique_ptr<Display>> Display::Offscreen() {
    return Make(nullptr);
}

Result<std::unique_ptr<Display>> Display::Make(const char* title) {
    // Kept mapped after the last close: the font and toolkit libraries it brings register
    // types and callbacks with libraries that stay, and are not safe to unload.
    Module module(dlopen(kModule, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    if (!module) return Failure(std::string("cannot load the display module: ") + dlerror());
    auto make = reinterpret_cast<decltype(&BrivaneMakeDisplayBackend)>(
        dlsym(module.get(), "BrivaneMakeDisplayBackend"));
    if (!make) return Failure(std::string("not a display module: ") + kModule);
    auto backend = make(title);
    if (!backend) return Failure(backend.Error());
    return std::unique_ptr<Display>(new Display(std::move(module), std::move(*backend)));
}

Display::Display(Module module, std::unique_ptr<DisplayBackend> backend)
    : m_module(std::move(module)), m_backend(std::move(backend)) {}

Display::~Display() = default;

bool Display::hasWindow() const {
    return m_backend->hasWindow();
}

bool Display::PollEvents() {
    return m_backend->PollEvents();
}

bool Display::WakesTheLoop() const {
    return m_backend->WakesTheLoop();
}

bool Display::Present() {
    return m_backend->Present();
}

Result<void> Display::SaveScreenshot(const std::string& path) {
    return m_backend->SaveScreenshot(path);
}

}  // namespace engine
