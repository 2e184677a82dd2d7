#include "platform/physics/MeshBvh.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/physics/Lanes.h"

namespace engine {

namespace {

// Reaches the tree's protected build state. Every decision below is Bullet's, computed with
// the same single-precision operations in the same order; what changes is that each leaf's
// decoded centre and re-quantized box are worked out once, and that the splits move the
// centres alone (with the leaf each belongs to) instead of whole leaves.
class TreeBuilder final : public btOptimizedBvh {
public:
    int nodes = 0; // in use, once built
    void Build(const CollisionMesh& mesh, const btVector3& aabbMin, const btVector3& aabbMax) {
        m_useQuantization = true;
        setQuantizationValues(aabbMin, aabbMax);
        // Every internal node starts as the whole tree's box turned inside out, quantized.
        quantize(insideOutMin_, m_bvhAabbMax, 0);
        quantize(insideOutMax_, m_bvhAabbMin, 1);
        MakeLeaves(mesh);
        m_quantizedContiguousNodes.resize(2 * static_cast<int>(leaves_.size()));
        m_curNodeIndex = 0;
        BuildTree(0, static_cast<int>(leaves_.size()));
        // A tree smaller than one subtree still gets the one header the traversal starts from.
        if (m_SubtreeHeaders.size() == 0) {
            btBvhSubtreeInfo& subtree = m_SubtreeHeaders.expand();
            subtree.setAabbFromQuantizeNode(m_quantizedContiguousNodes[0]);
            subtree.m_rootNodeIndex = 0;
            subtree.m_subtreeSize =
                m_quantizedContiguousNodes[0].isLeafNode() ? 1 : m_quantizedContiguousNodes[0].getEscapeIndex();
        }
        m_subtreeHeaderCount = m_SubtreeHeaders.size();
        nodes = m_curNodeIndex;
        leaves_ = {};
        centres_ = {};
        order_ = {};
    }

private:
    struct Leaf {
        btQuantizedBvhNode node;
        unsigned short min[3];  // the decoded box quantized again, as Bullet merges it
        unsigned short max[3];
    };

    // Bullet's quantize: the point's place in the tree's box in steps, rounded down to even
    // for a minimum and up to odd for a maximum.
    void QuantizeLanes(unsigned short* out, F4 point, bool isMax) const {
        F4 v = (point - bvhMin_) * quantization_;
        if (isMax) v += Splat(btScalar(1.));
        const I4 whole = __builtin_convertvector(v, I4); // truncated, as Bullet's cast
        for (int a = 0; a < 3; ++a) {
            const auto step = static_cast<unsigned short>(whole[a]);
            out[a] = static_cast<unsigned short>(isMax ? step | 1 : step & 0xfffe);
        }
    }
    // Bullet's unQuantize.
    F4 UnquantizeLanes(const unsigned short* in) const {
        const F4 steps = __builtin_convertvector((I4{in[0], in[1], in[2], 0}), F4);
        return steps / quantization_ + bvhMin_;
    }

    // Each leaf's box as Bullet's build makes it, its coordinates side by side: the same
    // comparisons and float operations per coordinate as Bullet's scalar code.
    void MakeLeaves(const CollisionMesh& mesh) {
        const int count = mesh.triangleCount();
        leaves_.resize(static_cast<std::size_t>(count));
        centres_.resize(static_cast<std::size_t>(count));
        order_.resize(static_cast<std::size_t>(count));
        bvhMin_ = F4{m_bvhAabbMin.x(), m_bvhAabbMin.y(), m_bvhAabbMin.z(), 0};
        quantization_ = F4{m_bvhQuantization.x(), m_bvhQuantization.y(), m_bvhQuantization.z(), 1};
        const btScalar minDimension = btScalar(0.002), minHalfDimension = btScalar(0.001);
        for (int t = 0; t < count; ++t) {
            F4 lo = Splat(BT_LARGE_FLOAT), hi = Splat(-BT_LARGE_FLOAT);
            for (int j = 0; j < 3; ++j) {
                const Vector3& v = mesh.vertices[mesh.indices[3 * static_cast<std::size_t>(t) + j]];
                const F4 corner{v.x, v.y, v.z, 0};
                lo = corner < lo ? corner : lo; // setMin: the corner where it is below
                hi = corner > hi ? corner : hi; // setMax: the corner where it is above
            }
            for (int axis = 0; axis < 3; ++axis) {
                if (hi[axis] - lo[axis] < minDimension) {
                    hi[axis] = hi[axis] + minHalfDimension;
                    lo[axis] = lo[axis] - minHalfDimension;
                }
            }
            Leaf& leaf = leaves_[static_cast<std::size_t>(t)];
            QuantizeLanes(leaf.node.m_quantizedAabbMin, lo, false);
            QuantizeLanes(leaf.node.m_quantizedAabbMax, hi, true);
            leaf.node.m_escapeIndexOrTriangleIndex = (0 << (31 - MAX_NUM_PARTS_IN_BITS)) | t;
            const F4 decodedMin = UnquantizeLanes(leaf.node.m_quantizedAabbMin);
            const F4 decodedMax = UnquantizeLanes(leaf.node.m_quantizedAabbMax);
            // The centre of the decoded box, as Bullet's split tests see it.
            centres_[static_cast<std::size_t>(t)] = Vector((decodedMax + decodedMin) * Splat(btScalar(0.5)));
            order_[static_cast<std::size_t>(t)] = t;
            QuantizeLanes(leaf.min, decodedMin, false);
            QuantizeLanes(leaf.max, decodedMax, true);
        }
    }

    // The sums below take x, y and z side by side in one register: each lane does what
    // Bullet's scalar loop does to that coordinate, in the same order, so the floats agree.
    static F4 Lanes(const btVector3& v) {
        F4 lanes;
        std::memcpy(&lanes, v.m_floats, sizeof lanes);
        return lanes;
    }
    static btVector3 Vector(F4 lanes) { return btVector3(lanes[0], lanes[1], lanes[2]); }

    btVector3 Mean(int start, int end) const {
        F4 means = Splat(0);
        for (int i = start; i < end; ++i) means += Lanes(centres_[static_cast<std::size_t>(i)]);
        means *= Splat(btScalar(1.) / static_cast<btScalar>(end - start));
        return Vector(means);
    }

    int SplittingAxis(int start, int end, const btVector3& means) const {
        const F4 m = Lanes(means);
        F4 variance = Splat(0);
        for (int i = start; i < end; ++i) {
            const F4 diff = Lanes(centres_[static_cast<std::size_t>(i)]) - m;
            variance += diff * diff;
        }
        variance *= Splat(btScalar(1.) / (static_cast<btScalar>(end - start) - 1));
        return Vector(variance).maxAxis();
    }

    // Leaves whose centre lies above the mean on `axis` move to the front, in Bullet's
    // swapping order; a split too near either end falls back to the middle.
    int SortAndSplit(int start, int end, int axis, const btVector3& means) {
        const btScalar splitValue = means[axis];
        int split = start;
        for (int i = start; i < end; ++i) {
            if (centres_[static_cast<std::size_t>(i)][axis] > splitValue) {
                std::swap(centres_[static_cast<std::size_t>(i)], centres_[static_cast<std::size_t>(split)]);
                std::swap(order_[static_cast<std::size_t>(i)], order_[static_cast<std::size_t>(split)]);
                ++split;
            }
        }
        const int count = end - start;
        const int balanced = count / 3;
        if (split <= start + balanced || split >= end - 1 - balanced) split = start + (count >> 1);
        return split;
    }

    struct Box {
        unsigned short min[3];
        unsigned short max[3];
    };

    // Builds the subtree over [start, end) and returns the box Bullet gives its top node: the
    // merge of every leaf's re-quantized box into the whole tree's box turned inside out. The
    // merge is taken from the two halves' boxes, which hold the same leaves.
    Box BuildTree(int start, int end) {
        const int current = m_curNodeIndex;
        if (end - start == 1) {
            const Leaf& leaf = leaves_[static_cast<std::size_t>(order_[static_cast<std::size_t>(start)])];
            m_quantizedContiguousNodes[m_curNodeIndex] = leaf.node;
            ++m_curNodeIndex;
            Box box;
            for (int a = 0; a < 3; ++a) {
                box.min[a] = leaf.min[a];
                box.max[a] = leaf.max[a];
            }
            return box;
        }
        // The range's mean is the same sum in the same order for both steps.
        const btVector3 means = Mean(start, end);
        const int axis = SplittingAxis(start, end, means);
        const int split = SortAndSplit(start, end, axis, means);

        const int internal = m_curNodeIndex;
        for (int a = 0; a < 3; ++a) {
            m_quantizedContiguousNodes[internal].m_quantizedAabbMin[a] = insideOutMin_[a];
            m_quantizedContiguousNodes[internal].m_quantizedAabbMax[a] = insideOutMax_[a];
        }
        ++m_curNodeIndex;

        const int left = m_curNodeIndex;
        const Box leftBox = BuildTree(start, split);
        const int right = m_curNodeIndex;
        const Box rightBox = BuildTree(split, end);

        btQuantizedBvhNode& node = m_quantizedContiguousNodes[internal];
        for (int a = 0; a < 3; ++a) {
            node.m_quantizedAabbMin[a] = std::min({node.m_quantizedAabbMin[a], leftBox.min[a], rightBox.min[a]});
            node.m_quantizedAabbMax[a] = std::max({node.m_quantizedAabbMax[a], leftBox.max[a], rightBox.max[a]});
        }
        Box box;
        for (int a = 0; a < 3; ++a) {
            box.min[a] = node.m_quantizedAabbMin[a];
            box.max[a] = node.m_quantizedAabbMax[a];
        }

        const int escape = m_curNodeIndex - current;
        if (escape * static_cast<int>(sizeof(btQuantizedBvhNode)) > MAX_SUBTREE_SIZE_IN_BYTES)
            updateSubtreeHeaders(left, right);
        setInternalNodeEscapeIndex(internal, escape);
        return box;
    }

    std::vector<Leaf> leaves_;                 // by triangle
    std::vector<btVector3> centres_;           // in the current order
    std::vector<int> order_;                   // the triangle at each place of that order
    unsigned short insideOutMin_[3] = {}, insideOutMax_[3] = {};
    F4 bvhMin_ = Splat(0), quantization_ = Splat(0); // lanes of the box and steps
};

// Hands `interface` the box Bullet's mesh shape would otherwise work out at construction with
// six support-point searches over every triangle, each through a virtual call per triangle:
// per axis, the first vertex (in triangle order) furthest along +axis and along -axis, plus
// the concave shape's zero margin. A vertex's distance along an axis is its coordinate there
// (or its negation), so the searches compare coordinates and keep the one of the vertex found.
btStridingMeshInterface* WithBox(btStridingMeshInterface* interface, const CollisionMesh& mesh) {
    btScalar best[6], found[6] = {};
    for (btScalar& b : best) b = -BT_LARGE_FLOAT;
    for (std::uint32_t index : mesh.indices) {
        const Vector3& v = mesh.vertices[index];
        const btScalar coordinate[3] = {v.x, v.y, v.z};
        for (int axis = 0; axis < 3; ++axis) {
            const btScalar along = coordinate[axis];
            if (along > best[2 * axis]) {
                best[2 * axis] = along;
                found[2 * axis] = along;
            }
            if (-along > best[2 * axis + 1]) {
                best[2 * axis + 1] = -along;
                found[2 * axis + 1] = along;
            }
        }
    }
    const btScalar margin = btScalar(0.);
    btVector3 lo, hi;
    for (int axis = 0; axis < 3; ++axis) {
        hi[axis] = found[2 * axis] + margin;
        lo[axis] = found[2 * axis + 1] - margin;
    }
    interface->setPremadeAabb(lo, hi);
    return interface;
}

} // namespace

MeshTreeShape::MeshTreeShape(btStridingMeshInterface* interface, const CollisionMesh& mesh)
    : btBvhTriangleMeshShape(WithBox(interface, mesh), true, false), mesh_(mesh) {
    auto tree = std::make_unique<TreeBuilder>();
    tree->Build(mesh, m_localAabbMin, m_localAabbMax);
    nodes_ = tree->nodes;
    tree_ = std::move(tree);
    setOptimizedBvh(tree_.get());
}

} // namespace engine
