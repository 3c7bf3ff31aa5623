// Pooling, resizing, pixel rearrangement and attention.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ml/op_context.hpp"

namespace platform::ml {

namespace {

Tensor asFloat(const Tensor& t) { return t.isFloat() ? t : t.convertedTo(ElementType::Float32); }

enum class Pool { Avg, Max, L2 };

template <Pool P> void poolKernel(OpContext& c) {
    Tensor x = asFloat(c.in("x"));
    if (x.rank() < 3 || x.rank() > 5) throw ModelError("pooling needs an input of rank 3 to 5");
    size_t s = size_t(x.rank() - 2);
    auto kernel = c.intsArg("kernel_sizes");
    if (kernel.size() != s) throw ModelError("kernel_sizes must have one entry per spatial dimension");
    auto strides = c.intsArg("strides");
    if (strides.empty()) strides.assign(s, 1);
    if (strides.size() != s) throw ModelError("strides must have one entry per spatial dimension");
    std::string padType = c.stringArg("pad_type", "valid");
    bool ceilMode = c.boolArg("ceil_mode", false);
    bool excludePad = c.boolArg("exclude_padding_from_average", false);
    std::vector<int64_t> in(x.shape.begin() + 2, x.shape.end()), before(s, 0), after(s, 0), out(s);
    for (size_t d = 0; d < s; ++d) {
        if (kernel[d] < 1 || strides[d] < 1) throw ModelError("kernel sizes and strides must be positive");
    }
    if (padType == "custom") {
        auto pad = c.intsArg("pad");
        if (pad.size() != 2 * s) throw ModelError("pad must hold a before/after pair per spatial dimension");
        for (size_t d = 0; d < s; ++d) {
            before[d] = pad[2 * d];
            after[d] = pad[2 * d + 1];
        }
    } else if (padType == "same" || padType == "same_lower") {
        for (size_t d = 0; d < s; ++d) {
            int64_t o = (in[d] + strides[d] - 1) / strides[d];
            int64_t total = std::max<int64_t>(0, (o - 1) * strides[d] + kernel[d] - in[d]);
            before[d] = padType == "same" ? total / 2 : total - total / 2;
            after[d] = total - before[d];
        }
    } else if (padType != "valid") {
        throw ModelError("unknown pad_type '" + padType + "'");
    }
    for (size_t d = 0; d < s; ++d) {
        int64_t span = in[d] + before[d] + after[d] - kernel[d];
        if (span < 0) throw ModelError("pooling window is larger than the padded input");
        out[d] = (ceilMode ? (span + strides[d] - 1) / strides[d] : span / strides[d]) + 1;
        // A last window that starts past the input (and its leading pad) would be empty.
        if (ceilMode && (out[d] - 1) * strides[d] >= in[d] + before[d]) --out[d];
    }
    Shape os = {x.shape[0], x.shape[1]};
    os.insert(os.end(), out.begin(), out.end());
    Tensor result = Tensor::make(c.outType(), os);
    int64_t planes = x.shape[0] * x.shape[1], icount = elementCount(in), ocount = elementCount(out);
    int64_t kcount = elementCount(Shape(kernel.begin(), kernel.end()));
    parallelFor(planes, 1, [&](int64_t b, int64_t e) {
        std::vector<int64_t> o(s), k(s);
        for (int64_t p = b; p < e; ++p) {
            const float* src = x.f() + p * icount;
            float* dst = result.f() + p * ocount;
            std::fill(o.begin(), o.end(), 0);
            for (int64_t oi = 0; oi < ocount; ++oi) {
                float acc = P == Pool::Max ? -INFINITY : 0.f;
                int64_t inside = 0, padded = 0;
                std::fill(k.begin(), k.end(), 0);
                for (int64_t ki = 0; ki < kcount; ++ki) {
                    int64_t off = 0;
                    bool in_ = true, inPad = true;
                    for (size_t d = 0; d < s; ++d) {
                        int64_t pos = o[d] * strides[d] - before[d] + k[d];
                        if (pos < 0 || pos >= in[d]) in_ = false;
                        if (pos < -before[d] || pos >= in[d] + after[d]) inPad = false;
                        off = off * in[d] + pos;
                    }
                    if (inPad) ++padded;
                    if (in_) {
                        ++inside;
                        float v = src[off];
                        if constexpr (P == Pool::Max) acc = std::max(acc, v);
                        if constexpr (P == Pool::Avg) acc += v;
                        if constexpr (P == Pool::L2) acc += v * v;
                    }
                    for (size_t d = s; d-- > 0;) {
                        if (++k[d] < kernel[d]) break;
                        k[d] = 0;
                    }
                }
                if constexpr (P == Pool::Avg) acc /= float(std::max<int64_t>(1, excludePad ? inside : padded));
                if constexpr (P == Pool::L2) acc = std::sqrt(acc);
                dst[oi] = acc;
                for (size_t d = s; d-- > 0;) {
                    if (++o[d] < out[d]) break;
                    o[d] = 0;
                }
            }
        }
    });
    c.outputs.push_back(std::move(result));
}

double scaleArg(OpContext& c, const char* name) {
    double v = c.floatArg(name, 1);
    if (!(v > 0)) throw ModelError(std::string(name) + " must be positive");
    return v;
}

void opUpsampleNearest(OpContext& c) {
    Tensor x = asFloat(c.in("x"));
    if (x.rank() < 3) throw ModelError("upsample needs an input of rank 3 or more");
    double sh = scaleArg(c, "scale_factor_height"), sw = scaleArg(c, "scale_factor_width");
    int64_t H = x.shape[x.shape.size() - 2], W = x.shape.back();
    int64_t H2 = int64_t(std::floor(double(H) * sh)), W2 = int64_t(std::floor(double(W) * sw));
    Shape os = x.shape;
    os[os.size() - 2] = H2;
    os.back() = W2;
    Tensor out = Tensor::make(c.outType(), os);
    int64_t planes = H * W == 0 ? 0 : x.count() / (H * W);
    for (int64_t p = 0; p < planes; ++p) {
        for (int64_t i = 0; i < H2; ++i) {
            int64_t si = std::min(H - 1, i * H / std::max<int64_t>(H2, 1));
            for (int64_t j = 0; j < W2; ++j) {
                int64_t sj = std::min(W - 1, j * W / std::max<int64_t>(W2, 1));
                out.f()[(p * H2 + i) * W2 + j] = x.f()[(p * H + si) * W + sj];
            }
        }
    }
    c.outputs.push_back(std::move(out));
}

void opUpsampleBilinear(OpContext& c) {
    Tensor x = asFloat(c.in("x"));
    if (x.rank() < 3) throw ModelError("upsample needs an input of rank 3 or more");
    double sh = scaleArg(c, "scale_factor_height"), sw = scaleArg(c, "scale_factor_width");
    bool alignCorners = c.boolArg("align_corners", true);
    bool halfPixel = c.boolArg("half_pixel_centers", !alignCorners);
    int64_t H = x.shape[x.shape.size() - 2], W = x.shape.back();
    int64_t H2 = int64_t(std::floor(double(H) * sh)), W2 = int64_t(std::floor(double(W) * sw));
    auto source = [&](int64_t i, int64_t inN, int64_t outN) {
        double src;
        if (alignCorners) {
            src = outN > 1 ? double(i) * double(inN - 1) / double(outN - 1) : 0.0;
        } else if (halfPixel) {
            src = (double(i) + 0.5) * double(inN) / double(outN) - 0.5;
        } else {
            src = double(i) * double(inN) / double(outN);
        }
        return std::clamp(src, 0.0, double(inN - 1));
    };
    Shape os = x.shape;
    os[os.size() - 2] = H2;
    os.back() = W2;
    Tensor out = Tensor::make(c.outType(), os);
    int64_t planes = H * W == 0 ? 0 : x.count() / (H * W);
    for (int64_t p = 0; p < planes; ++p) {
        const float* src = x.f() + p * H * W;
        for (int64_t i = 0; i < H2; ++i) {
            double fy = source(i, H, H2);
            int64_t y0 = int64_t(std::floor(fy)), y1 = std::min(y0 + 1, H - 1);
            double wy = fy - double(y0);
            for (int64_t j = 0; j < W2; ++j) {
                double fx = source(j, W, W2);
                int64_t x0 = int64_t(std::floor(fx)), x1 = std::min(x0 + 1, W - 1);
                double wx = fx - double(x0);
                double v = (1 - wy) * ((1 - wx) * src[y0 * W + x0] + wx * src[y0 * W + x1]) +
                           wy * ((1 - wx) * src[y1 * W + x0] + wx * src[y1 * W + x1]);
                out.f()[(p * H2 + i) * W2 + j] = float(v);
            }
        }
    }
    c.outputs.push_back(std::move(out));
}

// Moves channel blocks into space (or back). depthFirst picks the channel
// order: pixel_shuffle takes c*r*r + i*r + j, depth_to_space (i*r + j)*C + c.
void rearrange(OpContext& c, int64_t r, bool toSpace, bool depthFirst) {
    Tensor x = c.in("x");
    if (x.rank() != 4) throw ModelError("the input must be [N, C, H, W]");
    if (r < 1) throw ModelError("the block size must be positive");
    int64_t N = x.shape[0], C = x.shape[1], H = x.shape[2], W = x.shape[3];
    Shape os;
    if (toSpace) {
        if (C % (r * r) != 0) throw ModelError("channels must be a multiple of the block size squared");
        os = {N, C / (r * r), H * r, W * r};
    } else {
        if (H % r != 0 || W % r != 0) throw ModelError("height and width must be multiples of the block size");
        os = {N, C * r * r, H / r, W / r};
    }
    Tensor out = Tensor::make(x.type, os);
    int64_t Cs = toSpace ? os[1] : C, Hs = toSpace ? H : os[2], Ws = toSpace ? W : os[3];
    // Index in the deep tensor [N, Cs*r*r, Hs, Ws] <-> the spatial one [N, Cs, Hs*r, Ws*r].
    for (int64_t n = 0; n < N; ++n) {
        for (int64_t ch = 0; ch < Cs; ++ch) {
            for (int64_t i = 0; i < r; ++i) {
                for (int64_t j = 0; j < r; ++j) {
                    int64_t deepC = depthFirst ? ch * r * r + i * r + j : (i * r + j) * Cs + ch;
                    for (int64_t h = 0; h < Hs; ++h) {
                        for (int64_t w = 0; w < Ws; ++w) {
                            int64_t deep = ((n * Cs * r * r + deepC) * Hs + h) * Ws + w;
                            int64_t flat = ((n * Cs + ch) * Hs * r + h * r + i) * Ws * r + w * r + j;
                            int64_t from = toSpace ? deep : flat, to = toSpace ? flat : deep;
                            if (x.isFloat()) {
                                out.f()[to] = x.f()[from];
                            } else {
                                out.i()[to] = x.i()[from];
                            }
                        }
                    }
                }
            }
        }
    }
    c.outputs.push_back(out.convertedTo(c.outType()));
}

void opPixelShuffle(OpContext& c) { rearrange(c, c.intArg("upscale_factor", 1), true, true); }
void opPixelUnshuffle(OpContext& c) { rearrange(c, c.intArg("downscale_factor", 1), false, true); }
void opDepthToSpace(OpContext& c) { rearrange(c, c.intArg("block_size", 1), true, false); }
void opSpaceToDepth(OpContext& c) { rearrange(c, c.intArg("block_size", 1), false, false); }

void opScaledDotProductAttention(OpContext& c) {
    Tensor q = asFloat(c.in("query")), k = asFloat(c.in("key")), v = asFloat(c.in("value"));
    if (q.rank() < 3 || k.rank() != q.rank() || v.rank() != q.rank()) {
        throw ModelError("query, key and value must share a rank of 3 or more");
    }
    int64_t E = q.shape.back();
    if (k.shape.back() != E) throw ModelError("query and key must have the same embedding size");
    Tensor scores = matmulTensors(q, k, false, true, ElementType::Float32);
    float scale = 1.f / std::sqrt(float(E));
    float* sp = scores.f();
    parallelFor(scores.count(), 1 << 16, [sp, scale](int64_t b, int64_t e) {
        for (int64_t i = b; i < e; ++i) sp[i] *= scale;
    });
    if (const Tensor* mask = c.optional("attn_mask")) {
        Tensor m = *mask;
        if (m.type == ElementType::Bool) {
            Tensor f = Tensor::make(ElementType::Float32, m.shape);
            for (int64_t i = 0; i < m.count(); ++i) f.f()[i] = m.i()[i] ? 0.f : -INFINITY;
            m = f;
        }
        Tensor masked = addBroadcast(scores, m);
        if (masked.shape != scores.shape) throw ModelError("attn_mask does not broadcast to the attention scores");
        scores = masked;
    }
    int64_t S = scores.shape.back();
    softmaxRows(scores.f(), scores.f(), S == 0 ? 0 : scores.count() / S, S, 1);
    c.outputs.push_back(matmulTensors(scores, v, false, false, c.outType()));
}

}  // namespace

void addPoolKernels(KernelTable& t) {
    t.insert(t.end(), {
        {"avg_pool", poolKernel<Pool::Avg>}, {"max_pool", poolKernel<Pool::Max>}, {"l2_pool", poolKernel<Pool::L2>},
        {"upsample_nearest_neighbor", opUpsampleNearest}, {"upsample_bilinear", opUpsampleBilinear},
        {"pixel_shuffle", opPixelShuffle}, {"pixel_unshuffle", opPixelUnshuffle}, {"depth_to_space", opDepthToSpace},
        {"space_to_depth", opSpaceToDepth}, {"scaled_dot_product_attention", opScaledDotProductAttention},
    });
}

}  // namespace platform::ml
