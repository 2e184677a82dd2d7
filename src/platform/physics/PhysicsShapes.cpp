// Bullet shapes for the collider components.
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshBvh.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/physics/MeshRayGrid.h"

namespace engine {

namespace {

// Lower bound for box half extents, radii and the sides used for a hull's volume, so that a flat
// or zero-sized collider still has some thickness and weight.
constexpr float kMinExtent = 1e-3f;
constexpr float kPi = 3.14159265f;

btTransform Offset(Vector3 v) { return btTransform(btQuaternion::getIdentity(), ToBt(v)); }

Vector3 Abs(Vector3 v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

// Only logs; the caller still has to return false itself.
void Fail(const Collider& c, const std::string& why) {
    Log::Error("Collider on '" + c.gameObject().Path() + "' has no shape: " + why);
}

bool BuildMesh(ColliderEntry& e, const MeshCollider& mc, Vector3 scale, bool onBody) {
    if (!mc.sharedMesh) {
        Fail(mc, "no mesh was given");
        return false;
    }
    const std::string problem = mc.sharedMesh->Validate();
    if (!problem.empty()) {
        Fail(mc, "mesh \"" + mc.sharedMesh->name + "\": " + problem);
        return false;
    }
    e.mesh = mc.sharedMesh;
    const CollisionMesh& mesh = *e.mesh;
    if (mc.convex || onBody) {
        if (!mc.convex)
            Log::Warning("Mesh collider on '" + mc.gameObject().Path() +
                         "' moves with a body and is simulated as its convex hull");
        auto hull = std::make_unique<btConvexHullShape>();
        // The scale goes into the points themselves. Passing false puts off the bounding box,
        // which is then worked out once for all points instead of after each.
        for (const Vector3& v : mesh.vertices) hull->addPoint(ToBt(v * scale), false);
        hull->recalcLocalAabb();
        btVector3 mn, mx;
        hull->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 d = mx - mn;
        // The bounding box stands in for the hull's true volume. It serves as the collider's
        // weight when a body's mass and centre are shared out.
        e.volume = std::max(d.x(), kMinExtent) * std::max(d.y(), kMinExtent) * std::max(d.z(), kMinExtent);
        e.shape = std::move(hull);
        return true;
    }
    // The index data is read in place: the entry keeps the mesh alive for as long.
    e.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
        mesh.triangleCount(), reinterpret_cast<int*>(const_cast<std::uint32_t*>(mesh.indices.data())),
        static_cast<int>(3 * sizeof(std::uint32_t)), static_cast<int>(mesh.vertices.size()),
        const_cast<btScalar*>(&mesh.vertices[0].x), static_cast<int>(sizeof(Vector3)));
    auto bvh = std::make_unique<MeshTreeShape>(e.meshInterface.get(), mesh);
    // The ray grid is built from the mesh's own unscaled vertices, so only a collider at unit
    // scale gets one.
    if (scale == Vector3(1, 1, 1)) {
        e.shape = std::move(bvh);
        e.rayGrid = std::make_unique<MeshRayGrid>(mesh);
    } else {
        e.shape = std::make_unique<btScaledBvhTriangleMeshShape>(bvh.get(), ToBt(scale));
        // The scaled shape keeps a bare pointer to the tree, so the entry must own the tree for as
        // long.
        e.innerShape = std::move(bvh);
    }
    // No mass share is needed: this branch is reached only without a body.
    e.volume = 0;
    return true;
}

bool BuildTerrain(ColliderEntry& e, const TerrainCollider& tc) {
    std::shared_ptr<TerrainData> data = tc.data();
    if (!data || data->heights().empty()) {
        Fail(tc, "no terrain heights were given");
        return false;
    }
    const int w = data->heightmapWidth(), l = data->heightmapLength();
    e.terrain = data;
    // Bullet reads the heights in place, so this copy must stay put while the shape lives. Heights
    // are multiplied out here, which is why the vertical scaling below is 1.
    e.heights = data->heights();
    for (float& h : e.heights) h *= data->size.y;
    const auto [lo, hi] = std::minmax_element(e.heights.begin(), e.heights.end());
    // Level ground still needs a height range: all samples at 5 give 5 to 5.001.
    const float minH = *lo, maxH = std::max(*hi, *lo + kMinExtent);
    // Cells are split from their (0,0) corner to their (1,1) corner, as TerrainData samples.
    auto field = std::make_unique<btHeightfieldTerrainShape>(w, l, e.heights.data(), minH, maxH, 1, true);
    // A row of w samples spans w - 1 cells: 513 samples over 1024 units are 2 apart.
    field->setLocalScaling(btVector3(data->size.x / (w - 1), 1, data->size.z / (l - 1)));
    // Bullet centres a height field on its bounding box; the terrain's origin is its corner.
    e.shapeOffset = Offset(Vector3(0.5f * data->size.x, 0.5f * (minH + maxH), 0.5f * data->size.z));
    e.shape = std::move(field);
    e.volume = 0;
    return true;
}

} // namespace

// Replaces everything the entry holds for its shape and returns whether there is a new one. The
// caller must first take the old object or body out of the world, since it points at the shape
// released here.
bool BuildShape(ColliderEntry& e, bool onBody) {
    const Collider& c = *e.collider;
    // Users go before what they point to: the scaled shape, its tree, the index view, then the
    // mesh.
    e.shape.reset();
    e.innerShape.reset();
    e.meshInterface.reset();
    e.mesh.reset();
    e.rayGrid.reset();
    e.terrain.reset();
    e.heights.clear();
    e.shapeOffset = btTransform::getIdentity();
    const Vector3 scale = Abs(c.transform().lossyScale());
    const float maxScale = std::max({scale.x, scale.y, scale.z});

    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        // The size is a full edge length, Bullet wants half. A size of (2, 0, 4) at unit scale
        // gives (1, 0.001, 2) and a volume of 0.016.
        const Vector3 half = glm::max(Abs(box->size * scale) * 0.5f, Vector3(kMinExtent));
        e.shape = std::make_unique<btBoxShape>(ToBt(half));
        e.shapeOffset = Offset(box->center * scale);
        e.volume = 8 * half.x * half.y * half.z;
        return true;
    }
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        // A sphere cannot stretch, so the largest axis scale counts: radius 0.5 at scale (1, 3, 2)
        // becomes 1.5. The centre still scales per axis.
        const float r = std::max(std::fabs(sphere->radius) * maxScale, kMinExtent);
        e.shape = std::make_unique<btSphereShape>(r);
        e.shapeOffset = Offset(sphere->center * scale);
        e.volume = 4.0f / 3.0f * kPi * r * r * r;
        return true;
    }
    if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        const int axis = std::clamp(capsule->direction, 0, 2);
        const float axisScale = scale[axis];
        const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        const float r = std::max(std::fabs(capsule->radius) * across, kMinExtent);
        // Bullet takes the distance between the cap centres, not the full height. Height 2 with
        // radius 0.5 leaves 1; height 0.5 leaves 0, which is a plain sphere.
        const float straight = std::max(std::fabs(capsule->height) * axisScale - 2 * r, 0.0f);
        if (axis == 0) e.shape = std::make_unique<btCapsuleShapeX>(r, straight);
        else if (axis == 1) e.shape = std::make_unique<btCapsuleShape>(r, straight);
        else e.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
        e.shapeOffset = Offset(capsule->center * scale);
        // A cylinder plus two half spheres.
        e.volume = kPi * r * r * straight + 4.0f / 3.0f * kPi * r * r * r;
        return true;
    }
    if (auto* mesh = dynamic_cast<const MeshCollider*>(&c)) return BuildMesh(e, *mesh, scale, onBody);
    if (auto* terrain = dynamic_cast<const TerrainCollider*>(&c)) {
        if (onBody) {
            Fail(c, "a terrain cannot move with a body");
            return false;
        }
        return BuildTerrain(e, *terrain);
    }
    // Any other kind of collider gets no shape and, unlike the failures above, no log entry.
    return false;
}

} // namespace engine
