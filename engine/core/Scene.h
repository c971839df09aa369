#pragma once
#include <string>
#include <vector>

#include "engine/core/Forward.h"

namespace engine {

// A loaded scene: its name and a handle that differs for each load. A default Scene (handle 0)
// is no scene at all.
struct Scene {
    std::string name;
    int handle = 0;

    bool IsValid() const { return handle != 0; }
    std::vector<GameObject*> GetRootGameObjects() const;
    bool operator==(const Scene& other) const { return handle == other.handle; }
};

}  // namespace engine
