/*
 * Owns the tree of GameObjects and drives the lifecycle of their components from Awake to
 * OnDestroy. An object is held by its parent's child list or by the root list, and moves between
 * them through DetachOwned and AttachNew. Changes to the tree or to enabled state bump one
 * version, which tells RunUpdates when its cached list is stale. Callbacks may change the tree at
 * any point, so the start and update loops run over copies and recheck each component before
 * calling it. Requested destroys are queued, and objects are freed only after their callbacks have
 * run.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <exception>
#include <map>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// Handle 0 means no scene, so loaded scenes count up from 1, and the negative handle of the
// long-lived objects stays out of their way.
constexpr int kFirstSceneHandle = 1;
constexpr int kDontDestroyOnLoadHandle = -1;
// Absorbs rounding when summed frame steps land just short of a due time.
constexpr double kTimeSlack = 1e-9;
// Callbacks that keep destroying what they create would never let a frame end.
constexpr int kMaxDestroyPasses = 1000;

// `due` is in scaled time, so a delayed destroy stands still while the time scale is 0. The
// reference is weak because the target may go earlier by another route.
struct PendingDestroy {
    WeakRef<Object> target;
    double due;
};

struct State {
    // First, so that they go last (see World::Registry).
    std::vector<std::pair<const void*, std::shared_ptr<void>>> registries;
    std::vector<std::unique_ptr<GameObject>> roots;
    Scene active{"", kFirstSceneHandle};
    std::map<int, std::string> sceneNames{{kFirstSceneHandle, ""}};
    int nextSceneHandle = kFirstSceneHandle + 1;
    // How many BuildScopes are open; while it is above 0, activations gather in pendingAwake.
    int buildDepth = 0;
    std::vector<WeakRef<Component>> pendingAwake;
    // Bumped by every change to the tree's shape (see GameObject::hierarchyVersion).
    uint64_t version = 1;
    // Components enabled since the last Start phase that have not started.
    std::vector<WeakRef<Component>> waitingToStart;
    // The started, enabled components whose class has an Update, in hierarchy order, as of
    // `updatingVersion`.
    std::vector<Component*> updating;
    // Below the initial `version`, so the first RunUpdates builds the list.
    uint64_t updatingVersion = 0;
    std::vector<PendingDestroy> destroys;
    // Replaced transforms stay allocated until the end of the frame, since a walk in progress
    // may still hold them.
    std::vector<std::unique_ptr<Component>> graveyard;

    // At the end of the process (no Reset ran): objects are freed, without their lifecycle,
    // while everything else here is still whole.
    ~State() {
        roots.clear();
        graveyard.clear();
    }
};

State& S() {
    static State state;
    return state;
}

// Parents come before their children and siblings in list order; this is the hierarchy order that
// starts and updates follow.
void CollectSubtree(GameObject* object, std::vector<GameObject*>& out) {
    out.push_back(object);
    for (const auto& child : object->children()) CollectSubtree(child.get(), out);
}

// The object itself and every descendant reached through active children.
void CollectActiveBelow(GameObject* object, std::vector<GameObject*>& out) {
    out.push_back(object);
    for (const auto& child : object->children())
        if (child->activeSelf()) CollectActiveBelow(child.get(), out);
}

std::vector<GameObject*> AllObjects() {
    std::vector<GameObject*> out;
    for (const auto& root : S().roots) CollectSubtree(root.get(), out);
    return out;
}

// Hands ownership to the caller, or null when the list does not hold the object. m_parent is left
// as it was, so the caller must attach the object again or free it.
std::unique_ptr<GameObject> DetachOwned(GameObject* object) {
    auto& siblings = World::SiblingsOf(object);
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [object](const auto& p) { return p.get() == object; });
    if (it == siblings.end()) return nullptr;
    // Moved out before the erase, which would otherwise free the object along with its slot.
    std::unique_ptr<GameObject> owned = std::move(*it);
    siblings.erase(it);
    World::Changed();
    return owned;
}

}  // namespace

// What World does with the private state of objects and components.
struct WorldInternals {
    // Every component for which `wanted` holds, in hierarchy order.
    template <class Wanted>
    static std::vector<Component*> ComponentsInOrder(Wanted wanted) {
        std::vector<Component*> out;
        for (GameObject* o : AllObjects())
            for (const auto& c : o->m_components)
                if (wanted(c.get())) out.push_back(c.get());
        return out;
    }

    // True once destruction has reached the component or its object, or when it has no object, as
    // after Bury. A destroy that is merely queued does not count; DestroyDue tells that.
    static bool Dying(const Component* c) {
        return c->m_destroyNotified || !c->m_gameObject || c->m_gameObject->m_destroying;
    }

    // Routines stop even when the component is not enabled; timers are left alone and go only on
    // destruction. The state is cleared before the callback, so a nested call returns early and
    // OnDisable comes once per enabling.
    static void Deactivate(Component* c) {
        RoutineScheduler::StopAll(c);
        if (!c->m_enabledState) return;
        c->m_enabledState = false;
        World::Changed();
        World::Call(c, "OnDisable", [c] { c->OnDisable(); });
    }

    // A destroy queued on an ancestor counts, since the whole subtree goes with it. Only requests
    // without a delay set the flag, so an object due later keeps updating until then.
    static bool DestroyDue(const Component* c) {
        if (c->m_destroyQueued) return true;
        for (const GameObject* o = c->m_gameObject; o; o = o->m_parent)
            if (o->m_destroyQueued) return true;
        return false;
    }

    static void MarkDead(Object* o) { o->life()->alive = false; }

    // Disables, then notifies, every component under `doomed` (each root's subtree), until a pass
    // finds nothing new that callbacks added; then frees them.
    static void DestroyObjects(const std::vector<GameObject*>& doomed) {
        // Weak, since callbacks below may free one of these roots before its turn. Skipping roots
        // already marked keeps a nested call from handling them again.
        std::vector<WeakRef<GameObject>> roots;
        for (GameObject* g : doomed)
            if (!g->m_destroying) roots.emplace_back(g);
        if (roots.empty()) return;
        for (int pass = 0; pass < kMaxDestroyPasses; ++pass) {
            std::vector<GameObject*> objects;
            for (auto& r : roots)
                if (GameObject* g = r.Get()) CollectSubtree(g, objects);
            std::vector<Component*> fresh;
            for (GameObject* o : objects) {
                // The whole subtree is marked before the first callback, so ActivateComponent
                // refuses anything in it from here on. Components that callbacks add are picked up
                // by the next pass.
                o->m_destroying = true;
                for (Component* c : o->GetAllComponents())
                    if (!c->m_destroyNotified) fresh.push_back(c);
            }
            if (fresh.empty()) break;
            // Two loops rather than one: every component of this pass is disabled before the first
            // OnDestroy runs.
            for (Component* c : fresh) Deactivate(c);
            for (Component* c : fresh) {
                // Set before the callback, so the next pass or a nested DestroyComponent does not
                // notify it twice.
                c->m_destroyNotified = true;
                // A component that never awoke, because its object was never active, gets no
                // OnDestroy either.
                if (c->m_awoken) World::Call(c, "OnDestroy", [c] { c->OnDestroy(); });
            }
        }
        for (auto& r : roots) {
            GameObject* g = r.Get();
            if (!g) continue;
            std::vector<GameObject*> objects;
            CollectSubtree(g, objects);
            for (GameObject* o : objects) {
                for (Component* c : o->GetAllComponents()) {
                    // Repeated after Deactivate because OnDisable and OnDestroy may have started
                    // new routines or timers.
                    RoutineScheduler::StopAll(c);
                    RoutineScheduler::CancelTimers(c);
                    MarkDead(c);
                }
                MarkDead(o);
            }
            // Frees the root and, through ownership, its whole subtree, so every object and
            // component in it had to be marked dead first.
            DetachOwned(g).reset();
        }
    }

    // Follows the order of DestroyObjects for one component: disable, notify, stop, mark dead,
    // free. The object itself lives on.
    static void DestroyComponent(Component* c) {
        if (c->m_destroyNotified) return;
        Deactivate(c);
        c->m_destroyNotified = true;
        if (c->m_awoken) World::Call(c, "OnDestroy", [c] { c->OnDestroy(); });
        RoutineScheduler::StopAll(c);
        RoutineScheduler::CancelTimers(c);
        MarkDead(c);
        auto& list = c->m_gameObject->m_components;
        std::erase_if(list, [c](const auto& p) { return p.get() == c; });
        // RunUpdates keeps raw pointers in its cached list; the bump has it rebuilt before the
        // freed component could be reached through it.
        World::Changed();
    }

    // Copies objects and components depth first, noting each original with its copy in `map` and
    // the new components in `clones`. The copied root is not attached yet, and references still
    // point where the originals' did until Remap runs.
    static std::unique_ptr<GameObject> CloneTree(const GameObject* source,
                                                 std::unordered_map<const Object*, Object*>& map,
                                                 std::vector<Component*>& clones) {
        auto copy = std::unique_ptr<GameObject>(new GameObject(source->m_name, false));
        copy->m_activeSelf = source->m_activeSelf;
        map[source] = copy.get();
        for (const auto& component : source->m_components) {
            std::unique_ptr<Component> clone;
            {
                GameObject::ConstructionGuard guard;
                clone = component->CloneComponent();
            }
            clone->m_gameObject = copy.get();
            // The transform is cloned in this loop like the other components, so the copy's direct
            // pointer has to be set to its own clone.
            if (component.get() == source->m_transform)
                copy->m_transform = static_cast<Transform*>(clone.get());
            map[component.get()] = clone.get();
            clones.push_back(clone.get());
            copy->m_components.push_back(std::move(clone));
        }
        for (const auto& child : source->m_children) {
            auto childCopy = CloneTree(child.get(), map, clones);
            childCopy->m_parent = copy.get();
            copy->m_children.push_back(std::move(childCopy));
        }
        return copy;
    }

    // Needs the finished map, since a reference may point to an object copied later. A reference
    // to something inside the copied tree moves to its copy; one to something outside is not in
    // the map and keeps its target.
    static void Remap(const std::vector<Component*>& clones,
                      const std::unordered_map<const Object*, Object*>& map) {
        for (Component* clone : clones) {
            for (RefBase* ref : clone->m_refs) {
                Object* target = ref->TargetObject();
                if (!target) continue;
                auto it = map.find(target);
                if (it != map.end()) ref->RetargetObject(it->second);
            }
        }
    }
};

GameObject* World::CreateObject(std::string name, Transform* parent) {
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name), true));
    GameObject* raw = object.get();
    AttachNew(std::move(object), parent ? parent->gameObject() : nullptr);
    // After attaching, because whether the transform awakes depends on the object being active in
    // its final place.
    ActivateComponent(raw->m_transform);
    return raw;
}

void World::AttachNew(std::unique_ptr<GameObject> object, GameObject* parent) {
    Changed();
    object->m_parent = parent;
    if (parent) {
        parent->m_children.push_back(std::move(object));
    } else {
        // Scene and long-lived flag matter only on roots, so both are set anew whenever an object
        // becomes one. A long-lived object that goes under a parent and comes out again is
        // therefore no longer long-lived.
        object->m_sceneHandle = S().active.handle;
        object->m_dontDestroyOnLoad = false;
        S().roots.push_back(std::move(object));
    }
}

// The object goes to the end of its new sibling list. Cycles are not checked here; SetParent rules
// them out first.
void World::Reparent(GameObject* object, GameObject* parent) {
    auto owned = DetachOwned(object);
    if (owned) AttachNew(std::move(owned), parent);
}

// The owning list itself, not a copy: reordering it reorders the tree, and erasing an entry frees
// the object.
std::vector<std::unique_ptr<GameObject>>& World::SiblingsOf(GameObject* object) {
    return object->m_parent ? object->m_parent->m_children : S().roots;
}

const std::vector<std::unique_ptr<GameObject>>& World::Roots() {
    return S().roots;
}

GameObject* World::InstantiateObject(const GameObject* original, Transform* parent) {
    if (!original || !original->life()->alive) return nullptr;
    // Holds back Awake and OnEnable until the copy is attached and its references are remapped.
    // They run as this function returns, or, inside an outer BuildScope, when that one closes.
    BuildScope scope;
    std::unordered_map<const Object*, Object*> map;
    std::vector<Component*> clones;
    auto copy = WorldInternals::CloneTree(original, map, clones);
    WorldInternals::Remap(clones, map);
    GameObject* raw = copy.get();
    AttachNew(std::move(copy), parent ? parent->gameObject() : nullptr);
    for (Component* c : clones) ActivateComponent(c);
    return raw;
}

// Takes a component as far as its state allows: Awake once, then OnEnable. Calling it again is
// harmless, since m_awoken and m_enabledState guard the two steps.
void World::ActivateComponent(Component* c) {
    if (!c || WorldInternals::Dying(c)) return;
    GameObject* object = c->m_gameObject;
    if (!object->activeInHierarchy()) return;
    // Comes after the activity check, so components of inactive objects are not queued;
    // OnBecameActive brings them here later.
    if (S().buildDepth > 0) {
        S().pendingAwake.emplace_back(c);
        return;
    }
    if (!c->m_awoken) {
        c->m_awoken = true;
        Call(c, "Awake", [c] { c->Awake(); });
        // Awake may have destroyed or deactivated its own object.
        if (WorldInternals::Dying(c) || !object->activeInHierarchy()) return;
    }
    // A disabled component still gets its Awake; OnEnable waits until OnComponentEnabledChanged
    // brings it back here.
    if (c->m_enabled && !c->m_enabledState) {
        c->m_enabledState = true;
        Changed();
        // One enabled twice before its Start is listed twice, which does no harm, as RunStarts
        // finds the components by walking the tree.
        if (!c->m_started) S().waitingToStart.emplace_back(c);
        Call(c, "OnEnable", [c] { c->OnEnable(); });
    }
}

void World::OnBecameActive(GameObject* object) {
    std::vector<GameObject*> objects;
    CollectActiveBelow(object, objects);
    for (GameObject* o : objects) {
        // A callback earlier in this loop may have switched the object off again.
        if (!o->activeInHierarchy()) continue;
        for (Component* c : o->GetAllComponents()) ActivateComponent(c);
    }
}

void World::OnBecameInactive(GameObject* object) {
    std::vector<GameObject*> objects;
    // The object comes first whatever its own flag, then descendants through children whose own
    // flag is on. What lies below a switched-off child was inactive before and has nothing to
    // disable.
    CollectActiveBelow(object, objects);
    for (GameObject* o : objects) {
        if (o->activeInHierarchy()) continue;
        for (Component* c : o->GetAllComponents()) WorldInternals::Deactivate(c);
    }
}

void World::OnComponentEnabledChanged(Component* c) {
    if (c->m_enabled) {
        ActivateComponent(c);
    } else if (c->m_enabledState) {
        // Unlike Deactivate, this does not stop the component's routines: switching off the
        // component alone leaves them in place.
        c->m_enabledState = false;
        Changed();
        Call(c, "OnDisable", [c] { c->OnDisable(); });
    }
}

// Only the moved object's own components are told, not those of its descendants.
void World::NotifyParentChanged(GameObject* object) {
    for (Component* c : object->GetAllComponents())
        Call(c, "OnTransformParentChanged", [c] { c->OnTransformParentChanged(); });
}

bool World::IsDying(const Component* component) {
    return WorldInternals::Dying(component);
}

void World::BeginBuild() {
    ++S().buildDepth;
}

void World::EndBuild() {
    if (--S().buildDepth > 0) return;
    // Taken out of the state first: the depth is 0 now, so what these callbacks create is
    // activated at once, and a build they open starts with an empty list.
    auto pending = std::move(S().pendingAwake);
    S().pendingAwake.clear();
    for (auto& ref : pending)
        if (Component* c = ref.Get()) ActivateComponent(c);
}

// Walks the tree only in frames where something waits to start, since Starts come in hierarchy
// order; what a Start enables waits for the next frame.
void World::RunStarts() {
    auto& s = S();
    if (s.waitingToStart.empty()) return;
    // The list only signals that something waits; who starts is decided by the walk below.
    // Clearing it before the Starts run keeps the entries they add.
    s.waitingToStart.clear();
    const auto due = WorldInternals::ComponentsInOrder(
        [](const Component* c) { return c->m_enabledState && !c->m_started; });
    for (Component* c : due) {
        // Checked again because an earlier Start in this loop may have disabled or destroyed it.
        if (!c->m_enabledState || c->m_started || WorldInternals::Dying(c)) continue;
        // About to be destroyed, so not started, but listed again so that the next call looks at
        // it if it is still there.
        if (WorldInternals::DestroyDue(c)) {
            s.waitingToStart.emplace_back(c);
            continue;
        }
        c->m_started = true;
        Changed();
        Call(c, "Start", [c] { c->Start(); });
    }
}

// Entries can be out of date, so each is tested: one that died, started or was disabled since does
// not count.
bool World::HasPendingStarts() {
    for (const auto& ref : S().waitingToStart)
        if (Component* c = ref.Get(); c && c->m_enabledState && !c->m_started && !WorldInternals::Dying(c))
            return true;
    return false;
}

// Only components whose class has an Update are called; their list is made again only after
// the tree changed.
void World::RunUpdates() {
    auto& s = S();
    if (s.updatingVersion != s.version) {
        s.updating = WorldInternals::ComponentsInOrder(
            [](const Component* c) { return c->m_enabledState && c->m_started && c->HasUpdate(); });
        s.updatingVersion = s.version;
    }
    const auto due = s.updating;  // Updates may change the tree, and with it the list
    for (Component* c : due) {
        // A component whose destroy was requested earlier in the frame is still allocated, yet
        // gets no more Updates.
        if (!c->m_enabledState || WorldInternals::Dying(c) || WorldInternals::DestroyDue(c)) continue;
        Call(c, "Update", [c] { c->Update(); });
    }
}

// Reaches enabled components whether or not they have started. The list is made before the first
// call, so one enabled by a callback is not told.
void World::DeliverPause(bool paused) {
    std::vector<Component*> due;
    for (GameObject* o : AllObjects())
        for (Component* c : o->GetAllComponents())
            if (c->m_enabledState) due.push_back(c);
    for (Component* c : due) {
        if (!c->m_enabledState || WorldInternals::Dying(c)) continue;
        Call(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    }
}

void World::QueueDestroy(Object* object, double delay) {
    if (!object || !object->life()->alive) return;
    if (auto* transform = dynamic_cast<Transform*>(object)) {
        Log::Error("Destroying the Transform of '" + transform->name() +
                   "' is not allowed; destroy its GameObject instead");
        return;
    }
    // The flag silences Start and Update at once, while the object itself stays until
    // ApplyDueDestroys.
    if (delay <= 0) {
        if (auto* g = dynamic_cast<GameObject*>(object)) g->m_destroyQueued = true;
        if (auto* c = dynamic_cast<Component*>(object)) c->m_destroyQueued = true;
    }
    // A delay of 2 requested at time 5 is due at 7; negative delays count as 0.
    S().destroys.push_back({WeakRef<Object>(object), Time::time() + std::max(0.0, delay)});
}

void World::ApplyDueDestroys() {
    auto& s = S();
    // OnDestroy may queue further destroys; those already due are taken by another pass of the
    // same call.
    for (int pass = 0; pass < kMaxDestroyPasses; ++pass) {
        std::vector<WeakRef<Object>> due;
        // Entries leave the queue before any callback runs, because callbacks may add to it. Those
        // whose target is gone are dropped on the way.
        std::erase_if(s.destroys, [&](PendingDestroy& d) {
            if (!d.target) return true;
            if (Time::time() + kTimeSlack < d.due) return false;
            due.push_back(d.target);
            return true;
        });
        if (due.empty()) break;
        for (auto& ref : due) {
            // Null when an earlier entry of this pass already took it, such as a child listed
            // after its parent or an object queued twice; both casts then fail and the entry is
            // passed over.
            Object* o = ref.Get();
            if (auto* g = dynamic_cast<GameObject*>(o)) {
                WorldInternals::DestroyObjects({g});
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                WorldInternals::DestroyComponent(c);
            }
        }
    }
    s.graveyard.clear();
}

// The scaled time of the earliest destroy whose target still lives, or 1e300 when there is none.
double World::NextDestroyDue() {
    double next = 1e300;
    for (const auto& d : S().destroys)
        if (d.target) next = std::min(next, d.due);
    return next;
}

// Takes a component out of service without OnDisable or OnDestroy. It counts as dying from here
// on, so later activations ignore it, but its memory stays until the graveyard is emptied.
void World::Bury(std::unique_ptr<Component> component) {
    RoutineScheduler::StopAll(component.get());
    RoutineScheduler::CancelTimers(component.get());
    WorldInternals::MarkDead(component.get());
    component->m_gameObject = nullptr;
    component->m_destroyNotified = true;
    S().graveyard.push_back(std::move(component));
}

void World::DontDestroyOnLoad(Object* object) {
    GameObject* g = dynamic_cast<GameObject*>(object);
    if (auto* c = dynamic_cast<Component*>(object)) g = c->gameObject();
    if (!g) return;
    // The flag is read from roots alone, so on a child it would have no effect.
    if (g->m_parent) {
        Log::Warning("DontDestroyOnLoad only works for root GameObjects ('" + g->name() + "' has a parent)");
        return;
    }
    g->m_dontDestroyOnLoad = true;
}

Scene World::ActiveScene() {
    return S().active;
}

Scene World::SceneOf(const GameObject* object) {
    while (object->m_parent) object = object->m_parent;
    if (object->m_dontDestroyOnLoad) return Scene{"DontDestroyOnLoad", kDontDestroyOnLoadHandle};
    auto it = S().sceneNames.find(object->m_sceneHandle);
    return Scene{it == S().sceneNames.end() ? "" : it->second, object->m_sceneHandle};
}

std::vector<GameObject*> World::RootsOf(const Scene& scene) {
    std::vector<GameObject*> out;
    for (const auto& root : S().roots) {
        bool keep = scene.handle == kDontDestroyOnLoadHandle
                        ? root->m_dontDestroyOnLoad
                        : !root->m_dontDestroyOnLoad && root->m_sceneHandle == scene.handle;
        if (keep) out.push_back(root.get());
    }
    return out;
}

void World::SwitchScene(const std::string& name, const std::function<void()>& builder) {
    auto& s = S();
    Scene old = s.active;
    // Everything but the long-lived objects goes, including what the old scene's callbacks
    // create while it is torn down.
    for (int pass = 0; pass < kMaxDestroyPasses; ++pass) {
        std::vector<GameObject*> doomed;
        for (const auto& root : s.roots)
            if (!root->m_dontDestroyOnLoad) doomed.push_back(root.get());
        if (doomed.empty()) break;
        WorldInternals::DestroyObjects(doomed);
    }
    s.sceneNames.erase(old.handle);
    // Assigned after the teardown, so roots created by the old scene's callbacks still belong to
    // the old one. Handles are not reused, so loading the same name twice gives two different
    // scenes.
    s.active = Scene{name, s.nextSceneHandle++};
    s.sceneNames[s.active.handle] = name;
    {
        // The inner block closes the scope, and so awakens the new objects, before
        // activeSceneChanged is raised.
        BuildScope scope;
        Call(nullptr, "the builder of a scene", builder);
    }
    Scene now = s.active;
    Call(nullptr, "activeSceneChanged", [&] { SceneManager::activeSceneChanged.Raise(old, now); });
}

void World::Reset() {
    auto& s = S();
    // An open build would only queue activations, so the count is cleared before the teardown
    // callbacks run.
    s.buildDepth = 0;
    s.pendingAwake.clear();
    for (int pass = 0; pass < kMaxDestroyPasses && !s.roots.empty(); ++pass) {
        std::vector<GameObject*> doomed;
        // Long-lived roots go too, unlike in SwitchScene.
        for (const auto& root : s.roots) doomed.push_back(root.get());
        WorldInternals::DestroyObjects(doomed);
    }
    // Frees without callbacks whatever is left if the passes ran out.
    s.roots.clear();
    s.buildDepth = 0;
    s.pendingAwake.clear();
    s.waitingToStart.clear();
    s.updating.clear();
    // The version goes on rising instead of returning to 1, so a value remembered from before the
    // reset does not match again.
    Changed();
    s.destroys.clear();
    s.graveyard.clear();
    s.active = Scene{"", kFirstSceneHandle};
    s.sceneNames = {{kFirstSceneHandle, ""}};
    s.nextSceneHandle = kFirstSceneHandle + 1;
}

void World::Changed() {
    ++S().version;
}

// Looks the registry up by the address `key` and makes it on the first request. World keeps
// ownership, and Reset leaves the registries in place.
void* World::FindRegistry(const void* key, std::shared_ptr<void> (*make)()) {
    auto& registries = S().registries;
    for (const auto& [k, registry] : registries)
        if (k == key) return registry.get();
    // The vector may move its entries as it grows, but the object behind the shared_ptr stays put,
    // so pointers returned earlier remain valid.
    return registries.emplace_back(key, make()).second.get();
}

uint64_t World::version() {
    return S().version;
}

// Runs a callback so that an exception is logged and the loop or scene switch around it carries
// on. `component` may be null; otherwise it must outlive the call, as its name is read afterwards.
void World::Call(const Component* component, const char* what, const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + what +
                   (component ? " of '" + component->name() + "'" : "") + ": " + e.what());
    } catch (...) {
        Log::Error(std::string("Exception in ") + what +
                   (component ? " of '" + component->name() + "'" : ""));
    }
}

BuildScope::BuildScope() {
    World::BeginBuild();
}
// May run Awake and OnEnable for everything gathered. Their exceptions end in Call, so they do not
// escape this destructor.
BuildScope::~BuildScope() {
    World::EndBuild();
}

}  // namespace engine
