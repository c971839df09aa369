#pragma once
#include "engine/core/Forward.h"

class SplashController;

// The splash screen of "Splash": a full-screen panel with the logo, the version label and the
// self-update dialog (inactive until a newer release asks for it), laid out for a 1080x2340
// portrait canvas. The long-lived objects (application manager, server manager, API
// controller) are built elsewhere; this builds only the screen's own objects.
class SplashSceneBuilder {
public:
    // Builds under `parent` (the scene's canvas); the components wake once the build is done.
    static SplashController* Build(engine::Transform* parent);
};
