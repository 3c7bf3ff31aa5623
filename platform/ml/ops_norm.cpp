// Normalisation ops.
#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "platform/ml/float16.hpp"
#include "platform/ml/op_context.hpp"

namespace platform::ml {

namespace {

// Σ f(p[k]) over n values in eight running sums (s[j] adds the values j,
// j + 8, ...): a single chain of dependent additions waits on each one, which
// made a decoder step's 512-wide rows take microseconds. The sums over the
// first `whole` values (a multiple of 8) may come from vectors.
template <class F>
double sumOf(const float* p, int64_t n, F f, const double* lanes = nullptr, int64_t whole = 0) {
    double s[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (lanes) std::copy(lanes, lanes + 8, s);
    int64_t k = whole;
    for (; k + 8 <= n; k += 8) {
        for (int j = 0; j < 8; ++j) s[j] += f(p[k + j]);
    }
    double total = ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
    for (; k < n; ++k) total += f(p[k]);
    return total;
}

// What the mean and the variance sum.
double value(float v) { return double(v); }
struct SquaredDeviation {
    double mean;
    double operator()(float v) const { return (v - mean) * (v - mean); }
};

// A row's mean and 1/√(var + eps).
struct Moments {
    float mean, inv;
};

Moments momentsOf(double mean, double var, float eps) { return {float(mean), float(1.0 / std::sqrt(var + double(eps)))}; }

// The same sums as sumOf in vectors of eight doubles, one lane per sum: a
// decoder step normalises a 512-wide row before each of its projections.
// The masked conversions: GCC 12's unmasked ones trip its uninitialised-value warnings.
__attribute__((target("avx512f"))) Moments momentsAvx512(const float* p, int64_t n, float eps) {
    const int64_t whole = n / 8 * 8;
    alignas(64) double lanes[8];
    __m512d s = _mm512_setzero_pd();
    for (int64_t k = 0; k < whole; k += 8) s = _mm512_add_pd(s, _mm512_maskz_cvtps_pd(0xff, _mm256_loadu_ps(p + k)));
    _mm512_store_pd(lanes, s);
    const double mean = sumOf(p, n, value, lanes, whole) / double(n);
    const __m512d mv = _mm512_set1_pd(mean);
    s = _mm512_setzero_pd();
    for (int64_t k = 0; k < whole; k += 8) {
        const __m512d d = _mm512_sub_pd(_mm512_maskz_cvtps_pd(0xff, _mm256_loadu_ps(p + k)), mv);
        s = _mm512_add_pd(s, _mm512_mul_pd(d, d));
    }
    _mm512_store_pd(lanes, s);
    const double var = sumOf(p, n, SquaredDeviation{mean}, lanes, whole) / double(n);
    return momentsOf(mean, var, eps);
}

// (x − mean)·inv, then times gamma plus beta where given, from value k on.
void scaleRow(float* p, int64_t k, int64_t n, Moments mo, const float* gamma, const float* beta) {
    for (; k < n; ++k) {
        p[k] = (p[k] - mo.mean) * mo.inv;
        if (gamma || beta) p[k] = p[k] * (gamma ? gamma[k] : 1.f) + (beta ? beta[k] : 0.f);
    }
}

// As scaleRow over whole vectors of 16; how many values it did.
__attribute__((target("avx512f"))) int64_t scaleRowAvx512(float* p, int64_t n, Moments mo, const float* gamma, const float* beta) {
    const __m512 mm = _mm512_set1_ps(mo.mean), iv = _mm512_set1_ps(mo.inv), one = _mm512_set1_ps(1.f), zero = _mm512_setzero_ps();
    int64_t k = 0;
    for (; k + 16 <= n; k += 16) {
        __m512 v = _mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(p + k), mm), iv);
        if (gamma || beta) {
            v = _mm512_add_ps(_mm512_mul_ps(v, gamma ? _mm512_loadu_ps(gamma + k) : one), beta ? _mm512_loadu_ps(beta + k) : zero);
        }
        _mm512_storeu_ps(p + k, v);
    }
    return k;
}

// A row of n values normalised in place ((x − mean)/√(var + eps)), then
// scaled by gamma and shifted by beta where given (null when not).
void layerNormRow(float* p, int64_t n, float eps, const float* gamma, const float* beta) {
    if (hasAvx512()) {
        const Moments mo = momentsAvx512(p, n, eps);
        scaleRow(p, scaleRowAvx512(p, n, mo, gamma, beta), n, mo, gamma, beta);
        return;
    }
    const double mean = sumOf(p, n, value) / double(n);
    const double var = sumOf(p, n, SquaredDeviation{mean}) / double(n);
    scaleRow(p, 0, n, momentsOf(mean, var, eps), gamma, beta);
}

// Normalises each contiguous row of n values in place, then scales and shifts it.
void normalizeRows(float* data, int64_t rows, int64_t n, float eps, const float* gamma = nullptr, const float* beta = nullptr) {
    parallelFor(rows, std::max<int64_t>(1, 8192 / std::max<int64_t>(n, 1)), [&](int64_t b, int64_t e) {
        for (int64_t r = b; r < e; ++r) layerNormRow(data + r * n, n, eps, gamma, beta);
    });
}

void opLayerNorm(OpContext& c) {
    Tensor x = asFloat(c.in("x"));
    const std::vector<int64_t> axes = sortedAxes(c, x.rank());
    float eps = float(c.floatArg("epsilon", 1e-5));
    int64_t n = 1;
    for (int64_t a : axes) n *= x.shape[size_t(a)];
    bool trailing = true;
    for (size_t k = 0; k < axes.size(); ++k) trailing = trailing && axes[k] == x.rank() - int64_t(axes.size() - k);
    const Tensor* g = c.optional("gamma");
    const Tensor* b = c.optional("beta");
    Tensor gf = g ? asFloat(*g) : Tensor(), bf = b ? asFloat(*b) : Tensor();
    if ((g && gf.count() != n) || (b && bf.count() != n)) throw ModelError("layer_norm gamma and beta must match the normalised axes");
    Tensor work = Tensor::make(c.outType(), x.shape);
    Tensor moved = trailing ? x : moveAxesLast(x, axes);
    std::copy(moved.f(), moved.f() + x.count(), work.f());
    int64_t rows = n == 0 ? 0 : x.count() / n;
    normalizeRows(work.f(), rows, n, eps, gf.ptr ? gf.f() : nullptr, bf.ptr ? bf.f() : nullptr);
    if (!trailing) {
        // Undo the move: the moved layout has the kept axes first, then the normalised ones.
        std::vector<int64_t> order;
        for (int64_t d = 0; d < x.rank(); ++d) {
            if (!std::binary_search(axes.begin(), axes.end(), d)) order.push_back(d);
        }
        for (int64_t a : axes) order.push_back(a);
        Shape movedShape;
        for (int64_t d : order) movedShape.push_back(x.shape[size_t(d)]);
        std::vector<int64_t> inverse(order.size());
        for (size_t k = 0; k < order.size(); ++k) inverse[size_t(order[k])] = int64_t(k);
        work = transposeTensor(work.reshaped(movedShape), inverse);
    }
    c.outputs.push_back(std::move(work));
}

void channelAffine(OpContext& c, Tensor& out, const Tensor* mean, const Tensor* var, float eps) {
    int64_t n = out.shape[0], ch = out.shape[1];
    int64_t inner = n * ch == 0 ? 0 : out.count() / (n * ch);
    const Tensor* g = c.optional("gamma");
    const Tensor* b = c.optional("beta");
    Tensor gf = g ? asFloat(*g) : Tensor(), bf = b ? asFloat(*b) : Tensor();
    Tensor mf = mean ? asFloat(*mean) : Tensor(), vf = var ? asFloat(*var) : Tensor();
    for (const Tensor* t : {&gf, &bf, &mf, &vf}) {
        if (t->ptr && t->count() != ch) throw ModelError("per-channel parameters must have " + std::to_string(ch) + " values");
    }
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t k = 0; k < ch; ++k) {
            float scale = g ? gf.f()[k] : 1.f, shift = b ? bf.f()[k] : 0.f;
            if (mean) {
                float inv = 1.f / std::sqrt(vf.f()[k] + eps);
                shift -= mf.f()[k] * inv * scale;
                scale *= inv;
            }
            float* p = out.f() + (i * ch + k) * inner;
            for (int64_t j = 0; j < inner; ++j) p[j] = p[j] * scale + shift;
        }
    }
}

void opBatchNorm(OpContext& c) {
    Tensor x = asFloat(c.in("x"));
    if (x.rank() < 2) throw ModelError("batch_norm needs an input of rank 3 to 5");
    Tensor out = Tensor::make(c.outType(), x.shape);
    std::copy(x.f(), x.f() + x.count(), out.f());
    channelAffine(c, out, &c.in("mean"), &c.in("variance"), float(c.floatArg("epsilon", 1e-5)));
    c.outputs.push_back(std::move(out));
}

void opInstanceNorm(OpContext& c) {
    Tensor x = asFloat(c.in("x"));
    if (x.rank() < 3) throw ModelError("instance_norm needs an input of rank 3 or 4");
    Tensor out = Tensor::make(c.outType(), x.shape);
    std::copy(x.f(), x.f() + x.count(), out.f());
    int64_t rows = x.shape[0] * x.shape[1];
    normalizeRows(out.f(), rows, rows == 0 ? 0 : x.count() / rows, float(c.floatArg("epsilon", 1e-5)));
    channelAffine(c, out, nullptr, nullptr, 0);
    c.outputs.push_back(std::move(out));
}

void opL2Norm(OpContext& c) {
    Tensor x = asFloat(c.in("x"));
    if (x.rank() < 3) throw ModelError("l2_norm needs an input of rank 3 or more");
    float eps = float(c.floatArg("epsilon", 1e-6));
    int64_t n = x.shape[x.shape.size() - 1] * x.shape[x.shape.size() - 2] * x.shape[x.shape.size() - 3];
    Tensor out = Tensor::make(c.outType(), x.shape);
    int64_t rows = n == 0 ? 0 : x.count() / n;
    for (int64_t r = 0; r < rows; ++r) {
        const float* p = x.f() + r * n;
        double s = 0;
        for (int64_t k = 0; k < n; ++k) s += double(p[k]) * p[k];
        float inv = float(1.0 / std::sqrt(s + eps));
        for (int64_t k = 0; k < n; ++k) out.f()[r * n + k] = p[k] * inv;
    }
    c.outputs.push_back(std::move(out));
}

void opLocalResponseNorm(OpContext& c) {
    // y = x / (k + alpha/size * sum over a window of `size` channels of x^2)^beta
    Tensor x = asFloat(c.in("x"));
    if (x.rank() < 3) throw ModelError("local_response_norm needs an input of rank 3 or more");
    int64_t size = c.intArg("size", 1);
    float alpha = float(c.floatArg("alpha", 1e-4)), beta = float(c.floatArg("beta", 0.75)), k = float(c.floatArg("k", 1));
    if (size < 1) throw ModelError("local_response_norm size must be positive");
    int64_t n = x.shape[0], ch = x.shape[1], inner = x.count() / std::max<int64_t>(n * ch, 1);
    Tensor out = Tensor::make(c.outType(), x.shape);
    for (int64_t b = 0; b < n; ++b) {
        for (int64_t cc = 0; cc < ch; ++cc) {
            int64_t lo = std::max<int64_t>(0, cc - (size - 1) / 2), hi = std::min<int64_t>(ch - 1, cc + size / 2);
            for (int64_t j = 0; j < inner; ++j) {
                float s = 0;
                for (int64_t q = lo; q <= hi; ++q) {
                    float v = x.f()[(b * ch + q) * inner + j];
                    s += v * v;
                }
                int64_t at = (b * ch + cc) * inner + j;
                out.f()[at] = x.f()[at] / std::pow(k + alpha / float(size) * s, beta);
            }
        }
    }
    c.outputs.push_back(std::move(out));
}

}  // namespace

void addNormKernels(KernelTable& t) {
    t.insert(t.end(), {{"layer_norm", opLayerNorm}, {"batch_norm", opBatchNorm}, {"instance_norm", opInstanceNorm},
                       {"l2_norm", opL2Norm}, {"local_response_norm", opLocalResponseNorm}});
}

}  // namespace platform::ml
