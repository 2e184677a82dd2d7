#include "platform/physics/BoxMeshAlgorithm.h"

#include <typeinfo>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <LinearMath/btAabbUtil2.h>

#include "platform/physics/BoxTriangleAlgorithm.h"
#include "platform/physics/ManifoldRefresh.h"
#include "platform/physics/MeshBvh.h"

namespace engine {

bool BeyondTrianglePlane(const btBoxShape& box, const btTransform& boxPose, const btTransform& meshPose,
                         const btVector3* corners, btScalar reach) {
    const btVector3 v0 = meshPose * corners[0], v1 = meshPose * corners[1], v2 = meshPose * corners[2];
    btVector3 normal = (v1 - v0).cross(v2 - v0);
    if (!(normal.length2() > 0)) return false; // Bullet's comparisons with no normal fail
    normal.normalize();
    for (int side = 0; side < 2; ++side) {
        const btVector3 point = boxPose * box.localGetSupportingVertex(boxPose.getBasis().inverse() * normal);
        if (normal.dot(v0) - normal.dot(point) > reach) return true;
        normal *= -1;
    }
    return false;
}

namespace {

// How near the reach an answer of the axes must be for Bullet's plane test to matter: far more
// than the two roundings can differ.
constexpr btScalar kNearReach = 1e-3f;
// How far around the box the leaves kept between passes reach: farther keeps them for more
// passes but leaves more to sort through at each.
constexpr btScalar kKeptReach = 0.5f;

// Bullet's TestTriangleAgainstAabb2, its six comparisons of the corners' least and greatest
// coordinates (btMin(btMin(a, b), c) and the like) with the box made at once: almost every
// triangle the walk finds near a box meets the box's box.
bool TriangleMeetsBox(const btVector3* corners, const btVector3& lo, const btVector3& hi) {
#if defined(__SSE2__)
    const __m128 a = _mm_loadu_ps(corners[0].m_floats), b = _mm_loadu_ps(corners[1].m_floats),
                 c = _mm_loadu_ps(corners[2].m_floats);
    const __m128 least = _mm_min_ps(_mm_min_ps(a, b), c), greatest = _mm_max_ps(_mm_max_ps(a, b), c);
    const __m128 out = _mm_or_ps(_mm_cmpgt_ps(least, _mm_loadu_ps(hi.m_floats)), _mm_cmplt_ps(greatest, _mm_loadu_ps(lo.m_floats)));
    return (_mm_movemask_ps(out) & 7) == 0;
#else
    return TestTriangleAgainstAabb2(corners, lo, hi);
#endif
}

} // namespace

btCollisionAlgorithm* BoxMeshAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                             const btCollisionObjectWrapper* body0,
                                                                             const btCollisionObjectWrapper* body1) {
    const btCollisionShape* mesh = (m_swapped ? body0 : body1)->getCollisionShape();
    if (typeid(*mesh) != typeid(MeshTreeShape)) return general->CreateCollisionAlgorithm(ci, body0, body1);
    // The dispatcher's pool holds Bullet's largest algorithm; ours must fit in its slots.
    static_assert(sizeof(BoxMeshAlgorithm) <= sizeof(btConvexConcaveCollisionAlgorithm));
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxMeshAlgorithm));
    return new (memory) BoxMeshAlgorithm(ci, body0, body1, gjk, m_swapped);
}

BoxMeshAlgorithm::BoxMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                                   const btCollisionObjectWrapper* body1, btCollisionAlgorithmCreateFunc* gjk,
                                   bool swapped)
    : btActivatingCollisionAlgorithm(ci, body0, body1), swapped_(swapped), gjk_(gjk) {
    // The manifold is made, box first, when Bullet's pass makes its own: the dispatcher's list of
    // manifolds, and so the solver's order, stays as it was.
    manifold_ = m_dispatcher->getNewManifold((swapped ? body1 : body0)->getCollisionObject(),
                                             (swapped ? body0 : body1)->getCollisionObject());
    m_dispatcher->clearManifold(manifold_);
}

BoxMeshAlgorithm::~BoxMeshAlgorithm() {
    m_dispatcher->clearManifold(manifold_);
    m_dispatcher->releaseManifold(manifold_);
}

void BoxMeshAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                        const btDispatcherInfo& info, btManifoldResult* result) {
    const btCollisionObjectWrapper* boxWrap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* meshWrap = swapped_ ? body0 : body1;
    const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    const auto* mesh = static_cast<const MeshTreeShape*>(meshWrap->getCollisionShape());
    const btScalar margin = mesh->getMargin();
    result->setPersistentManifold(manifold_);
    // The box's box in the mesh's frame, widened by the triangles' margin, as Bullet's pass asks.
    const btTransform& meshPose = meshWrap->getWorldTransform();
    const btTransform& boxPose = boxWrap->getWorldTransform();
    btVector3 lo, hi;
    box->getAabb(meshPose.inverse() * boxPose, lo, hi);
    const btScalar extra = margin + result->m_closestPointDistanceThreshold;
    lo -= btVector3(extra, extra, extra);
    hi += btVector3(extra, extra, extra);
    manifold_->setBodies(boxWrap->getCollisionObject(), meshWrap->getCollisionObject());

    const bool meshFirst = result->getBody0Internal() == meshWrap->getCollisionObject();
    // Track meshes mostly stand at the origin, where their corners are already in the world.
    const bool atOrigin = meshPose.getOrigin().isZero() && meshPose.getBasis() == btMatrix3x3::getIdentity();
    const btScalar reach = manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
    // Closest-point queries keep a manifold of their own: GJK's pass has it.
    const bool axes = result->m_closestPointDistanceThreshold <= 0;
    const btVector3 half = box->getHalfExtentsWithoutMargin();
    const btScalar boxMargin = box->getMargin();
    mesh->ForTrianglesNear(lo, hi, kKeptReach, near_, [&](btVector3* corners, int index) {
        if (!TriangleMeetsBox(corners, lo, hi)) return true;
        if (meshFirst)
            result->setShapeIdentifiersA(0, index);
        else
            result->setShapeIdentifiersB(0, index);
        btVector3 moved[3];
        const btVector3* world = corners;
        if (!atOrigin) {
            for (int j = 0; j < 3; ++j) moved[j] = meshPose * corners[j];
            world = moved;
        }
        BoxTriangleContact c;
        const BoxTriangleAnswer answer = axes ? BoxAgainstTriangle(boxPose, half, world, boxMargin, margin, reach, c)
                                              : BoxTriangleAnswer::Unsure;
        if (answer == BoxTriangleAnswer::Apart) return true;
        if ((answer == BoxTriangleAnswer::Unsure || c.depth > reach - kNearReach) &&
            BeyondTrianglePlane(*box, boxPose, meshPose, corners, reach))
            return true;
        if (answer == BoxTriangleAnswer::Touching)
            result->addContactPoint(c.normalOnB, c.pointOnB, c.depth);
        else
            Gjk(boxWrap, meshWrap, corners, index, margin, info, result);
        return true;
    });
    RefreshContactPoints(*result);
    lastContacts_ = manifold_->getNumContacts();
}

void BoxMeshAlgorithm::Gjk(const btCollisionObjectWrapper* boxWrap, const btCollisionObjectWrapper* meshWrap,
                           btVector3* corners, int index, btScalar margin, const btDispatcherInfo& info,
                           btManifoldResult* result) {
    btTriangleShape triangle(corners[0], corners[1], corners[2]);
    triangle.setMargin(margin);
    const btCollisionObjectWrapper triangleWrap(meshWrap, &triangle, meshWrap->getCollisionObject(),
                                                meshWrap->getWorldTransform(), 0, index);
    btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
    ci.m_manifold = result->m_closestPointDistanceThreshold > 0 ? nullptr : manifold_;
    btCollisionAlgorithm* pass = gjk_->CreateCollisionAlgorithm(ci, boxWrap, &triangleWrap);
    // The result sees the triangle in the mesh's place during the pass, as in Bullet's.
    const bool meshFirst = result->getBody0Internal() == meshWrap->getCollisionObject();
    const btCollisionObjectWrapper* held = meshFirst ? result->getBody0Wrap() : result->getBody1Wrap();
    if (meshFirst)
        result->setBody0Wrap(&triangleWrap);
    else
        result->setBody1Wrap(&triangleWrap);
    pass->processCollision(boxWrap, &triangleWrap, info, result);
    if (meshFirst)
        result->setBody0Wrap(held);
    else
        result->setBody1Wrap(held);
    pass->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(pass);
}

void BoxMeshAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) { manifolds.push_back(manifold_); }

btScalar BoxMeshAlgorithm::calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                                 btManifoldResult*) {
    return 1; // the discrete world never asks: fast bodies are swept by our own pass
}

} // namespace engine
