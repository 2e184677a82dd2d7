/*
 * Finds the contacts between two bodies built of boxes by pairing the parts of one with the parts
 * of the other. The create function chooses between this pass and the general one. Each step then
 * compares the compounds' revisions, rebuilds or hands over what changed, refreshes the manifolds
 * that hold points, places every part in the world, runs the box routine on pairs that are near,
 * and last frees the manifolds of pairs that have parted. parts_ carries the manifolds from step
 * to step, a null slot meaning that the pair has none. Once general_ is set, it does all the work.
 */
#include "platform/physics/BoxBodiesAlgorithm.h"

#include <typeinfo>

#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "platform/physics/ManifoldRefresh.h"
#include "platform/physics/TriggerDispatcher.h"

namespace engine {

namespace {

// Our boxes' overlap test may differ from the box routine's in the last bits: a pair is skipped
// only with this much to spare.
constexpr btScalar kSlack = 0.01f;

// The cast is unchecked: it holds only for shapes that AllBoxes has accepted, as does the one in
// BoxOf.
const btCompoundShape& CompoundOf(const btCollisionObjectWrapper* w) {
    return *static_cast<const btCompoundShape*>(w->getCollisionShape());
}

const btBoxShape* BoxOf(const btCompoundShape& c, int i) { return static_cast<const btBoxShape*>(c.getChildShape(i)); }

} // namespace

// An empty compound passes too, and simply yields no pairs.
bool AllBoxes(const btCollisionShape* shape) {
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto* c = static_cast<const btCompoundShape*>(shape);
    if (c->getDynamicAabbTree()) return false;
    for (int i = 0; i < c->getNumChildShapes(); ++i)
        if (c->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    return true;
}

btCollisionAlgorithm* BoxBodiesAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                               const btCollisionObjectWrapper* body0,
                                                                               const btCollisionObjectWrapper* body1) {
    // One body that is not all boxes is enough to send the pair to the general pass.
    if (!AllBoxes(body0->getCollisionShape()) || !AllBoxes(body1->getCollisionShape()))
        return general->CreateCollisionAlgorithm(ci, body0, body1);
    // The dispatcher's pool holds Bullet's largest algorithm; ours must fit in its slots.
    static_assert(sizeof(BoxBodiesAlgorithm) <= sizeof(btCompoundCompoundCollisionAlgorithm));
    // The memory is the dispatcher's, so the object is built in place and must never be given to
    // delete.
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxBodiesAlgorithm));
    return new (memory) BoxBodiesAlgorithm(ci, general, body0, body1);
}

BoxBodiesAlgorithm::BoxBodiesAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                       btCollisionAlgorithmCreateFunc* general, const btCollisionObjectWrapper* body0,
                                       const btCollisionObjectWrapper* body1)
    : btCollisionAlgorithm(ci), generalFunc_(general) {
    Start(body0, body1);
    revisionY_ = CompoundOf(body1).getUpdateRevision();
}

// Overwrites parts_ without releasing what it held, so a restart has to call FreeAll first or the
// old manifolds leak. It notes only the first body's revision; callers note the second's.
void BoxBodiesAlgorithm::Start(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1) {
    // Bullet makes the sub-algorithms of every part pair at once, each with its manifold.
    const btCompoundShape& cx = CompoundOf(body0);
    const btCompoundShape& cy = CompoundOf(body1);
    revision_ = cx.getUpdateRevision();
    parts_.assign(static_cast<std::size_t>(cx.getNumChildShapes()), Part{});
    for (Part& p : parts_) MakePart(p, body0->getCollisionObject(), body1->getCollisionObject(), cy);
}

BoxBodiesAlgorithm::~BoxBodiesAlgorithm() {
    FreeAll();
    // The general pass also lives in the dispatcher's pool: it is destroyed by hand, then its slot
    // is given back.
    if (general_) {
        general_->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(general_);
    }
}

// Compares the exact type, and answers false for null.
bool BoxBodiesAlgorithm::Is(const btCollisionAlgorithm* algorithm) {
    return algorithm && typeid(*algorithm) == typeid(BoxBodiesAlgorithm);
}

// A live part counts as busy even when all its manifold slots are null, and a pass that was handed
// over is never idle.
bool BoxBodiesAlgorithm::Idle() const {
    if (general_) return false;
    for (const Part& p : parts_)
        if (p.live) return false;
    return true;
}

void BoxBodiesAlgorithm::MakePart(Part& part, const btCollisionObject* x, const btCollisionObject* y,
                                  const btCompoundShape& second) {
    // The box-box sub-algorithm takes the second body's part first.
    part.live = true;
    part.revision = second.getUpdateRevision();
    part.with.assign(static_cast<std::size_t>(second.getNumChildShapes()), nullptr);
    // A slot stays null when the dispatcher's filter refuses the two bodies. The manifold's first
    // body is y, the order in which the box routine is later fed.
    for (auto& m : part.with)
        if (m_dispatcher->needsCollision(y, x)) m = m_dispatcher->getNewManifold(y, x);
}

// Slots are nulled as they are released, so freeing a part twice does no harm. The slot count
// stays until MakePart sets it anew.
void BoxBodiesAlgorithm::FreePart(Part& part) {
    for (auto& m : part.with)
        if (m) {
            m_dispatcher->releaseManifold(m);
            m = nullptr;
        }
    part.live = false;
}

void BoxBodiesAlgorithm::FreeAll() {
    for (Part& p : parts_) FreePart(p);
}

// One way only: general_ is not reset afterwards, so the pair stays with the general pass even if
// both compounds become all boxes again. Our manifolds go first, so that the pair doesn't keep two
// sets.
void BoxBodiesAlgorithm::HandOver(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1) {
    FreeAll();
    parts_.clear();
    btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
    general_ = generalFunc_->CreateCollisionAlgorithm(ci, body0, body1);
}

void BoxBodiesAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    if (general_) {
        general_->getAllContactManifolds(manifolds);
        return;
    }
    for (const Part& p : parts_)
        if (p.live)
            for (btPersistentManifold* m : p.with)
                if (m) manifolds.push_back(m);
}

void BoxBodiesAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                          const btDispatcherInfo& info, btManifoldResult* result) {
    // When only the second body changed, nothing is rebuilt here: each part keeps its older
    // revision and is remade in the main loop once its box is near.
    if (!general_ && (CompoundOf(body0).getUpdateRevision() != revision_ ||
                      CompoundOf(body1).getUpdateRevision() != revisionY_)) {
        if (!AllBoxes(body0->getCollisionShape()) || !AllBoxes(body1->getCollisionShape())) {
            HandOver(body0, body1);
        } else if (CompoundOf(body0).getUpdateRevision() != revision_) {
            // Bullet makes the sub-algorithms anew for a changed first body.
            FreeAll();
            Start(body0, body1);
        }
        revisionY_ = CompoundOf(body1).getUpdateRevision();
    }
    if (general_) {
        general_->processCollision(body0, body1, info, result);
        return;
    }
    const btCompoundShape& cx = CompoundOf(body0);
    const btCompoundShape& cy = CompoundOf(body1);
    const btCollisionObject* x = body0->getCollisionObject();
    const btCollisionObject* y = body1->getCollisionObject();
    const int ny = cy.getNumChildShapes();
    // Manifolds without points are passed over, and the result is left with no manifold set.
    auto refresh = [&](const Part& p) {
        for (btPersistentManifold* m : p.with)
            if (m && m->getNumContacts()) {
                result->setPersistentManifold(m);
                RefreshContactPoints(*result);
                result->setPersistentManifold(nullptr);
            }
    };
    // Bullet's outer pass refreshes every manifold with points first.
    for (const Part& p : parts_)
        if (p.live) refresh(p);

    // Widens the box tests for closest-point queries: with a reach of 0.1, boxes 0.05 apart still
    // count as meeting.
    const btScalar reach = result->m_closestPointDistanceThreshold;
    const btVector3 extend(reach, reach, reach);
    const btVector3 slack(kSlack, kSlack, kSlack);
    btVector3 ylo, yhi;
    cy.getAabb(body1->getWorldTransform(), ylo, yhi);
    // Each part's pose and box, worked out once for the pass.
    auto place = [](const btCollisionObjectWrapper* w, const btCompoundShape& c, std::vector<Placed>& out) {
        out.resize(static_cast<std::size_t>(c.getNumChildShapes()));
        for (int k = 0; k < c.getNumChildShapes(); ++k) {
            Placed& q = out[static_cast<std::size_t>(k)];
            q.pose = w->getWorldTransform() * c.getChildTransform(k);
            BoxOf(c, k)->getAabb(q.pose, q.lo, q.hi);
        }
    };
    place(body0, cx, xParts_);
    place(body1, cy, yParts_);
    for (int i = 0; i < cx.getNumChildShapes(); ++i) {
        const btBoxShape* xBox = BoxOf(cx, i);
        const btTransform& xPose = xParts_[static_cast<std::size_t>(i)].pose;
        const btVector3& xlo = xParts_[static_cast<std::size_t>(i)].lo;
        const btVector3& xhi = xParts_[static_cast<std::size_t>(i)].hi;
        Part& p = parts_[static_cast<std::size_t>(i)];
        // Skipping leaves the part's manifolds alone; the last loop decides whether to free them.
        if (!TestAabbAgainstAabb2(xlo - extend, xhi + extend, ylo, yhi)) continue;
        // The part's compound pass against the second body, as Bullet takes it: made anew when
        // freed or when the second body changed.
        if (!p.live || p.revision != cy.getUpdateRevision() || static_cast<int>(p.with.size()) != ny) {
            FreePart(p);
            MakePart(p, x, y, cy);
        }
        refresh(p);
        // This wrapper lives on the stack for one turn of the loop, so the result must get its own
        // wrapper back before the turn ends.
        btCollisionObjectWrapper xPart(body0, xBox, x, xPose, -1, i);
        const btCollisionObjectWrapper* xWhole = result->getBody0Wrap();
        result->setBody0Wrap(&xPart);
        result->setShapeIdentifiersA(-1, i);
        for (int j = 0; j < ny; ++j) {
            const btBoxShape* yBox = BoxOf(cy, j);
            const btTransform& yPose = yParts_[static_cast<std::size_t>(j)].pose;
            const btVector3& jlo = yParts_[static_cast<std::size_t>(j)].lo;
            const btVector3& jhi = yParts_[static_cast<std::size_t>(j)].hi;
            btPersistentManifold*& m = p.with[static_cast<std::size_t>(j)];
            if (!TestAabbAgainstAabb2(jlo - extend, jhi + extend, xlo, xhi)) continue;
            // The slot may be empty because the clean-up below released it in an earlier pass.
            if (!m) m = m_dispatcher->getNewManifold(y, x);
            // Without points and with the boxes apart, the box routine would add none.
            if (m->getNumContacts() == 0 && !BoxesOverlap(xPose, xBox->getHalfExtentsWithMargin() + slack, yPose,
                                                          yBox->getHalfExtentsWithMargin() + slack))
                continue;
            btCollisionObjectWrapper yPart(body1, yBox, y, yPose, -1, j);
            const btCollisionObjectWrapper* yWhole = result->getBody1Wrap();
            result->setBody1Wrap(&yPart);
            result->setShapeIdentifiersB(-1, j);
            result->setPersistentManifold(m);
            btDiscreteCollisionDetectorInterface::ClosestPointInput input;
            input.m_maximumDistanceSquared = BT_LARGE_FLOAT;
            // A is the second body's box here, in the transforms and the detector alike, matching
            // the manifold's body order; swapping just one of them would pair a box with the
            // other's pose.
            input.m_transformA = yPose;
            input.m_transformB = xPose;
            btBoxBoxDetector detector(yBox, xBox);
            detector.getClosestPoints(input, *result, info.m_debugDraw);
            RefreshContactPoints(*result);
            result->setBody1Wrap(yWhole);
        }
        // Bullet frees the box pairs whose boxes no longer meet.
        for (int j = 0; j < ny; ++j) {
            btPersistentManifold*& m = p.with[static_cast<std::size_t>(j)];
            // Unlike the tests above, this one is not widened by the reach.
            if (m && !TestAabbAgainstAabb2(yParts_[static_cast<std::size_t>(j)].lo, yParts_[static_cast<std::size_t>(j)].hi,
                                           xlo, xhi)) {
                m_dispatcher->releaseManifold(m);
                m = nullptr;
            }
        }
        result->setBody0Wrap(xWhole);
    }
    // And the parts whose boxes have left the second body's box.
    for (int i = 0; i < cx.getNumChildShapes(); ++i) {
        Part& p = parts_[static_cast<std::size_t>(i)];
        const Placed& q = xParts_[static_cast<std::size_t>(i)];
        if (p.live && !TestAabbAgainstAabb2(q.lo, q.hi, ylo, yhi)) FreePart(p);
    }
}

} // namespace engine
