#pragma once
// The one-vector kernels' building blocks, over fp32 rows or fp16 rows widened
// in registers, 8 wide (AVX2, FMA and F16C) and 16 wide (AVX-512F); callers
// check for them first. dotFour: four dot products with one vector, whose
// loads serve all four rows. dotOne reads one row in address order, which
// memory streams fastest.
#include <immintrin.h>

#include <cstdint>

#include "platform/ml/float16.hpp"

namespace platform::ml {

__attribute__((target("avx2,fma,f16c"))) inline __m256 load8(const float* p) { return _mm256_loadu_ps(p); }
__attribute__((target("avx2,fma,f16c"))) inline __m256 load8(const uint16_t* p) {
    return _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
inline float widen(float v) { return v; }
inline float widen(uint16_t v) { return halfBitsToFloat(v); }

// The values from i0 to n that a vector pass left over, added to out one at a time.
template <class R>
inline void dotFourTail(const float* x, const R* r0, const R* r1, const R* r2, const R* r3, int64_t i0, int64_t n,
                        float out[4]) {
    for (int64_t i = i0; i < n; ++i) {
        out[0] += widen(r0[i]) * x[i];
        out[1] += widen(r1[i]) * x[i];
        out[2] += widen(r2[i]) * x[i];
        out[3] += widen(r3[i]) * x[i];
    }
}

template <class R>
__attribute__((target("avx2,fma,f16c"))) inline void dotFour(const float* x, const R* r0, const R* r1, const R* r2, const R* r3,
                                                             int64_t n, float out[4]) {
    const int64_t n8 = n / 8 * 8;
    __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (int64_t i = 0; i < n8; i += 8) {
        const __m256 xv = _mm256_loadu_ps(x + i);
        a0 = _mm256_fmadd_ps(load8(r0 + i), xv, a0);
        a1 = _mm256_fmadd_ps(load8(r1 + i), xv, a1);
        a2 = _mm256_fmadd_ps(load8(r2 + i), xv, a2);
        a3 = _mm256_fmadd_ps(load8(r3 + i), xv, a3);
    }
    // Four horizontal sums at once.
    const __m256 t = _mm256_hadd_ps(_mm256_hadd_ps(a0, a1), _mm256_hadd_ps(a2, a3));
    _mm_storeu_ps(out, _mm_add_ps(_mm256_castps256_ps128(t), _mm256_extractf128_ps(t, 1)));
    dotFourTail(x, r0, r1, r2, r3, n8, n, out);
}

__attribute__((target("avx512f"))) inline __m512 load16(const float* p) { return _mm512_loadu_ps(p); }
__attribute__((target("avx512f"))) inline __m512 load16(const uint16_t* p) {
    // The masked forms: GCC 12's unmasked ones trip its uninitialised-value warnings.
    return _mm512_maskz_cvtph_ps(0xffff, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}
__attribute__((target("avx512f"))) inline float sum16(__m512 v) {
    const __m512 t = _mm512_add_ps(v, _mm512_maskz_shuffle_f32x4(0xffff, v, v, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m512 u = _mm512_add_ps(t, _mm512_maskz_shuffle_f32x4(0xffff, t, t, _MM_SHUFFLE(2, 3, 0, 1)));
    __m128 a = _mm512_maskz_extractf32x4_ps(0xf, u, 0);
    a = _mm_add_ps(a, _mm_movehl_ps(a, a));
    return _mm_cvtss_f32(_mm_add_ss(a, _mm_movehdup_ps(a)));
}

// dotFour on 16-wide vectors; callers check hasAvx512() first.
template <class R>
__attribute__((target("avx512f"))) inline void dotFourWide(const float* x, const R* r0, const R* r1, const R* r2, const R* r3,
                                                           int64_t n, float out[4]) {
    const int64_t n16 = n / 16 * 16;
    __m512 a0 = _mm512_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (int64_t i = 0; i < n16; i += 16) {
        const __m512 xv = _mm512_loadu_ps(x + i);
        a0 = _mm512_fmadd_ps(load16(r0 + i), xv, a0);
        a1 = _mm512_fmadd_ps(load16(r1 + i), xv, a1);
        a2 = _mm512_fmadd_ps(load16(r2 + i), xv, a2);
        a3 = _mm512_fmadd_ps(load16(r3 + i), xv, a3);
    }
    out[0] = sum16(a0);
    out[1] = sum16(a1);
    out[2] = sum16(a2);
    out[3] = sum16(a3);
    dotFourTail(x, r0, r1, r2, r3, n16, n, out);
}

// x·r over n values.
template <class R>
__attribute__((target("avx2,fma,f16c"))) inline float dotOne(const float* x, const R* r, int64_t n) {
    __m256 a0 = _mm256_setzero_ps(), a1 = a0;
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        a0 = _mm256_fmadd_ps(load8(r + i), _mm256_loadu_ps(x + i), a0);
        a1 = _mm256_fmadd_ps(load8(r + i + 8), _mm256_loadu_ps(x + i + 8), a1);
    }
    for (; i + 8 <= n; i += 8) a0 = _mm256_fmadd_ps(load8(r + i), _mm256_loadu_ps(x + i), a0);
    const __m256 v = _mm256_add_ps(a0, a1);
    __m128 h = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    h = _mm_add_ps(h, _mm_movehl_ps(h, h));
    float sum = _mm_cvtss_f32(_mm_add_ss(h, _mm_movehdup_ps(h)));
    for (; i < n; ++i) sum += widen(r[i]) * x[i];
    return sum;
}

template <class R>
__attribute__((target("avx512f"))) inline float dotOneWide(const float* x, const R* r, int64_t n) {
    __m512 a0 = _mm512_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    int64_t i = 0;
    for (; i + 64 <= n; i += 64) {
        a0 = _mm512_fmadd_ps(load16(r + i), _mm512_loadu_ps(x + i), a0);
        a1 = _mm512_fmadd_ps(load16(r + i + 16), _mm512_loadu_ps(x + i + 16), a1);
        a2 = _mm512_fmadd_ps(load16(r + i + 32), _mm512_loadu_ps(x + i + 32), a2);
        a3 = _mm512_fmadd_ps(load16(r + i + 48), _mm512_loadu_ps(x + i + 48), a3);
    }
    for (; i + 16 <= n; i += 16) a0 = _mm512_fmadd_ps(load16(r + i), _mm512_loadu_ps(x + i), a0);
    float sum = sum16(_mm512_add_ps(_mm512_add_ps(a0, a1), _mm512_add_ps(a2, a3)));
    for (; i < n; ++i) sum += widen(r[i]) * x[i];
    return sum;
}

}  // namespace platform::ml
