#pragma once
#include <cmath>

#include "engine/core/Vector.h"

namespace Orvel::Library {

// A rotation as a unit quaternion (x, y, z, w). The engine keeps rotations as Euler angles;
// placement snapshots carry them in this form.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    // Degrees about z, then x, then y: the order in which the engine's angles compose.
    static Quaternion Euler(engine::Vector3 degrees) {
        constexpr float HalfRadians = 3.14159265358979f / 360.0f;
        const float cx = std::cos(degrees.x * HalfRadians), sx = std::sin(degrees.x * HalfRadians);
        const float cy = std::cos(degrees.y * HalfRadians), sy = std::sin(degrees.y * HalfRadians);
        const float cz = std::cos(degrees.z * HalfRadians), sz = std::sin(degrees.z * HalfRadians);
        return {sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz, cx * cy * sz - sx * sy * cz,
                cx * cy * cz + sx * sy * sz};
    }

    bool operator==(const Quaternion&) const = default;
};

}  // namespace Orvel::Library
