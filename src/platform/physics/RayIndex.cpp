#include "platform/physics/RayIndex.h"

#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/WheelProbe.h"

namespace engine {

namespace {

RayGrid::Footprint FootprintOf(const btCollisionObject& o) {
    const btBroadphaseProxy* p = o.getBroadphaseHandle();
    return {p->m_aabbMin.x(), p->m_aabbMin.z(), p->m_aabbMax.x(), p->m_aabbMax.z()};
}

} // namespace

namespace {

// A static mesh whose frame is the world's: its triangles can be tested where they stand.
const MeshRayGrid* SharedMesh(const btCollisionObject& o) {
    const ObjectTag& tag = TagOf(&o);
    if (!tag.collider || tag.trigger || !tag.collider->rayGrid) return nullptr;
    if (o.getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return nullptr;
    const btTransform& pose = o.getWorldTransform();
    if (!(pose.getOrigin() == btVector3(0, 0, 0)) || !(pose.getBasis() == btMatrix3x3::getIdentity())) return nullptr;
    return tag.collider->rayGrid.get();
}

} // namespace

void RayIndex::Refresh(btCollisionWorld& world) {
    stale_ = false;
    std::vector<StaticKey> keys;
    std::vector<btCollisionObject*> statics;
    moving_.clear();
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* o = objects[i];
        const btBroadphaseProxy* p = o->getBroadphaseHandle();
        if (!p) continue;
        if (TagOf(o).moving) {
            moving_.push_back(o);
            continue;
        }
        keys.push_back({o, o->getCollisionShape(), p->m_aabbMin, p->m_aabbMax});
        statics.push_back(o);
    }
    if (keys != keys_) {
        keys_ = std::move(keys);
        statics_.clear();
        triggers_.clear();
        meshOwners_.clear();
        std::vector<const MeshRayGrid*> meshes;
        for (btCollisionObject* o : statics) {
            const MeshRayGrid* mesh = meshes.size() < StillMeshes::kMaxMeshes ? SharedMesh(*o) : nullptr;
            if (mesh) {
                meshes.push_back(mesh);
                meshOwners_.push_back(o);
            } else {
                (TagOf(o).trigger ? triggers_ : statics_).push_back(o);
            }
        }
        // Pickups and other triggers come and go during a race; the track's meshes stay.
        if (!meshes_.BuiltFrom(meshes)) meshes_.Build(meshes);
        auto build = [](RayGrid& grid, const std::vector<btCollisionObject*>& items) {
            std::vector<RayGrid::Footprint> footprints;
            footprints.reserve(items.size());
            for (const btCollisionObject* o : items) footprints.push_back(FootprintOf(*o));
            grid.Build(footprints);
        };
        build(staticGrid_, statics_);
        build(triggerGrid_, triggers_);
    }
    // A static object that moved may keep its box: its frame is worked out again at every look.
    fields_.clear();
    for (const btCollisionObject* o : statics_)
        if (o->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) fields_.push_back({o, WheelProbe::FieldFrame(*o)});
    if (ScansMoving()) moved_ = true; // the grid is built when the list outgrows the scan
    else RebuildMoving();
}

const BodyEntry* RayIndex::BodyOf(const btCollisionObject* o) { return TagOf(o).body; }

void RayIndex::RebuildMoving() {
    moved_ = false;
    footprints_.clear();
    for (const btCollisionObject* o : moving_) footprints_.push_back(FootprintOf(*o));
    movingGrid_.Build(footprints_);
}

} // namespace engine
