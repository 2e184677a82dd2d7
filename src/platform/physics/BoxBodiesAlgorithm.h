#pragma once
// Two bodies of boxes (compounds without child trees, every part a box): cars meeting cars.
// Bullet passes them as a compound against a whole, each part of the first, as a box, through
// a compound pass against the second, whose parts meeting it go through the box-box routine:
// three levels of sub-algorithms, each refreshing the same manifolds, for what is a handful of
// box pairs. This pass takes the box pairs directly, in Bullet's order and with its manifolds
// (one per part pair, made and freed when Bullet's sub-algorithms would be), so that the
// contacts stay bit for bit Bullet's; and it skips the box routine for a pair without points
// whose boxes are apart, which would add none. Compounds that stop being all boxes are handed
// to Bullet's own pass.
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace engine {

class BoxBodiesAlgorithm final : public btCollisionAlgorithm {
public:
    // Makes this pass for two bodies of boxes, and Bullet's `general` one for other compounds.
    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        explicit CreateFunc(btCollisionAlgorithmCreateFunc* general) : general(general) {}
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
        btCollisionAlgorithmCreateFunc* general;
    };

    BoxBodiesAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, btCollisionAlgorithmCreateFunc* general,
                       const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1);
    ~BoxBodiesAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override;

    // Holds no manifold: a pass while the bodies' boxes are apart changes nothing.
    bool Idle() const;
    static bool Is(const btCollisionAlgorithm* algorithm);

private:
    // Bullet's sub-algorithm for one part of the first body: live, with one manifold (or none)
    // per part of the second.
    struct Part {
        bool live = false;
        int revision = -1; // of the second body's compound, when the manifolds were made
        std::vector<btPersistentManifold*> with;
    };

    // Every part pair's sub-algorithm, as Bullet makes them for a new pair.
    void Start(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1);
    void MakePart(Part& part, const btCollisionObject* x, const btCollisionObject* y, const btCompoundShape& second);
    void FreePart(Part& part);
    void FreeAll();
    // Bullet's pass, for compounds that are no longer all boxes.
    void HandOver(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1);

    btCollisionAlgorithmCreateFunc* generalFunc_;
    btCollisionAlgorithm* general_ = nullptr;
    int revision_ = -1;  // of the first body's compound
    int revisionY_ = -1; // of the second's, when last seen
    std::vector<Part> parts_;
    // Scratch: the parts' world poses and boxes in a pass.
    struct Placed {
        btTransform pose;
        btVector3 lo, hi;
    };
    std::vector<Placed> xParts_, yParts_;
};

// A compound without a child tree whose parts are all boxes.
bool AllBoxes(const btCollisionShape* shape);

} // namespace engine
