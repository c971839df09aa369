/*
 * Builds game objects, finds them by name and changes their state, while World keeps the roots,
 * the scenes and the change counter. Operations that alter an object first update its own fields,
 * then let World run the lifecycle that follows. An object owns its components through
 * m_components, and m_transform is a plain pointer to one of those entries, so the two must change
 * together.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {

namespace detail {
extern thread_local std::vector<Component*> t_constructing;

GameObject* InstantiateObject(const GameObject* original, Transform* parent) {
    return World::InstantiateObject(original, parent);
}
}  // namespace detail

// Opens an empty slot for the component about to be constructed. Slots form a stack per thread, so
// a constructor that builds another component gets its own slot, and the destructor pops it even
// when construction throws.
GameObject::ConstructionGuard::ConstructionGuard() {
    detail::t_constructing.push_back(nullptr);
}
GameObject::ConstructionGuard::~ConstructionGuard() {
    detail::t_constructing.pop_back();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return World::CreateObject(std::move(name), parent);
}

namespace {
// Checking activeSelf is enough, because the walk starts at a root and descends only through
// active objects; an inactive object hides its whole subtree.
GameObject* FindActive(GameObject* object, std::string_view name) {
    if (!object->activeSelf()) return nullptr;
    if (object->name() == name) return object;
    for (const auto& child : object->children())
        if (GameObject* found = FindActive(child.get(), name)) return found;
    return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    if (name.find('/') == std::string_view::npos) {
        for (const auto& root : World::Roots())
            if (GameObject* found = FindActive(root.get(), name)) return found;
        return nullptr;
    }
    // The name holds a '/', so it is not empty here. "/Canvas/Panel/Title" gives the root name
    // "Canvas" and leaves "Panel/Title" to Transform::Find. A root whose match is missing or
    // inactive does not end the search, since a later root may share its name.
    if (name.front() == '/') name.remove_prefix(1);
    const size_t slash = name.find('/');
    const std::string_view rootName = name.substr(0, slash);
    for (const auto& root : World::Roots()) {
        if (root->name() != rootName) continue;
        Transform* found = slash == std::string_view::npos ? root->transform()
                                                           : root->transform()->Find(name.substr(slash + 1));
        if (found && found->gameObject()->activeInHierarchy()) return found->gameObject();
    }
    return nullptr;
}

GameObject::GameObject(std::string name, bool withTransform) : m_name(std::move(name)) {
    if (!withTransform) return;
    std::unique_ptr<Transform> transform;
    {
        ConstructionGuard guard;
        transform = std::make_unique<Transform>();
    }
    transform->m_gameObject = this;
    m_transform = transform.get();
    m_components.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

Scene GameObject::scene() const {
    return World::SceneOf(this);
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->m_parent)
        if (!o->m_activeSelf) return false;
    return true;
}

uint64_t GameObject::hierarchyVersion() {
    return World::version();
}

void GameObject::SetName(std::string name) {
    m_name = std::move(name);
    World::Changed();
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    World::Changed();
    const bool was = activeInHierarchy();
    m_activeSelf = active;
    const bool now = activeInHierarchy();
    // Under an inactive parent both values are false, so only the flag changes and no activation
    // work runs.
    if (was == now) return;
    if (now) {
        World::OnBecameActive(this);
    } else {
        World::OnBecameInactive(this);
    }
}

std::vector<Component*> GameObject::GetAllComponents() const {
    std::vector<Component*> out;
    out.reserve(m_components.size());
    for (const auto& c : m_components) out.push_back(c.get());
    return out;
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->m_gameObject = this;
    m_components.push_back(std::move(component));
    World::Changed();
    // Comes last, since callbacks run by activation may already look up the owner or this
    // component.
    World::ActivateComponent(raw);
    return raw;
}

void GameObject::ReplaceTransform(std::unique_ptr<Transform> transform) {
    Transform* old = m_transform;
    transform->m_gameObject = this;
    transform->m_localPosition = old->m_localPosition;
    transform->m_localScale = old->m_localScale;
    transform->m_localEulerAngles = old->m_localEulerAngles;
    m_transform = transform.get();
    auto it = std::find_if(m_components.begin(), m_components.end(),
                           [old](const auto& c) { return c.get() == old; });
    // The new transform takes the old one's slot, so component order holds. The old one stays
    // owned until World::Bury takes it.
    std::unique_ptr<Component> replaced = std::move(*it);
    *it = std::move(transform);
    World::Changed();
    World::Bury(std::move(replaced));
    World::ActivateComponent(m_transform);
}

}  // namespace engine
