#pragma once
// IEEE 754 binary16 stored as its bit pattern. Conversions round to nearest
// even, overflow to infinity and keep subnormals (no flush to zero).
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::ml {

inline float halfBitsToFloat(uint16_t h) {
    uint32_t sign = uint32_t(h & 0x8000) << 16;
    uint32_t exponent = (h >> 10) & 0x1f;
    uint32_t mantissa = h & 0x3ff;
    uint32_t bits;
    if (exponent == 0x1f) {
        bits = sign | 0x7f800000u | (mantissa << 13);
    } else if (exponent != 0) {
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        bits = sign;
    } else {
        // Subnormal half: value = mantissa * 2^-24, exact in float.
        float v = float(mantissa) * 5.9604644775390625e-08f;
        std::memcpy(&bits, &v, 4);
        bits |= sign;
    }
    float out;
    std::memcpy(&out, &bits, 4);
    return out;
}

inline uint16_t floatToHalfBits(float f) {
    uint32_t x;
    std::memcpy(&x, &f, 4);
    uint16_t sign = uint16_t((x >> 16) & 0x8000);
    uint32_t absx = x & 0x7fffffffu;
    if (absx >= 0x7f800000u) {  // inf or nan
        return uint16_t(sign | 0x7c00 | (absx > 0x7f800000u ? 0x200 | ((absx >> 13) & 0x3ff) : 0));
    }
    if (absx >= 0x477ff000u) {  // rounds to beyond 65504
        return uint16_t(sign | 0x7c00);
    }
    if (absx < 0x38800000u) {  // below the smallest normal half: subnormal or zero
        // Adding 0.5f aligns the mantissa so the hardware rounds to nearest even.
        float a;
        std::memcpy(&a, &absx, 4);
        a += 0.5f;
        uint32_t r;
        std::memcpy(&r, &a, 4);
        return uint16_t(sign | uint16_t(r - 0x3f000000u));
    }
    uint32_t mantissaOdd = (absx >> 13) & 1;
    absx += 0xc8000fffu + mantissaOdd;  // rebias exponent (-112 << 23) and round
    return uint16_t(sign | uint16_t(absx >> 13));
}

// Rounds a float to the nearest value representable in binary16.
inline float roundToHalf(float f) { return halfBitsToFloat(floatToHalfBits(f)); }

// Whether the CPU (and the OS) can run AVX with the F16C conversions.
bool hasF16C();
// Whether the CPU also runs 16-wide float vectors (AVX-512F): the one-vector
// kernels then widen and multiply twice the values per instruction.
bool hasAvx512();
void convertHalfToFloat(const uint16_t* in, float* out, size_t count);
void convertFloatToHalf(const float* in, uint16_t* out, size_t count);
void roundToHalfInPlace(float* data, size_t count);

struct Float16 {
    uint16_t bits = 0;
    Float16() = default;
    explicit Float16(float f) : bits(floatToHalfBits(f)) {}
    static Float16 fromBits(uint16_t b) { Float16 h; h.bits = b; return h; }
    explicit operator float() const { return halfBitsToFloat(bits); }
    friend bool operator==(Float16 a, Float16 b) { return a.bits == b.bits; }
};

}  // namespace platform::ml
