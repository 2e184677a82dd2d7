#pragma once
// Finds the collision objects a ray may touch without walking Bullet's broadphase tree: the
// static ones on ground-plane grids built once (again only when they change), the moving
// ones on a grid rebuilt when they have moved. The untransformed static meshes share one
// triangle grid, and static triggers have a grid of their own that rays blind to triggers
// skip. A wheel probe meets one cell of each.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include <xmmintrin.h>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/RayGrid.h"
#include "platform/physics/StillMeshes.h"

namespace engine {

struct BodyEntry;

class RayIndex {
public:
    // Objects were added or removed, or a static one moved: the next walk looks at the world
    // again.
    void Invalidate() {
        stale_ = moved_ = true;
        ++version_;
        ++stillVersion_;
    }
    // Only moving objects moved: the next walk takes their new boxes.
    void Moved() {
        moved_ = true;
        ++version_;
    }
    // Changes whenever objects were added, removed or moved: what a caller worked out from the
    // objects' poses or shapes holds while this stays the same.
    std::uint64_t version() const { return version_; }
    // The same for the still objects alone: it changes only when objects came, went or a
    // still one moved.
    std::uint64_t stillVersion() const { return stillVersion_; }

    // What a walk looks at.
    struct Scope {
        bool statics = true;
        bool triggers = true; // static triggers, when statics are looked at
        bool moving = true;
    };

    // Hands the shared static meshes to meshes(StillMeshes, owners), which returns the new
    // limit, then calls visit(object) for every other object whose broadphase box the
    // segment crosses before the fraction visit last returned (it starts at `limit`); statics
    // first, cells nearest first.
    template <class Meshes, class Visit>
    void Walk(btCollisionWorld& world, const btVector3& from, const btVector3& to, float limit, Scope scope,
              Meshes&& meshes, Visit&& visit);

    // The shared meshes, when they are all the statics a ray blind to triggers can meet and the
    // index is up to date: such a ray's walk of the statics is their test alone. Null otherwise.
    const StillMeshes* OnlyStillMeshes(const std::vector<btCollisionObject*>*& owners) const {
        if (stale_ || !staticGrid_.empty()) return nullptr;
        owners = &meshOwners_;
        return &meshes_;
    }

    // The frame of a still height field's collider (see WheelProbe::FieldFrame), worked out
    // when the statics were last looked at; null for any other object.
    const btTransform* FieldFrame(const btCollisionObject& object) const {
        for (const Field& f : fields_)
            if (f.object == &object) return &f.toField;
        return nullptr;
    }

    // Whether Walk tests the moving objects one by one in the order MovingTouching hands them
    // out, so that a caller testing those MovingTouching found sees what Walk would see.
    bool ScansMoving(btCollisionWorld& world) {
        if (stale_) Refresh(world);
        return ScansMoving();
    }

    // What a walk of the statics (with their triggers or without) may meet along any segment
    // that lies within lo..hi and starts within startLo..startHi: the cells such a segment
    // may not pass over (StillMeshes::BlockedCells; `marked` false when they are not told),
    // and in `objects` the other still objects whose
    // boxes come near, statics before triggers, each in the order of its list. A box trigger
    // every such segment starts inside is left out: a ray meets no box from within. `frames`
    // holds the inverse frame of each box among them (null for other shapes), good while the
    // still version stays the same.
    void GatherStill(btCollisionWorld& world, const btVector3& lo, const btVector3& hi, const btVector3& startLo,
                     const btVector3& startHi, bool triggers, bool& marked, int& column0, int& row0,
                     std::vector<std::uint64_t>& blocked, std::vector<const void*>& objects,
                     std::vector<const void*>& frames);
    // Whether a segment within a box GatherStill marked passes over every shared mesh.
    bool PassesOverMeshes(const btVector3& from, const btVector3& to, int column0, int row0,
                          const std::vector<std::uint64_t>& blocked) const {
        return meshes_.empty() || meshes_.PassesOver(from, to, column0, row0, blocked);
    }
    // The shared meshes' part of a walk of the statics: meshes(StillMeshes, owners), which
    // returns the new limit, or `limit` when there are none.
    template <class Meshes>
    float WalkMeshes(btCollisionWorld& world, float limit, Meshes&& meshes) {
        if (stale_) Refresh(world);
        return meshes_.empty() ? limit : meshes(meshes_, meshOwners_);
    }

    // Calls found(object) for every moving object whose broadphase box overlaps the box
    // lo..hi, leaving out the colliders of `ignore`, in the order of the moving list. `kept`,
    // when given, carries what one gathering found to the next ones that come near it.
    template <class Found>
    void MovingTouching(btCollisionWorld& world, const btVector3& lo, const btVector3& hi, const BodyEntry* ignore,
                        Found&& found, MovingNearby::Kept* kept = nullptr);

    // A gathering that holds over steps. The moving grid keeps its footprints until it is laid
    // out anew, and each holds its object's box until then: the objects whose footprints meet a
    // ground rectangle are all that can meet a box within it. The layout's number, brought up
    // to date (never the same for two layouts); 0 while the moving objects are scanned.
    std::uint64_t MovingLayout(btCollisionWorld& world) {
        if (stale_) Refresh(world);
        if (ScansMoving()) return 0;
        if (moved_) RebuildMoving();
        return layout_;
    }
    // The footprint of a moving object in the current layout; null when it has none. `place`
    // is where it was found last (looked at first), and where it is found now.
    const RayGrid::Footprint* MovingFootprint(const btCollisionObject& object, std::uint32_t& place);
    // The places in the moving list, in its order, of the objects whose footprints meet x0..x1,
    // z0..z1, leaving out `ignore`'s colliders; false (with count 0) when there are more than
    // `most`. They hold for the current layout.
    bool FootprintsMeeting(float x0, float z0, float x1, float z1, const BodyEntry* ignore, std::uint32_t* places,
                           std::uint32_t most, std::uint32_t& count);
    // MovingTouching's answer, in its order, when `places` came from FootprintsMeeting over a
    // rectangle holding lo..hi's, for the same `ignore`, in the current layout.
    template <class Found>
    void MovingAmong(const std::uint32_t* places, std::uint32_t count, const btVector3& lo, const btVector3& hi,
                     Found&& found) const {
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t i = places[k];
            if (BoxMeets(i, lo, hi)) found(moving_[i]);
        }
    }

    // Which shared meshes a ray may hit (bit i for the i-th), as needs(owner) tells for a ray
    // of the filter `key` names that passes over `ignore`'s colliders. Worked out once per
    // version: an owner's tags change only with it. A few filters are kept at once, so that
    // the wheels' and the look-outs' questions do not push each other out. needs may answer
    // 2 | 1 to mark a mesh besides: those marked come out in `marked`.
    template <class Needs>
    std::uint32_t MeshMask(std::uint64_t key, const BodyEntry* ignore, Needs&& needs, std::uint32_t* marked = nullptr);

    // A moving object's shapes where it stands, as a ray test works them out: a compound's
    // children in their world frames, boxes with the inverse frame their slab test needs, in
    // the order the test visits them. Placed once per pose and shared by every look-out ray
    // of the step: the cars near one driver are near the others too.
    struct Piece {
        const btCollisionShape* shape = nullptr;
        btTransform world, inverse; // inverse, half and the lanes below only for a box
        btVector3 half;
        int child = -1;
        bool box = false;
        // The inverse frame by columns, with its shift, for the box's slab test in lanes.
        float columns[3][4] = {}, shift[4] = {};
    };
    // The pieces of `object`, from first to end (indices for piece()).
    void PiecesOf(const btCollisionObject& object, std::uint32_t& first, std::uint32_t& end);
    const Piece& piece(std::uint32_t k) const { return pieces_[k]; }

private:
    struct StaticKey {
        const btCollisionObject* object;
        const btCollisionShape* shape;
        btVector3 lo, hi;
        bool operator==(const StaticKey& o) const {
            return object == o.object && shape == o.shape && lo == o.lo && hi == o.hi;
        }
    };
    void Refresh(btCollisionWorld& world);
    static const BodyEntry* BodyOf(const btCollisionObject* o);

    struct Field {
        const btCollisionObject* object;
        btTransform toField;
    };
    std::vector<Field> fields_;
    // The inverse frames of the box statics and triggers, by their place in statics_ and
    // triggers_ (identity for other shapes): a driver's look-out tests whether its rays start
    // inside a zone at every look.
    std::vector<btTransform> staticInverses_, triggerInverses_;
    std::vector<StaticKey> keys_;
    std::vector<btCollisionObject*> statics_, triggers_, moving_, meshOwners_;
    // The moving objects' boxes as they stood when the grid was last looked at, side by side: the
    // boxes hold until they move again, and a walk or a gathering tests many it then need not
    // reach through the objects for.
    struct Box {
        btVector3 lo, hi;
    };
    std::vector<Box> movingBoxes_;
    // The moving grid is built from footprints wider than the boxes, reaching ahead of where
    // each object goes, and built again only once a box leaves its footprint: rebuilding it
    // after every step cost more than the few more objects each cell then holds.
    std::vector<RayGrid::Footprint> footprints_;
    // The body each moving object is or moves with, taken when the grid is built: a gathering
    // that leaves out a body's colliders then reads no object.
    std::vector<const BodyEntry*> movingBodies_;
    std::vector<std::uint32_t> nearScratch_;
    RayGrid staticGrid_, triggerGrid_, movingGrid_;
    // Whether the box the grid holds of moving object i meets lo..hi (touching counts).
    bool BoxMeets(std::uint32_t i, const btVector3& lo, const btVector3& hi) const {
        const btVector3 &a = movingBoxes_[i].lo, &b = movingBoxes_[i].hi;
        return a.x() <= hi.x() && b.x() >= lo.x() && a.y() <= hi.y() && b.y() >= lo.y() && a.z() <= hi.z() &&
               b.z() >= lo.z();
    }
    // Calls take(i) for each moving object whose room in the grid meets x0..x1, z0..z1.
    template <class Take>
    void FootprintsMeet(float x0, float z0, float x1, float z1, Take&& take) const {
        movingGrid_.Overlapping(x0, z0, x1, z1, [&](std::uint32_t i) {
            const RayGrid::Footprint& f = footprints_[i];
            if (f.x0 <= x1 && f.x1 >= x0 && f.z0 <= z1 && f.z1 >= z0) take(i);
        });
    }
    StillMeshes meshes_;
    void RebuildMoving();
    // A few dozen boxes are quicker to test one by one than to grid anew after every step.
    bool ScansMoving() const { return moving_.size() <= 32; }

    bool stale_ = true, moved_ = true;
    std::uint64_t version_ = 0, stillVersion_ = 0;
    std::uint64_t layout_ = 0; // see MovingLayout

    bool ownersOnBodies_ = false;
    struct MaskFor {
        std::uint64_t version = ~std::uint64_t{0}, key = 0;
        const BodyEntry* ignore = nullptr;
        std::uint32_t mask = 0, marked = 0;
    };
    std::array<MaskFor, 4> meshMasks_{};
    std::size_t nextMask_ = 0; // the slot a new filter takes, in turn
    std::size_t lastMask_ = 0; // the slot that answered last

    struct PlacedAt {
        const btCollisionObject* object = nullptr;
        btTransform pose = btTransform::getIdentity();
        std::uint32_t first = 0, end = 0;
    };
    void Place(const btCollisionShape* shape, const btTransform& world, int child);
    std::uint64_t placedVersion_ = ~std::uint64_t{0};
    std::vector<PlacedAt> placedAt_; // open addressing on the object's address
    std::size_t placedCount_ = 0;
    std::vector<Piece> pieces_;
};

namespace detail {
// 1 / delta per axis, with a signed huge value for an axis the segment does not move along.
inline void InverseRun(const float delta[3], float inverse[3]) {
    for (int i = 0; i < 3; ++i) inverse[i] = delta[i] == 0 ? (std::signbit(delta[i]) ? -BT_LARGE_FLOAT : BT_LARGE_FLOAT) : 1 / delta[i];
}

// Whether the segment from + t * delta, t in [0, limit], meets the box. The span only narrows,
// so the first axis that empties it settles the answer.
inline bool SegmentMeetsBox(const float origin[3], const float inverse[3], const btVector3& lo, const btVector3& hi,
                            float limit) {
    float enter = 0, leave = limit;
    for (int i = 0; i < 3; ++i) {
        float t1 = (lo[i] - origin[i]) * inverse[i], t2 = (hi[i] - origin[i]) * inverse[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) enter = t1;
        if (t2 < leave) leave = t2;
        if (!(enter <= leave)) return false;
    }
    return true;
}

// A segment made ready for SegmentMeetsBox against many boxes, its three axes side by side.
// The fourth lane runs at NaN, which the lane test below passes over as the loop above passes
// over an axis whose span is NaN.
struct SlabSegment {
    SlabSegment(const float origin[3], const float inverse[3])
        : origin(_mm_setr_ps(origin[0], origin[1], origin[2], 0)),
          inverse(_mm_setr_ps(inverse[0], inverse[1], inverse[2], std::numeric_limits<float>::quiet_NaN())) {}
    __m128 origin, inverse;
};

// The segment from `origin` along `delta`, made ready as SegmentMeetsBox's loop would take it.
inline SlabSegment SlabAlong(const float origin[3], const float delta[3]) {
    float inverse[3];
    InverseRun(delta, inverse);
    return SlabSegment(origin, inverse);
}
inline SlabSegment SlabAlong(const btVector3& from, const btVector3& to) {
    const btVector3 d = to - from;
    const float origin[3] = {from.x(), from.y(), from.z()}, delta[3] = {d.x(), d.y(), d.z()};
    return SlabAlong(origin, delta);
}

// SegmentMeetsBox's answer, the axes at once and without a branch: a look-out tests a few
// boxes per ray and most fail, on whichever axis. Each lane swaps, enters and leaves with the
// comparisons the loop makes, and the span only narrows, so where the loop stops early the
// whole test fails too.
inline bool SegmentMeetsBox(const SlabSegment& s, const btVector3& lo, const btVector3& hi, float limit) {
    const __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&lo.x()), s.origin), s.inverse);
    const __m128 t2 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&hi.x()), s.origin), s.inverse);
    // min_ps(a, b) is a < b ? a : b and max_ps(a, b) is a > b ? a : b, NaNs and all.
    __m128 enter = _mm_max_ps(_mm_min_ps(t2, t1), _mm_setzero_ps());
    __m128 leave = _mm_min_ps(_mm_max_ps(t1, t2), _mm_set1_ps(limit));
    enter = _mm_max_ps(enter, _mm_movehl_ps(enter, enter));
    leave = _mm_min_ps(leave, _mm_movehl_ps(leave, leave));
    enter = _mm_max_ss(enter, _mm_shuffle_ps(enter, enter, 1));
    leave = _mm_min_ss(leave, _mm_shuffle_ps(leave, leave, 1));
    // Not _mm_comile_ss: it holds for NaNs, where the loop's comparison fails.
    return _mm_cvtss_f32(enter) <= _mm_cvtss_f32(leave);
}
} // namespace detail

template <class Meshes, class Visit>
void RayIndex::Walk(btCollisionWorld& world, const btVector3& from, const btVector3& to, float limit, Scope scope,
                    Meshes&& meshes, Visit&& visit) {
    if (stale_) Refresh(world);
    else if (moved_ && scope.moving && !ScansMoving()) RebuildMoving();
    const btVector3 d = to - from;
    const float origin[3] = {from.x(), from.y(), from.z()}, delta[3] = {d.x(), d.y(), d.z()};
    const detail::SlabSegment slab = detail::SlabAlong(origin, delta);
    auto test = [&](btCollisionObject* object) {
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (proxy && detail::SegmentMeetsBox(slab, proxy->m_aabbMin, proxy->m_aabbMax, limit))
            limit = visit(object);
        return limit;
    };
    if (scope.statics) {
        if (!meshes_.empty()) limit = meshes(meshes_, meshOwners_);
        if (limit > 0) staticGrid_.Walk(origin, delta, limit, [&](std::uint32_t i) { return test(statics_[i]); });
        if (scope.triggers && limit > 0)
            triggerGrid_.Walk(origin, delta, limit, [&](std::uint32_t i) { return test(triggers_[i]); });
    }
    if (!scope.moving || !(limit > 0)) return;
    if (ScansMoving()) {
        // Most boxes lie beside the segment's own box, which a shape inside them cannot cross.
        const btVector3 lo(std::min(from.x(), to.x()), std::min(from.y(), to.y()), std::min(from.z(), to.z()));
        const btVector3 hi(std::max(from.x(), to.x()), std::max(from.y(), to.y()), std::max(from.z(), to.z()));
        for (btCollisionObject* object : moving_) {
            const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
            if (proxy && proxy->m_aabbMin.x() <= hi.x() && proxy->m_aabbMax.x() >= lo.x() && proxy->m_aabbMin.z() <= hi.z() &&
                proxy->m_aabbMax.z() >= lo.z() && proxy->m_aabbMin.y() <= hi.y() && proxy->m_aabbMax.y() >= lo.y())
                test(object);
        }
        return;
    }
    // The grid holds wider boxes than the objects' own: each is tested on the box it has now.
    movingGrid_.Walk(origin, delta, limit, [&](std::uint32_t i) {
        if (detail::SegmentMeetsBox(slab, movingBoxes_[i].lo, movingBoxes_[i].hi, limit))
            limit = visit(moving_[i]);
        return limit;
    });
}

template <class Needs>
std::uint32_t RayIndex::MeshMask(std::uint64_t key, const BodyEntry* ignore, Needs&& needs, std::uint32_t* marked) {
    // Only a mesh on a body can be among the colliders passed over.
    if (!ownersOnBodies_) ignore = nullptr;
    auto answer = [&](std::size_t slot) {
        lastMask_ = slot;
        if (marked) *marked = meshMasks_[slot].marked;
        return meshMasks_[slot].mask;
    };
    auto holds = [&](const MaskFor& m) { return m.version == version_ && m.key == key && m.ignore == ignore; };
    // Rays mostly ask what the one before asked.
    if (holds(meshMasks_[lastMask_])) return answer(lastMask_);
    for (std::size_t i = 0; i < meshMasks_.size(); ++i)
        if (holds(meshMasks_[i])) return answer(i);
    MaskFor& m = meshMasks_[nextMask_ % meshMasks_.size()];
    m = {version_, key, ignore, 0, 0};
    for (std::size_t i = 0; i < meshOwners_.size(); ++i) {
        const unsigned n = static_cast<unsigned>(needs(meshOwners_[i]));
        if (n & 1u) m.mask |= 1u << i;
        if (n & 2u) m.marked |= 1u << i;
    }
    return answer(nextMask_++ % meshMasks_.size());
}

template <class Found>
void RayIndex::MovingTouching(btCollisionWorld& world, const btVector3& lo, const btVector3& hi, const BodyEntry* ignore,
                              Found&& found, MovingNearby::Kept* kept) {
    if (stale_) Refresh(world);
    auto touches = [&](const btCollisionObject* o) {
        const btBroadphaseProxy* p = o->getBroadphaseHandle();
        if (!p) return false;
        const btVector3 &a = p->m_aabbMin, &b = p->m_aabbMax;
        return a.x() <= hi.x() && b.x() >= lo.x() && a.y() <= hi.y() && b.y() >= lo.y() && a.z() <= hi.z() &&
               b.z() >= lo.z() && !(ignore && BodyOf(o) == ignore);
    };
    if (ScansMoving()) {
        for (const btCollisionObject* o : moving_)
            if (touches(o)) found(o);
        return;
    }
    if (moved_) RebuildMoving();
    auto touchesBox = [&](std::uint32_t i) { return BoxMeets(i, lo, hi) && !(ignore && movingBodies_[i] == ignore); };
    if (kept) {
        // Every box lies within its room in the grid: an object whose box meets lo..hi has a
        // room that meets any box holding lo..hi. Not the other way round: NaNs gather anew.
        const bool holds = kept->build != 0 && kept->build == layout_ && lo.x() >= kept->x0 && lo.z() >= kept->z0 &&
                           hi.x() <= kept->x1 && hi.z() <= kept->z1;
        if (!holds) {
            // Room for a few steps of a look-out's moving on.
            constexpr float kRoom = 3;
            kept->build = layout_;
            kept->x0 = lo.x() - kRoom, kept->z0 = lo.z() - kRoom, kept->x1 = hi.x() + kRoom, kept->z1 = hi.z() + kRoom;
            std::vector<std::uint32_t>& c = kept->candidates;
            c.clear();
            FootprintsMeet(kept->x0, kept->z0, kept->x1, kept->z1, [&](std::uint32_t i) { c.push_back(i); });
            std::sort(c.begin(), c.end());
        }
        for (std::uint32_t i : kept->candidates)
            if (touchesBox(i)) found(moving_[i]);
        return;
    }
    // Handed out in the order of the moving list, whatever cells they came from.
    std::vector<std::uint32_t>& near = nearScratch_;
    near.clear();
    movingGrid_.Overlapping(lo.x(), lo.z(), hi.x(), hi.z(), [&](std::uint32_t i) {
        if (touchesBox(i)) near.push_back(i);
    });
    std::sort(near.begin(), near.end());
    for (std::uint32_t i : near) found(moving_[i]);
}

} // namespace engine
