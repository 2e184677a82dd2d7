#pragma once
// The bounding volume tree of a static triangle mesh, built node for node as Bullet's own
// build makes it (the same splits and the same order, so contacts and ray hits come in the
// same order) but several times faster: Bullet decodes every leaf's quantized box again at
// every level of the tree, a division per axis and corner, which made the track's tree the
// largest single cost of loading a race. Made by PhysicsShapes; MeshClearance walks it directly.
#include <cstddef>
#include <cstdint>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <LinearMath/btAabbUtil2.h>

#include "platform/physics/CollisionMesh.h"

namespace engine {

// A static mesh shape over `interface` (which reads `mesh` in place) that carries its
// quantized tree over `mesh`'s triangles (part 0, triangle i = the i-th index triple), built
// within the box Bullet's mesh shape computes for it. `mesh` must be valid.
class MeshTreeShape final : public btBvhTriangleMeshShape {
public:
    MeshTreeShape(btStridingMeshInterface* interface, const CollisionMesh& mesh);

    // Calls f(corners, index) for the triangles processAllTriangles(lo, hi) would hand over,
    // in its order and with its corners, until f returns false. Bullet's walk locks the mesh's
    // arrays and makes two virtual calls per triangle, most of a short walk's cost; this one
    // reads the mesh the shape was made from, which the collider keeps alive as long.
    template <typename F> void ForTrianglesNear(const btVector3& lo, const btVector3& hi, F&& f) const;

private:
    std::unique_ptr<btOptimizedBvh> tree_;
    const CollisionMesh& mesh_;
    int nodes_ = 0; // of the tree's node array, those in use
};

template <typename F> void MeshTreeShape::ForTrianglesNear(const btVector3& lo, const btVector3& hi, F&& f) const {
    unsigned short qlo[3], qhi[3];
    tree_->quantizeWithClamp(qlo, lo, 0);
    tree_->quantizeWithClamp(qhi, hi, 1);
    const btVector3 scaling = m_meshInterface->getScaling();
#if defined(__SSE2__)
    // Bullet's test of a node's box against the query's, its six comparisons at once: a bound
    // no greater than another leaves nothing when taken from it with saturation. A walk near a
    // car visits dozens of nodes for each triangle it finds.
    static_assert(sizeof(btQuantizedBvhNode) == 16 && offsetof(btQuantizedBvhNode, m_quantizedAabbMax) == 6);
    const auto lane = [](unsigned short v) { return static_cast<short>(v); };
    const __m128i upper = _mm_setr_epi16(lane(qhi[0]), lane(qhi[1]), lane(qhi[2]), -1, -1, -1, -1, -1);
    const __m128i lower = _mm_setr_epi16(0, 0, 0, lane(qlo[0]), lane(qlo[1]), lane(qlo[2]), 0, 0);
    const auto meets = [&](const btQuantizedBvhNode* n) {
        const __m128i box = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n));
        const __m128i out = _mm_or_si128(_mm_subs_epu16(box, upper), _mm_subs_epu16(lower, box));
        return _mm_movemask_epi8(_mm_cmpeq_epi16(out, _mm_setzero_si128())) == 0xFFFF;
    };
#else
    const auto meets = [&](const btQuantizedBvhNode* n) {
        return testQuantizedAabbAgainstQuantizedAabb(qlo, qhi, n->m_quantizedAabbMin, n->m_quantizedAabbMax) != 0;
    };
#endif
    // Bullet's stackless walk: a node whose box misses the query skips its subtree.
    const btQuantizedBvhNode* node = &tree_->getQuantizedNodeArray()[0];
    for (int i = 0; i < nodes_;) {
        const bool overlap = meets(node);
        const bool leaf = node->isLeafNode();
        if (leaf && overlap) {
            const int t = node->getTriangleIndex();
            const std::uint32_t* index = &mesh_.indices[3 * static_cast<std::size_t>(t)];
            btVector3 corners[3];
            for (int j = 2; j >= 0; --j) {
                const Vector3& v = mesh_.vertices[index[j]];
                corners[j] = btVector3(v.x * scaling.x(), v.y * scaling.y(), v.z * scaling.z());
            }
            if (!f(corners, t)) return;
        }
        const int step = overlap || leaf ? 1 : node->getEscapeIndex();
        node += step;
        i += step;
    }
}

} // namespace engine
