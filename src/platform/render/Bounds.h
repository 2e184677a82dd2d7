#pragma once
// An axis-aligned box by centre and half size.
#include <glm/mat4x4.hpp>

#include "platform/core/Mathf.h"

namespace engine {

struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 extents{0, 0, 0};

    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    static Bounds FromMinMax(Vector3 lo, Vector3 hi) { return Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    // The box around this one carried through `m` (an object's local-to-world matrix).
    Bounds Transformed(const glm::mat4& m) const;
};

} // namespace engine
