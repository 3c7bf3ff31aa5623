#include "platform/ml/float16.hpp"

#include <cpuid.h>
#include <immintrin.h>

namespace platform::ml {

namespace {

bool detectF16C() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    bool avx = (c & bit_AVX) != 0, f16c = (c & bit_F16C) != 0, osxsave = (c & bit_OSXSAVE) != 0;
    if (!avx || !f16c || !osxsave) return false;
    unsigned lo, hi;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (lo & 6) == 6;  // the OS saves the AVX registers
}

__attribute__((target("f16c,avx"))) void halfToFloatF16C(const uint16_t* in, float* out, size_t count) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm256_storeu_ps(out + i, _mm256_cvtph_ps(h));
    }
    for (; i < count; ++i) out[i] = halfBitsToFloat(in[i]);
}

__attribute__((target("f16c,avx"))) void floatToHalfF16C(const float* in, uint16_t* out, size_t count) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i h = _mm256_cvtps_ph(_mm256_loadu_ps(in + i), _MM_FROUND_TO_NEAREST_INT);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), h);
    }
    for (; i < count; ++i) out[i] = floatToHalfBits(in[i]);
}

__attribute__((target("f16c,avx"))) void roundF16C(float* data, size_t count) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i h = _mm256_cvtps_ph(_mm256_loadu_ps(data + i), _MM_FROUND_TO_NEAREST_INT);
        _mm256_storeu_ps(data + i, _mm256_cvtph_ps(h));
    }
    for (; i < count; ++i) data[i] = roundToHalf(data[i]);
}

}  // namespace

bool hasAvx512() {
    static const bool yes = hasF16C() && __builtin_cpu_supports("avx512f");
    return yes;
}

bool hasF16C() {
    static const bool yes = detectF16C();
    return yes;
}

void convertHalfToFloat(const uint16_t* in, float* out, size_t count) {
    if (hasF16C()) return halfToFloatF16C(in, out, count);
    for (size_t i = 0; i < count; ++i) out[i] = halfBitsToFloat(in[i]);
}

void convertFloatToHalf(const float* in, uint16_t* out, size_t count) {
    if (hasF16C()) return floatToHalfF16C(in, out, count);
    for (size_t i = 0; i < count; ++i) out[i] = floatToHalfBits(in[i]);
}

void roundToHalfInPlace(float* data, size_t count) {
    if (hasF16C()) return roundF16C(data, count);
    for (size_t i = 0; i < count; ++i) data[i] = roundToHalf(data[i]);
}

}  // namespace platform::ml
