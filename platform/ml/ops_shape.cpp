// Shape manipulation: reshape, transpose, slicing, joining, padding.
#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/ml/float16.hpp"
#include "platform/ml/op_context.hpp"

namespace platform::ml {

namespace {

// Copies a strided window of src into a new packed tensor of the given shape.
Tensor strided(const Tensor& src, int64_t offset, const Shape& shape, const std::vector<int64_t>& strides,
               ElementType type) {
    Tensor out = Tensor::make(type, shape);
    if (src.isString()) throw ModelError("text tensors cannot be sliced");
    if (src.isFloat()) {
        gatherStrided(src.f(), offset, shape, strides, out.f());
    } else {
        gatherStrided(src.i(), offset, shape, strides, out.i());
    }
    return out;
}

}  // namespace

Tensor transposeTensor(const Tensor& x, const std::vector<int64_t>& perm) {
    if (int64_t(perm.size()) != x.rank()) throw ModelError("perm length differs from the rank");
    auto st = packedStrides(x.shape);
    Shape os(perm.size());
    std::vector<int64_t> ost(perm.size());
    std::vector<bool> seen(perm.size(), false);
    for (size_t k = 0; k < perm.size(); ++k) {
        int64_t p = normalizeAxis(perm[k], x.rank());
        if (seen[size_t(p)]) throw ModelError("perm repeats an axis");
        seen[size_t(p)] = true;
        os[k] = x.shape[size_t(p)];
        ost[k] = st[size_t(p)];
    }
    return strided(x, 0, os, ost, x.type);
}

Tensor moveAxesLast(const Tensor& x, const std::vector<int64_t>& axes) {
    std::vector<int64_t> perm;
    std::vector<bool> moved(size_t(x.rank()), false);
    for (int64_t a : axes) moved[size_t(a)] = true;
    for (int64_t d = 0; d < x.rank(); ++d) {
        if (!moved[size_t(d)]) perm.push_back(d);
    }
    for (int64_t a : axes) perm.push_back(a);
    bool identity = true;
    for (size_t k = 0; k < perm.size(); ++k) identity = identity && perm[k] == int64_t(k);
    return identity ? x : transposeTensor(x, perm);
}

namespace {

void opReshape(OpContext& c) {
    const Tensor& x = c.in("x");
    auto want = c.intsArg("shape");
    Shape os(want.size());
    int64_t inferAt = -1, known = 1;
    int64_t r = x.rank(), n = int64_t(want.size());
    for (int64_t k = 0; k < n; ++k) {
        int64_t v = want[size_t(k)];
        if (v == 0) {
            if (c.opset >= 17) {
                int64_t j = r - (n - k);  // zeros copy x's dims counted from the right
                v = j >= 0 ? x.shape[size_t(j)] : 1;
            } else {
                if (n != r) throw ModelError("reshape with 0 needs a shape of the input's rank");
                v = x.shape[size_t(k)];
            }
        }
        if (v == -1) {
            if (inferAt >= 0) throw ModelError("reshape shape has more than one -1");
            inferAt = k;
            continue;
        }
        if (v < 0) throw ModelError("reshape shape has a negative entry");
        os[size_t(k)] = v;
        if (__builtin_mul_overflow(known, v, &known)) throw ModelError("reshape shape is too large");
    }
    if (inferAt >= 0) {
        if (known == 0 || x.count() % known != 0) throw ModelError("reshape cannot infer the -1 dimension");
        os[size_t(inferAt)] = x.count() / known;
    }
    if (elementCount(os) != x.count()) {
        throw ModelError("cannot reshape " + shapeText(x.shape) + " to " + shapeText(os));
    }
    c.outputs.push_back(x.reshaped(os));
    c.outputsAreViews = true;
}

void opTranspose(OpContext& c) { c.outputs.push_back(transposeTensor(c.in("x"), c.intsArg("perm"))); }

void opExpandDims(OpContext& c) {
    const Tensor& x = c.in("x");
    auto axes = c.intsArg("axes");
    int64_t outRank = x.rank() + int64_t(axes.size());
    std::vector<int64_t> norm;
    for (int64_t a : axes) norm.push_back(normalizeAxis(a, outRank));
    std::sort(norm.begin(), norm.end());
    if (std::adjacent_find(norm.begin(), norm.end()) != norm.end()) throw ModelError("expand_dims repeats an axis");
    Shape os;
    size_t src = 0, ai = 0;
    for (int64_t d = 0; d < outRank; ++d) {
        if (ai < norm.size() && norm[ai] == d) {
            os.push_back(1);
            ++ai;
        } else {
            os.push_back(x.shape[src++]);
        }
    }
    c.outputs.push_back(x.reshaped(os));
    c.outputsAreViews = true;
}

void opSqueeze(OpContext& c) {
    const Tensor& x = c.in("x");
    std::vector<bool> drop(size_t(x.rank()), false);
    if (c.has("axes")) {
        for (int64_t a : c.intsArg("axes")) {
            int64_t d = normalizeAxis(a, x.rank());
            if (x.shape[size_t(d)] == 1) drop[size_t(d)] = true;
        }
    } else {
        for (size_t d = 0; d < drop.size(); ++d) drop[d] = x.shape[d] == 1;
    }
    Shape os;
    for (size_t d = 0; d < drop.size(); ++d) {
        if (!drop[d]) os.push_back(x.shape[d]);
    }
    c.outputs.push_back(x.reshaped(os));
    c.outputsAreViews = true;
}

void opIdentity(OpContext& c) {
    c.outputs.push_back(c.in("x"));
    c.outputsAreViews = true;
}

void opShape(OpContext& c) { c.outputs.push_back(Tensor::fromInts(c.in("x").shape, c.outType())); }

template <class T>
void concatInto(const std::vector<Tensor>& vs, int64_t axis, bool interleave, T* out, const Shape& os,
                T* (*data)(const Tensor&)) {
    int64_t outer = axesProduct(os, 0, axis), inner = axesProduct(os, axis + 1, int64_t(os.size()));
    int64_t outRow = os[size_t(axis)] * inner;
    if (interleave) {
        int64_t n = int64_t(vs.size()), len = vs[0].shape[size_t(axis)];
        for (int64_t o = 0; o < outer; ++o) {
            for (int64_t i = 0; i < len; ++i) {
                for (int64_t v = 0; v < n; ++v) {
                    const T* src = data(vs[size_t(v)]) + (o * len + i) * inner;
                    std::copy(src, src + inner, out + o * outRow + (i * n + v) * inner);
                }
            }
        }
        return;
    }
    // The pieces tile the result in order; a large result (a grown key or value
    // cache) is copied by all workers.
    struct Piece {
        const T* src;
        int64_t start, length;  // in the result
    };
    std::vector<Piece> pieces;
    pieces.reserve(size_t(outer) * vs.size());
    int64_t start = 0;
    for (int64_t o = 0; o < outer; ++o) {
        for (const auto& v : vs) {
            int64_t row = v.shape[size_t(axis)] * inner;
            if (row > 0) pieces.push_back({data(v) + o * row, start, row});
            start += row;
        }
    }
    parallelFor(start, int64_t(1) << 15, [&](int64_t b, int64_t e) {
        auto it = std::upper_bound(pieces.begin(), pieces.end(), b, [](int64_t at, const Piece& p) { return at < p.start; }) - 1;
        for (; b < e; ++it) {
            int64_t from = b - it->start, n = std::min(e - b, it->length - from);
            std::copy(it->src + from, it->src + from + n, out + b);
            b += n;
        }
    });
}

// The shape of the joined values along `axis` (normalised in place), checked.
Shape concatShape(const std::vector<Tensor>& vs, int64_t& axis, bool interleave) {
    if (vs.empty()) throw ModelError("concat needs at least one value");
    int64_t rank = vs[0].rank();
    axis = normalizeAxis(axis, rank);
    Shape os = vs[0].shape;
    os[size_t(axis)] = 0;
    for (const auto& v : vs) {
        if (v.rank() != rank) throw ModelError("concat values differ in rank");
        for (int64_t d = 0; d < rank; ++d) {
            if (d != axis && v.shape[size_t(d)] != os[size_t(d)]) {
                throw ModelError("concat values " + shapeText(vs[0].shape) + " and " + shapeText(v.shape) + " differ off the axis");
            }
        }
        if (interleave && v.shape != vs[0].shape) throw ModelError("interleaved concat needs equal shapes");
        os[size_t(axis)] += v.shape[size_t(axis)];
    }
    return os;
}

Tensor concatTensors(std::vector<Tensor> vs, int64_t axis, bool interleave, ElementType type) {
    const Shape os = concatShape(vs, axis, interleave);
    for (auto& v : vs) v = v.convertedTo(type);
    Tensor out = Tensor::make(type, os);
    if (isFloatType(type)) {
        concatInto<float>(vs, axis, interleave, out.f(), os, [](const Tensor& t) { return t.f(); });
    } else {
        concatInto<int32_t>(vs, axis, interleave, out.i(), os, [](const Tensor& t) { return t.i(); });
    }
    return out;
}

}  // namespace

Tensor halfStored(const Tensor& v) {
    if (v.half) return v;
    Tensor narrow = Tensor::make(ElementType::Float16, v.shape);
    narrow.half = true;
    const Tensor wide = v.isFloat() ? v : v.convertedTo(ElementType::Float32);  // floats are held as fp32
    convertFloatToHalf(wide.f(), static_cast<uint16_t*>(narrow.ptr), size_t(wide.count()));
    return narrow;
}

// fp16 storage for a result only attention reads (a key or value cache grown by
// one step): the cache passed in is copied as stored, the new rows narrowed.
Tensor concatHalf(std::vector<Tensor> vs, int64_t axis, bool interleave) {
    for (auto& v : vs) v = halfStored(v);
    const Shape os = concatShape(vs, axis, interleave);
    Tensor out = Tensor::make(ElementType::Float16, os);
    out.half = true;
    concatInto<uint16_t>(vs, axis, interleave, static_cast<uint16_t*>(out.ptr), os,
                         [](const Tensor& t) { return static_cast<uint16_t*>(t.ptr); });
    return out;
}

namespace {

void opConcat(OpContext& c) {
    if (c.hints().halfOutput && c.outType() == ElementType::Float16) {
        c.outputs.push_back(concatHalf(c.list("values"), c.intArg("axis", 0), c.boolArg("interleave", false)));
        return;
    }
    c.outputs.push_back(concatTensors(c.list("values"), c.intArg("axis", 0), c.boolArg("interleave", false), c.outType()));
}

void opStack(OpContext& c) {
    auto vs = c.list("values");
    if (vs.empty()) throw ModelError("stack needs at least one value");
    int64_t axis = normalizeAxis(c.intArg("axis", 0), vs[0].rank() + 1);
    const Shape first = vs[0].shape;
    for (auto& v : vs) {
        if (v.shape != first) throw ModelError("stack values differ in shape");
        Shape s = v.shape;
        s.insert(s.begin() + axis, 1);
        v = v.reshaped(s);
    }
    c.outputs.push_back(concatTensors(vs, axis, false, c.outType()));
}

void opSplit(OpContext& c) {
    const Tensor& x = c.in("x");
    int64_t axis = normalizeAxis(c.intArg("axis", 0), x.rank());
    int64_t dim = x.shape[size_t(axis)];
    std::vector<int64_t> sizes = c.intsArg("split_sizes");
    if (sizes.empty()) {
        int64_t n = c.intArg("num_splits", int64_t(c.resultCount()));
        if (n <= 0 || dim % n != 0) throw ModelError("split cannot divide dimension " + std::to_string(dim) + " evenly");
        sizes.assign(size_t(n), dim / n);
    }
    if (std::accumulate(sizes.begin(), sizes.end(), int64_t(0)) != dim) throw ModelError("split sizes do not add up to the dimension");
    if (sizes.size() != c.resultCount()) throw ModelError("split gives a different number of results than declared");
    auto st = packedStrides(x.shape);
    int64_t at = 0;
    for (size_t k = 0; k < sizes.size(); ++k) {
        Shape os = x.shape;
        os[size_t(axis)] = sizes[k];
        c.outputs.push_back(strided(x, at * st[size_t(axis)], os, st, c.outType(k)));
        at += sizes[k];
    }
}

struct SliceSpec {
    Shape shape;       // before squeezing
    std::vector<int64_t> start, step;
    std::vector<bool> squeeze;
};

SliceSpec sliceSpec(OpContext& c, const Tensor& x) {
    int64_t r = x.rank();
    auto begin = c.intsArg("begin"), end = c.intsArg("end"), stride = c.intsArg("stride");
    auto flags = [&](const char* name) {
        auto v = c.intsArg(name);
        std::vector<bool> f(size_t(r), false);
        if (!v.empty() && int64_t(v.size()) != r) throw ModelError(std::string(name) + " length differs from the rank");
        for (size_t k = 0; k < v.size(); ++k) f[k] = v[k] != 0;
        return f;
    };
    auto bm = flags("begin_mask"), em = flags("end_mask"), sm = flags("squeeze_mask");
    if (int64_t(begin.size()) != r || int64_t(end.size()) != r) throw ModelError("begin and end must have one entry per dimension");
    if (stride.empty()) stride.assign(size_t(r), 1);
    if (int64_t(stride.size()) != r) throw ModelError("stride must have one entry per dimension");
    SliceSpec s;
    for (int64_t d = 0; d < r; ++d) {
        size_t k = size_t(d);
        int64_t dim = x.shape[k], st = stride[k];
        if (st == 0) throw ModelError("slice stride 0");
        if (sm[k]) {
            int64_t b = begin[k] < 0 ? begin[k] + dim : begin[k];
            if (b < 0 || b >= dim) throw ModelError("squeezed slice index out of range");
            s.start.push_back(b);
            s.step.push_back(1);
            s.shape.push_back(1);
            s.squeeze.push_back(true);
            continue;
        }
        int64_t b, e;
        if (st > 0) {
            b = bm[k] ? 0 : (begin[k] < 0 ? begin[k] + dim : begin[k]);
            e = em[k] ? dim : (end[k] < 0 ? end[k] + dim : end[k]);
            b = std::clamp<int64_t>(b, 0, dim);
            e = std::clamp<int64_t>(e, 0, dim);
        } else {
            b = bm[k] ? dim - 1 : (begin[k] < 0 ? begin[k] + dim : begin[k]);
            e = em[k] ? -1 : (end[k] < 0 ? end[k] + dim : end[k]);
            b = std::clamp<int64_t>(b, -1, dim - 1);
            e = std::clamp<int64_t>(e, -1, dim - 1);
        }
        int64_t n = st > 0 ? (e > b ? (e - b + st - 1) / st : 0) : (b > e ? (b - e + (-st) - 1) / (-st) : 0);
        s.start.push_back(n > 0 ? b : 0);
        s.step.push_back(st);
        s.shape.push_back(n);
        s.squeeze.push_back(false);
    }
    return s;
}

Shape squeezed(const SliceSpec& s) {
    Shape os;
    for (size_t k = 0; k < s.shape.size(); ++k) {
        if (!s.squeeze[k]) os.push_back(s.shape[k]);
    }
    return os;
}

void opSliceByIndex(OpContext& c) {
    const Tensor& x = c.in("x");
    SliceSpec s = sliceSpec(c, x);
    auto st = packedStrides(x.shape);
    int64_t offset = 0;
    std::vector<int64_t> strides(st.size());
    for (size_t k = 0; k < st.size(); ++k) {
        offset += s.start[k] * st[k];
        strides[k] = st[k] * s.step[k];
    }
    // A window that is one packed block (a layer's channels of a stacked
    // cache) is the same memory under another shape.
    const auto window = packedStrides(s.shape);
    bool block = x.ptr && !x.isString() && x.type == c.outType();
    for (size_t k = 0; k < st.size() && block; ++k) block = s.shape[k] <= 1 || strides[k] == window[k];
    if (block) {
        Tensor view = x;
        view.ptr = static_cast<char*>(x.ptr) + offset * (x.half ? 2 : 4);
        view.shape = squeezed(s);
        c.outputsAreViews = true;
        c.outputs.push_back(std::move(view));
        return;
    }
    Tensor out = strided(x, offset, s.shape, strides, x.type);
    c.outputs.push_back(out.reshaped(squeezed(s)).convertedTo(c.outType()));
}

void opSliceBySize(OpContext& c) {
    const Tensor& x = c.in("x");
    auto begin = c.intsArg("begin"), size = c.intsArg("size");
    if (int64_t(begin.size()) != x.rank() || int64_t(size.size()) != x.rank()) {
        throw ModelError("begin and size must have one entry per dimension");
    }
    auto st = packedStrides(x.shape);
    Shape os(begin.size());
    int64_t offset = 0;
    for (size_t k = 0; k < begin.size(); ++k) {
        int64_t b = begin[k] < 0 ? begin[k] + x.shape[k] : begin[k];
        int64_t n = size[k] == -1 ? x.shape[k] - b : size[k];
        if (b < 0 || n < 0 || b + n > x.shape[k]) throw ModelError("slice_by_size reaches outside " + shapeText(x.shape));
        os[k] = n;
        offset += b * st[k];
    }
    c.outputs.push_back(strided(x, offset, os, st, x.type).convertedTo(c.outType()));
}

void opSliceUpdate(OpContext& c) {
    const Tensor& x = c.in("x");
    Tensor update = c.in("update").convertedTo(x.type);
    SliceSpec s = sliceSpec(c, x);
    if (update.count() != elementCount(s.shape) ||
        (update.shape != s.shape && update.shape != squeezed(s))) {
        throw ModelError("slice_update update " + shapeText(update.shape) + " does not match the slice " + shapeText(s.shape));
    }
    Tensor out = Tensor::make(x.type, x.shape);
    std::memcpy(out.ptr, x.ptr, size_t(x.count()) * 4);
    auto st = packedStrides(x.shape);
    size_t r = st.size();
    std::vector<int64_t> idx(r, 0);
    int64_t n = update.count();
    for (int64_t k = 0; k < n; ++k) {
        int64_t off = 0;
        for (size_t d = 0; d < r; ++d) off += (s.start[d] + idx[d] * s.step[d]) * st[d];
        if (x.isFloat()) {
            out.f()[off] = update.f()[k];
        } else {
            out.i()[off] = update.i()[k];
        }
        nextIndex(idx, s.shape);
    }
    c.outputs.push_back(out.convertedTo(c.outType()));
}

// Windows of `size` along axis, `stride` apart: the axis becomes
// [windows, size]. A strided view copied once.
void opSlidingWindows(OpContext& c) {
    const Tensor& x = c.in("x");
    int64_t axis = normalizeAxis(c.intArg("axis", 0), x.rank());
    int64_t size = c.intArg("size", 1), stride = c.intArg("stride", 1);
    int64_t dim = x.shape[size_t(axis)];
    if (size < 1 || stride < 1) throw ModelError("size and stride must be positive");
    if (size > dim) throw ModelError("window size " + std::to_string(size) + " is larger than the axis (" + std::to_string(dim) + ")");
    int64_t windows = (dim - size) / stride + 1;
    auto st = packedStrides(x.shape);
    Shape os(x.shape.begin(), x.shape.begin() + axis);
    std::vector<int64_t> ost(st.begin(), st.begin() + axis);
    os.push_back(windows);
    ost.push_back(st[size_t(axis)] * stride);
    os.push_back(size);
    ost.push_back(st[size_t(axis)]);
    for (size_t d = size_t(axis) + 1; d < x.shape.size(); ++d) {
        os.push_back(x.shape[d]);
        ost.push_back(st[d]);
    }
    c.outputs.push_back(strided(x, 0, os, ost, x.type));
}

// All entries of an argument given as a tuple of scalars or as one list.
std::vector<int64_t> tupleInts(OpContext& c, const char* name) {
    std::vector<int64_t> out;
    for (const Tensor& t : c.list(name)) {
        auto v = t.toInts();
        out.insert(out.end(), v.begin(), v.end());
    }
    return out;
}

// x reshaped to the concatenated dims ref_tensors[i].shape[begins[i]:ends[i]].
void opReshapeLike(OpContext& c) {
    const Tensor& x = c.in("x");
    auto refs = c.list("ref_tensors");
    auto begins = tupleInts(c, "begins"), ends = tupleInts(c, "ends"), masks = tupleInts(c, "end_masks");
    if (begins.size() != refs.size() || ends.size() != refs.size() || masks.size() != refs.size()) {
        throw ModelError("begins, ends and end_masks need one entry per reference tensor");
    }
    Shape os;
    for (size_t k = 0; k < refs.size(); ++k) {
        int64_t r = refs[k].rank();
        int64_t b = begins[k] < 0 ? begins[k] + r : begins[k];
        int64_t e = masks[k] ? r : (ends[k] < 0 ? ends[k] + r : ends[k]);
        if (b < 0 || e > r || b > e) throw ModelError("dims [" + std::to_string(begins[k]) + ", " + std::to_string(ends[k]) +
                                                      ") do not fit a reference of rank " + std::to_string(r));
        os.insert(os.end(), refs[k].shape.begin() + b, refs[k].shape.begin() + e);
    }
    if (elementCount(os) != x.count()) throw ModelError("cannot reshape " + shapeText(x.shape) + " to " + shapeText(os));
    c.outputs.push_back(x.reshaped(os));
    c.outputsAreViews = true;
}

void opTile(OpContext& c) {
    const Tensor& x = c.in("x");
    auto reps = c.intsArg("reps");
    if (int64_t(reps.size()) != x.rank()) throw ModelError("tile reps must have one entry per dimension");
    Shape os = x.shape;
    for (size_t k = 0; k < os.size(); ++k) {
        if (reps[k] < 0) throw ModelError("tile reps must not be negative");
        if (__builtin_mul_overflow(os[k], reps[k], &os[k])) throw ModelError("tile reps give a shape too large");
    }
    Tensor out = Tensor::make(x.type, os);
    auto st = packedStrides(x.shape);
    int64_t n = out.count();
    size_t r = os.size();
    std::vector<int64_t> idx(r, 0);
    for (int64_t k = 0; k < n; ++k) {
        int64_t off = 0;
        for (size_t d = 0; d < r; ++d) off += (idx[d] % x.shape[d]) * st[d];
        if (x.isFloat()) {
            out.f()[k] = x.f()[off];
        } else {
            out.i()[k] = x.i()[off];
        }
        nextIndex(idx, os);
    }
    c.outputs.push_back(std::move(out));
}

void opReverse(OpContext& c) {
    const Tensor& x = c.in("x");
    std::vector<bool> flip(size_t(x.rank()), !c.has("axes"));
    for (int64_t a : c.intsArg("axes")) flip[size_t(normalizeAxis(a, x.rank()))] = true;
    auto st = packedStrides(x.shape);
    int64_t offset = 0;
    for (size_t k = 0; k < st.size(); ++k) {
        if (flip[k] && x.shape[k] > 0) {
            offset += (x.shape[k] - 1) * st[k];
            st[k] = -st[k];
        }
    }
    c.outputs.push_back(strided(x, offset, x.shape, st, x.type));
}

void opPad(OpContext& c) {
    const Tensor& x = c.in("x");
    auto pad = c.intsArg("pad");
    std::string mode = c.stringArg("mode", "constant");
    float value = float(c.floatArg("constant_val", 0));
    if (pad.size() % 2 != 0 || int64_t(pad.size()) > 2 * x.rank()) throw ModelError("pad must hold a before/after pair per padded dimension");
    size_t r = size_t(x.rank()), np = pad.size() / 2;
    std::vector<int64_t> before(r, 0), after(r, 0);
    for (size_t k = 0; k < np; ++k) {
        before[r - np + k] = pad[2 * k];
        after[r - np + k] = pad[2 * k + 1];
    }
    enum class Mode { constant, reflect, replicate };
    if (mode != "constant" && mode != "reflect" && mode != "replicate") throw ModelError("unknown pad mode '" + mode + "'");
    const Mode m = mode == "constant" ? Mode::constant : mode == "reflect" ? Mode::reflect : Mode::replicate;
    Shape os = x.shape;
    for (size_t d = 0; d < r; ++d) {
        if (before[d] < 0 || after[d] < 0) throw ModelError("negative padding");
        if (m == Mode::reflect && (before[d] > x.shape[d] - 1 || after[d] > x.shape[d] - 1) && (before[d] || after[d])) {
            throw ModelError("reflect padding must be smaller than the dimension");
        }
        if (m == Mode::replicate && (before[d] > x.shape[d] || after[d] > x.shape[d]) && (before[d] || after[d])) {
            throw ModelError("replicate padding must not exceed the dimension");
        }
        if (__builtin_add_overflow(os[d], before[d], &os[d]) || __builtin_add_overflow(os[d], after[d], &os[d])) {
            throw ModelError("padding of " + std::to_string(before[d]) + " and " + std::to_string(after[d]) + " is too large");
        }
    }
    Tensor xf = x.isFloat() ? x : x.convertedTo(ElementType::Float32);
    Tensor out = Tensor::make(x.isFloat() ? x.type : ElementType::Float32, os);
    if (r == 0) {
        out.f()[0] = xf.f()[0];
        c.outputs.push_back(out.convertedTo(c.outType()));
        return;
    }
    // The source index of output index q along a dimension, or -1 for the constant.
    const auto source = [&](int64_t q, size_t d) -> int64_t {
        int64_t p = q - before[d], dim = x.shape[d];
        if (p >= 0 && p < dim) return p;
        if (m == Mode::constant) return -1;
        if (m == Mode::reflect) return p < 0 ? -p : 2 * (dim - 1) - p;
        return p < 0 ? 0 : dim - 1;
    };
    // Row by row along the last dimension: the outer dimensions place the row once.
    auto st = packedStrides(x.shape);
    const size_t last = r - 1;
    const int64_t width = os[last], rows = width == 0 ? 0 : out.count() / width;
    std::vector<int64_t> idx(r, 0);
    for (int64_t row = 0; row < rows; ++row) {
        float* dst = out.f() + row * width;
        int64_t off = 0;
        bool inside = true;
        for (size_t d = 0; d < last && inside; ++d) {
            const int64_t p = source(idx[d], d);
            inside = p >= 0;
            off += p * st[d];
        }
        if (!inside) {
            std::fill(dst, dst + width, value);
        } else {
            const float* src = xf.f() + off;
            for (int64_t q = 0; q < width; ++q) {
                const int64_t p = source(q, last);
                dst[q] = p >= 0 ? src[p] : value;
            }
        }
        nextIndex(idx, os, last);
    }
    c.outputs.push_back(out.convertedTo(c.outType()));
}

}  // namespace

void addShapeKernels(KernelTable& t) {
    t.insert(t.end(), {
        {"reshape", opReshape}, {"transpose", opTranspose}, {"expand_dims", opExpandDims}, {"squeeze", opSqueeze},
        {"identity", opIdentity}, {"shape", opShape}, {"concat", opConcat}, {"stack", opStack}, {"split", opSplit},
        {"slice_by_index", opSliceByIndex}, {"slice_by_size", opSliceBySize}, {"slice_update", opSliceUpdate},
        {"sliding_windows", opSlidingWindows}, {"reshape_like", opReshapeLike}, {"tile", opTile}, {"reverse", opReverse}, {"pad", opPad},
    });
}

}  // namespace platform::ml
