/*
 * Turns a box and a matrix into the axis-aligned box enclosing the result, without visiting its
 * eight corners.
 */
#include "platform/render/Bounds.h"

#include <cmath>

namespace engine {

Bounds Bounds::Transformed(const glm::mat4& m) const {
    const Vector3 c = Vector3(m * Vector4(center, 1.0f));
    Vector3 e(0.0f);
    // Absolute values take the farthest corner on each world axis, whatever the signs of the
    // matrix.
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k) e[axis] += std::abs(m[k][axis]) * extents[k];
    return Bounds{c, e};
}

} // namespace engine
