#pragma once
// The bounding volume tree of a static triangle mesh, built node for node as Bullet's own
// build makes it (the same splits and the same order, so contacts and ray hits come in the
// same order) but several times faster: Bullet decodes every leaf's quantized box again at
// every level of the tree, a division per axis and corner, which made the track's tree the
// largest single cost of loading a race. Made by PhysicsShapes; MeshClearance walks it directly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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

    // The leaves a walk found for a box grown around a query, kept for the queries after it
    // that lie inside that box: a box pressed against a wall asks for nearly the same box step
    // after step, and the whole walk visits dozens of nodes for each triangle it finds.
    struct NearLeaves {
        const MeshTreeShape* shape = nullptr;
        unsigned short lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0}; // the grown box, quantized
        std::vector<int> nodes;                              // its leaves, in the walk's order
    };
    // The same triangles in the same order as ForTrianglesNear(lo, hi, f), taken from `kept`
    // when the query lies inside its box, else from a walk of the box grown by `grow`, which
    // `kept` then holds. Every ancestor's box holds its leaves' boxes (the build merges them),
    // so the leaves a walk finds are those whose own box meets the query.
    template <typename F>
    void ForTrianglesNear(const btVector3& lo, const btVector3& hi, btScalar grow, NearLeaves& kept, F&& f) const;

private:
    // Calls leaf(node) for each leaf of Bullet's stackless walk for the quantized box, in its
    // order, until leaf returns false; false when stopped so.
    template <typename L> bool Walk(const unsigned short* qlo, const unsigned short* qhi, L&& leaf) const;
    // A leaf's triangle as Bullet's walk hands it over, its corners scaled.
    void Corners(const btQuantizedBvhNode& node, const btVector3& scaling, btVector3* corners) const {
        const std::uint32_t* index = &mesh_.indices[3 * static_cast<std::size_t>(node.getTriangleIndex())];
        for (int j = 2; j >= 0; --j) {
            const Vector3& v = mesh_.vertices[index[j]];
            corners[j] = btVector3(v.x * scaling.x(), v.y * scaling.y(), v.z * scaling.z());
        }
    }

    std::unique_ptr<btOptimizedBvh> tree_;
    const CollisionMesh& mesh_;
    int nodes_ = 0; // of the tree's node array, those in use
};

namespace detail {

#if defined(__SSE2__)
// Bullet's test of a node's box against a quantized query box, its six comparisons at once: a
// bound no greater than another leaves nothing when taken from it with saturation.
struct QuantizedQuery {
    QuantizedQuery(const unsigned short* qlo, const unsigned short* qhi) {
        static_assert(sizeof(btQuantizedBvhNode) == 16 && offsetof(btQuantizedBvhNode, m_quantizedAabbMax) == 6);
        const auto lane = [](unsigned short v) { return static_cast<short>(v); };
        upper = _mm_setr_epi16(lane(qhi[0]), lane(qhi[1]), lane(qhi[2]), -1, -1, -1, -1, -1);
        lower = _mm_setr_epi16(0, 0, 0, lane(qlo[0]), lane(qlo[1]), lane(qlo[2]), 0, 0);
    }
    bool Meets(const btQuantizedBvhNode* n) const {
        const __m128i box = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n));
        const __m128i out = _mm_or_si128(_mm_subs_epu16(box, upper), _mm_subs_epu16(lower, box));
        return _mm_movemask_epi8(_mm_cmpeq_epi16(out, _mm_setzero_si128())) == 0xFFFF;
    }
    __m128i upper, lower;
};
#else
struct QuantizedQuery {
    QuantizedQuery(const unsigned short* qlo, const unsigned short* qhi) : lo(qlo), hi(qhi) {}
    bool Meets(const btQuantizedBvhNode* n) const {
        return testQuantizedAabbAgainstQuantizedAabb(lo, hi, n->m_quantizedAabbMin, n->m_quantizedAabbMax) != 0;
    }
    const unsigned short* lo;
    const unsigned short* hi;
};
#endif

} // namespace detail

template <typename L> bool MeshTreeShape::Walk(const unsigned short* qlo, const unsigned short* qhi, L&& leaf) const {
    const detail::QuantizedQuery query(qlo, qhi);
    // Bullet's stackless walk: a node whose box misses the query skips its subtree. A walk
    // near a car visits dozens of nodes for each triangle it finds.
    const btQuantizedBvhNode* node = &tree_->getQuantizedNodeArray()[0];
    for (int i = 0; i < nodes_;) {
        const bool overlap = query.Meets(node);
        const bool isLeaf = node->isLeafNode();
        if (isLeaf && overlap && !leaf(node, i)) return false;
        const int step = overlap || isLeaf ? 1 : node->getEscapeIndex();
        node += step;
        i += step;
    }
    return true;
}

template <typename F> void MeshTreeShape::ForTrianglesNear(const btVector3& lo, const btVector3& hi, F&& f) const {
    unsigned short qlo[3], qhi[3];
    tree_->quantizeWithClamp(qlo, lo, 0);
    tree_->quantizeWithClamp(qhi, hi, 1);
    const btVector3 scaling = m_meshInterface->getScaling();
    Walk(qlo, qhi, [&](const btQuantizedBvhNode* node, int) {
        btVector3 corners[3];
        Corners(*node, scaling, corners);
        return f(corners, node->getTriangleIndex());
    });
}

template <typename F>
void MeshTreeShape::ForTrianglesNear(const btVector3& lo, const btVector3& hi, btScalar grow, NearLeaves& kept,
                                     F&& f) const {
    unsigned short qlo[3], qhi[3];
    tree_->quantizeWithClamp(qlo, lo, 0);
    tree_->quantizeWithClamp(qhi, hi, 1);
    bool inside = kept.shape == this;
    for (int a = 0; a < 3; ++a) inside = inside && kept.lo[a] <= qlo[a] && qhi[a] <= kept.hi[a];
    if (!inside) {
        const btVector3 by(grow, grow, grow);
        tree_->quantizeWithClamp(kept.lo, lo - by, 0);
        tree_->quantizeWithClamp(kept.hi, hi + by, 1);
        // The kept box holds the query whatever the rounding did.
        for (int a = 0; a < 3; ++a) {
            kept.lo[a] = std::min(kept.lo[a], qlo[a]);
            kept.hi[a] = std::max(kept.hi[a], qhi[a]);
        }
        kept.shape = this;
        kept.nodes.clear();
        Walk(kept.lo, kept.hi, [&kept](const btQuantizedBvhNode*, int i) {
            kept.nodes.push_back(i);
            return true;
        });
    }
    // A leaf meeting the query meets the kept box, which holds it: the kept leaves that meet
    // the query are the walk's, in its order.
    const detail::QuantizedQuery query(qlo, qhi);
    const btVector3 scaling = m_meshInterface->getScaling();
    const btQuantizedBvhNode* nodes = &tree_->getQuantizedNodeArray()[0];
    for (const int i : kept.nodes) {
        const btQuantizedBvhNode* node = nodes + i;
        if (!query.Meets(node)) continue;
        btVector3 corners[3];
        Corners(*node, scaling, corners);
        if (!f(corners, node->getTriangleIndex())) return;
    }
}

} // namespace engine
