/*
 * Keeps scene builders by name and at most one requested load. LoadScene only records the name;
 * ApplyPendingLoad later consumes it and hands the builder to World, which does the switch. Both
 * pieces live in one function-local state, created on first use.
 */
#include "engine/core/SceneManager.h"

#include <map>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Event<Scene, Scene> SceneManager::activeSceneChanged;

namespace {
struct State {
    std::map<std::string, std::function<void()>> builders;
    std::optional<std::string> pending;
};
State& S() {
    static State state;
    return state;
}
}  // namespace

void SceneManager::RegisterScene(std::string name, std::function<void()> builder) {
    S().builders[std::move(name)] = std::move(builder);
}

bool SceneManager::HasScene(const std::string& name) {
    return S().builders.contains(name);
}

void SceneManager::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it is not registered");
        return;
    }
    S().pending = name;
}

Scene SceneManager::GetActiveScene() {
    return World::ActiveScene();
}

void SceneManager::ApplyPendingLoad() {
    auto& s = S();
    if (!s.pending) return;
    std::string name = std::move(*s.pending);
    // A moved-from optional still holds a value, so without this the load would repeat. Clearing
    // before the switch also keeps a LoadScene made by the builder for the next call.
    s.pending.reset();
    auto it = s.builders.find(name);
    if (it == s.builders.end()) return;
    // A copy: the builder may register scenes.
    auto builder = it->second;
    World::SwitchScene(name, builder);
}

bool SceneManager::HasPendingLoad() {
    return S().pending.has_value();
}

void SceneManager::ResetState() {
    S().builders.clear();
    S().pending.reset();
    activeSceneChanged.Clear();
}

}  // namespace engine
