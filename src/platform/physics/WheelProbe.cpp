#include "platform/physics/WheelProbe.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "platform/physics/RayIndex.h"
#include "platform/physics/TerrainData.h"

namespace engine {

namespace {

// The general cast's test of an object against a wheel's filter (no triggers, not its body).
bool Wanted(const ObjectTag& t, const BodyEntry& self, std::uint32_t layerMask) {
    return t.solid && !t.trigger && t.body != &self && (t.layers & layerMask) != 0;
}

// The general cast's second look, at the collider a mesh hit is on.
bool Refused(const ColliderEntry* c, std::uint32_t layerMask) {
    return !c || !((layerMask >> (c->layer & 31)) & 1u) || c->trigger;
}

// What a wheel's ray looks for: everything on its layers but triggers and its own car, nearer
// than `within`.
RayFilter ProbeFilter(const BodyEntry& self, std::uint32_t layerMask, float within) {
    RayFilter filter;
    filter.hitTriggers = false;
    filter.ignoreBody = &self;
    filter.layerMask = layerMask;
    filter.within = within;
    return filter;
}

// The key of the wheels' question to RayIndex::MeshMask, clear of the general cast's filter keys.
constexpr std::uint64_t kWheelFilter = std::uint64_t{1} << 48;

// The hit as the general cast reports it (in line: every probe that lands takes one).
[[gnu::always_inline]] inline void Take(ColliderEntry* c, const btVector3& from, const btVector3& to, const StillMeshes::Hit& h, RayResult& hit) {
    hit.fraction = h.fraction;
    hit.point = from.lerp(to, h.fraction);
    hit.normal = h.normal.fuzzyZero() ? btVector3(0, 1, 0) : h.normal.normalized();
    hit.triangleIndex = h.triangle;
    hit.collider = c;
}

} // namespace

bool WheelProbe::Cast(const btVector3& from, const btVector3& to, std::uint32_t layerMask, RayResult& hit) {
    auto* index = static_cast<RayIndex*>(world_.getWorldUserInfo());
    if (!index) return CastRay(world_, from, to, ProbeFilter(self_, layerMask, RayFilter{}.within), hit);

    // As the general cast: the shared meshes first, nearest wins, a tie stays with the first
    // hit found; then every other object the segment reaches before its nearest hit so far.
    float closest = RayFilter{}.within;
    bool found = false;
    auto meshes = [&](const StillMeshes& grid, const std::vector<btCollisionObject*>& owners) {
        if (owners_ != &owners || layers_ != layerMask) {
            owners_ = &owners;
            PickMeshes(*index, layerMask);
        }
        if (meshMask_ == 0) return closest;
        if (!refused_) {
            StillMeshes::Hit nearest;
            if (!grid.Nearest(from, to, closest, meshMask_, nearest)) return closest;
            Take(TagOf(owners[nearest.mesh]).collider, from, to, nearest, hit);
            found = true;
            return closest = nearest.fraction;
        }
        grid.Raycast(from, to, closest, meshMask_, [&](unsigned mesh, const btVector3& normal, btScalar fraction, int triangle) {
            ColliderEntry* c = TagOf(owners[mesh]).collider;
            if (Refused(c, layerMask)) return closest;
            Take(c, from, to, {mesh, triangle, fraction, normal}, hit);
            found = true;
            return closest = fraction;
        });
        return closest;
    };
    const btVector3 lo(std::min(from.x(), to.x()), std::min(from.y(), to.y()), std::min(from.z(), to.z()));
    const btVector3 hi(std::max(from.x(), to.x()), std::max(from.y(), to.y()), std::max(from.z(), to.z()));
    const bool gathered = GatherMoving(*index, lo, hi);
    const std::vector<btCollisionObject*>* owners = nullptr;
    const StillMeshes* grid = gathered ? index->OnlyStillMeshes(owners) : nullptr;
    if (grid) {
        // What the walk would do: the meshes' test and nothing else, the moving objects being
        // gathered. Most probes end here, with no walk to set up.
        if (!grid->empty()) meshes(*grid, *owners);
    } else {
        RayIndex::Scope scope;
        scope.triggers = false;
        scope.moving = !gathered;
        index->Walk(world_, from, to, closest, scope, meshes, [&](btCollisionObject* object) {
            Visit(*index, object, from, to, layerMask, closest, found, hit);
            return closest;
        });
    }
    if (gathered && closest > 0 && nearCount_ > 0) ScanGathered(*index, from, to, lo, hi, layerMask, closest, found, hit);
    return found;
}

void WheelProbe::ScanGathered(RayIndex& index, const btVector3& from, const btVector3& to, const btVector3& lo,
                              const btVector3& hi, std::uint32_t layerMask, float& closest, bool& found, RayResult& hit) {
    // The segment's slab terms only once a box lies across its own: mostly none does.
    float origin[3] = {}, delta[3] = {}, inverse[3] = {};
    bool slabs = false;
    for (std::uint32_t i = 0; i < nearCount_; ++i) {
        btCollisionObject* object = near_[i];
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (!(proxy && proxy->m_aabbMin.x() <= hi.x() && proxy->m_aabbMax.x() >= lo.x() && proxy->m_aabbMin.z() <= hi.z() &&
              proxy->m_aabbMax.z() >= lo.z() && proxy->m_aabbMin.y() <= hi.y() && proxy->m_aabbMax.y() >= lo.y()))
            continue;
        if (!slabs) {
            const btVector3 d = to - from;
            for (int a = 0; a < 3; ++a) {
                origin[a] = from[a];
                delta[a] = d[a];
            }
            detail::InverseRun(delta, inverse);
            slabs = true;
        }
        if (detail::SegmentMeetsBox(origin, inverse, proxy->m_aabbMin, proxy->m_aabbMax, closest))
            Visit(index, object, from, to, layerMask, closest, found, hit);
    }
}

void WheelProbe::Visit(RayIndex& index, btCollisionObject* object, const btVector3& from, const btVector3& to,
                       std::uint32_t layerMask, float& closest, bool& found, RayResult& hit) {
    if (closest == 0 || TagOf(object).body == &self_) return;
    if (object->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) {
        const btTransform* frame = index.FieldFrame(*object);
        if (!frame) {
            if (field_ != object) toField_ = FieldFrame(*(field_ = object));
            frame = &toField_;
        }
        if (AboveTerrain(*object, *frame, from, to, closest)) return;
    }
    RayResult r;
    if (CastRayAt(*object, from, to, ProbeFilter(self_, layerMask, closest), r)) {
        hit = r;
        closest = r.fraction;
        found = true;
    }
}

// Kept out of line: the probe's hot path only reads what it leaves.
[[gnu::noinline]] void WheelProbe::PickMeshes(RayIndex& index, std::uint32_t layerMask) {
    layers_ = layerMask;
    const BodyEntry& self = self_;
    // The same for every body's wheels (unless a mesh hangs from a body), so the index keeps
    // them: the meshes a wheel stands on, and those refused at their second look.
    std::uint32_t refused = 0;
    meshMask_ = index.MeshMask(std::uint64_t{layerMask} | kWheelFilter, &self, [&](const btCollisionObject* o) {
        const ObjectTag& t = TagOf(o);
        if (!Wanted(t, self, layerMask)) return 0;
        return Refused(t.collider, layerMask) ? 3 : 1;
    }, &refused);
    refused_ = refused != 0;
}

bool WheelProbe::GatherMoving(RayIndex& index, const btVector3& lo, const btVector3& hi) {
    // The list of moving objects, and so how they are walked, changes only with the version.
    if (gathered_ && nearVersion_ == index.version() && lo.x() >= nearLo_.x() && lo.y() >= nearLo_.y() &&
        lo.z() >= nearLo_.z() && hi.x() <= nearHi_.x() && hi.y() <= nearHi_.y() && hi.z() <= nearHi_.z())
        return true;
    return GatherAgain(index, lo, hi);
}

// Once per body and step: out of line, so that the probes' check above stays small.
[[gnu::noinline]] bool WheelProbe::GatherAgain(RayIndex& index, const btVector3& lo, const btVector3& hi) {
    gathered_ = false;
    // Many moving objects are walked on a grid, nearest cells first, so a ray that crosses
    // cells may meet them in another order than the gathered list's; only two hits at the very
    // same distance could tell the orders apart. Gathered all the same: a probe then tests the
    // few near its body instead of walking the grid.
    // The body's box with the probe's covers its other wheels' probes, but for a wheel far
    // below the body. Joined axis by axis as setMin and setMax would, without their branches.
    float low[3] = {lo.x(), lo.y(), lo.z()}, high[3] = {hi.x(), hi.y(), hi.z()};
    if (self_.body)
        if (const btBroadphaseProxy* own = self_.body->getBroadphaseHandle())
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], own->m_aabbMin[a]);
                high[a] = std::max(high[a], own->m_aabbMax[a]);
            }
    constexpr float kReach = 0.5f;
    nearLo_ = btVector3(low[0] - kReach, low[1] - kReach, low[2] - kReach);
    nearHi_ = btVector3(high[0] + kReach, high[1] + kReach, high[2] + kReach);
    nearVersion_ = index.version();
    nearCount_ = 0;
    bool fits = true;
    auto take = [&](const btCollisionObject* o) {
        if (nearCount_ < near_.size()) near_[nearCount_++] = const_cast<btCollisionObject*>(o);
        else fits = false;
    };
    // Among a crowd the grid's cells hold many objects: the few that may come near the body
    // while the moving layout holds are kept, and each step tests only their boxes.
    BodyEntry::NearWheels& kept = self_.nearWheels;
    if (const std::uint64_t layout = index.MovingLayout(world_)) {
        if (kept.layout != layout || (!kept.full && !(nearLo_.x() >= kept.x0 && nearLo_.z() >= kept.z0 &&
                                                      nearHi_.x() <= kept.x1 && nearHi_.z() <= kept.z1)))
            Keep(index, layout);
        if (!kept.full) {
            index.MovingAmong(kept.places.data(), kept.count, nearLo_, nearHi_, take);
            gathered_ = fits;
            return fits;
        }
    }
    index.MovingTouching(world_, nearLo_, nearHi_, &self_, take);
    gathered_ = fits;
    return fits;
}

[[gnu::noinline]] void WheelProbe::Keep(RayIndex& index, std::uint64_t layout) {
    // Where the body may go while the layout holds (its footprint), with room for its wheels.
    constexpr float kRoom = 0.5f;
    float x0 = nearLo_.x(), z0 = nearLo_.z(), x1 = nearHi_.x(), z1 = nearHi_.z();
    if (self_.body)
        if (const RayGrid::Footprint* own = index.MovingFootprint(*self_.body, self_.nearWheels.own)) {
            x0 = std::min(x0, own->x0);
            z0 = std::min(z0, own->z0);
            x1 = std::max(x1, own->x1);
            z1 = std::max(z1, own->z1);
        }
    BodyEntry::NearWheels& kept = self_.nearWheels;
    kept.layout = layout;
    kept.x0 = x0 - kRoom;
    kept.z0 = z0 - kRoom;
    kept.x1 = x1 + kRoom;
    kept.z1 = z1 + kRoom;
    kept.full = !index.FootprintsMeeting(kept.x0, kept.z0, kept.x1, kept.z1, &self_, kept.places.data(),
                                         static_cast<std::uint32_t>(kept.places.size()), kept.count);
}

btTransform WheelProbe::FieldFrame(const btCollisionObject& object) {
    const ColliderEntry* e = TagOf(&object).collider;
    return (e ? e->shapeOffset : btTransform::getIdentity()) * object.getWorldTransform().inverse();
}

bool WheelProbe::AboveTerrain(const btCollisionObject& object, const btTransform& toField, const btVector3& from,
                              const btVector3& to, float limit) {
    const ColliderEntry* e = TagOf(&object).collider;
    if (!e || !e->terrain || object.getCollisionShape()->getShapeType() != TERRAIN_SHAPE_PROXYTYPE) return false;
    const btVector3& scale = object.getCollisionShape()->getLocalScaling();
    const int w = e->terrain->heightmapWidth(), l = e->terrain->heightmapLength();
    if (scale.y() != 1 || !(scale.x() > 0) || !(scale.z() > 0) || w < 2 || l < 2 ||
        e->heights.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(l))
        return false;
    // In the collider's frame the field's point (i, j) stands at (i * scale.x, height, j * scale.z).
    const btVector3 a = toField * from, b = a + (toField * to - a) * limit;
    const float lowest = std::min(a.y(), b.y());
    const float x0 = std::min(a.x(), b.x()) / scale.x(), x1 = std::max(a.x(), b.x()) / scale.x();
    const float z0 = std::min(a.z(), b.z()) / scale.z(), z1 = std::max(a.z(), b.z()) / scale.z();
    // Points a cell or more beyond the segment cannot be under it, whatever the rounding.
    const float columns = static_cast<float>(w - 1), rows = static_cast<float>(l - 1);
    if (std::isnan(lowest) || std::isnan(x0) || std::isnan(x1) || std::isnan(z0) || std::isnan(z1)) return false;
    if (x1 < -1 || z1 < -1 || x0 > columns + 1 || z0 > rows + 1) return true; // wholly beside the field
    const int i0 = static_cast<int>(std::max(x0 - 1, 0.0f)), i1 = static_cast<int>(std::min(x1 + 2, columns));
    const int j0 = static_cast<int>(std::max(z0 - 1, 0.0f)), j1 = static_cast<int>(std::min(z1 + 2, rows));
    constexpr int kMostPoints = 64; // a wheel's ray covers a cell or two; longer rays take the exact walk
    if ((i1 - i0 + 1) * (j1 - j0 + 1) > kMostPoints) return false;
    float highest = -3.4e38f;
    for (int j = j0; j <= j1; ++j) {
        const float* row = e->heights.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(w);
        for (int i = i0; i <= i1; ++i) highest = std::max(highest, row[i]);
    }
    // Rounding in the frames and Bullet's tolerance at triangle edges are far below this.
    const float margin = 0.05f + 1e-5f * (std::fabs(a.x()) + std::fabs(a.z()) + std::fabs(lowest));
    return lowest > highest + margin;
}

} // namespace engine
