#pragma once
// A box against a static track mesh with our tree: Bullet's concave pass, with its manifold and
// its triangles in its order, minus its machinery per triangle (a triangle shape, a wrapper, an
// algorithm looked up, made and freed, two virtual calls for the walk) for each of the hundreds
// of thousands of triangles a pack of cars presses against. Each triangle goes to the
// box-against-triangle axes, and to GJK where they are unsure, as it would through Bullet.
#include <typeinfo>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>

#include "platform/physics/MeshBvh.h"

namespace engine {

class BoxMeshAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    // Makes this pass for a box and a mesh with our tree (the mesh second unless `swapped`), and
    // Bullet's `general` concave pass for other meshes; `gjk` is Bullet's box-triangle pass.
    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        CreateFunc(btCollisionAlgorithmCreateFunc* general, btCollisionAlgorithmCreateFunc* gjk, bool swapped)
            : general(general), gjk(gjk) {
            m_swapped = swapped;
        }
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
        btCollisionAlgorithmCreateFunc* general;
        btCollisionAlgorithmCreateFunc* gjk;
    };

    BoxMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                     const btCollisionObjectWrapper* body1, btCollisionAlgorithmCreateFunc* gjk, bool swapped);
    ~BoxMeshAlgorithm() override;

    // Reports the pass's one manifold, as Bullet's concave pass does.
    void getAllContactManifolds(btManifoldArray& manifolds) override;
    // Bullet's concave pass over the triangles near the box.
    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override;

    static bool Is(const btCollisionAlgorithm* algorithm) {
        return algorithm && typeid(*algorithm) == typeid(BoxMeshAlgorithm);
    }
    // Whether the manifold surely has no contact points, told without reading it: only a pass
    // adds points, and what happens to them between passes only takes them away.
    bool SurelyEmpty() const { return lastContacts_ == 0; }

private:
    // One triangle through Bullet's GJK pass, as Bullet's concave pass hands it over.
    void Gjk(const btCollisionObjectWrapper* boxWrap, const btCollisionObjectWrapper* meshWrap, btVector3* corners,
             int index, btScalar margin, const btDispatcherInfo& info, btManifoldResult* result);

    // Beside the object's type, both of which the quiet-pair check reads of every part each step.
    int lastContacts_ = 0; // the manifold's points when the last pass ended
    bool swapped_;         // the mesh is body0
    btPersistentManifold* manifold_;
    btCollisionAlgorithmCreateFunc* gjk_;
    MeshTreeShape::NearLeaves near_; // the mesh's leaves around the box, kept between passes
};

// Bullet's concave pass drops a triangle with the box (margin and all) wholly to one side of
// its plane beyond `reach` before any pass sees it, by its own rounding. The box-against-triangle
// axes agree but at the reach itself, where the pass asks this. `corners` in the mesh's frame.
bool BeyondTrianglePlane(const btBoxShape& box, const btTransform& boxPose, const btTransform& meshPose,
                         const btVector3* corners, btScalar reach);

} // namespace engine
