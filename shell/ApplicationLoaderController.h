#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Forward.h"

// The full-screen loader: a message with three animated dots, and the app logo on an opaque
// background while the start-up scene shows it. Elsewhere only the background's dimmed layer
// stays, so that the screen's figures (the board and its offline banner) stay in sight while
// the link comes back. Shown and hidden at once.
class ApplicationLoaderController : public engine::Component {
    ENGINE_COMPONENT(ApplicationLoaderController)

public:
    engine::Ref<engine::Text> TxtLoader;
    engine::Ref<engine::Text> TxtDots;
    engine::Ref<engine::Image> ImgLogo;
    engine::Ref<engine::Image> ImgBackground;  // the opaque layer, over a dimmed one
    engine::Coroutine CAnimateDots;            // the running dot routine

    // Shared by every loader; nothing clears it, so a dot routine runs until it is stopped.
    static inline bool IsStartLoadar = false;

    // An empty or blank message shows the loader without dots.
    void InitDialog(const std::string& LoadingMessage);
    void HideDialog();

private:
    engine::Routine AnimateDots();
};
