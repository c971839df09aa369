#pragma once
#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Scene.h"

namespace engine {

// Scenes are builder functions registered by name. LoadScene takes effect at the start of the
// next frame (or at the end of the current one): the old scene's objects are disabled and
// destroyed while long-lived ones (DontDestroyOnLoad) stay; the builder runs inside a
// BuildScope, so its objects are awakened and enabled in build order; then
// activeSceneChanged(old, new) is raised.
class SceneManager {
public:
    static void RegisterScene(std::string name, std::function<void()> builder);
    static bool HasScene(const std::string& name);
    // An unknown name logs an error and changes nothing; the last request of a frame wins.
    static void LoadScene(const std::string& name);
    static Scene GetActiveScene();

    static Event<Scene, Scene> activeSceneChanged;

private:
    friend class Engine;
    static void ApplyPendingLoad();
    static bool HasPendingLoad();
    static void ResetState();
};

}  // namespace engine
