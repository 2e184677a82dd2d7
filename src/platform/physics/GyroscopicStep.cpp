#include "platform/physics/GyroscopicStep.h"

#include <emmintrin.h>

namespace engine {

namespace {

// Four bodies' copies of one scalar, worked lane by lane: the very products and sums of the
// scalar step, so each lane holds the scalar step's bits.
struct Lanes {
    __m128 v;
};
inline Lanes operator+(Lanes a, Lanes b) { return {_mm_add_ps(a.v, b.v)}; }
inline Lanes operator-(Lanes a, Lanes b) { return {_mm_sub_ps(a.v, b.v)}; }
inline Lanes operator*(Lanes a, Lanes b) { return {_mm_mul_ps(a.v, b.v)}; }

// Bullet's solve33 takes the inverse of a determinant that is not too small, else the
// determinant itself.
inline btScalar Inverted(btScalar det) { return btFabs(det) > SIMD_EPSILON ? 1.0f / det : det; }
inline Lanes Inverted(Lanes det) {
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), det.v);
    const __m128 large = _mm_cmpgt_ps(magnitude, _mm_set1_ps(SIMD_EPSILON));
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), det.v);
    return {_mm_or_ps(_mm_and_ps(large, inverse), _mm_andnot_ps(large, det.v))};
}

// The step written out as btVector3 and btMatrix3x3 work it, term by term and in their order:
// r is the pose's basis by rows, w the world angular velocity, i the local inertia.
template <class S>
void Step(const S (&r)[3][3], const S (&w)[3], const S (&i)[3], S h, S (&change)[3]) {
    // w * r, the angular velocity in the body's frame.
    S wb[3];
    for (int c = 0; c < 3; ++c) wb[c] = r[0][c] * w[0] + r[1][c] * w[1] + r[2][c] * w[2];
    S iw[3];
    for (int c = 0; c < 3; ++c) iw[c] = i[c] * wb[c];
    // The Jacobian I + h (skew(wb) I - skew(I wb)), by columns.
    const S col1[3] = {i[0], h * (wb[2] * i[0] - iw[2]), h * (iw[1] - wb[1] * i[0])};
    const S col2[3] = {h * (iw[2] - wb[2] * i[1]), i[1], h * (wb[0] * i[1] - iw[0])};
    const S col3[3] = {h * (wb[1] * i[2] - iw[1]), h * (iw[0] - wb[0] * i[2]), i[2]};
    // h (wb x I wb).
    const S b[3] = {(wb[1] * iw[2] - wb[2] * iw[1]) * h, (wb[2] * iw[0] - wb[0] * iw[2]) * h,
                    (wb[0] * iw[1] - wb[1] * iw[0]) * h};
    const auto cross = [](const S (&u)[3], const S (&v)[3], S (&x)[3]) {
        x[0] = u[1] * v[2] - u[2] * v[1];
        x[1] = u[2] * v[0] - u[0] * v[2];
        x[2] = u[0] * v[1] - u[1] * v[0];
    };
    const auto dot = [](const S (&u)[3], const S (&v)[3]) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    // solve33 by Cramer's rule.
    S c23[3], cb3[3], c2b[3];
    cross(col2, col3, c23);
    cross(b, col3, cb3);
    cross(col2, b, c2b);
    const S det = Inverted(dot(col1, c23));
    const S d[3] = {wb[0] - det * dot(b, c23), wb[1] - det * dot(col1, cb3), wb[2] - det * dot(col1, c2b)};
    // r * d, back in the world, less w.
    for (int k = 0; k < 3; ++k) change[k] = (r[k][0] * d[0] + r[k][1] * d[1] + r[k][2] * d[2]) - w[k];
}

template <class S>
struct Body {
    S r[3][3], w[3], i[3];
};

Body<btScalar> Read(const btRigidBody& body) {
    Body<btScalar> s;
    const btMatrix3x3& basis = body.getWorldTransform().getBasis();
    const btVector3& w = body.getAngularVelocity();
    const btVector3 i = body.getLocalInertia();
    for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < 3; ++c) s.r[k][c] = basis[k][c];
        s.w[k] = w[k];
        s.i[k] = i[k];
    }
    return s;
}

// Four vectors' components, each into the lanes of one of `into`.
void Gather(const btVector3* const (&v)[4], Lanes (&into)[3]) {
    __m128 a = _mm_loadu_ps(v[0]->m_floats), b = _mm_loadu_ps(v[1]->m_floats);
    __m128 c = _mm_loadu_ps(v[2]->m_floats), d = _mm_loadu_ps(v[3]->m_floats);
    _MM_TRANSPOSE4_PS(a, b, c, d);
    into[0].v = a;
    into[1].v = b;
    into[2].v = c;
}

} // namespace

btVector3 GyroscopicImpulse(const btRigidBody& body, btScalar h) {
    const Body<btScalar> s = Read(body);
    btScalar change[3];
    Step(s.r, s.w, s.i, h, change);
    return btVector3(change[0], change[1], change[2]);
}

void AddGyroscopicImpulses(btRigidBody* const* bodies, int count, btScalar h) {
    int n = 0;
    for (; n + 4 <= count; n += 4) {
        btRigidBody* const* four = bodies + n;
        Body<Lanes> s;
        btVector3 inertia[4];
        for (int l = 0; l < 4; ++l) inertia[l] = four[l]->getLocalInertia();
        for (int k = 0; k < 3; ++k)
            Gather({&four[0]->getWorldTransform().getBasis()[k], &four[1]->getWorldTransform().getBasis()[k],
                    &four[2]->getWorldTransform().getBasis()[k], &four[3]->getWorldTransform().getBasis()[k]},
                   s.r[k]);
        Gather({&four[0]->getAngularVelocity(), &four[1]->getAngularVelocity(), &four[2]->getAngularVelocity(),
                &four[3]->getAngularVelocity()},
               s.w);
        Gather({&inertia[0], &inertia[1], &inertia[2], &inertia[3]}, s.i);
        Lanes change[3];
        Step(s.r, s.w, s.i, Lanes{_mm_set1_ps(h)}, change);
        // The new velocities, with the nought fourth lane btVector3's sums leave.
        __m128 x = (s.w[0] + change[0]).v, y = (s.w[1] + change[1]).v, z = (s.w[2] + change[2]).v;
        __m128 zero = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(x, y, z, zero);
        const __m128 rows[4] = {x, y, z, zero};
        for (int l = 0; l < 4; ++l) {
            btVector3 v;
            _mm_storeu_ps(v.m_floats, rows[l]);
            four[l]->setAngularVelocity(v);
        }
    }
    for (; n < count; ++n) bodies[n]->setAngularVelocity(bodies[n]->getAngularVelocity() + GyroscopicImpulse(*bodies[n], h));
}

} // namespace engine
