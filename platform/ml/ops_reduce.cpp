// Reductions over listed axes, arg-max/min.
#include <algorithm>
#include <cmath>

#include "platform/ml/op_context.hpp"

namespace platform::ml {

namespace {

enum class Red { Sum, Mean, Max, Min, Prod, SumSquare, L1, L2, LogSum, LogSumExp };

template <Red R> void reduceKernel(OpContext& c) {
    const Tensor& x0 = c.in("x");
    Tensor x = x0.isFloat() ? x0 : x0.convertedTo(ElementType::Float32);
    bool keep = c.boolArg("keep_dims", false);
    const std::vector<int64_t> axes = sortedAxes(c, x.rank());
    Shape os;
    int64_t n = 1;
    for (int64_t d = 0; d < x.rank(); ++d) {
        bool reduced = std::binary_search(axes.begin(), axes.end(), d);
        if (reduced) {
            n *= x.shape[size_t(d)];
            if (keep) os.push_back(1);
        } else {
            os.push_back(x.shape[size_t(d)]);
        }
    }
    Tensor moved = moveAxesLast(x, axes);
    int64_t rows = elementCount(os);
    Tensor out = Tensor::make(isFloatType(c.outType()) ? c.outType() : ElementType::Float32, os);
    const float* in = moved.f();
    parallelFor(rows, std::max<int64_t>(1, 16384 / std::max<int64_t>(n, 1)), [&](int64_t b, int64_t e) {
        for (int64_t r = b; r < e; ++r) {
            const float* p = in + r * n;
            float acc;
            if constexpr (R == Red::Max || R == Red::Min) {
                acc = R == Red::Max ? -INFINITY : INFINITY;
                for (int64_t k = 0; k < n; ++k) acc = R == Red::Max ? std::max(acc, p[k]) : std::min(acc, p[k]);
            } else if constexpr (R == Red::Prod) {
                acc = 1;
                for (int64_t k = 0; k < n; ++k) acc *= p[k];
            } else if constexpr (R == Red::LogSumExp) {
                float m = -INFINITY;
                for (int64_t k = 0; k < n; ++k) m = std::max(m, p[k]);
                float s = 0;
                for (int64_t k = 0; k < n; ++k) s += std::exp(p[k] - m);
                acc = std::isinf(m) ? m : m + std::log(s);
            } else {
                acc = 0;
                for (int64_t k = 0; k < n; ++k) {
                    float v = p[k];
                    if constexpr (R == Red::SumSquare || R == Red::L2) v = v * v;
                    if constexpr (R == Red::L1) v = std::fabs(v);
                    acc += v;
                }
                if constexpr (R == Red::Mean) acc /= float(n);
                if constexpr (R == Red::L2) acc = std::sqrt(acc);
                if constexpr (R == Red::LogSum) acc = std::log(acc);
            }
            out.f()[r] = acc;
        }
    });
    c.outputs.push_back(out.convertedTo(c.outType()));
}

template <bool IsMax> void argKernel(OpContext& c) {
    const Tensor& x0 = c.in("x");
    Tensor x = x0.isFloat() ? x0 : x0.convertedTo(ElementType::Float32);
    int64_t axis = normalizeAxis(c.intArg("axis", -1), x.rank());
    bool keep = c.boolArg("keep_dims", false);
    int64_t outer = axesProduct(x.shape, 0, axis), inner = axesProduct(x.shape, axis + 1, x.rank()), n = x.shape[size_t(axis)];
    Shape os = x.shape;
    if (keep) {
        os[size_t(axis)] = 1;
    } else {
        os.erase(os.begin() + axis);
    }
    Tensor out = Tensor::make(ElementType::Int32, os);
    for (int64_t o = 0; o < outer; ++o) {
        for (int64_t i = 0; i < inner; ++i) {
            const float* p = x.f() + o * n * inner + i;
            int64_t best = 0;
            for (int64_t k = 1; k < n; ++k) {
                float v = p[k * inner], bv = p[best * inner];
                if (IsMax ? v > bv : v < bv) best = k;  // first index wins ties
            }
            out.i()[o * inner + i] = int32_t(best);
        }
    }
    c.outputs.push_back(out.convertedTo(c.outType()));
}

}  // namespace

void addReduceKernels(KernelTable& t) {
    t.insert(t.end(), {
        {"reduce_sum", reduceKernel<Red::Sum>}, {"reduce_mean", reduceKernel<Red::Mean>},
        {"reduce_max", reduceKernel<Red::Max>}, {"reduce_min", reduceKernel<Red::Min>},
        {"reduce_prod", reduceKernel<Red::Prod>}, {"reduce_sum_square", reduceKernel<Red::SumSquare>},
        {"reduce_l1_norm", reduceKernel<Red::L1>}, {"reduce_l2_norm", reduceKernel<Red::L2>},
        {"reduce_log_sum", reduceKernel<Red::LogSum>}, {"reduce_log_sum_exp", reduceKernel<Red::LogSumExp>},
        {"reduce_argmax", argKernel<true>}, {"reduce_argmin", argKernel<false>},
    });
}

}  // namespace platform::ml
