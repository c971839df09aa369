#pragma once
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/ui/Forward.h"

namespace ExtensionLibrary {

// Puts a picture on an image widget: an address with a '/' is fetched (no cache, no callback)
// and shown with the pivot at the bottom-left; any other text names the app's own image
// "Profile/<url>". Null or empty does nothing. Start it on a host component.
engine::Routine LoadFromUrl(engine::Image* image, std::optional<std::string> url);

}  // namespace ExtensionLibrary
