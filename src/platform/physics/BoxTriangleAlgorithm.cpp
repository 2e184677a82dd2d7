#include "platform/physics/BoxTriangleAlgorithm.h"

#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>

#include "platform/physics/BulletLanes.h"
#endif

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

namespace engine {

namespace {

// Cores closer than this go to GJK, which hands touching cores to its penetration solver.
constexpr btScalar kNearCores = 0.005f;
// How far a witness may stray from its face or edge and still be taken as facing it (metres).
constexpr btScalar kFacing = 1e-5f;

// The best axis found so far: `normal` points from the triangle at the box, in the box's frame.
struct Axis {
    btScalar separation = -BT_LARGE_FLOAT;
    btVector3 normal{0, 0, 0};
    int kind = 0;  // 0 the triangle's face, 1 a box face, 2 a box edge across a triangle edge
    int index = 0; // the box axis, or for edges box axis * 3 + triangle edge
};

// The box's corner furthest along -n: Bullet's support, ties broken its way.
btVector3 Corner(const btVector3& half, const btVector3& n) {
    return btVector3(n.x() > 0 ? -half.x() : half.x(), n.y() > 0 ? -half.y() : half.y(),
                     n.z() > 0 ? -half.z() : half.z());
}

// Separation of the box from the triangle's corners `p` along the unit `axis`; the normal is
// the axis turned from the triangle towards the box.
void Consider(const btVector3& axis, const btVector3 p[3], const btVector3& half, int kind, int index, Axis& best) {
    const btScalar a = axis.dot(p[0]), b = axis.dot(p[1]), c = axis.dot(p[2]);
    const btScalar lo = btMin(a, btMin(b, c)), hi = btMax(a, btMax(b, c));
    const btScalar r = half.dot(axis.absolute());
    const btScalar above = lo - r, below = -r - hi;
    const btScalar s = btMax(above, below);
    if (s > best.separation) best = {s, above > below ? -axis : axis, kind, index};
}

// Whether the box corner over the triangle's face lands inside it (`n` the face's unnormalised
// normal): then the corner and its foot are the nearest pair.
bool FootInside(const btVector3& foot, const btVector3 p[3], const btVector3& n) {
    const btScalar nLength = n.length();
    for (int j = 0; j < 3; ++j) {
        const btVector3 edge = p[(j + 1) % 3] - p[j];
        if ((edge.cross(foot - p[j])).dot(n) < -kFacing * edge.length() * nLength) return false;
    }
    return true;
}

// The nearest points of the box and the triangle for the best axis, when its features face each
// other: then their distance is the axis's separation, which no pair can beat.
bool Witness(const Axis& axis, const btVector3 p[3], const btVector3& half, const btVector3& n, btVector3& onTriangle) {
    const btVector3& N = axis.normal;
    if (axis.kind == 0) {
        onTriangle = Corner(half, N) - N * axis.separation;
        return FootInside(onTriangle, p, n);
    }
    if (axis.kind == 1) {
        // The triangle's corner nearest the box face, over the face.
        const int k = axis.index;
        int nearest = 0;
        for (int i = 1; i < 3; ++i)
            if (N.dot(p[i]) > N.dot(p[nearest])) nearest = i;
        const btVector3& v = p[nearest];
        for (int m = 0; m < 3; ++m)
            if (m != k && std::fabs(v[m]) > half[m] + kFacing) return false;
        onTriangle = v;
        return true;
    }
    // A box edge along axis k and triangle edge j crossing within both.
    const int k = axis.index / 3, j = axis.index % 3;
    const btVector3& a = p[j];
    const btVector3& b = p[(j + 1) % 3];
    if (N.dot(p[(j + 2) % 3]) > N.dot(a) + kFacing) return false; // the triangle's third corner is nearer
    btVector3 start = Corner(half, N);
    start[k] = -half[k];
    btVector3 along(0, 0, 0);
    along[k] = 2 * half[k];
    const btVector3 w = b - a, r = start - a;
    const btScalar uu = along.dot(along), ww = w.dot(w), uw = along.dot(w), ur = along.dot(r), wr = w.dot(r);
    const btScalar denominator = uu * ww - uw * uw;
    if (denominator <= 0) return false;
    const btScalar s = (uw * wr - ur * ww) / denominator, t = (uu * wr - uw * ur) / denominator;
    if (!(s > 0 && s < 1 && t > 0 && t < 1)) return false;
    onTriangle = a + w * t;
    return true;
}

// The triangle's corners in the box's frame (as box.invXform gives them) and its edges' cross
// product (as (p1 - p0).cross(p2 - p0) gives it): every triangle near a box starts here, three
// of four of them to be found apart at once. Worked a whole vector at a time, each component
// by the same operations in the same order as Bullet's scalar ones, so to the bit the same.
void Corners(const btTransform& box, const btVector3 triangle[3], btVector3 p[3], btVector3& n) {
#if defined(__SSE2__)
    const btMatrix3x3& basis = box.getBasis();
    const __m128 origin = bt::Load(box.getOrigin());
    const __m128 r0 = bt::Load(basis[0]), r1 = bt::Load(basis[1]), r2 = bt::Load(basis[2]);
    __m128 q[3];
    for (int j = 0; j < 3; ++j) {
        // The transposed basis times the offset: component i sums basis[k][i] * d[k] in k's order.
        q[j] = bt::Combine(r0, r1, r2, _mm_sub_ps(bt::Load(triangle[j]), origin));
        bt::Store(p[j], q[j]);
    }
    bt::Store(n, bt::Cross(_mm_sub_ps(q[1], q[0]), _mm_sub_ps(q[2], q[0])));
#else
    for (int j = 0; j < 3; ++j) p[j] = box.invXform(triangle[j]);
    n = (p[1] - p[0]).cross(p[2] - p[0]);
#endif
}

// Along each box face's axis k, how far the triangle's corners `p` (box frame) reach above the
// box's upper face and below its lower one: above[k] and below[k], the three axes at once, as
// the axis's products with its zeros would add nothing.
void FaceGaps(const btVector3 p[3], const btVector3& half, btScalar above[4], btScalar below[4]) {
#if defined(__SSE2__)
    const __m128 q0 = _mm_loadu_ps(p[0].m_floats), q1 = _mm_loadu_ps(p[1].m_floats), q2 = _mm_loadu_ps(p[2].m_floats);
    // Lane for lane btMin(q0, btMin(q1, q2)) and btMax(q0, btMax(q1, q2)), ties and all.
    const __m128 lo = _mm_min_ps(q0, _mm_min_ps(q1, q2)), hi = _mm_max_ps(q0, _mm_max_ps(q1, q2));
    const __m128 h = _mm_loadu_ps(half.m_floats);
    _mm_storeu_ps(above, _mm_sub_ps(lo, h));
    _mm_storeu_ps(below, _mm_sub_ps(_mm_xor_ps(h, _mm_set1_ps(-0.0f)), hi));
#else
    for (int k = 0; k < 3; ++k) {
        above[k] = btMin(p[0][k], btMin(p[1][k], p[2][k])) - half[k];
        below[k] = -half[k] - btMax(p[0][k], btMax(p[1][k], p[2][k]));
    }
#endif
}

// The three box axes across a triangle edge from corner p[j], box axis k in component k: its
// k-th component is zero and the products with it add nothing, so only the other two (i < m)
// are worked, ui and um. Whether the axis is worked at all (bit k of `worked`: not near parallel
// to a box axis, which the face axes cover) and how far the corners reach beyond the box
// along it, above and below. The three at once, each as the scalar formulas give it.
struct EdgeAxes {
    btScalar ui[4], um[4], above[4], below[4];
    int worked;
};

void AcrossEdge(const btVector3 p[3], int j, const btVector3& half, EdgeAxes& out) {
#if defined(__SSE2__)
    const __m128 q0 = _mm_loadu_ps(p[0].m_floats), q1 = _mm_loadu_ps(p[1].m_floats), q2 = _mm_loadu_ps(p[2].m_floats);
    const __m128 q[3] = {q0, q1, q2};
    const __m128 edge = _mm_sub_ps(q[(j + 1) % 3], q[j]);
    const __m128 sign = _mm_set1_ps(-0.0f);
    // Components i and m of each axis: (y, x, x) and (z, z, y).
    const auto firsts = [](__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 0, 1)); };
    const auto seconds = [](__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 2, 2)); };
    // ai = (-z, z, -y) and am = (y, -x, x) of the edge.
    const __m128 ai = _mm_xor_ps(seconds(edge), _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f));
    const __m128 am = _mm_xor_ps(firsts(edge), _mm_setr_ps(0.0f, -0.0f, 0.0f, 0.0f));
    const __m128 a2 = _mm_add_ps(_mm_mul_ps(ai, ai), _mm_mul_ps(am, am));
    alignas(16) btScalar e[4];
    _mm_store_ps(e, edge);
    const btScalar e2 = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    out.worked = ~_mm_movemask_ps(_mm_cmplt_ps(a2, _mm_set1_ps(btScalar(1e-6) * e2))) & 7;
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1), _mm_sqrt_ps(a2));
    const __m128 ui = _mm_mul_ps(ai, inverse), um = _mm_mul_ps(am, inverse);
    __m128 at[3];
    for (int c = 0; c < 3; ++c) at[c] = _mm_add_ps(_mm_mul_ps(ui, firsts(q[c])), _mm_mul_ps(um, seconds(q[c])));
    const __m128 lo = _mm_min_ps(at[0], _mm_min_ps(at[1], at[2])), hi = _mm_max_ps(at[0], _mm_max_ps(at[1], at[2]));
    const __m128 h = _mm_loadu_ps(half.m_floats);
    const __m128 r = _mm_add_ps(_mm_mul_ps(firsts(h), _mm_andnot_ps(sign, ui)), _mm_mul_ps(seconds(h), _mm_andnot_ps(sign, um)));
    _mm_storeu_ps(out.ui, ui);
    _mm_storeu_ps(out.um, um);
    _mm_storeu_ps(out.above, _mm_sub_ps(lo, r));
    _mm_storeu_ps(out.below, _mm_sub_ps(_mm_xor_ps(r, sign), hi));
#else
    const btVector3 edge = p[(j + 1) % 3] - p[j];
    const btScalar e2 = edge.length2();
    out.worked = 0;
    for (int k = 0; k < 3; ++k) {
        const int i = k == 0 ? 1 : 0, m = k == 2 ? 1 : 2;
        const btScalar ai = k == 0 ? -edge.z() : k == 1 ? edge.z() : -edge.y();
        const btScalar am = k == 0 ? edge.y() : k == 1 ? -edge.x() : edge.x();
        const btScalar a2 = ai * ai + am * am;
        if (a2 < btScalar(1e-6) * e2) continue;
        out.worked |= 1 << k;
        const btScalar inverse = btScalar(1) / btSqrt(a2);
        const btScalar ui = ai * inverse, um = am * inverse;
        const btScalar a = ui * p[0][i] + um * p[0][m], b = ui * p[1][i] + um * p[1][m], c = ui * p[2][i] + um * p[2][m];
        const btScalar r = half[i] * btFabs(ui) + half[m] * btFabs(um);
        out.ui[k] = ui;
        out.um[k] = um;
        out.above[k] = btMin(a, btMin(b, c)) - r;
        out.below[k] = -r - btMax(a, btMax(b, c));
    }
#endif
}

} // namespace

BoxTriangleAnswer BoxAgainstTriangle(const btTransform& box, const btVector3& half, const btVector3 triangle[3],
                                     btScalar boxMargin, btScalar triangleMargin, btScalar reach,
                                     BoxTriangleContact& contact) {
    // Everything in the box's frame, where the box is its half extents about the origin.
    // A box thinner than its margin has a core turned inside out, which only GJK takes as it is.
    if (!(half.x() >= 0 && half.y() >= 0 && half.z() >= 0)) return BoxTriangleAnswer::Unsure;
    btVector3 p[3], n;
    Corners(box, triangle, p, n);
    const btScalar n2 = n.length2();
    if (!(n2 > btScalar(1e-10) * (p[1] - p[0]).length2() * (p[2] - p[0]).length2())) return BoxTriangleAnswer::Unsure;
    const btScalar apart = boxMargin + triangleMargin + reach;
    Axis best;
    Consider(n / btSqrt(n2), p, half, 0, 0, best);
    if (best.separation > apart) return BoxTriangleAnswer::Apart;
    btScalar above[4], below[4];
    FaceGaps(p, half, above, below);
    for (int k = 0; k < 3; ++k) {
        const btScalar s = btMax(above[k], below[k]);
        if (s > best.separation) {
            btVector3 axis(0, 0, 0);
            axis[k] = 1;
            best = {s, above[k] > below[k] ? -axis : axis, 1, k};
            if (s > apart) return BoxTriangleAnswer::Apart;
        }
    }
    for (int j = 0; j < 3; ++j) {
        EdgeAxes across;
        AcrossEdge(p, j, half, across);
        for (int k = 0; k < 3; ++k) {
            if (!(across.worked >> k & 1)) continue;
            const btScalar sep = btMax(across.above[k], across.below[k]);
            if (sep > best.separation) {
                const int i = k == 0 ? 1 : 0, m = k == 2 ? 1 : 2;
                btVector3 axis(0, 0, 0);
                axis[i] = across.ui[k];
                axis[m] = across.um[k];
                best = {sep, across.above[k] > across.below[k] ? -axis : axis, 2, k * 3 + j};
                if (sep > apart) return BoxTriangleAnswer::Apart;
            }
        }
    }
    btVector3 onTriangle;
    if (best.separation < kNearCores || !Witness(best, p, half, n, onTriangle)) return BoxTriangleAnswer::Unsure;
    contact.normalOnB = box.getBasis() * best.normal;
    contact.pointOnB = box * onTriangle + contact.normalOnB * triangleMargin;
    contact.depth = best.separation - boxMargin - triangleMargin;
    return BoxTriangleAnswer::Touching;
}

btCollisionAlgorithm* BoxTriangleAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    // Closest-point queries come without the concave pass's manifold: Bullet's own pass makes one.
    if (!ci.m_manifold) return general->CreateCollisionAlgorithm(ci, body0, body1);
    // The dispatcher's pool holds Bullet's largest algorithm; ours must fit in its slots.
    static_assert(sizeof(BoxTriangleAlgorithm) <= sizeof(btConvexConvexAlgorithm));
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxTriangleAlgorithm));
    return new (memory) BoxTriangleAlgorithm(ci, general, m_swapped);
}

BoxTriangleAlgorithm::BoxTriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                           btCollisionAlgorithmCreateFunc* general, bool swapped)
    : btCollisionAlgorithm(ci), manifold_(ci.m_manifold), generalFunc_(general), swapped_(swapped) {}

BoxTriangleAlgorithm::~BoxTriangleAlgorithm() {
    if (general_) {
        general_->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(general_);
    }
}

void BoxTriangleAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                            const btDispatcherInfo& info, btManifoldResult* result) {
    const btCollisionObjectWrapper* boxWrap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* triangleWrap = swapped_ ? body0 : body1;
    const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    const auto* triangle = static_cast<const btTriangleShape*>(triangleWrap->getCollisionShape());
    const btTransform& at = triangleWrap->getWorldTransform();
    const btVector3 corners[3] = {at * triangle->m_vertices1[0], at * triangle->m_vertices1[1],
                                  at * triangle->m_vertices1[2]};
    result->setPersistentManifold(manifold_);
    BoxTriangleContact c;
    const BoxTriangleAnswer answer = BoxAgainstTriangle(
        boxWrap->getWorldTransform(), box->getHalfExtentsWithoutMargin(), corners, box->getMargin(),
        triangle->getMargin(), manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold, c);
    if (answer == BoxTriangleAnswer::Apart) return;
    if (answer == BoxTriangleAnswer::Touching) {
        // Bullet's result wants the normal on body1 and the point on it.
        if (swapped_)
            result->addContactPoint(-c.normalOnB, c.pointOnB + c.normalOnB * c.depth, c.depth);
        else
            result->addContactPoint(c.normalOnB, c.pointOnB, c.depth);
        return;
    }
    if (!general_) {
        btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
        ci.m_manifold = manifold_;
        general_ = generalFunc_->CreateCollisionAlgorithm(ci, body0, body1);
    }
    general_->processCollision(body0, body1, info, result);
}

void BoxTriangleAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    if (general_) general_->getAllContactManifolds(manifolds);
}

btScalar BoxTriangleAlgorithm::calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                                     btManifoldResult*) {
    return 1; // the discrete world never asks: fast bodies are swept by our own pass
}

} // namespace engine
