#pragma once
// Procedural meshes for cars, wheels, props and ground: every builder gives normals, uv and
// bounds, centred on the origin.
#include <memory>

#include "platform/render/Mesh.h"

namespace engine {

class MeshBuilder {
public:
    static std::shared_ptr<Mesh> Box(Vector3 size);
    // Flat on the ground (normal +y), `width` along x and `depth` along z, split into cells.
    static std::shared_ptr<Mesh> Plane(float width, float depth, int cellsX = 1, int cellsZ = 1);
    // A wheel: a cylinder whose axis is x, `width` across, with closed ends.
    static std::shared_ptr<Mesh> Cylinder(float radius, float width, int segments = 24);
    static std::shared_ptr<Mesh> Sphere(float radius, int segments = 24, int rings = 12);
    // Turns every triangle whose winding disagrees with its vertex normals (builders write
    // triangles in whichever order is easiest and let this settle the front face).
    static void OrientToNormals(Mesh& mesh);
};

} // namespace engine
