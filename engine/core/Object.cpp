/*
 * Gives each object a rising instance id and a shared life flag, and leaves delayed destruction
 * and scene persistence to World.
 */
#include "engine/core/Object.h"

#include "engine/core/World.h"

namespace engine {

namespace {
int64_t s_nextInstanceId = 1;
}

Object::Object() : m_life(std::make_shared<ObjectLife>()), m_instanceId(s_nextInstanceId++) {}

Object::~Object() {
    // WeakRefs co-own the flag, so they can read it afterwards.
    m_life->alive = false;
}

void Object::Destroy(Object* obj, double delay) {
    World::QueueDestroy(obj, delay);
}

void Object::DontDestroyOnLoad(Object* obj) {
    World::DontDestroyOnLoad(obj);
}

}  // namespace engine
