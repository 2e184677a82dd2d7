#pragma once
// Four floats side by side in one vector register, for the physics' sums done for four wheels,
// tyres or triangles at once. Each lane performs exactly the float operations the one-at-a-time
// code does, so each lane's answer is that code's to the bit.
#include <cmath>
#include <cstdint>

namespace engine {

using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));

inline F4 Splat(float v) { return F4{v, v, v, v}; }

inline F4 Abs(F4 v) { return reinterpret_cast<F4>(reinterpret_cast<I4>(v) & 0x7fffffff); }

inline F4 CopySign(F4 magnitude, F4 sign) {
    return reinterpret_cast<F4>((reinterpret_cast<I4>(magnitude) & 0x7fffffff) |
                                (reinterpret_cast<I4>(sign) & static_cast<std::int32_t>(0x80000000u)));
}

// Lane by lane: yes where the mask is set, no elsewhere.
inline F4 Select(I4 mask, F4 yes, F4 no) {
    return reinterpret_cast<F4>((reinterpret_cast<I4>(yes) & mask) | (reinterpret_cast<I4>(no) & ~mask));
}

// Lane by lane a < b ? a : b, and a > b ? a : b: one instruction each.
inline F4 MinOf(F4 a, F4 b) {
#if defined(__SSE__)
    return __builtin_ia32_minps(a, b);
#else
    return Select(a < b, a, b);
#endif
}

inline F4 MaxOf(F4 a, F4 b) {
#if defined(__SSE__)
    return __builtin_ia32_maxps(a, b);
#else
    return Select(a > b, a, b);
#endif
}

// True when every lane of the mask is set.
inline bool All(I4 mask) {
#if defined(__SSE__)
    return __builtin_ia32_movmskps(reinterpret_cast<F4>(mask)) == 0xf;
#else
    return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
#endif
}

inline F4 Sqrt(F4 v) {
#if defined(__SSE__)
    return __builtin_ia32_sqrtps(v); // correctly rounded, as std::sqrt
#else
    for (int k = 0; k < 4; ++k) v[k] = std::sqrt(v[k]);
    return v;
#endif
}

} // namespace engine
