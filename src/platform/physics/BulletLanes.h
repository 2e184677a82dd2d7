#pragma once
// Bullet's vectors four lanes at a time. Its scalar build works a vector's x, y and z one after
// the other; here one instruction works all three, each lane with the very operation Bullet's
// code gives it and every sum in its order, so that the results are Bullet's to the bit. A new
// vector of Bullet's has a fourth lane of nought, which Xyz gives these too.
#include <emmintrin.h>

#include <LinearMath/btVector3.h>

namespace engine::bt {

inline __m128 Load(const btVector3& v) { return _mm_loadu_ps(v.m_floats); }
inline void Store(btVector3& v, __m128 x) { _mm_storeu_ps(v.m_floats, x); }
inline __m128 Xyz(__m128 v) { return _mm_and_ps(v, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1))); }
inline __m128 Splat(btScalar s) { return _mm_set1_ps(s); }
template <int i> inline __m128 Lane(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(i, i, i, i)); }

// Unary minus.
inline __m128 Neg(__m128 v) { return Xyz(_mm_xor_ps(v, _mm_set1_ps(-0.f))); }

// x + y, then + z.
inline btScalar Dot(__m128 a, __m128 b) {
    const __m128 p = _mm_mul_ps(a, b);
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(p, Lane<1>(p)), _mm_movehl_ps(p, p)));
}

inline __m128 Cross(__m128 a, __m128 b) {
    const __m128 ayzx = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1)), bzxy = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 azxy = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2)), byzx = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    return Xyz(_mm_sub_ps(_mm_mul_ps(ayzx, bzxy), _mm_mul_ps(azxy, byzx)));
}

// (r0 v.x + r1 v.y) + r2 v.z: with a basis's rows, v times the basis (or the transposed basis
// times v); with its columns, the basis times v. Either way lane i sums its three products in
// Bullet's order.
inline __m128 Combine(__m128 r0, __m128 r1, __m128 r2, __m128 v) {
    return Xyz(_mm_add_ps(_mm_add_ps(_mm_mul_ps(r0, Lane<0>(v)), _mm_mul_ps(r1, Lane<1>(v))), _mm_mul_ps(r2, Lane<2>(v))));
}

} // namespace engine::bt
