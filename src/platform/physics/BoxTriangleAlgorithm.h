#pragma once
// A box against one triangle of a mesh, as Bullet's concave pass asks for every triangle near a
// box: cars pressed against walls and kerbs in a pack make hundreds of thousands of these a race.
// Bullet answers each by GJK, though most are one of two plain cases a few separating axes settle
// exactly: the two are apart beyond the contact reach (no contact), or the nearest features face
// each other, a box corner over the triangle's face, a triangle corner over a box face or two
// edges crossing (one contact, the same GJK converges to). Every other case, the shapes' cores
// touching or closest at a corner beside a face, still goes to GJK.
#include <btBulletCollisionCommon.h>

namespace engine {

// What the axes decide for a box (shape A) and a triangle (shape B), by their cores and margins.
enum class BoxTriangleAnswer { Apart, Touching, Unsure };

// One contact as Bullet's result takes it: normal on B pointing at A, the point on B's margin,
// depth (negative: overlapping).
struct BoxTriangleContact {
    btVector3 normalOnB;
    btVector3 pointOnB;
    btScalar depth = 0;
};

// `box` is the box's pose and `half` its core's half extents; `triangle` the corners in world
// space; `reach` how far past the margins a contact is still kept.
BoxTriangleAnswer BoxAgainstTriangle(const btTransform& box, const btVector3& half, const btVector3 triangle[3],
                                     btScalar boxMargin, btScalar triangleMargin, btScalar reach,
                                     BoxTriangleContact& contact);

class BoxTriangleAlgorithm final : public btCollisionAlgorithm {
public:
    // Makes this pass for a box and a triangle (in either order) sharing the concave pass's
    // manifold; Bullet's `general` one otherwise.
    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        CreateFunc(btCollisionAlgorithmCreateFunc* general, bool swapped) : general(general) { m_swapped = swapped; }
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
        btCollisionAlgorithmCreateFunc* general;
    };

    BoxTriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, btCollisionAlgorithmCreateFunc* general,
                         bool swapped);
    ~BoxTriangleAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    // Reports the manifold only of the GJK pass it made: its own is the concave pass's.
    void getAllContactManifolds(btManifoldArray& manifolds) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override;

private:
    btPersistentManifold* manifold_;
    btCollisionAlgorithmCreateFunc* generalFunc_;
    btCollisionAlgorithm* general_ = nullptr; // made when the axes are unsure
    bool swapped_;                            // the triangle is body0
};

} // namespace engine
