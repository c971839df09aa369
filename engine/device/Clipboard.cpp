/*
 * Passes text to the one installed backend and reports false when none is set.
 */
#include "engine/device/Clipboard.h"

namespace engine {

namespace {
Clipboard::Backend s_backend;
}

bool Clipboard::SetText(const std::string& text) {
    return s_backend && s_backend(text);
}

void Clipboard::SetBackend(Backend backend) {
    s_backend = std::move(backend);
}

}  // namespace engine
