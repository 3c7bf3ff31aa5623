// Constants and the weight-decompression ops (evaluated once at load, since
// every argument they take is a constant), plus runtime quantize/dequantize.
#include <algorithm>
#include <cmath>

#include "platform/ml/op_context.hpp"
#include "platform/ml/packed_weight.hpp"

namespace platform::ml {

namespace {

void opConst(OpContext& c) {
    c.outputs.push_back(c.anyValue("val"));
    c.outputsAreViews = true;
}

// Per-axis (or scalar) parameter value for flat element k of shape.
struct AxisParam {
    std::vector<float> values;
    int64_t inner = 1, dim = 1;
    float at(int64_t k) const { return values.size() == 1 ? values[0] : values[size_t((k / inner) % dim)]; }
};

AxisParam axisParam(const Tensor& p, const Shape& shape, int64_t axis, const char* what) {
    AxisParam a;
    a.values = p.toFloats();
    if (a.values.size() == 1) return a;
    if (shape.empty()) throw ModelError(std::string(what) + " must be a scalar for a scalar input");
    axis = normalizeAxis(axis, int64_t(shape.size()));
    a.dim = shape[size_t(axis)];
    a.inner = axesProduct(shape, axis + 1, int64_t(shape.size()));
    if (int64_t(a.values.size()) != a.dim) throw ModelError(std::string(what) + " must have one value per entry of the axis");
    return a;
}

void opAffineDequantize(OpContext& c) {
    const Tensor& q = c.in("quantized_data");
    int64_t axis = c.intArg("axis", 0);
    AxisParam scale = axisParam(c.in("scale"), q.shape, axis, "scale");
    AxisParam zero = axisParam(c.in("zero_point"), q.shape, axis, "zero_point");
    Tensor out = Tensor::make(ElementType::Float32, q.shape);
    for (int64_t k = 0; k < q.count(); ++k) out.f()[k] = scale.at(k) * (float(q.at(k)) - zero.at(k));
    c.outputs.push_back(out.convertedTo(c.outType()));
}

void opConstexprCast(OpContext& c) {
    const Tensor& src = c.in("source_val");
    std::string name = c.stringArg("output_dtype", "fp32");
    auto target = elementTypeFromName(name);
    if (!target) throw ModelError("unknown output_dtype '" + name + "'");
    c.outputs.push_back(src.convertedTo(*target).convertedTo(c.outType()));
}

int log2Exact(int64_t n) {
    int b = 0;
    while ((int64_t(1) << b) < n) ++b;
    if ((int64_t(1) << b) != n) throw ModelError("lut size must be a power of two");
    return b;
}

// Palette lookup, newer form: ids hold one entry per element of idShape;
// lut is [G_0..G_{K-1}, 2^n, V] with the groups splitting each dimension
// and V values laid along vector_axis.
Tensor lutLookup(const std::vector<int64_t>& ids, const Shape& idShape, const Tensor& lut, const OpContext& c) {
    int64_t r = int64_t(idShape.size());
    if (lut.rank() != r + 2) throw ModelError("lut rank must be the indices' rank plus two");
    int64_t entries = lut.shape[size_t(r)], vec = lut.shape[size_t(r + 1)];
    int64_t vaxis = vec > 1 ? normalizeAxis(c.intArg("vector_axis", 0), r) : -1;
    Shape os = idShape;
    if (vaxis >= 0) os[size_t(vaxis)] *= vec;
    std::vector<int64_t> groupSize(static_cast<size_t>(r));
    for (int64_t d = 0; d < r; ++d) {
        int64_t g = lut.shape[size_t(d)];
        if (g <= 0 || idShape[size_t(d)] % g != 0) throw ModelError("lut groups do not divide the indices");
        groupSize[size_t(d)] = idShape[size_t(d)] / g;
    }
    Tensor out = Tensor::make(ElementType::Float32, os);
    std::vector<int64_t> idx(size_t(r), 0);
    const std::vector<int64_t> oStrides = packedStrides(os);
    int64_t n = elementCount(idShape);
    for (int64_t k = 0; k < n; ++k) {
        int64_t lutOff = 0;
        for (int64_t d = 0; d < r; ++d) lutOff = lutOff * lut.shape[size_t(d)] + idx[size_t(d)] / groupSize[size_t(d)];
        int64_t e = ids[size_t(k)];
        if (e < 0 || e >= entries) throw ModelError("lut index out of range");
        lutOff = (lutOff * entries + e) * vec;
        int64_t outOff = 0;
        for (int64_t d = 0; d < r; ++d) {
            int64_t i = idx[size_t(d)] * (d == vaxis ? vec : 1);
            outOff += i * oStrides[size_t(d)];
        }
        for (int64_t v = 0; v < vec; ++v) {
            out.f()[outOff + (vaxis >= 0 ? v * oStrides[size_t(vaxis)] : 0)] = float(lut.at(lutOff + v));
        }
        nextIndex(idx, idShape);
    }
    return out;
}

void opLutToDense(OpContext& c) {
    const Tensor& indices = c.in("indices");
    const Tensor& lut = c.in("lut");
    if (c.has("shape")) {
        // Older form: packed bytes, a flat lut, an explicit shape.
        auto shape = c.intsArg("shape");
        int bits = log2Exact(lut.count());
        int64_t n = elementCount(shape);
        auto bytes = indices.toInts();
        if (int64_t(bytes.size()) * 8 < n * bits) throw ModelError("lut indices are too short for the shape");
        std::vector<uint8_t> packed(bytes.begin(), bytes.end());
        CodeStream codes;
        codes.bytes = packed.data();
        codes.size = packed.size();
        codes.bits = bits;
        std::vector<int32_t> ids(static_cast<size_t>(n));
        if (n > 0) codes.unpack(0, n, ids.data());
        const std::vector<float> table = lut.toFloats();
        Tensor out = Tensor::make(ElementType::Float32, shape);
        for (int64_t k = 0; k < n; ++k) out.f()[k] = table[size_t(ids[size_t(k)])];
        c.outputs.push_back(out.convertedTo(c.outType()));
        return;
    }
    c.outputs.push_back(lutLookup(indices.toInts(), indices.shape, lut, c).convertedTo(c.outType()));
}

void opSparseToDense(OpContext& c) {
    const Tensor& values = c.in("nonzero_data");
    const Tensor& mask = c.in("mask");
    Shape shape;
    std::vector<int64_t> bits;
    if (c.has("shape")) {
        shape = c.intsArg("shape");
        auto bytes = mask.toInts();
        int64_t n = elementCount(shape);
        if (int64_t(bytes.size()) * 8 < n) throw ModelError("sparse mask is too short for the shape");
        for (int64_t k = 0; k < n; ++k) bits.push_back((bytes[size_t(k / 8)] >> (k % 8)) & 1);
    } else {
        shape = mask.shape;
        bits = mask.toInts();
    }
    Tensor out = Tensor::zeros(ElementType::Float32, shape);
    int64_t next = 0;
    for (size_t k = 0; k < bits.size(); ++k) {
        if (!bits[k]) continue;
        if (next >= values.count()) throw ModelError("sparse mask sets more bits than there are values");
        out.f()[k] = float(values.at(next++));
    }
    c.outputs.push_back(out.convertedTo(c.outType()));
}

// out = scale·(data − offset) with scale/offset blocks tiling each dimension.
Tensor shiftScale(const Tensor& data, const Tensor& scale, const Tensor* offset) {
    int64_t r = data.rank();
    if (scale.rank() != r || (offset && offset->shape != scale.shape)) throw ModelError("scale and offset must have the rank of data");
    std::vector<int64_t> block(static_cast<size_t>(r));
    for (int64_t d = 0; d < r; ++d) {
        int64_t s = scale.shape[size_t(d)];
        if (s <= 0 || data.shape[size_t(d)] % s != 0) throw ModelError("scale does not divide the data into blocks");
        block[size_t(d)] = data.shape[size_t(d)] / s;
    }
    Tensor out = Tensor::make(ElementType::Float32, data.shape);
    std::vector<int64_t> idx(size_t(r), 0);
    for (int64_t k = 0; k < data.count(); ++k) {
        int64_t so = 0;
        for (int64_t d = 0; d < r; ++d) so = so * scale.shape[size_t(d)] + idx[size_t(d)] / block[size_t(d)];
        double v = data.at(k) - (offset ? offset->at(so) : 0.0);
        out.f()[k] = float(scale.at(so) * v);
        nextIndex(idx, data.shape);
    }
    return out;
}

void opBlockwiseShiftScale(OpContext& c) {
    c.outputs.push_back(shiftScale(c.in("data"), c.in("scale"), c.optional("offset")).convertedTo(c.outType()));
}

// Sparse variants: the mask (dense shape, 1 = stored) and the stored values
// in row-major order of the set bits. Both results keep that form.
std::vector<int64_t> setPositions(const Tensor& mask, int64_t stored) {
    auto bits = mask.toInts();
    std::vector<int64_t> at;
    for (size_t k = 0; k < bits.size(); ++k) {
        if (bits[k]) at.push_back(int64_t(k));
    }
    if (int64_t(at.size()) != stored) {
        throw ModelError("the mask sets " + std::to_string(at.size()) + " positions but there are " + std::to_string(stored) + " values");
    }
    return at;
}

void pushSparse(OpContext& c, const Tensor& dense, const Tensor& denseMask) {
    if (c.resultCount() != 2) throw ModelError("gives a mask and the stored values");
    std::vector<float> values;
    for (int64_t k = 0; k < denseMask.count(); ++k) {
        if (denseMask.i()[k]) values.push_back(dense.f()[k]);
    }
    Tensor v = Tensor::make(ElementType::Float32, {int64_t(values.size())});
    std::copy(values.begin(), values.end(), v.f());
    c.outputs.push_back(denseMask.convertedTo(c.outType(0)));
    c.outputs.push_back(v.convertedTo(c.outType(1)));
}

void opLutToSparse(OpContext& c) {
    const Tensor& mask = c.in("indices_mask");
    const Tensor& stored = c.in("indices_nonzero_data");
    auto at = setPositions(mask, stored.count());
    std::vector<int64_t> ids(static_cast<size_t>(mask.count()), 0);
    for (size_t k = 0; k < at.size(); ++k) ids[size_t(at[k])] = int64_t(stored.at(int64_t(k)));
    Tensor dense = lutLookup(ids, mask.shape, c.in("lut"), c);
    // A stored position covers V values along vector_axis, all of them stored.
    // Looking the mask up in a palette of (0…0, 1…1) spreads it the same way.
    std::vector<int64_t> maskIds(static_cast<size_t>(mask.count()));
    for (int64_t k = 0; k < mask.count(); ++k) maskIds[size_t(k)] = mask.at(k) != 0;
    const Tensor& lut = c.in("lut");
    Shape lutShape(size_t(mask.rank()), 1);
    lutShape.push_back(2);
    lutShape.push_back(lut.rank() == mask.rank() + 2 ? lut.shape.back() : 1);
    Tensor maskLut = Tensor::make(ElementType::Float32, lutShape);
    int64_t vec = lutShape.back();
    for (int64_t v = 0; v < vec; ++v) {
        maskLut.f()[v] = 0.f;
        maskLut.f()[vec + v] = 1.f;
    }
    Tensor expanded = lutLookup(maskIds, mask.shape, maskLut, c);
    pushSparse(c, dense, expanded.convertedTo(ElementType::Int32));
}

void opSparseBlockwiseShiftScale(OpContext& c) {
    const Tensor& mask = c.in("data_mask");
    const Tensor& stored = c.in("nonzero_data");
    auto at = setPositions(mask, stored.count());
    Tensor data = Tensor::zeros(ElementType::Float32, mask.shape);
    for (size_t k = 0; k < at.size(); ++k) data.f()[at[k]] = float(stored.at(int64_t(k)));
    Tensor dense = shiftScale(data, c.in("scale"), c.optional("offset"));
    Tensor bits = Tensor::make(ElementType::Int32, mask.shape);
    for (int64_t k = 0; k < mask.count(); ++k) bits.i()[k] = mask.at(k) != 0;
    pushSparse(c, dense, bits);
}

void opQuantize(OpContext& c) {
    const Tensor& x = c.in("input");
    int64_t axis = c.intArg("axis", 0);
    AxisParam scale = axisParam(c.in("scale"), x.shape, axis, "scale");
    AxisParam zero = c.has("zero_point") ? axisParam(c.in("zero_point"), x.shape, axis, "zero_point") : AxisParam{{0.f}};
    std::string dtype = c.stringArg("output_dtype", "int8");
    float lo = dtype == "uint8" ? 0.f : -128.f, hi = dtype == "uint8" ? 255.f : 127.f;
    Tensor out = Tensor::make(dtype == "uint8" ? ElementType::UInt8 : ElementType::Int8, x.shape);
    for (int64_t k = 0; k < x.count(); ++k) {
        float v = std::nearbyint(float(x.at(k)) / scale.at(k)) + zero.at(k);
        if (std::isnan(v)) v = zero.at(k);  // a NaN value (or 0 / 0) stores as zero does
        out.i()[k] = int32_t(std::clamp(v, lo, hi));
    }
    c.outputs.push_back(out.convertedTo(c.outType()));
}

void opDequantize(OpContext& c) {
    const Tensor& x = c.in("input");
    int64_t axis = c.intArg("axis", 0);
    AxisParam scale = axisParam(c.in("scale"), x.shape, axis, "scale");
    AxisParam zero = c.has("zero_point") ? axisParam(c.in("zero_point"), x.shape, axis, "zero_point") : AxisParam{{0.f}};
    Tensor out = Tensor::make(ElementType::Float32, x.shape);
    for (int64_t k = 0; k < x.count(); ++k) out.f()[k] = scale.at(k) * (float(x.at(k)) - zero.at(k));
    c.outputs.push_back(out.convertedTo(c.outType()));
}

}  // namespace

void addConstKernels(KernelTable& t) {
    t.insert(t.end(), {
        {"const", opConst}, {"constexpr_affine_dequantize", opAffineDequantize}, {"constexpr_cast", opConstexprCast},
        {"constexpr_lut_to_dense", opLutToDense}, {"constexpr_sparse_to_dense", opSparseToDense},
        {"constexpr_blockwise_shift_scale", opBlockwiseShiftScale}, {"constexpr_lut_to_sparse", opLutToSparse},
        {"constexpr_sparse_blockwise_shift_scale", opSparseBlockwiseShiftScale}, {"quantize", opQuantize},
        {"dequantize", opDequantize},
    });
}

}  // namespace platform::ml
