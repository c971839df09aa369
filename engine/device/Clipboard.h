#pragma once
#include <functional>
#include <string>

namespace engine {

// The desktop's clipboard, where there is one: the window installs it while it is open (SDL's),
// and without one SetText copies nothing.
//
//     if (engine::Clipboard::SetText(invitation)) ...   // the user can paste it
class Clipboard {
public:
    using Backend = std::function<bool(const std::string& text)>;

    // True when the text is on the clipboard.
    static bool SetText(const std::string& text);
    // Empty: none.
    static void SetBackend(Backend backend);
};

}  // namespace engine
