#pragma once
#include <cstdint>

#include "common/Quaternion.h"
#include "engine/core/Vector.h"

namespace Orvel::Library {

// A snapshot of a UI object's placement, made by Extensions::Clone; it does not follow later
// changes of the object. RowIndex and CardIndex are free slots for the caller.
struct TransformClone {
    engine::Vector3 position;
    engine::Vector3 localScale;
    engine::Vector2 pivot;
    Quaternion rotation;
    engine::Vector2 sizeDelta;
    int32_t RowIndex = 0;
    int32_t CardIndex = 0;
};

}  // namespace Orvel::Library
