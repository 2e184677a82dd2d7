#include "platform/physics/QuietPairs.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

#include "platform/physics/BoxBodiesAlgorithm.h"
#include "platform/physics/BoxMeshAlgorithm.h"
#include "platform/physics/MeshClearance.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/TriggerDispatcher.h"

namespace engine {

namespace {

// Our figures of a part's box may differ from Bullet's own in the last bits (the same products,
// compiled apart): every test below decides only with this much to spare.
constexpr btScalar kSlack = 0.01f;
// How far around a part a triangle-free room is looked for, and how many steps of the body's
// travel it reaches ahead besides (a car leaves a room mostly through its front); the room is
// cut back to the triangles.
const btVector3 kReach(1, 1, 1);
constexpr btScalar kStepsAhead = 20;

// What a compound pass keeps between steps: whether the compound is its second object, and the
// compound's revision its child algorithms were made for.
struct CompoundPeek final : btCompoundCollisionAlgorithm {
    static bool Swapped(const btCompoundCollisionAlgorithm& a) { return a.*(&CompoundPeek::m_isSwapped); }
    static int Revision(const btCompoundCollisionAlgorithm& a) { return a.*(&CompoundPeek::m_compoundShapeRevision); }
};

enum class Boxes { Apart, Overlapping, Unsure };

// Bullet's own box test (touching counts), decided with kSlack to spare either way.
Boxes Compare(const btVector3& lo0, const btVector3& hi0, const btVector3& lo1, const btVector3& hi1) {
#if defined(__SSE2__)
    // The three axes at once: every pair the broadphase holds comes here at every step.
    const __m128 slack = _mm_set1_ps(kSlack);
    const __m128 a = _mm_loadu_ps(lo0.m_floats), b = _mm_loadu_ps(hi0.m_floats), c = _mm_loadu_ps(lo1.m_floats),
                 d = _mm_loadu_ps(hi1.m_floats);
    if (_mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(_mm_sub_ps(a, slack), d), _mm_cmplt_ps(_mm_add_ps(b, slack), c))) & 7)
        return Boxes::Apart;
    if (_mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(_mm_add_ps(a, slack), d), _mm_cmplt_ps(_mm_sub_ps(b, slack), c))) & 7)
        return Boxes::Unsure;
    return Boxes::Overlapping;
#else
    bool sure = true;
    for (int k = 0; k < 3; ++k) {
        if (lo0[k] - kSlack > hi1[k] || hi0[k] + kSlack < lo1[k]) return Boxes::Apart;
        if (lo0[k] + kSlack > hi1[k] || hi0[k] - kSlack < lo1[k]) sure = false;
    }
    return sure ? Boxes::Overlapping : Boxes::Unsure;
#endif
}

bool StaticMesh(const btCollisionObject* o) {
    const int type = o->getCollisionShape()->getShapeType();
    return o->isStaticObject() && (type == TRIANGLE_MESH_SHAPE_PROXYTYPE || type == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE);
}

bool NoContacts(const btCollisionAlgorithm& a, btManifoldArray& scratch) {
    scratch.resize(0);
    const_cast<btCollisionAlgorithm&>(a).getAllContactManifolds(scratch);
    for (int i = 0; i < scratch.size(); ++i)
        if (scratch[i]->getNumContacts() != 0) return false;
    return true;
}

} // namespace

bool FarPairIsIdle(const btBroadphasePair& pair) {
    // Each proxy holds its object's exact box (with Bullet's contact threshold), the box of
    // every part inside it; the tree's leaves, which made the pair, may be fatter.
    const btBroadphaseProxy* p0 = pair.m_pProxy0;
    const btBroadphaseProxy* p1 = pair.m_pProxy1;
    if (Compare(p0->m_aabbMin, p0->m_aabbMax, p1->m_aabbMin, p1->m_aabbMax) != Boxes::Apart) return false;
    if (!pair.m_algorithm) return true;
    if (BoxBodiesAlgorithm::Is(pair.m_algorithm)) return static_cast<const BoxBodiesAlgorithm*>(pair.m_algorithm)->Idle();
    // A compound pass (of our bodies' compounds, which have no child tree) makes no
    // sub-algorithm for a part apart from the other object; with none left to free, it is idle.
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const btCollisionShape* s0 = o0->getCollisionShape();
    const btCollisionShape* s1 = o1->getCollisionShape();
    if (s0->getShapeType() != COMPOUND_SHAPE_PROXYTYPE && s1->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto& pass = static_cast<const btCompoundCollisionAlgorithm&>(*pair.m_algorithm);
    const auto* compound = static_cast<const btCompoundShape*>(CompoundPeek::Swapped(pass) ? s1 : s0);
    if (compound->getShapeType() != COMPOUND_SHAPE_PROXYTYPE || compound->getDynamicAabbTree() ||
        CompoundPeek::Revision(pass) != compound->getUpdateRevision())
        return false;
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        if (pass.getChildAlgorithm(i)) return false;
    return true;
}

bool BoxBody(const btCollisionObject* o) {
    const ObjectTag& t = TagOf(o);
    if (!t.body || t.collider || o->getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
    if (compound->getNumChildShapes() != static_cast<int>(t.body->children.size())) return false;
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        if (compound->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    return true;
}

// Bullet's compound pass against a mesh refreshes the parts' contact points, then for each part
// whose box meets the mesh's box makes its sub-algorithm if missing and walks the mesh's tree for
// triangles whose own boxes meet the part's (widened by the mesh's margin), and last frees the
// sub-algorithm of each part whose box has left the mesh's. Idle when no part has contact points,
// each part's box meets the mesh's and has its sub-algorithm, and no triangle is near enough.
bool MeshPassIsIdle(const btBroadphasePair& pair, const btCollisionObject* body, const btCollisionObject* mesh,
                    btScalar timeStep, btManifoldArray& scratch) {
    if (!pair.m_algorithm || !StaticMesh(mesh)) return false;
    const ObjectTag& tag = TagOf(body);
    if (!tag.body || tag.collider || body->getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto* compound = static_cast<const btCompoundShape*>(body->getCollisionShape());
    const auto& pass = static_cast<const btCompoundCollisionAlgorithm&>(*pair.m_algorithm);
    if (compound->getDynamicAabbTree() || CompoundPeek::Revision(pass) != compound->getUpdateRevision()) return false;
    const int parts = compound->getNumChildShapes();
    for (int i = 0; i < parts; ++i) {
        const btCollisionAlgorithm* part = pass.getChildAlgorithm(i);
        if (!part) return false;
        // A box's own pass, made for this part at this revision, is of a box and so convex;
        // it mostly knows its manifold is empty without the manifold being read.
        if (BoxMeshAlgorithm::Is(part)) {
            if (static_cast<const BoxMeshAlgorithm*>(part)->SurelyEmpty()) continue;
        } else if (!compound->getChildShape(i)->isConvex()) {
            return false;
        }
        if (!NoContacts(*part, scratch)) return false;
    }

    // A part whose widened box lies inside the mesh's own box (mesh frame) has its world box
    // well inside the mesh's world box, so Bullet keeps its sub-algorithm.
    const auto* shape = static_cast<const btConcaveShape*>(mesh->getCollisionShape());
    // Track meshes mostly stand at the origin; the boxes below feed comparisons only, which the
    // sign of a zero the general product might leave cannot change.
    const btTransform& meshPose = mesh->getWorldTransform();
    const bool atOrigin = meshPose.getOrigin().isZero() && meshPose.getBasis() == btMatrix3x3::getIdentity();
    const btScalar margin = shape->getMargin() + kSlack;
    const btVector3 widen(margin, margin, margin);
    // The body's proxy holds its whole box at this step's pose, which holds every part's: with
    // the mesh at the origin, one room around it answers for all parts without working out any.
    const btBroadphaseProxy* proxy = body->getBroadphaseHandle();
    const btRigidBody* moving = btRigidBody::upcast(body);
    const btVector3 travel = moving ? moving->getLinearVelocity() * (kStepsAhead * timeStep) : btVector3(0, 0, 0);
    const btVector3 ahead = atOrigin ? travel : meshPose.getBasis().transpose() * travel;
    if (atOrigin && proxy &&
        ClearOfMesh(*shape, proxy->m_aabbMin - widen, proxy->m_aabbMax + widen, kReach, ahead,
                    tag.body->clearances.For(mesh, -1)))
        return true;
    const btTransform toMesh = atOrigin ? body->getWorldTransform() : meshPose.inverse() * body->getWorldTransform();
    for (int i = 0; i < parts; ++i) {
        btVector3 lo, hi;
        compound->getChildShape(i)->getAabb(toMesh * compound->getChildTransform(i), lo, hi);
        if (!ClearOfMesh(*shape, lo - widen, hi + widen, kReach, ahead, tag.body->clearances.For(mesh, i))) return false;
    }
    return true;
}

} // namespace engine
