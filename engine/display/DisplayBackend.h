#pragma once
#include <memory>
#include <string>

#include "engine/core/Result.h"

namespace engine {

// What engine::Display asks of the display module: the renderer, with or without a window, as
// the module makes it (RenderedDisplay). The module is loaded into the process that holds the
// engine, so both sides share its objects; only this interface and the entry point below cross.
class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;

    virtual bool hasWindow() const = 0;
    virtual bool PollEvents() = 0;
    virtual bool WakesTheLoop() const = 0;
    virtual bool Present() = 0;
    virtual Result<void> SaveScreenshot(const std::string& path) = 0;
};

}  // namespace engine

// The module's entry point, which engine::Display finds by this name: a renderer, in a window
// with the given title when `title` is not null (failing when no window opens), else without one.
extern "C" engine::Result<std::unique_ptr<engine::DisplayBackend>> BrivaneMakeDisplayBackend(
    const char* title);
