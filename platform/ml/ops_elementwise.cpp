// Element-wise binary and unary ops, activations, cast, softmax, select.
#include <algorithm>
#include <type_traits>
#include <cmath>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <immintrin.h>

#include "platform/ml/dot_four.hpp"
#include "platform/ml/float16.hpp"
#include "platform/ml/op_context.hpp"

namespace platform::ml {

namespace {

constexpr int64_t grain = 1 << 13;
// Elements per piece for functions that call the maths library (tens of
// nanoseconds each): a decoder step's 2,048 activations are worth splitting.
constexpr int64_t libmGrain = 512;

// out[i] = f(x[bx(i)], y[by(i)]) over the broadcast shape. With roundHalf,
// each worker rounds what it wrote to fp16 precision while it is in its cache.
template <class A, class B, class O, class F>
void broadcastApply(const A* x, const Shape& xs, const B* y, const Shape& ys, O* out, const Shape& os, F f,
                    bool roundHalf = false) {
    int64_t n = elementCount(os);
    if (n == 0) return;
    auto rounded = [&](int64_t b, int64_t e) {
        if constexpr (std::is_same_v<O, float>) {
            if (roundHalf) roundToHalfInPlace(out + b, size_t(e - b));
        }
    };
    if (xs == ys) {
        parallelFor(n, grain, [&](int64_t b, int64_t e) {
            for (int64_t k = b; k < e; ++k) out[k] = f(x[k], y[k]);
            rounded(b, e);
        });
        return;
    }
    if (elementCount(ys) == 1 && xs == os) {
        B v = y[0];
        parallelFor(n, grain, [&](int64_t b, int64_t e) {
            for (int64_t k = b; k < e; ++k) out[k] = f(x[k], v);
            rounded(b, e);
        });
        return;
    }
    if (elementCount(xs) == 1 && ys == os) {
        A v = x[0];
        parallelFor(n, grain, [&](int64_t b, int64_t e) {
            for (int64_t k = b; k < e; ++k) out[k] = f(v, y[k]);
            rounded(b, e);
        });
        return;
    }
    size_t r = os.size();
    std::vector<int64_t> sx, sy;
    broadcastStrides(xs, os, sx);  // os is theirs broadcast
    broadcastStrides(ys, os, sy);
    int64_t inner = os[r - 1];
    int64_t ix = sx[r - 1], iy = sy[r - 1];
    int64_t rows = n / inner;
    parallelFor(rows, std::max<int64_t>(1, grain / std::max<int64_t>(inner, 1)), [&](int64_t b, int64_t e) {
        for (int64_t row = b; row < e; ++row) {
            int64_t rem = row, ox = 0, oy = 0;
            for (size_t d = r - 1; d-- > 0;) {
                int64_t id = rem % os[d];
                rem /= os[d];
                ox += id * sx[d];
                oy += id * sy[d];
            }
            O* o = out + row * inner;
            const A* px = x + ox;
            const B* py = y + oy;
            if (ix == 1 && iy == 1) {
                for (int64_t k = 0; k < inner; ++k) o[k] = f(px[k], py[k]);
            } else if (ix == 1 && iy == 0) {
                B v = *py;
                for (int64_t k = 0; k < inner; ++k) o[k] = f(px[k], v);
            } else if (ix == 0 && iy == 1) {
                A v = *px;
                for (int64_t k = 0; k < inner; ++k) o[k] = f(v, py[k]);
            } else {
                for (int64_t k = 0; k < inner; ++k) o[k] = f(px[k * ix], py[k * iy]);
            }
        }
        rounded(b * inner, e * inner);
    });
}

enum class Bin { Add, Sub, Mul, Div, FloorDiv, Mod, Pow, Max, Min, Eq, Ne, Lt, Le, Gt, Ge, And, Or, Xor };

template <class T> T applyArith(Bin b, T x, T y) {
    switch (b) {
        case Bin::Add: return x + y;
        case Bin::Sub: return x - y;
        case Bin::Mul: return x * y;
        case Bin::Max: return std::max(x, y);
        case Bin::Min: return std::min(x, y);
        default: return 0;
    }
}

template <Bin B> void binaryKernel(OpContext& c) {
    const Tensor& x = c.in("x");
    const Tensor& y = c.in("y");
    Shape os = broadcastShapes(x.shape, y.shape);
    constexpr bool compare = B == Bin::Eq || B == Bin::Ne || B == Bin::Lt || B == Bin::Le || B == Bin::Gt || B == Bin::Ge;
    constexpr bool logical = B == Bin::And || B == Bin::Or || B == Bin::Xor;
    if (x.isString() || y.isString()) throw ModelError("text operands");
    if (compare || logical) {
        Tensor out = Tensor::make(ElementType::Bool, os);
        auto cmp = [](auto a, auto b) -> int32_t {
            if constexpr (B == Bin::Eq) return a == b;
            if constexpr (B == Bin::Ne) return a != b;
            if constexpr (B == Bin::Lt) return a < b;
            if constexpr (B == Bin::Le) return a <= b;
            if constexpr (B == Bin::Gt) return a > b;
            if constexpr (B == Bin::Ge) return a >= b;
            if constexpr (B == Bin::And) return (a != 0) && (b != 0);
            if constexpr (B == Bin::Or) return (a != 0) || (b != 0);
            if constexpr (B == Bin::Xor) return (a != 0) != (b != 0);
            return 0;
        };
        if (x.isFloat() || y.isFloat()) {
            Tensor xf = x.convertedTo(x.isFloat() ? x.type : ElementType::Float32);
            Tensor yf = y.convertedTo(y.isFloat() ? y.type : ElementType::Float32);
            broadcastApply(xf.f(), xf.shape, yf.f(), yf.shape, out.i(), os, cmp);
        } else {
            broadcastApply(x.i(), x.shape, y.i(), y.shape, out.i(), os, cmp);
        }
        c.outputs.push_back(std::move(out));
        return;
    }
    ElementType t = c.outType();
    Tensor out = Tensor::make(t, os);
    if (isFloatType(t)) {
        // An fp16 constant kept as stored (a large table) is widened for this op alone.
        Tensor xf = x.half ? x.widened() : x.isFloat() ? x : x.convertedTo(ElementType::Float32);
        Tensor yf = y.half ? y.widened() : y.isFloat() ? y : y.convertedTo(ElementType::Float32);
        auto f = [](float a, float b) -> float {
            if constexpr (B == Bin::Add) return a + b;
            if constexpr (B == Bin::Sub) return a - b;
            if constexpr (B == Bin::Mul) return a * b;
            if constexpr (B == Bin::Div) return a / b;
            if constexpr (B == Bin::FloorDiv) return std::floor(a / b);
            if constexpr (B == Bin::Mod) {
                float m = std::fmod(a, b);
                return (m != 0 && ((m < 0) != (b < 0))) ? m + b : m;
            }
            if constexpr (B == Bin::Pow) return std::pow(a, b);
            if constexpr (B == Bin::Max) return std::max(a, b);
            if constexpr (B == Bin::Min) return std::min(a, b);
            return 0.f;
        };
        c.outputsRounded = t == ElementType::Float16;
        broadcastApply(xf.f(), xf.shape, yf.f(), yf.shape, out.f(), os, f, c.outputsRounded);
    } else {
        Tensor xi = x.isFloat() ? x.convertedTo(ElementType::Int32) : x;
        Tensor yi = y.isFloat() ? y.convertedTo(ElementType::Int32) : y;
        if constexpr (B == Bin::Div || B == Bin::FloorDiv || B == Bin::Mod) {
            for (int64_t k = 0; k < yi.count(); ++k) {
                if (yi.i()[k] == 0) throw ModelError("integer division by zero");
            }
        }
        auto f = [](int32_t a, int32_t b) -> int32_t {
            if constexpr (B == Bin::Add) return int32_t(uint32_t(a) + uint32_t(b));
            if constexpr (B == Bin::Sub) return int32_t(uint32_t(a) - uint32_t(b));
            if constexpr (B == Bin::Mul) return int32_t(uint32_t(a) * uint32_t(b));
            if constexpr (B == Bin::Max) return std::max(a, b);
            if constexpr (B == Bin::Min) return std::min(a, b);
            if constexpr (B == Bin::Pow) return wrappedInt32(std::pow(double(a), double(b)));
            if constexpr (B == Bin::Div || B == Bin::FloorDiv || B == Bin::Mod) {
                if (a == INT32_MIN && b == -1) return INT32_MIN;  // wraps, as the hardware would
                if constexpr (B == Bin::Div) return a / b;
                int32_t q = a / b, m = a % b;
                if (m != 0 && ((m < 0) != (b < 0))) {
                    q -= 1;
                    m += b;
                }
                if constexpr (B == Bin::FloorDiv) return q;
                return m;
            }
            return 0;
        };
        broadcastApply(xi.i(), xi.shape, yi.i(), yi.shape, out.i(), os, f);
    }
    c.outputs.push_back(std::move(out));
}

// range(in, out, n) maps n values at a time.
template <class R> void unaryFloatRanges(OpContext& c, R range, int64_t perPiece) {
    const Tensor& x = c.in("x");
    Tensor xf = x.isFloat() ? x : x.convertedTo(ElementType::Float32);
    ElementType t = isFloatType(c.outType()) ? c.outType() : ElementType::Float32;
    Tensor out = Tensor::make(t, x.shape);
    const float* in = xf.f();
    float* o = out.f();
    parallelFor(x.count(), perPiece, [&](int64_t b, int64_t e) { range(in + b, o + b, e - b); });
    c.outputs.push_back(std::move(out));
}

template <class F> void unaryFloat(OpContext& c, F f, int64_t perPiece = grain / 4) {
    unaryFloatRanges(c, [&](const float* in, float* o, int64_t n) {
        for (int64_t k = 0; k < n; ++k) o[k] = f(in[k]);
    }, perPiece);
}

#define UNARY(NAME, EXPR)                                 \
    void NAME(OpContext& c) {                             \
        unaryFloat(c, [](float x) -> float { return EXPR; }); \
    }
#define UNARY_LIBM(NAME, EXPR)                                           \
    void NAME(OpContext& c) {                                            \
        unaryFloat(c, [](float x) -> float { return EXPR; }, libmGrain); \
    }

UNARY(opCeil, std::ceil(x))
UNARY(opFloor, std::floor(x))
UNARY(opSign, float((x > 0) - (x < 0)))
UNARY(opSqrt, std::sqrt(x))
UNARY(opSquare, x* x)
UNARY_LIBM(opExp, std::exp(x))
UNARY_LIBM(opExp2, std::exp2(x))
UNARY_LIBM(opErf, std::erf(x))
UNARY_LIBM(opSin, std::sin(x))
UNARY_LIBM(opCos, std::cos(x))
UNARY_LIBM(opTan, std::tan(x))
UNARY_LIBM(opAsin, std::asin(x))
UNARY_LIBM(opAcos, std::acos(x))
UNARY_LIBM(opAtan, std::atan(x))
UNARY_LIBM(opSinh, std::sinh(x))
UNARY_LIBM(opCosh, std::cosh(x))
UNARY_LIBM(opTanh, std::tanh(x))
UNARY_LIBM(opAtanh, std::atanh(x))
UNARY(opRound, std::nearbyint(x))
UNARY(opRelu, x > 0 ? x : 0.f)
UNARY(opRelu6, std::min(std::max(x, 0.f), 6.f))
UNARY_LIBM(opSigmoid, 1.f / (1.f + std::exp(-x)))
UNARY_LIBM(opSilu, x / (1.f + std::exp(-x)))
UNARY_LIBM(opSoftplus, x > 20.f ? x : std::log1p(std::exp(x)))
UNARY(opSoftsign, x / (1.f + std::fabs(x)))
#undef UNARY
#undef UNARY_LIBM

void opAbs(OpContext& c) {
    const Tensor& x = c.in("x");
    if (x.isFloat()) return unaryFloat(c, [](float v) { return std::fabs(v); });
    Tensor out = Tensor::make(x.type, x.shape);
    for (int64_t k = 0; k < x.count(); ++k) out.i()[k] = x.i()[k] < 0 ? int32_t(0u - uint32_t(x.i()[k])) : x.i()[k];
    c.outputs.push_back(std::move(out));
}

void opRsqrt(OpContext& c) {
    float eps = float(c.floatArg("epsilon", 1e-12));
    unaryFloat(c, [eps](float x) { return 1.f / std::sqrt(x + eps); });
}
void opLog(OpContext& c) {
    float eps = float(c.floatArg("epsilon", 1e-45));
    unaryFloat(c, [eps](float x) { return std::log(x + eps); }, libmGrain);
}
void opInverse(OpContext& c) {
    float eps = float(c.floatArg("epsilon", 1e-4));
    unaryFloat(c, [eps](float x) { return 1.f / (x + eps); });
}
void opClip(OpContext& c) {
    float a = float(c.floatArg("alpha", 0)), b = float(c.floatArg("beta", 0));
    if (!c.has("alpha") || !c.has("beta")) throw ModelError("clip needs alpha and beta");
    unaryFloat(c, [a, b](float x) { return std::min(std::max(x, a), b); });
}
void opThreshold(OpContext& c) {
    float a = float(c.floatArg("alpha", 1));
    unaryFloat(c, [a](float x) { return std::max(x, a); });
}
void opGelu(OpContext& c) {
    std::string mode = c.stringArg("mode", "EXACT");
    if (mode == "EXACT") return unaryFloatRanges(c, geluExactRange, libmGrain);
    if (mode == "TANH_APPROXIMATION") {
        return unaryFloat(
            c, [](float x) { return 0.5f * x * (1.f + std::tanh(0.7978845608028654f * (x + 0.044715f * x * x * x))); },
            libmGrain);
    }
    if (mode == "SIGMOID_APPROXIMATION") {
        return unaryFloat(c, [](float x) { return x / (1.f + std::exp(-1.702f * x)); }, libmGrain);
    }
    throw ModelError("unknown gelu mode '" + mode + "'");
}
void opLeakyRelu(OpContext& c) {
    float a = float(c.floatArg("alpha", 0.01));
    unaryFloat(c, [a](float x) { return x >= 0 ? x : a * x; });
}
void opElu(OpContext& c) {
    float a = float(c.floatArg("alpha", 1));
    unaryFloat(c, [a](float x) { return x > 0 ? x : a * (std::exp(x) - 1.f); });
}
void opThresholdedRelu(OpContext& c) {
    float a = float(c.floatArg("alpha", 1));
    unaryFloat(c, [a](float x) { return x >= a ? x : 0.f; });
}
void opClampedRelu(OpContext& c) {
    float a = float(c.floatArg("alpha", 0)), b = float(c.floatArg("beta", 6));
    unaryFloat(c, [a, b](float x) { return x >= 0 ? std::min(b, x) : std::min(b, a * x); });
}
void opLinearActivation(OpContext& c) {
    float a = float(c.floatArg("alpha", 1)), b = float(c.floatArg("beta", 0));
    unaryFloat(c, [a, b](float x) { return a * x + b; });
}
void opSigmoidHard(OpContext& c) {
    float a = float(c.floatArg("alpha", 0.2)), b = float(c.floatArg("beta", 0.5));
    unaryFloat(c, [a, b](float x) { return std::min(std::max(a * x + b, 0.f), 1.f); });
}
void opScaledTanh(OpContext& c) {
    float a = float(c.floatArg("alpha", 1)), b = float(c.floatArg("beta", 1));
    unaryFloat(c, [a, b](float x) { return a * std::tanh(b * x); });
}

void opPrelu(OpContext& c) {
    const Tensor& x = c.in("x");
    Tensor alpha = c.in("alpha").convertedTo(ElementType::Float32);
    if (x.rank() < 3) throw ModelError("prelu needs an input of rank 3 to 5");
    int64_t channels = x.shape[1];
    if (alpha.count() != channels && alpha.count() != 1) throw ModelError("prelu alpha must have one value per channel");
    int64_t inner = x.count() / (x.shape[0] * channels);
    Tensor out = Tensor::make(c.outType(), x.shape);
    for (int64_t k = 0; k < x.count(); ++k) {
        int64_t ch = (k / inner) % channels;
        float a = alpha.f()[alpha.count() == 1 ? 0 : ch];
        float v = x.f()[k];
        out.f()[k] = v >= 0 ? v : a * v;
    }
    c.outputs.push_back(std::move(out));
}

void opLogicalNot(OpContext& c) {
    const Tensor& x = c.in("x");
    Tensor out = Tensor::make(ElementType::Bool, x.shape);
    for (int64_t k = 0; k < x.count(); ++k) out.i()[k] = x.at(k) == 0;
    c.outputs.push_back(std::move(out));
}

void opCast(OpContext& c) {
    const Tensor& x = c.in("x");
    std::string name = c.stringArg("dtype", "");
    auto target = elementTypeFromName(name);
    if (!target || *target == ElementType::String) throw ModelError("cast to unknown type '" + name + "'");
    c.outputs.push_back(x.convertedTo(*target));
}

}  // namespace

Tensor addBroadcast(const Tensor& a, const Tensor& b) {
    Tensor af = a.isFloat() ? a : a.convertedTo(ElementType::Float32);
    Tensor bf = b.isFloat() ? b : b.convertedTo(ElementType::Float32);
    Shape os = broadcastShapes(af.shape, bf.shape);
    Tensor out = Tensor::make(ElementType::Float32, os);
    broadcastApply(af.f(), af.shape, bf.f(), bf.shape, out.f(), os, [](float x, float y) { return x + y; });
    return out;
}

namespace {

// The polynomial of e^r on [−ln2/2, ln2/2] that every width of the
// exponential below evaluates, highest power first.
constexpr float expPoly[6] = {1.9875691500e-4f, 1.3981999507e-3f, 8.3334519073e-3f, 4.1665795894e-2f, 1.6666665459e-1f, 5.0000001201e-1f};

// e^x to within a couple of ulp, written so the compiler can vectorise the
// loops that call it (std::exp is an opaque library call). Below the
// smallest normal result it gives 0, so masked (−inf) scores vanish.
inline float expApprox(float x) {
    // A NaN clamps to −87 (so the conversion to int below stays defined) and
    // is passed on at the end.
    float xc = std::min(std::max(-87.0f, x), 88.0f);
    // n = round(x / ln 2) by the add-and-subtract trick; r = x − n·ln 2 in two parts.
    float n = (xc * 1.44269504088896341f + 12582912.f) - 12582912.f;
    float r = xc - n * 0.693359375f + n * 2.12194440e-4f;
    float p = expPoly[0];
    p = p * r + expPoly[1];
    p = p * r + expPoly[2];
    p = p * r + expPoly[3];
    p = p * r + expPoly[4];
    p = p * r + expPoly[5];
    float y = p * r * r + r + 1.f;
    int32_t bits = (int32_t(n) + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    if (x < -87.0f) return 0.f;
    return x == x ? y * scale : x;
}

#if defined(__SSE2__)
// Four lanes of expApprox: the same steps in SSE2, which every x86-64
// processor has.
__m128 exp4(__m128 x) {
    __m128 xc = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-87.0f)), _mm_set1_ps(88.0f));
    __m128 big = _mm_set1_ps(12582912.f);
    __m128 n = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(xc, _mm_set1_ps(1.44269504088896341f)), big), big);
    __m128 r = _mm_add_ps(_mm_sub_ps(xc, _mm_mul_ps(n, _mm_set1_ps(0.693359375f))), _mm_mul_ps(n, _mm_set1_ps(2.12194440e-4f)));
    __m128 poly = _mm_set1_ps(expPoly[0]);
    for (int i = 1; i < 6; ++i) poly = _mm_add_ps(_mm_mul_ps(poly, r), _mm_set1_ps(expPoly[i]));
    __m128 y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(poly, r), r), r), _mm_set1_ps(1.f));
    __m128i bits = _mm_slli_epi32(_mm_add_epi32(_mm_cvtps_epi32(n), _mm_set1_epi32(127)), 23);
    y = _mm_mul_ps(y, _mm_castsi128_ps(bits));
    // 0 below the smallest normal result; a NaN passed on, as expApprox does.
    const __m128 nan = _mm_cmpunord_ps(x, x);
    return _mm_or_ps(_mm_and_ps(y, _mm_cmpge_ps(x, _mm_set1_ps(-87.0f))), _mm_and_ps(x, nan));
}
#endif

void expMinus4(const float* p, float m, float* q) {
#if defined(__SSE2__)
    _mm_storeu_ps(q, exp4(_mm_sub_ps(_mm_loadu_ps(p), _mm_set1_ps(m))));
#else
    for (int j = 0; j < 4; ++j) q[j] = expApprox(p[j] - m);
#endif
}

// The exact (erf) GELU through erf(z) = 1 − t·P(t)·e^(−z²), t = 1/(1 + p·z)
// for z ≥ 0 (absolute error below 1.5e-7): one exponential, four lanes at a
// time, where the library's erf is a call per value (a decoder step's
// feed-forward activation took about twice as long through it).
constexpr float erfP = 0.3275911f, erfA[5] = {0.254829592f, -0.284496736f, 1.421413741f, -1.453152027f, 1.061405429f};

float geluExact(float x) {
    float z = std::fabs(x) * 0.70710678118654752f, t = 1.f / (1.f + erfP * z);
    float poly = ((((erfA[4] * t + erfA[3]) * t + erfA[2]) * t + erfA[1]) * t + erfA[0]) * t;
    float erfAbs = 1.f - poly * expApprox(-z * z);
    return 0.5f * x * (1.f + (x < 0 ? -erfAbs : erfAbs));
}

}  // namespace

void geluExactRange(const float* in, float* out, int64_t n) {
    int64_t k = 0;
#if defined(__SSE2__)
    const __m128 signBit = _mm_set1_ps(-0.f), one = _mm_set1_ps(1.f);
    for (; k + 4 <= n; k += 4) {
        __m128 x = _mm_loadu_ps(in + k);
        __m128 z = _mm_mul_ps(_mm_andnot_ps(signBit, x), _mm_set1_ps(0.70710678118654752f));
        __m128 t = _mm_div_ps(one, _mm_add_ps(one, _mm_mul_ps(_mm_set1_ps(erfP), z)));
        __m128 poly = _mm_set1_ps(erfA[4]);
        for (int j = 3; j >= 0; --j) poly = _mm_add_ps(_mm_mul_ps(poly, t), _mm_set1_ps(erfA[j]));
        poly = _mm_mul_ps(poly, t);
        __m128 erfAbs = _mm_sub_ps(one, _mm_mul_ps(poly, exp4(_mm_sub_ps(_mm_setzero_ps(), _mm_mul_ps(z, z)))));
        __m128 erfSigned = _mm_or_ps(erfAbs, _mm_and_ps(x, signBit));
        _mm_storeu_ps(out + k, _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), x), _mm_add_ps(one, erfSigned)));
    }
#endif
    for (; k < n; ++k) out[k] = geluExact(in[k]);
}

namespace {

// Sixteen lanes of expApprox (AVX-512F): a score's exponential and the
// running sum cost a few instructions per sixteen values.
__attribute__((target("avx512f"))) __m512 exp16(__m512 x) {
    // The masked forms: GCC 12's unmasked ones trip its uninitialised-value warnings.
    const __mmask16 all = 0xffff;
    const __m512 xc = _mm512_maskz_min_ps(all, _mm512_maskz_max_ps(all, _mm512_set1_ps(-87.0f), x), _mm512_set1_ps(88.0f));
    const __m512 big = _mm512_set1_ps(12582912.f);
    const __m512 n = _mm512_sub_ps(_mm512_add_ps(_mm512_mul_ps(xc, _mm512_set1_ps(1.44269504088896341f)), big), big);
    const __m512 r = _mm512_add_ps(_mm512_sub_ps(xc, _mm512_mul_ps(n, _mm512_set1_ps(0.693359375f))),
                                   _mm512_mul_ps(n, _mm512_set1_ps(2.12194440e-4f)));
    __m512 poly = _mm512_set1_ps(expPoly[0]);
    for (int i = 1; i < 6; ++i) poly = _mm512_add_ps(_mm512_mul_ps(poly, r), _mm512_set1_ps(expPoly[i]));
    __m512 y = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(_mm512_mul_ps(poly, r), r), r), _mm512_set1_ps(1.f));
    const __m512i bits = _mm512_maskz_slli_epi32(all, _mm512_add_epi32(_mm512_maskz_cvtps_epi32(all, n), _mm512_set1_epi32(127)), 23);
    y = _mm512_mul_ps(y, _mm512_castsi512_ps(bits));
    y = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(x, _mm512_set1_ps(-87.0f), _CMP_GE_OQ), y);
    return _mm512_mask_mov_ps(y, _mm512_cmp_ps_mask(x, x, _CMP_UNORD_Q), x);
}

__attribute__((target("avx512f"))) float expShiftedSum16(const float* in, float* out, int64_t n, float m) {
    const __m512 shift = _mm512_set1_ps(m);
    __m512 sum = _mm512_setzero_ps();
    int64_t k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m512 e = exp16(_mm512_sub_ps(_mm512_loadu_ps(in + k), shift));
        _mm512_storeu_ps(out + k, e);
        sum = _mm512_add_ps(sum, e);
    }
    if (k < n) {
        const __mmask16 tail = __mmask16((1u << (n - k)) - 1);
        const __m512 e = exp16(_mm512_sub_ps(_mm512_maskz_loadu_ps(tail, in + k), shift));
        _mm512_mask_storeu_ps(out + k, tail, e);
        sum = _mm512_add_ps(sum, _mm512_maskz_mov_ps(tail, e));
    }
    return sum16(sum);
}

}  // namespace

float expShiftedSum(const float* in, float* out, int64_t n, float m) {
    if (hasAvx512()) return expShiftedSum16(in, out, n, m);
    int64_t k = 0;
    for (; k + 4 <= n; k += 4) expMinus4(in + k, m, out + k);
    for (; k < n; ++k) out[k] = expApprox(in[k] - m);
    float sum = 0;
    for (k = 0; k < n; ++k) sum += out[k];
    return sum;
}

namespace {

void softmaxRange(const float* in, float* out, int64_t begin, int64_t end, int64_t n, int64_t inner) {
    for (int64_t r = begin; r < end; ++r) {
        int64_t o = r / inner, i = r % inner;
        const float* p = in + o * n * inner + i;
        float* q = out + o * n * inner + i;
        float m = -INFINITY;
        for (int64_t k = 0; k < n; ++k) m = std::max(m, p[k * inner]);
        if (m == -INFINITY) {
            // Every position masked out: attend to nothing rather than produce NaN.
            for (int64_t k = 0; k < n; ++k) q[k * inner] = 0.f;
            continue;
        }
        float sum = 0;
        if (inner == 1) {
            sum = expShiftedSum(p, q, n, m);
        } else {
            for (int64_t k = 0; k < n; ++k) {
                float v = expApprox(p[k * inner] - m);
                q[k * inner] = v;
                sum += v;
            }
        }
        float inv = 1.f / sum;
        for (int64_t k = 0; k < n; ++k) q[k * inner] *= inv;
    }
}

}  // namespace

void softmaxRows(const float* in, float* out, int64_t outer, int64_t n, int64_t inner) {
    parallelFor(outer * inner, std::max<int64_t>(1, 4096 / std::max<int64_t>(n, 1)),
                [&](int64_t b, int64_t e) { softmaxRange(in, out, b, e, n, inner); });
}

void softmaxRowsSerial(const float* in, float* out, int64_t begin, int64_t end, int64_t n) {
    softmaxRange(in, out, begin, end, n, 1);
}

namespace {

void opSoftmax(OpContext& c) {
    const Tensor& x = c.in("x");
    if (!x.isFloat()) throw ModelError("softmax needs a floating-point input");
    int64_t axis = normalizeAxis(c.intArg("axis", -1), x.rank());
    int64_t outer = axesProduct(x.shape, 0, axis), inner = axesProduct(x.shape, axis + 1, x.rank());
    Tensor out = Tensor::make(c.outType(), x.shape);
    softmaxRows(x.f(), out.f(), outer, x.shape[size_t(axis)], inner);
    c.outputs.push_back(std::move(out));
}

void opSelect(OpContext& c) {
    const Tensor& cond = c.in("cond");
    const Tensor& a = c.in("a");
    const Tensor& b = c.in("b");
    Shape os = broadcastShapes(broadcastShapes(cond.shape, a.shape), b.shape);
    ElementType t = c.outType();
    Tensor ac = a.convertedTo(t), bc = b.convertedTo(t);
    Tensor cc = cond.isFloat() ? cond.convertedTo(ElementType::Bool) : cond;
    // Pick by broadcasting cond against the index of each element.
    Tensor idx = Tensor::make(ElementType::Int32, os);
    Tensor iota = Tensor::make(ElementType::Int32, os);
    for (int64_t k = 0; k < iota.count(); ++k) iota.i()[k] = int32_t(k);
    broadcastApply(cc.i(), cc.shape, iota.i(), os, idx.i(), os, [](int32_t cv, int32_t) { return cv; });
    Tensor out = Tensor::make(t, os);
    if (isFloatType(t)) {
        Tensor fa = Tensor::make(t, os), fb = Tensor::make(t, os);
        broadcastApply(ac.f(), ac.shape, iota.i(), os, fa.f(), os, [](float v, int32_t) { return v; });
        broadcastApply(bc.f(), bc.shape, iota.i(), os, fb.f(), os, [](float v, int32_t) { return v; });
        for (int64_t k = 0; k < out.count(); ++k) out.f()[k] = idx.i()[k] ? fa.f()[k] : fb.f()[k];
    } else {
        Tensor ia = Tensor::make(t, os), ib = Tensor::make(t, os);
        broadcastApply(ac.i(), ac.shape, iota.i(), os, ia.i(), os, [](int32_t v, int32_t) { return v; });
        broadcastApply(bc.i(), bc.shape, iota.i(), os, ib.i(), os, [](int32_t v, int32_t) { return v; });
        for (int64_t k = 0; k < out.count(); ++k) out.i()[k] = idx.i()[k] ? ia.i()[k] : ib.i()[k];
    }
    c.outputs.push_back(std::move(out));
}

// out[i] = x[(at + i)·sx]·y[(at + i)·sy] for i in [0, m): a run of a row whose
// operands each step by one or stay on one value (broadcast).
void multiplyRun(const float* x, int64_t sx, const float* y, int64_t sy, int64_t at, int64_t m, float* __restrict out) {
    int64_t i = 0;
    if (sx == 1 && sy == 1) {
        for (; i + 4 <= m; i += 4) _mm_storeu_ps(out + i, _mm_mul_ps(_mm_loadu_ps(x + at + i), _mm_loadu_ps(y + at + i)));
        for (; i < m; ++i) out[i] = x[at + i] * y[at + i];
    } else if ((sx == 1 && sy == 0) || (sx == 0 && sy == 1)) {
        const float* run = sx == 1 ? x + at : y + at;
        const float v = sx == 1 ? y[0] : x[0];
        const __m128 w = _mm_set1_ps(v);
        // The same products either way round: float multiplication commutes.
        for (; i + 4 <= m; i += 4) _mm_storeu_ps(out + i, _mm_mul_ps(_mm_loadu_ps(run + i), w));
        for (; i < m; ++i) out[i] = run[i] * v;
    } else {
        for (; i < m; ++i) out[i] = x[(at + i) * sx] * y[(at + i) * sy];
    }
}

// What a tile of a sum of products reads: per operand, its storage, its
// offset of the tile's first element and its strides along the tile's rows
// (0 or 1) and columns; the sums' rounding and where they go.
struct ProductTile {
    const void* data[4];
    bool half[4];
    int64_t at[4], alongRows[4], alongColumns[4];
    bool roundFirst, roundSecond, roundSum;
    void* out;  // fp16 storage when halfOut, else fp32
    bool halfOut;
    int64_t outAt, outRow;  // the tile's first element, and the result's row stride
    int64_t rows, columns;  // at most 16 each
};

// 16 values of operand k along the rows from element `at`: read where they
// lie packed, repeated where the operand stays on one value.
__attribute__((target("avx2,fma,f16c"), always_inline)) inline void tileLanes(const ProductTile& t, int k, int64_t at, __m256& lo,
                                                                                __m256& hi) {
    if (t.alongRows[k] == 0) {
        const float v = t.half[k] ? halfBitsToFloat(static_cast<const uint16_t*>(t.data[k])[at]) : static_cast<const float*>(t.data[k])[at];
        lo = hi = _mm256_set1_ps(v);
        return;
    }
    if (t.rows == 16) {
        if (t.half[k]) {
            const auto* h = static_cast<const uint16_t*>(t.data[k]) + at;
            lo = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h)));
            hi = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 8)));
        } else {
            const float* f = static_cast<const float*>(t.data[k]) + at;
            lo = _mm256_loadu_ps(f);
            hi = _mm256_loadu_ps(f + 8);
        }
        return;
    }
    alignas(32) float lanes[16] = {};
    for (int64_t i = 0; i < t.rows; ++i) {
        lanes[i] = t.half[k] ? halfBitsToFloat(static_cast<const uint16_t*>(t.data[k])[at + i]) : static_cast<const float*>(t.data[k])[at + i];
    }
    lo = _mm256_load_ps(lanes);
    hi = _mm256_load_ps(lanes + 8);
}

__attribute__((target("avx2,fma,f16c"), always_inline)) inline __m256 roundedToHalf(__m256 v) {
    return _mm256_cvtph_ps(_mm256_cvtps_ph(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}

// What a tile's columns share: each operand that stays on one value across
// them, read once.
struct TileShared {
    bool fixed[4];
    __m256 lo[4], hi[4];
};

__attribute__((target("avx2,fma,f16c"), always_inline)) inline void shareAcrossColumns(const ProductTile& t, TileShared& shared) {
    for (int k = 0; k < 4; ++k) {
        shared.fixed[k] = t.alongColumns[k] == 0;
        if (shared.fixed[k]) tileLanes(t, k, t.at[k], shared.lo[k], shared.hi[k]);
    }
}

struct Lanes {
    __m256 lo, hi;
};

__attribute__((target("avx2,fma,f16c"), always_inline)) inline Lanes operandColumn(const ProductTile& t, const TileShared& shared, int k,
                                                                                     int64_t j) {
    if (shared.fixed[k]) return {shared.lo[k], shared.hi[k]};
    Lanes v;
    tileLanes(t, k, t.at[k] + j * t.alongColumns[k], v.lo, v.hi);
    return v;
}

// Column j of a tile: its 16 sums along the rows, in two halves.
__attribute__((target("avx2,fma,f16c"), always_inline)) inline void tileColumn(const ProductTile& t, const TileShared& shared, int64_t j,
                                                                                 __m256& sumLo, __m256& sumHi) {
    const Lanes a = operandColumn(t, shared, 0, j), b = operandColumn(t, shared, 1, j);
    const Lanes c = operandColumn(t, shared, 2, j), d = operandColumn(t, shared, 3, j);
    __m256 firstLo = _mm256_mul_ps(a.lo, b.lo), firstHi = _mm256_mul_ps(a.hi, b.hi);
    __m256 secondLo = _mm256_mul_ps(c.lo, d.lo), secondHi = _mm256_mul_ps(c.hi, d.hi);
    if (t.roundFirst) firstLo = roundedToHalf(firstLo), firstHi = roundedToHalf(firstHi);
    if (t.roundSecond) secondLo = roundedToHalf(secondLo), secondHi = roundedToHalf(secondHi);
    sumLo = _mm256_add_ps(firstLo, secondLo);
    sumHi = _mm256_add_ps(firstHi, secondHi);
    if (t.roundSum) sumLo = roundedToHalf(sumLo), sumHi = roundedToHalf(sumHi);
}

// Eight columns of eight values become eight rows, in registers.
__attribute__((target("avx2,fma,f16c"), always_inline)) inline void transposeEight(__m256 (&v)[8]) {
    __m256 t[8], u[8];
    for (int k = 0; k < 8; k += 2) {
        t[k] = _mm256_unpacklo_ps(v[k], v[k + 1]);
        t[k + 1] = _mm256_unpackhi_ps(v[k], v[k + 1]);
    }
    for (int k = 0; k < 8; k += 4) {
        u[k] = _mm256_shuffle_ps(t[k], t[k + 2], _MM_SHUFFLE(1, 0, 1, 0));
        u[k + 1] = _mm256_shuffle_ps(t[k], t[k + 2], _MM_SHUFFLE(3, 2, 3, 2));
        u[k + 2] = _mm256_shuffle_ps(t[k + 1], t[k + 3], _MM_SHUFFLE(1, 0, 1, 0));
        u[k + 3] = _mm256_shuffle_ps(t[k + 1], t[k + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
    for (int k = 0; k < 4; ++k) {
        v[k] = _mm256_permute2f128_ps(u[k], u[k + 4], 0x20);
        v[k + 4] = _mm256_permute2f128_ps(u[k], u[k + 4], 0x31);
    }
}

// One tile of at most 16 x 16 results, computed column by column along the
// rows (where every operand lies packed or stays on one value) and written
// back row by row: an operand read through a transpose (a cache laid out
// channel by channel) is read in address order, 16 values at a time.
__attribute__((target("avx2,fma,f16c"))) void sumOfProductsTile(const ProductTile& t) {
    TileShared shared;
    shareAcrossColumns(t, shared);
    if (t.rows == 16 && t.columns % 8 == 0) {
        // Eight columns at a time, turned into rows in registers.
        for (int64_t j0 = 0; j0 < t.columns; j0 += 8) {
            __m256 lo[8], hi[8];
            for (int j = 0; j < 8; ++j) tileColumn(t, shared, j0 + j, lo[j], hi[j]);
            transposeEight(lo);
            transposeEight(hi);
            for (int i = 0; i < 8; ++i) {
                const int64_t top = t.outAt + i * t.outRow + j0, bottom = top + 8 * t.outRow;
                if (t.halfOut) {
                    auto* h = static_cast<uint16_t*>(t.out);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(h + top), _mm256_cvtps_ph(lo[i], _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(h + bottom), _mm256_cvtps_ph(hi[i], _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
                } else {
                    _mm256_storeu_ps(static_cast<float*>(t.out) + top, lo[i]);
                    _mm256_storeu_ps(static_cast<float*>(t.out) + bottom, hi[i]);
                }
            }
        }
        return;
    }
    alignas(32) float sums[16][16];  // [column][row]
    for (int64_t j = 0; j < t.columns; ++j) {
        __m256 sumLo, sumHi;
        tileColumn(t, shared, j, sumLo, sumHi);
        _mm256_store_ps(sums[j], sumLo);
        _mm256_store_ps(sums[j] + 8, sumHi);
    }
    for (int64_t i = 0; i < t.rows; ++i) {
        alignas(32) float row[16];
        for (int64_t j = 0; j < t.columns; ++j) row[j] = sums[j][i];
        if (t.halfOut) {
            alignas(16) uint16_t halves[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(halves), _mm256_cvtps_ph(_mm256_load_ps(row), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
            _mm_store_si128(reinterpret_cast<__m128i*>(halves + 8),
                            _mm256_cvtps_ph(_mm256_load_ps(row + 8), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
            std::memcpy(static_cast<uint16_t*>(t.out) + t.outAt + i * t.outRow, halves, size_t(t.columns) * 2);
        } else {
            std::memcpy(static_cast<float*>(t.out) + t.outAt + i * t.outRow, row, size_t(t.columns) * 4);
        }
    }
}

// Operand k's offset of the first element of a plane (the result's
// dimensions before its last two).
int64_t planeOffset(const ProductSum& s, int k, int64_t plane) {
    const size_t r = s.shape.size();
    int64_t at = 0;
    for (size_t j = r - 2, rest = size_t(plane); j-- > 0;) {
        at += int64_t(rest % size_t(s.shape[j])) * s.strides[k][j];
        rest /= size_t(s.shape[j]);
    }
    return at;
}

}  // namespace

ProductSum productSumOf(const Tensor (&operands)[4], const ProductSumHints& how, ElementType outType, bool halfOutWanted) {
    ProductSum s;
    for (int k = 0; k < 4; ++k) {
        s.operands[k] = operands[k];
        if (!s.operands[k].isFloat()) throw ModelError("the products' operands must be float tensors");
        if (s.operands[k].half && s.operands[k].rank() == 0) s.operands[k] = s.operands[k].widened();
    }
    // A product of fp16 values by a mask of zeros and ones (a cache kept but
    // for the step's row, the row placed there) is an fp16 value already:
    // rounding it changes nothing.
    auto exact = [](const Tensor& value, const Tensor& mask) {
        if (!(value.half || value.type == ElementType::Float16) || mask.count() > 4096) return false;
        for (int64_t k = 0; k < mask.count(); ++k) {
            const double m = mask.at(k);
            if (m != 0 && m != 1 && m != -1) return false;
        }
        return true;
    };
    auto productRounds = [&](bool rounds, int x, int y) {
        return rounds && !exact(s.operands[x], s.operands[y]) && !exact(s.operands[y], s.operands[x]);
    };
    s.roundFirst = productRounds(how.firstRounds, 0, 1);
    s.roundSecond = productRounds(how.secondRounds, 2, 3);
    // Each operand's shape and element strides as the products see it: an
    // operand a transpose gave only to its product (how.perms) is read
    // through the transpose's strides instead of copied first.
    Shape shapes[4];
    std::vector<int64_t> own[4];
    for (int k = 0; k < 4; ++k) {
        const Shape& sh = s.operands[k].shape;
        const std::vector<int64_t> packed = packedStrides(sh);
        const auto& perm = how.perms[k];
        if (perm.empty()) {
            shapes[k] = sh;
            own[k] = packed;
            continue;
        }
        if (perm.size() != sh.size()) throw ModelError("perm length differs from the rank");
        for (size_t j = 0; j < perm.size(); ++j) {
            const int64_t from = normalizeAxis(perm[j], int64_t(sh.size()));
            shapes[k].push_back(sh[size_t(from)]);
            own[k].push_back(packed[size_t(from)]);
        }
    }
    s.shape = broadcastShapes(broadcastShapes(shapes[0], shapes[1]), broadcastShapes(shapes[2], shapes[3]));
    const size_t r = s.shape.size();
    // Each operand's stride along every result dimension (0 where it is broadcast).
    for (int k = 0; k < 4; ++k) {
        s.strides[k].assign(r, 0);
        for (size_t j = shapes[k].size(); j-- > 0;) s.strides[k][j + r - shapes[k].size()] = shapes[k][j] == 1 ? 0 : own[k][j];
    }
    // In fp16 storage where only attention reads the sums (the plan says so).
    s.halfOut = halfOutWanted && outType == ElementType::Float16;
    s.roundSum = outType == ElementType::Float16 && !s.halfOut;
    // An operand read across the last dimension (through a transpose) whose
    // others all lie packed or stay on one value along the one before: by tiles.
    bool across = false, alongRowsOk = r >= 2;
    for (int k = 0; k < 4 && alongRowsOk; ++k) {
        across = across || (s.strides[k][r - 1] != 0 && s.strides[k][r - 1] != 1);
        alongRowsOk = s.strides[k][r - 2] == 0 || s.strides[k][r - 2] == 1;
    }
    s.tiled = across && alongRowsOk && hasF16C();
    return s;
}

void askForProductSumRows(const ProductSum& s, int64_t plane, int64_t column0, int64_t column1, int64_t row0, int64_t row1) {
    const size_t r = s.shape.size();
    for (int k = 0; k < 4; ++k) {
        const auto& st = s.strides[k];
        if (st[r - 2] != 1 || st[r - 1] == 0 || st[r - 1] == 1) continue;
        const int64_t size = s.operands[k].half ? 2 : 4, at = planeOffset(s, k, plane);
        for (int64_t j = column0; j < column1; ++j) {
            const char* row = static_cast<const char*>(s.operands[k].ptr) + (at + j * st[r - 1] + row0) * size;
            for (int64_t b = 0; b < (row1 - row0) * size; b += 64) _mm_prefetch(row + b, _MM_HINT_T0);
        }
    }
}

namespace {

// Which operand does what in the usual blend, rows·mask + scalar·mask (the
// products commute): `rows` read a column at a time across the rows, the
// masks the same in every column, the scalar one value a column.
struct BlendRoles {
    int rows = -1, firstMask = -1, scalar = -1, secondMask = -1;
};

BlendRoles blendRoles(const ProductSum& s) {
    const size_t r = s.shape.size();
    auto kind = [&](int k) { return s.strides[k][r - 1] == 0 ? 'f' : s.strides[k][r - 2] == 0 ? 's' : 'r'; };
    int first[2] = {0, 1}, second[2] = {2, 3};
    if (kind(first[0]) == 'f') std::swap(first[0], first[1]);
    if (kind(second[0]) == 'f') std::swap(second[0], second[1]);
    if (kind(first[0]) != 'r' || kind(first[1]) != 'f' || kind(second[0]) != 's' || kind(second[1]) != 'f') return {};
    return {first[0], first[1], second[0], second[1]};
}

// 16 values of operand k along the rows from element `at`, where it lies
// packed or stays on one value.
__attribute__((target("avx2,fma,f16c"), always_inline)) inline void rowLanes(const Tensor& t, int64_t at, int64_t alongRows, __m256& lo,
                                                                               __m256& hi) {
    if (alongRows == 0) {
        lo = hi = _mm256_set1_ps(t.half ? halfBitsToFloat(t.h()[at]) : t.f()[at]);
    } else if (t.half) {
        lo = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.h() + at)));
        hi = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.h() + at + 8)));
    } else {
        lo = _mm256_loadu_ps(t.f() + at);
        hi = _mm256_loadu_ps(t.f() + at + 8);
    }
}

// The blend over a column of 16 results, rows [row0, row0 + 16·tiles): its
// scalars read once, each tile's masks once, then eight columns at a time
// turned into rows in registers.
template <bool RowsHalf>
__attribute__((target("avx2,fma,f16c"))) void blendColumn(const ProductSum& s, const BlendRoles& roles, const int64_t* base, int64_t row0,
                                                           int64_t tiles, int64_t column, char* out, int64_t outRow) {
    const size_t r = s.shape.size();
    const Tensor& rows = s.operands[roles.rows];
    const int64_t rowsStep = s.strides[roles.rows][r - 1];
    alignas(32) float scalars[16];
    const Tensor& scalar = s.operands[roles.scalar];
    for (int j = 0; j < 16; ++j) {
        const int64_t at = base[roles.scalar] + (column + j) * s.strides[roles.scalar][r - 1];
        scalars[j] = scalar.half ? halfBitsToFloat(scalar.h()[at]) : scalar.f()[at];
    }
    const int64_t firstAlong = s.strides[roles.firstMask][r - 2], secondAlong = s.strides[roles.secondMask][r - 2];
    const int64_t elementBytes = s.halfOut ? 2 : 4;
    for (int64_t tile = 0; tile < tiles; ++tile) {
        const int64_t row = row0 + 16 * tile;
        __m256 firstMaskLo, firstMaskHi, secondMaskLo, secondMaskHi;
        rowLanes(s.operands[roles.firstMask], base[roles.firstMask] + row * firstAlong, firstAlong, firstMaskLo, firstMaskHi);
        rowLanes(s.operands[roles.secondMask], base[roles.secondMask] + row * secondAlong, secondAlong, secondMaskLo, secondMaskHi);
        for (int j0 = 0; j0 < 16; j0 += 8) {
            __m256 lo[8], hi[8];
            for (int j = 0; j < 8; ++j) {
                const int64_t at = base[roles.rows] + row + (column + j0 + j) * rowsStep;
                __m256 a, b;
                if constexpr (RowsHalf) {
                    a = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.h() + at)));
                    b = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.h() + at + 8)));
                } else {
                    a = _mm256_loadu_ps(rows.f() + at);
                    b = _mm256_loadu_ps(rows.f() + at + 8);
                }
                __m256 firstLo = _mm256_mul_ps(a, firstMaskLo), firstHi = _mm256_mul_ps(b, firstMaskHi);
                const __m256 value = _mm256_set1_ps(scalars[j0 + j]);
                __m256 secondLo = _mm256_mul_ps(value, secondMaskLo), secondHi = _mm256_mul_ps(value, secondMaskHi);
                if (s.roundFirst) firstLo = roundedToHalf(firstLo), firstHi = roundedToHalf(firstHi);
                if (s.roundSecond) secondLo = roundedToHalf(secondLo), secondHi = roundedToHalf(secondHi);
                lo[j] = _mm256_add_ps(firstLo, secondLo);
                hi[j] = _mm256_add_ps(firstHi, secondHi);
                if (s.roundSum) lo[j] = roundedToHalf(lo[j]), hi[j] = roundedToHalf(hi[j]);
            }
            transposeEight(lo);
            transposeEight(hi);
            char* to = out + (16 * tile * outRow + j0) * elementBytes;
            for (int i = 0; i < 8; ++i) {
                char* top = to + i * outRow * elementBytes;
                char* bottom = top + 8 * outRow * elementBytes;
                if (s.halfOut) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(top), _mm256_cvtps_ph(lo[i], _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom), _mm256_cvtps_ph(hi[i], _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
                } else {
                    _mm256_storeu_ps(reinterpret_cast<float*>(top), lo[i]);
                    _mm256_storeu_ps(reinterpret_cast<float*>(bottom), hi[i]);
                }
            }
        }
    }
}

}  // namespace

void productSumRegion(const ProductSum& s, int64_t plane, int64_t row0, int64_t row1, int64_t column0, int64_t column1, void* out,
                      int64_t outRow) {
    const size_t r = s.shape.size();
    if (!s.tiled) throw ModelError("a sum of products read by regions needs an operand read across its rows");
    int64_t base[4];
    for (int k = 0; k < 4; ++k) base[k] = planeOffset(s, k, plane);
    const BlendRoles roles = blendRoles(s);
    // The rows of memory a column of tiles reads across are asked for a
    // column ahead: sixteen side by side, the hardware does not.
    askForProductSumRows(s, plane, column0, std::min(column1, column0 + 16), row0, row1);
    for (int64_t column = column0; column < column1; column += 16) {
        askForProductSumRows(s, plane, column + 16, std::min(column1, column + 32), row0, row1);
        int64_t row = row0;
        if (roles.rows >= 0 && column + 16 <= column1) {
            // Whole tiles of the usual blend at once.
            const int64_t tiles = (row1 - row0) / 16;
            char* to = static_cast<char*>(out) + (column - column0) * (s.halfOut ? 2 : 4);
            if (s.operands[roles.rows].half) {
                blendColumn<true>(s, roles, base, row0, tiles, column, to, outRow);
            } else {
                blendColumn<false>(s, roles, base, row0, tiles, column, to, outRow);
            }
            row += 16 * tiles;
        }
        for (; row < row1; row += 16) {
            ProductTile t{};
            t.rows = std::min<int64_t>(16, row1 - row);
            t.columns = std::min<int64_t>(16, column1 - column);
            for (int k = 0; k < 4; ++k) {
                t.data[k] = s.operands[k].ptr;
                t.half[k] = s.operands[k].half;
                t.alongRows[k] = s.strides[k][r - 2];
                t.alongColumns[k] = s.strides[k][r - 1];
                t.at[k] = base[k] + row * t.alongRows[k] + column * t.alongColumns[k];
            }
            t.roundFirst = s.roundFirst;
            t.roundSecond = s.roundSecond;
            t.roundSum = s.roundSum;
            t.halfOut = s.halfOut;
            t.out = out;
            t.outRow = outRow;
            t.outAt = (row - row0) * outRow + (column - column0);
            sumOfProductsTile(t);
        }
    }
}

// add(mul(a, b), mul(c, d)) as one pass (a cache blended with a step's new
// row by two masks): each product rounded to fp16 where its op declared fp16,
// then the sum, exactly as the three ops give it.
void sumOfProducts(OpContext& c) {
    const Tensor operands[4] = {c.in("a"), c.in("b"), c.in("c"), c.in("d")};
    const ProductSum s = productSumOf(operands, *c.hints().productSum, c.outType(), c.hints().halfOutput);
    const Shape& os = s.shape;
    const int64_t n = elementCount(os);
    Tensor out = s.halfOut ? Tensor::makeHalf(os) : Tensor::make(c.outType(), os);
    c.outputsRounded = c.outType() == ElementType::Float16;
    c.outputs.push_back(out);
    if (n == 0) return;
    const size_t r = os.size();
    const auto& strides = s.strides;
    const Tensor* in[4] = {&s.operands[0], &s.operands[1], &s.operands[2], &s.operands[3]};
    const bool roundFirst = s.roundFirst, roundSecond = s.roundSecond, roundSum = s.roundSum, halfOut = s.halfOut;
    const int64_t inner = r ? os[r - 1] : 1, rows = n / std::max<int64_t>(inner, 1);
    float* o = halfOut ? nullptr : out.f();
    uint16_t* h = halfOut ? static_cast<uint16_t*>(out.ptr) : nullptr;
    if (s.tiled) {
        // By columns of 16, down the rows: the operand read across them (a
        // cache's channels) goes row after row.
        const int64_t height = os[r - 2], columnsAcross = (inner + 15) / 16, planes = n / std::max<int64_t>(height * inner, 1);
        parallelFor(planes * columnsAcross, std::max<int64_t>(1, grain / (16 * height)), [&](int64_t b, int64_t e) {
            for (int64_t plane = b / columnsAcross; plane * columnsAcross < e; ++plane) {
                const int64_t c0 = std::max(b, plane * columnsAcross) % columnsAcross * 16;
                const int64_t c1 = std::min(e - plane * columnsAcross, columnsAcross) * 16;
                char* to = static_cast<char*>(out.ptr) + (plane * height * inner + c0) * (halfOut ? 2 : 4);
                productSumRegion(s, plane, 0, height, c0, std::min(inner, c1), to, inner);
            }
        });
        return;
    }
    parallelFor(rows, std::max<int64_t>(1, grain / std::max<int64_t>(inner, 1)), [&](int64_t b, int64_t e) {
        // An operand that steps across its rows' elements (read through a
        // transpose) is first copied, this piece's rows at once, in blocks
        // that read each source line whole.
        // Left unfilled: every element is written before it is read.
        std::unique_ptr<float[]> gathered[4];
        std::unique_ptr<uint16_t[]> halves;
        const size_t count = size_t((e - b) * inner);
        for (int k = 0; k < 4; ++k) {
            // fp16 storage (a cache read as passed in) is widened here, this piece's rows alone.
            if (in[k]->half && r > 0) {
                if (!halves) halves.reset(new uint16_t[count]);
                gatherStridedRows(in[k]->h(), 0, os, strides[k], halves.get(), b, e);
                gathered[k].reset(new float[count]);
                convertHalfToFloat(halves.get(), gathered[k].get(), count);
                continue;
            }
            if (r == 0 || strides[k][r - 1] == 0 || strides[k][r - 1] == 1) continue;
            gathered[k].reset(new float[count]);
            gatherStridedRows(in[k]->f(), 0, os, strides[k], gathered[k].get(), b, e);
        }
        for (int64_t row = b; row < e; ++row) {
            const float* p[4];
            int64_t step[4];
            for (int k = 0; k < 4; ++k) {
                if (gathered[k]) {
                    p[k] = gathered[k].get() + (row - b) * inner;
                    step[k] = 1;
                    continue;
                }
                int64_t rest = row, at = 0;
                for (size_t j = r - 1; r > 0 && j-- > 0;) {
                    at += (rest % os[j]) * strides[k][j];
                    rest /= os[j];
                }
                p[k] = in[k]->f() + at;
                step[k] = r ? strides[k][r - 1] : 0;
            }
            // Rounded by the same conversion as the ops alone, NaNs included.
            constexpr int64_t piece = 256;
            float first[piece], second[piece], sums[piece];
            float* to = halfOut ? sums : o + row * inner;
            for (int64_t i0 = 0; i0 < inner; i0 += piece) {
                const int64_t m = std::min(piece, inner - i0);
                multiplyRun(p[0], step[0], p[1], step[1], i0, m, first);
                multiplyRun(p[2], step[2], p[3], step[3], i0, m, second);
                if (roundFirst) roundToHalfInPlace(first, size_t(m));
                if (roundSecond) roundToHalfInPlace(second, size_t(m));
                float* at = halfOut ? sums : to + i0;
                int64_t i = 0;
                for (; i + 4 <= m; i += 4) _mm_storeu_ps(at + i, _mm_add_ps(_mm_loadu_ps(first + i), _mm_loadu_ps(second + i)));
                for (; i < m; ++i) at[i] = first[i] + second[i];
                if (halfOut) convertFloatToHalf(sums, h + row * inner + i0, size_t(m));
            }
            if (roundSum) roundToHalfInPlace(to, size_t(inner));
        }
    });
}

void addElementwiseKernels(KernelTable& t) {
    t.insert(t.end(), {
        {"add", binaryKernel<Bin::Add>}, {"sub", binaryKernel<Bin::Sub>}, {"mul", binaryKernel<Bin::Mul>},
        {"real_div", binaryKernel<Bin::Div>}, {"floor_div", binaryKernel<Bin::FloorDiv>}, {"mod", binaryKernel<Bin::Mod>},
        {"pow", binaryKernel<Bin::Pow>}, {"maximum", binaryKernel<Bin::Max>}, {"minimum", binaryKernel<Bin::Min>},
        {"equal", binaryKernel<Bin::Eq>}, {"not_equal", binaryKernel<Bin::Ne>}, {"less", binaryKernel<Bin::Lt>},
        {"less_equal", binaryKernel<Bin::Le>}, {"greater", binaryKernel<Bin::Gt>},
        {"greater_equal", binaryKernel<Bin::Ge>}, {"logical_and", binaryKernel<Bin::And>},
        {"logical_or", binaryKernel<Bin::Or>}, {"logical_xor", binaryKernel<Bin::Xor>},
        {"abs", opAbs}, {"ceil", opCeil}, {"floor", opFloor}, {"sign", opSign}, {"sqrt", opSqrt},
        {"square", opSquare}, {"exp", opExp}, {"exp2", opExp2}, {"erf", opErf}, {"sin", opSin}, {"cos", opCos},
        {"tan", opTan}, {"asin", opAsin}, {"acos", opAcos}, {"atan", opAtan}, {"sinh", opSinh}, {"cosh", opCosh},
        {"tanh", opTanh}, {"atanh", opAtanh}, {"round", opRound}, {"rsqrt", opRsqrt}, {"log", opLog},
        {"inverse", opInverse}, {"logical_not", opLogicalNot}, {"clip", opClip}, {"threshold", opThreshold},
        {"cast", opCast}, {"relu", opRelu}, {"relu6", opRelu6}, {"sigmoid", opSigmoid}, {"silu", opSilu},
        {"softplus", opSoftplus}, {"softsign", opSoftsign}, {"gelu", opGelu}, {"leaky_relu", opLeakyRelu},
        {"elu", opElu}, {"thresholded_relu", opThresholdedRelu}, {"prelu", opPrelu},
        {"clamped_relu", opClampedRelu}, {"linear_activation", opLinearActivation},
        {"sigmoid_hard", opSigmoidHard}, {"scaled_tanh", opScaledTanh}, {"softmax", opSoftmax},
        {"select", opSelect},
    });
}

}  // namespace platform::ml
