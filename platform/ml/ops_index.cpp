// Indexing, selection and generation ops.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "platform/ml/float16.hpp"
#include "platform/ml/op_context.hpp"
#include "platform/ml/packed_weight.hpp"

namespace platform::ml {

namespace {

// Copies element `from` of src into element `to` of dst (same storage kind).
inline void copyElement(const Tensor& src, int64_t from, Tensor& dst, int64_t to) {
    if (src.isFloat()) {
        dst.f()[to] = src.f()[from];
    } else {
        dst.i()[to] = src.i()[from];
    }
}

int64_t checkIndex(int64_t i, int64_t dim) {
    // Negative indices wrap in every opset (a superset of the newer rule).
    int64_t k = i < 0 ? i + dim : i;
    if (k < 0 || k >= dim) {
        throw ModelError("index " + std::to_string(i) + " is out of range for a dimension of " + std::to_string(dim));
    }
    return k;
}

void opGather(OpContext& c) {
    const Tensor& given = c.in("x");
    int64_t axis = normalizeAxis(c.intArg("axis", 0), given.rank());
    // A packed table gives the rows taken along its first axis, decoded; along another, it is decoded whole.
    const Tensor x = given.packed && axis != 0 ? expandPacked(*given.packed, given.type) : given;
    Tensor idx = c.in("indices");
    int64_t batchDims = c.intArg("batch_dims", 0);
    if (batchDims < 0) batchDims += idx.rank();
    if (batchDims < 0 || batchDims > axis || batchDims > idx.rank()) throw ModelError("gather batch_dims out of range");
    for (int64_t d = 0; d < batchDims; ++d) {
        if (x.shape[size_t(d)] != idx.shape[size_t(d)]) throw ModelError("gather batch dims of x and indices differ");
    }
    Shape os(x.shape.begin(), x.shape.begin() + axis);
    os.insert(os.end(), idx.shape.begin() + batchDims, idx.shape.end());
    os.insert(os.end(), x.shape.begin() + axis + 1, x.shape.end());
    int64_t batch = axesProduct(x.shape, 0, batchDims), outerPerBatch = axesProduct(x.shape, batchDims, axis),
            inner = axesProduct(x.shape, axis + 1, x.rank());
    int64_t dim = x.shape[size_t(axis)];
    int64_t nIdx = batch == 0 ? 0 : idx.count() / batch;
    Tensor out = Tensor::make(x.type, os);
    auto ids = idx.toInts();
    int64_t at = 0;
    for (int64_t b = 0; b < batch; ++b) {
        for (int64_t o = 0; o < outerPerBatch; ++o) {
            for (int64_t j = 0; j < nIdx; ++j) {
                int64_t k = checkIndex(ids[size_t(b * nIdx + j)], dim);
                int64_t src = ((b * outerPerBatch + o) * dim + k) * inner;
                if (x.packed) {
                    x.packed->decodeRows(k, k + 1, out.f() + at);
                } else if (x.half) {
                    convertHalfToFloat(x.h() + src, out.f() + at, size_t(inner));  // the rows taken, widened
                } else if (x.isFloat()) {
                    std::memcpy(out.f() + at, x.f() + src, size_t(inner) * 4);
                } else {
                    std::memcpy(out.i() + at, x.i() + src, size_t(inner) * 4);
                }
                at += inner;
            }
        }
    }
    // fp16 values taken as stored are fp16 values already.
    c.outputsRounded = (x.half || (x.packed && x.packed->roundsToHalf)) && c.outType() == ElementType::Float16;
    c.outputs.push_back(out.convertedTo(c.outType()));
}

void opGatherAlongAxis(OpContext& c) {
    const Tensor& x = c.in("x");
    Tensor idx = c.in("indices");
    int64_t axis = normalizeAxis(c.intArg("axis", 0), x.rank());
    if (idx.rank() != x.rank()) throw ModelError("gather_along_axis indices must have the rank of x");
    for (int64_t d = 0; d < x.rank(); ++d) {
        if (d != axis && idx.shape[size_t(d)] != x.shape[size_t(d)]) throw ModelError("gather_along_axis shapes differ off the axis");
    }
    int64_t outer = axesProduct(x.shape, 0, axis), inner = axesProduct(x.shape, axis + 1, x.rank());
    int64_t dim = x.shape[size_t(axis)], n = idx.shape[size_t(axis)];
    Tensor out = Tensor::make(x.type, idx.shape);
    auto ids = idx.toInts();
    for (int64_t o = 0; o < outer; ++o) {
        for (int64_t j = 0; j < n; ++j) {
            for (int64_t i = 0; i < inner; ++i) {
                int64_t at = (o * n + j) * inner + i;
                int64_t k = checkIndex(ids[size_t(at)], dim);
                copyElement(x, (o * dim + k) * inner + i, out, at);
            }
        }
    }
    c.outputs.push_back(out.convertedTo(c.outType()));
}

void opGatherNd(OpContext& c) {
    const Tensor& x = c.in("x");
    Tensor idx = c.in("indices");
    int64_t batchDims = c.intArg("batch_dims", 0);
    if (idx.rank() < 1) throw ModelError("gather_nd indices need rank >= 1");
    int64_t k = idx.shape.back();
    if (batchDims < 0 || batchDims + k > x.rank()) throw ModelError("gather_nd index depth exceeds the rank of x");
    Shape os(idx.shape.begin(), idx.shape.end() - 1);
    os.insert(os.end(), x.shape.begin() + batchDims + k, x.shape.end());
    int64_t batch = axesProduct(x.shape, 0, batchDims), inner = axesProduct(x.shape, batchDims + k, x.rank());
    int64_t perBatchX = x.count() / std::max<int64_t>(batch, 1);
    int64_t tuples = idx.count() / std::max<int64_t>(k, 1);
    int64_t perBatchIdx = tuples / std::max<int64_t>(batch, 1);
    Tensor out = Tensor::make(x.type, os);
    auto ids = idx.toInts();
    for (int64_t t = 0; t < tuples; ++t) {
        int64_t b = t / std::max<int64_t>(perBatchIdx, 1);
        int64_t off = 0;
        for (int64_t q = 0; q < k; ++q) {
            int64_t dim = x.shape[size_t(batchDims + q)];
            off = off * dim + checkIndex(ids[size_t(t * k + q)], dim);
        }
        int64_t src = b * perBatchX + off * inner;
        for (int64_t i = 0; i < inner; ++i) copyElement(x, src + i, out, t * inner + i);
    }
    c.outputs.push_back(out.convertedTo(c.outType()));
}

float combine(const std::string& mode, float old, float upd) {
    if (mode == "update") return upd;
    if (mode == "add") return old + upd;
    if (mode == "sub") return old - upd;
    if (mode == "mul") return old * upd;
    if (mode == "div") return old / upd;
    if (mode == "max") return std::max(old, upd);
    if (mode == "min") return std::min(old, upd);
    throw ModelError("unknown scatter mode '" + mode + "'");
}

void opScatter(OpContext& c) {
    Tensor data = c.in("data").convertedTo(ElementType::Float32);
    Tensor idx = c.in("indices");
    Tensor upd = c.in("updates").convertedTo(ElementType::Float32);
    std::string mode = c.stringArg("mode", "update");
    int64_t axis = normalizeAxis(c.intArg("axis", 0), data.rank());
    Tensor out = Tensor::make(ElementType::Float32, data.shape);
    std::memcpy(out.f(), data.f(), size_t(data.count()) * 4);
    auto ids = idx.toInts();
    int64_t outer = axesProduct(data.shape, 0, axis), inner = axesProduct(data.shape, axis + 1, data.rank());
    int64_t dim = data.shape[size_t(axis)];
    if (c.op() == "scatter") {
        // updates shape = data.shape[:axis] + indices.shape + data.shape[axis+1:]
        int64_t n = idx.count();
        if (upd.count() != outer * n * inner) throw ModelError("scatter updates do not fit the indices");
        for (int64_t o = 0; o < outer; ++o) {
            for (int64_t j = 0; j < n; ++j) {
                int64_t k = checkIndex(ids[size_t(j)], dim);
                for (int64_t i = 0; i < inner; ++i) {
                    float& dst = out.f()[(o * dim + k) * inner + i];
                    dst = combine(mode, dst, upd.f()[(o * n + j) * inner + i]);
                }
            }
        }
    } else {  // scatter_along_axis: indices and updates share a shape
        if (idx.shape != upd.shape || idx.rank() != data.rank()) throw ModelError("scatter_along_axis indices and updates must match");
        int64_t n = idx.shape[size_t(axis)];
        for (int64_t o = 0; o < outer; ++o) {
            for (int64_t j = 0; j < n; ++j) {
                for (int64_t i = 0; i < inner; ++i) {
                    int64_t at = (o * n + j) * inner + i;
                    int64_t k = checkIndex(ids[size_t(at)], dim);
                    float& dst = out.f()[(o * dim + k) * inner + i];
                    dst = combine(mode, dst, upd.f()[at]);
                }
            }
        }
    }
    c.outputs.push_back(out.convertedTo(c.outType()));
}

void opScatterNd(OpContext& c) {
    Tensor data = c.in("data").convertedTo(ElementType::Float32);
    Tensor idx = c.in("indices");
    Tensor upd = c.in("updates").convertedTo(ElementType::Float32);
    std::string mode = c.stringArg("mode", "update");
    if (idx.rank() < 1) throw ModelError("scatter_nd indices need rank >= 1");
    int64_t k = idx.shape.back();
    if (k > data.rank()) throw ModelError("scatter_nd index depth exceeds the rank of data");
    int64_t inner = axesProduct(data.shape, k, data.rank());
    int64_t tuples = idx.count() / std::max<int64_t>(k, 1);
    if (upd.count() != tuples * inner) throw ModelError("scatter_nd updates do not fit the indices");
    Tensor out = Tensor::make(ElementType::Float32, data.shape);
    std::memcpy(out.f(), data.f(), size_t(data.count()) * 4);
    auto ids = idx.toInts();
    for (int64_t t = 0; t < tuples; ++t) {
        int64_t off = 0;
        for (int64_t q = 0; q < k; ++q) {
            int64_t dim = data.shape[size_t(q)];
            off = off * dim + checkIndex(ids[size_t(t * k + q)], dim);
        }
        for (int64_t i = 0; i < inner; ++i) {
            float& dst = out.f()[off * inner + i];
            dst = combine(mode, dst, upd.f()[t * inner + i]);
        }
    }
    c.outputs.push_back(out.convertedTo(c.outType()));
}

void opFill(OpContext& c) {
    auto shape = c.intsArg("shape");
    for (int64_t d : shape) {
        if (d < 0) throw ModelError("fill shape has a negative dimension");
    }
    double v = c.floatArg("value", 0);
    Tensor out = Tensor::make(c.outType(), shape);
    if (out.isFloat()) {
        std::fill(out.f(), out.f() + out.count(), float(v));
    } else {
        std::fill(out.i(), out.i() + out.count(), int32_t(v));
    }
    c.outputs.push_back(out.convertedTo(c.outType()));
}

void opRange1d(OpContext& c) {
    double start = c.floatArg("start", 0), end = c.floatArg("end", 0), step = c.floatArg("step", 1);
    if (step == 0) throw ModelError("range_1d step is 0");
    double len = std::ceil((end - start) / step);
    if (!(len < 1e9)) throw ModelError("range_1d would be too long");
    int64_t n = std::max<int64_t>(0, int64_t(len));
    Tensor out = Tensor::make(c.outType(), {n});
    for (int64_t k = 0; k < n; ++k) {
        double v = start + double(k) * step;
        if (out.isFloat()) {
            out.f()[k] = float(v);
        } else {
            out.i()[k] = int32_t(v);
        }
    }
    c.outputs.push_back(out.convertedTo(c.outType()));
}

void opBandPart(OpContext& c) {
    const Tensor& x = c.in("x");
    int64_t lower = c.intArg("lower", -1), upper = c.intArg("upper", -1);
    if (x.rank() < 2) throw ModelError("band_part needs rank >= 2");
    int64_t m = x.shape[x.shape.size() - 2], n = x.shape.back();
    Tensor out = Tensor::make(x.type, x.shape);
    int64_t total = x.count();
    for (int64_t k = 0; k < total; ++k) {
        int64_t col = k % n, row = (k / n) % m;
        bool keep = (lower < 0 || row - col <= lower) && (upper < 0 || col - row <= upper);
        if (x.isFloat()) {
            out.f()[k] = keep ? x.f()[k] : 0.f;
        } else {
            out.i()[k] = keep ? x.i()[k] : 0;
        }
    }
    c.outputs.push_back(out.convertedTo(c.outType()));
}

void opCumsum(OpContext& c) {
    Tensor x = c.in("x");
    bool isFloat = x.isFloat();
    int64_t axis = normalizeAxis(c.intArg("axis", 0), x.rank());
    bool exclusive = c.boolArg("exclusive", false), reverse = c.boolArg("reverse", false);
    int64_t outer = axesProduct(x.shape, 0, axis), inner = axesProduct(x.shape, axis + 1, x.rank()), n = x.shape[size_t(axis)];
    Tensor out = Tensor::make(x.type, x.shape);
    for (int64_t o = 0; o < outer; ++o) {
        for (int64_t i = 0; i < inner; ++i) {
            double acc = 0;
            for (int64_t q = 0; q < n; ++q) {
                int64_t j = reverse ? n - 1 - q : q;
                int64_t at = (o * n + j) * inner + i;
                double v = x.at(at);
                double result = exclusive ? acc : acc + v;
                acc += v;
                if (isFloat) {
                    out.f()[at] = float(result);
                } else {
                    out.i()[at] = wrappedInt32(result);
                }
            }
        }
    }
    c.outputs.push_back(out.convertedTo(c.outType()));
}

// Indices along axis ordered by value (stable, so ties keep index order).
void sortAlong(const Tensor& x0, int64_t axis, bool ascending, int64_t k, Tensor* values, Tensor& indices) {
    Tensor x = x0.isFloat() ? x0 : x0.convertedTo(ElementType::Float32);
    int64_t outer = axesProduct(x.shape, 0, axis), inner = axesProduct(x.shape, axis + 1, x.rank()), n = x.shape[size_t(axis)];
    std::vector<int64_t> order(static_cast<size_t>(n));
    for (int64_t o = 0; o < outer; ++o) {
        for (int64_t i = 0; i < inner; ++i) {
            const float* p = x.f() + o * n * inner + i;
            std::iota(order.begin(), order.end(), 0);
            auto less = [&](int64_t a, int64_t b) {
                float va = p[a * inner], vb = p[b * inner];
                // NaN sorts as the largest value.
                if (std::isnan(va) || std::isnan(vb)) return ascending ? (!std::isnan(va) && std::isnan(vb)) : (std::isnan(va) && !std::isnan(vb));
                return ascending ? va < vb : va > vb;
            };
            std::stable_sort(order.begin(), order.end(), less);
            for (int64_t q = 0; q < k; ++q) {
                int64_t at = (o * k + q) * inner + i;
                indices.i()[at] = int32_t(order[size_t(q)]);
                if (values) values->f()[at] = p[order[size_t(q)] * inner];
            }
        }
    }
}

void opTopk(OpContext& c) {
    const Tensor& x = c.in("x");
    int64_t axis = normalizeAxis(c.intArg("axis", -1), x.rank());
    int64_t k = c.intArg("k", 1);
    int64_t n = x.shape[size_t(axis)];
    if (k < 0) k += n + 1;  // -1 keeps all
    if (k < 0 || k > n) throw ModelError("topk k=" + std::to_string(k) + " exceeds the axis length " + std::to_string(n));
    bool ascending = c.boolArg("ascending", false);
    Shape os = x.shape;
    os[size_t(axis)] = k;
    Tensor values = Tensor::make(ElementType::Float32, os);
    Tensor indices = Tensor::make(ElementType::Int32, os);
    sortAlong(x, axis, ascending, k, &values, indices);
    c.outputs.push_back(values.convertedTo(c.outType(0)));
    if (c.resultCount() > 1) c.outputs.push_back(indices.convertedTo(c.outType(1)));
}

void opArgsort(OpContext& c) {
    const Tensor& x = c.in("x");
    int64_t axis = normalizeAxis(c.intArg("axis", -1), x.rank());
    Tensor indices = Tensor::make(ElementType::Int32, x.shape);
    sortAlong(x, axis, c.boolArg("ascending", false), x.shape[size_t(axis)], nullptr, indices);
    c.outputs.push_back(indices.convertedTo(c.outType()));
}

void opOneHot(OpContext& c) {
    Tensor idx = c.in("indices");
    int64_t depth = c.intArg("one_hot_vector_size", -1);
    if (depth < 0) throw ModelError("one_hot needs one_hot_vector_size");
    int64_t axis = normalizeAxis(c.intArg("axis", -1), idx.rank() + 1);
    double on = c.floatArg("on_value", 1), off = c.floatArg("off_value", 0);
    Shape os = idx.shape;
    os.insert(os.begin() + axis, depth);
    int64_t outer = axesProduct(idx.shape, 0, axis), inner = axesProduct(idx.shape, axis, idx.rank());
    Tensor out = Tensor::make(ElementType::Float32, os);
    auto ids = idx.toInts();
    for (int64_t o = 0; o < outer; ++o) {
        for (int64_t q = 0; q < depth; ++q) {
            for (int64_t i = 0; i < inner; ++i) {
                int64_t v = ids[size_t(o * inner + i)];
                if (v < 0) v += depth;
                out.f()[(o * depth + q) * inner + i] = float(v == q ? on : off);
            }
        }
    }
    c.outputs.push_back(out.convertedTo(c.outType()));
}

void opNonZero(OpContext& c) {
    const Tensor& x = c.in("x");
    std::vector<int64_t> hits;
    for (int64_t k = 0; k < x.count(); ++k) {
        if (x.at(k) != 0) hits.push_back(k);
    }
    int64_t r = x.rank();
    Tensor out = Tensor::make(ElementType::Int32, {int64_t(hits.size()), r});
    for (size_t h = 0; h < hits.size(); ++h) {
        int64_t rem = hits[h];
        for (int64_t d = r; d-- > 0;) {
            out.i()[int64_t(h) * r + d] = int32_t(rem % x.shape[size_t(d)]);
            rem /= x.shape[size_t(d)];
        }
    }
    c.outputs.push_back(out.convertedTo(c.outType()));
}

}  // namespace

void addIndexKernels(KernelTable& t) {
    t.insert(t.end(), {
        {"gather", opGather}, {"gather_along_axis", opGatherAlongAxis}, {"gather_nd", opGatherNd},
        {"scatter", opScatter}, {"scatter_along_axis", opScatter}, {"scatter_nd", opScatterNd},
        {"fill", opFill}, {"range_1d", opRange1d}, {"band_part", opBandPart}, {"cumsum", opCumsum},
        {"topk", opTopk}, {"argsort", opArgsort}, {"one_hot", opOneHot}, {"non_zero", opNonZero},
    });
}

}  // namespace platform::ml
