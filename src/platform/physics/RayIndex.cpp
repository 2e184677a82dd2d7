#include "platform/physics/RayIndex.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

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
        ownersOnBodies_ = false;
        for (const btCollisionObject* o : meshOwners_) ownersOnBodies_ = ownersOnBodies_ || TagOf(o).body != nullptr;
        meshMasks_ = {};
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
    auto inverses = [](const std::vector<btCollisionObject*>& items, std::vector<btTransform>& out) {
        out.clear();
        for (const btCollisionObject* o : items)
            out.push_back(o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE ? o->getWorldTransform().inverse()
                                                                                          : btTransform::getIdentity());
    };
    inverses(statics_, staticInverses_);
    inverses(triggers_, triggerInverses_);
    footprints_.clear(); // the moving list may hold other objects now
    layout_ = 0;
    if (ScansMoving()) moved_ = true; // the grid is built when the list outgrows the scan
    else RebuildMoving();
}

namespace {

bool SamePose(const btTransform& a, const btTransform& b) {
    // Bit for bit: a pose that differs only in the sign of a zero would not give the same hits.
    auto same = [](const btVector3& u, const btVector3& v) { return std::memcmp(u.m_floats, v.m_floats, 3 * sizeof(btScalar)) == 0; };
    return same(a.getOrigin(), b.getOrigin()) && same(a.getBasis()[0], b.getBasis()[0]) &&
           same(a.getBasis()[1], b.getBasis()[1]) && same(a.getBasis()[2], b.getBasis()[2]);
}

} // namespace

void RayIndex::PiecesOf(const btCollisionObject& object, std::uint32_t& first, std::uint32_t& end) {
    if (placedVersion_ != version_) {
        placedVersion_ = version_;
        for (PlacedAt& at : placedAt_) at.object = nullptr;
        placedCount_ = 0;
        pieces_.clear();
    }
    // Kept at most half full, so that a probe ends soon.
    if (2 * (placedCount_ + 1) > placedAt_.size()) {
        std::vector<PlacedAt> old = std::move(placedAt_);
        placedAt_.assign(std::max<std::size_t>(16, 2 * old.size()), PlacedAt{});
        placedCount_ = 0;
        for (const PlacedAt& at : old) {
            if (!at.object) continue;
            std::size_t k = (reinterpret_cast<std::uintptr_t>(at.object) >> 4) & (placedAt_.size() - 1);
            while (placedAt_[k].object) k = (k + 1) & (placedAt_.size() - 1);
            placedAt_[k] = at;
            ++placedCount_;
        }
    }
    std::size_t k = (reinterpret_cast<std::uintptr_t>(&object) >> 4) & (placedAt_.size() - 1);
    while (placedAt_[k].object && placedAt_[k].object != &object) k = (k + 1) & (placedAt_.size() - 1);
    PlacedAt& at = placedAt_[k];
    // Placed again when it stands elsewhere than when it was placed.
    if (!at.object || !SamePose(at.pose, object.getWorldTransform())) {
        if (!at.object) ++placedCount_;
        at.object = &object;
        at.pose = object.getWorldTransform();
        at.first = static_cast<std::uint32_t>(pieces_.size());
        Place(object.getCollisionShape(), object.getWorldTransform(), -1);
        at.end = static_cast<std::uint32_t>(pieces_.size());
    }
    first = at.first;
    end = at.end;
}

void RayIndex::Place(const btCollisionShape* shape, const btTransform& world, int child) {
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            Place(compound->getChildShape(i), world * compound->getChildTransform(i), i);
        return;
    }
    Piece& p = pieces_.emplace_back();
    p.shape = shape;
    p.world = world;
    p.child = child;
    p.box = shape->getShapeType() == BOX_SHAPE_PROXYTYPE;
    if (p.box) {
        p.inverse = world.inverse();
        p.half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) p.columns[j][i] = p.inverse.getBasis()[i][j];
            p.shift[i] = p.inverse.getOrigin()[i];
        }
    }
}

void RayIndex::GatherStill(btCollisionWorld& world, const btVector3& lo, const btVector3& hi, const btVector3& startLo,
                           const btVector3& startHi, bool triggers, bool& marked, int& column0, int& row0,
                           std::vector<std::uint64_t>& blocked, std::vector<const void*>& objects,
                           std::vector<const void*>& frames) {
    if (stale_) Refresh(world);
    objects.clear();
    frames.clear();
    const float a[3] = {lo.x(), lo.y(), lo.z()}, b[3] = {hi.x(), hi.y(), hi.z()};
    blocked.clear();
    column0 = row0 = 0;
    marked = meshes_.empty() || meshes_.BlockedCells(a, b, column0, row0, blocked);
    // Wider than the rounding of a segment's slab test against a box it only touches.
    const float size = std::max({1.0f, std::fabs(a[0]), std::fabs(a[1]), std::fabs(a[2]), std::fabs(b[0]),
                                 std::fabs(b[1]), std::fabs(b[2])});
    const btVector3 slack(1e-3f * size, 1e-3f * size, 1e-3f * size), wideLo = lo - slack, wideHi = hi + slack;
    auto near = [&](const btCollisionObject* o) {
        const btBroadphaseProxy* p = o->getBroadphaseHandle();
        if (!p) return false;
        const btVector3 &l = p->m_aabbMin, &h = p->m_aabbMax;
        // Not the other way round: a box of NaNs may be met.
        return !(l.x() > wideHi.x() || h.x() < wideLo.x() || l.y() > wideHi.y() || h.y() < wideLo.y() ||
                 l.z() > wideHi.z() || h.z() < wideLo.z());
    };
    // Whether every start lies inside the box well clear of its faces, so that a slab test from
    // there finds no face to enter by.
    auto startsInside = [&](const btCollisionObject* o, const btTransform& inverse) {
        if (o->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
        const btVector3 half = static_cast<const btBoxShape*>(o->getCollisionShape())->getHalfExtentsWithMargin();
        const float margin = 1e-2f + 1e-5f * (size + o->getWorldTransform().getOrigin().length());
        for (int corner = 0; corner < 8; ++corner) {
            const btVector3 p((corner & 1) ? startHi.x() : startLo.x(), (corner & 2) ? startHi.y() : startLo.y(),
                              (corner & 4) ? startHi.z() : startLo.z());
            const btVector3 local = inverse * p;
            for (int i = 0; i < 3; ++i)
                if (!(std::fabs(local[i]) < half[i] - margin)) return false;
        }
        return true;
    };
    auto keep = [&](const btCollisionObject* o, const btTransform& inverse) {
        objects.push_back(o);
        frames.push_back(o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE ? &inverse : nullptr);
    };
    for (std::size_t i = 0; i < statics_.size(); ++i)
        if (near(statics_[i])) keep(statics_[i], staticInverses_[i]);
    if (!triggers) return;
    for (std::size_t i = 0; i < triggers_.size(); ++i)
        if (near(triggers_[i]) && !startsInside(triggers_[i], triggerInverses_[i])) keep(triggers_[i], triggerInverses_[i]);
}

const BodyEntry* RayIndex::BodyOf(const btCollisionObject* o) { return TagOf(o).body; }

void RayIndex::RebuildMoving() {
    moved_ = false;
    const std::size_t count = moving_.size();
    bool within = footprints_.size() == count;
    movingBoxes_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const btBroadphaseProxy* p = moving_[i]->getBroadphaseHandle();
        movingBoxes_[i] = {p->m_aabbMin, p->m_aabbMax};
        if (within) {
            const RayGrid::Footprint& f = footprints_[i];
            // Not the other way round: a box of NaNs is never within.
            within = p->m_aabbMin.x() >= f.x0 && p->m_aabbMin.z() >= f.z0 && p->m_aabbMax.x() <= f.x1 &&
                     p->m_aabbMax.z() <= f.z1;
        }
    }
    if (within) return;
    // Where each object will be in a few steps, with room for turning and for slowing down.
    constexpr float kAhead = 0.1f, kFarthest = 10, kRoom = 0.25f, kRoomPerSpeed = 0.02f;
    footprints_.resize(count);
    movingBodies_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        movingBodies_[i] = BodyOf(moving_[i]);
        const btVector3 &lo = movingBoxes_[i].lo, &hi = movingBoxes_[i].hi;
        const btRigidBody* body = btRigidBody::upcast(moving_[i]);
        const btVector3 v = body ? body->getLinearVelocity() : btVector3(0, 0, 0);
        // A wild speed must not stretch the grid over the world, nor a NaN lose the object.
        float ax = std::clamp(v.x() * kAhead, -kFarthest, kFarthest), az = std::clamp(v.z() * kAhead, -kFarthest, kFarthest);
        if (!(std::fabs(ax) <= kFarthest && std::fabs(az) <= kFarthest)) ax = az = 0;
        const float room = kRoom + kRoomPerSpeed * (std::fabs(ax) + std::fabs(az)) / kAhead;
        footprints_[i] = {lo.x() + std::min(ax, 0.0f) - room, lo.z() + std::min(az, 0.0f) - room,
                          hi.x() + std::max(ax, 0.0f) + room, hi.z() + std::max(az, 0.0f) + room};
    }
    movingGrid_.Build(footprints_);
    // Numbered across all indexes, so that what a body kept from another world's never holds.
    static std::atomic<std::uint64_t> layouts{0};
    layout_ = ++layouts;
}

const RayGrid::Footprint* RayIndex::MovingFootprint(const btCollisionObject& object, std::uint32_t& place) {
    const btBroadphaseProxy* p = object.getBroadphaseHandle();
    if (!p || footprints_.size() != moving_.size()) return nullptr;
    // The list changes only when objects come or go: mostly it still stands where it stood.
    if (place < moving_.size() && moving_[place] == &object) return &footprints_[place];
    const RayGrid::Footprint* found = nullptr;
    movingGrid_.Overlapping(p->m_aabbMin.x(), p->m_aabbMin.z(), p->m_aabbMax.x(), p->m_aabbMax.z(), [&](std::uint32_t i) {
        if (moving_[i] == &object) {
            found = &footprints_[i];
            place = i;
        }
    });
    return found;
}

bool RayIndex::FootprintsMeeting(float x0, float z0, float x1, float z1, const BodyEntry* ignore, std::uint32_t* places,
                                 std::uint32_t most, std::uint32_t& count) {
    count = 0;
    bool fits = true;
    FootprintsMeet(x0, z0, x1, z1, [&](std::uint32_t i) {
        if (ignore && movingBodies_[i] == ignore) return;
        if (count < most) places[count++] = i;
        else fits = false;
    });
    if (!fits) count = 0;
    std::sort(places, places + count);
    return fits;
}

} // namespace engine
