#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

// Engine-internal: the object tree, the lifecycle walks, destruction and scene switching.
// Everything else in the engine reaches objects through GameObject and Component.
class World {
public:
    // Tree.
    static GameObject* CreateObject(std::string name, Transform* parent);
    static void AttachNew(std::unique_ptr<GameObject> object, GameObject* parent);
    static void Reparent(GameObject* object, GameObject* parent);
    static std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject* object);
    static const std::vector<std::unique_ptr<GameObject>>& Roots();
    static GameObject* InstantiateObject(const GameObject* original, Transform* parent);

    // Lifecycle.
    static void ActivateComponent(Component* component);
    static void OnBecameActive(GameObject* object);
    static void OnBecameInactive(GameObject* object);
    static void OnComponentEnabledChanged(Component* component);
    static void NotifyParentChanged(GameObject* object);
    static bool IsDying(const Component* component);  // destruction begun: start nothing new
    static void BeginBuild();
    static void EndBuild();
    static void RunStarts();
    // Whether an enabled component waits for its Start.
    static bool HasPendingStarts();
    static void RunUpdates();
    static void DeliverPause(bool paused);

    // Destruction.
    static void QueueDestroy(Object* object, double delay);
    static void ApplyDueDestroys();
    // The game time (Time::time) at which the next delayed destroy is due; a huge value when none.
    static double NextDestroyDue();
    static void DontDestroyOnLoad(Object* object);
    // Keeps a component that left its object (a replaced transform) until the end of the frame.
    static void Bury(std::unique_ptr<Component> component);

    // Scenes.
    static Scene ActiveScene();
    static Scene SceneOf(const GameObject* object);
    static std::vector<GameObject*> RootsOf(const Scene& scene);
    static void SwitchScene(const std::string& name, const std::function<void()>& builder);

    static void Reset();

    // The tree's shape changed (see GameObject::hierarchyVersion).
    static void Changed();
    static uint64_t version();

    // Runs one callback of app code; an exception is logged, never thrown through the frame.
    static void Call(const Component* component, const char* what, const std::function<void()>& call);

    // What objects enter while they exist and leave in their destructors (the list of canvases):
    // one T, made on first use and owned by the world beside its tree. The world frees every
    // object before it, so an object always finds it, also when the process ends without a
    // Reset and the world's own state is torn down last.
    template <class T>
    static T& Registry() {
        static const char key = 0;
        return *static_cast<T*>(
            FindRegistry(&key, [] { return std::static_pointer_cast<void>(std::make_shared<T>()); }));
    }

private:
    static void* FindRegistry(const void* key, std::shared_ptr<void> (*make)());
};

}  // namespace engine
