// Pooling, resizing, pixel rearrangement and attention.
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/ml/dot_four.hpp"
#include "platform/ml/float16.hpp"
#include "platform/ml/op_context.hpp"

namespace platform::ml {

namespace {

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
    parallelFor(planes, 1, [&](int64_t b, int64_t e) {
        std::vector<int64_t> o(s), lo(s), hi(s), span(s), k(s);
        for (int64_t p = b; p < e; ++p) {
            const float* src = x.f() + p * icount;
            float* dst = result.f() + p * ocount;
            std::fill(o.begin(), o.end(), 0);
            for (int64_t oi = 0; oi < ocount; ++oi) {
                float acc = P == Pool::Max ? -INFINITY : 0.f;
                // Only the window's part inside the input is read, in the
                // window's order, and the padded part is counted: a kernel
                // far wider than the input costs no more than the input.
                int64_t inside = 1, padded = 1;
                for (size_t d = 0; d < s; ++d) {
                    const int64_t start = o[d] * strides[d] - before[d], end = start + kernel[d];
                    lo[d] = std::max<int64_t>(start, 0);
                    hi[d] = std::min(end, in[d]);
                    span[d] = std::max<int64_t>(0, hi[d] - lo[d]);
                    inside *= span[d];
                    padded *= std::max<int64_t>(0, std::min(end, in[d] + after[d]) - std::max(start, -before[d]));
                }
                std::fill(k.begin(), k.end(), 0);
                for (int64_t ki = 0; ki < inside; ++ki) {
                    int64_t off = 0;
                    for (size_t d = 0; d < s; ++d) off = off * in[d] + lo[d] + k[d];
                    float v = src[off];
                    if constexpr (P == Pool::Max) acc = std::max(acc, v);
                    if constexpr (P == Pool::Avg) acc += v;
                    if constexpr (P == Pool::L2) acc += v * v;
                    nextIndex(k, span);
                }
                if constexpr (P == Pool::Avg) acc /= float(std::max<int64_t>(1, excludePad ? inside : padded));
                if constexpr (P == Pool::L2) acc = std::sqrt(acc);
                dst[oi] = acc;
                nextIndex(o, out);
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

// floor(n·scale), refused before it could pass any shape a tensor may have.
int64_t scaledSize(int64_t n, double scale) {
    const double scaled = std::floor(double(n) * scale);
    if (!(scaled < double(int64_t(1) << 40))) throw ModelError("the scale factors give a result too large");
    return int64_t(scaled);
}

// An upsample's input planes of H×W and the H2×W2 its scale factors make of them.
struct UpsampleSizes {
    int64_t H, W, H2, W2, planes;
};

UpsampleSizes upsampleSizes(OpContext& c, const Tensor& x) {
    if (x.rank() < 3) throw ModelError("upsample needs an input of rank 3 or more");
    double sh = scaleArg(c, "scale_factor_height"), sw = scaleArg(c, "scale_factor_width");
    int64_t H = x.shape[x.shape.size() - 2], W = x.shape.back();
    return {H, W, scaledSize(H, sh), scaledSize(W, sw), H * W == 0 ? 0 : x.count() / (H * W)};
}

Tensor upsampleOutput(OpContext& c, const Tensor& x, int64_t H2, int64_t W2) {
    Shape os = x.shape;
    os[os.size() - 2] = H2;
    os.back() = W2;
    return Tensor::make(c.outType(), os);
}

void opUpsampleNearest(OpContext& c) {
    Tensor x = asFloat(c.in("x"));
    const auto [H, W, H2, W2, planes] = upsampleSizes(c, x);
    Tensor out = upsampleOutput(c, x, H2, W2);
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
    const auto [H, W, H2, W2, planes] = upsampleSizes(c, x);
    bool alignCorners = c.boolArg("align_corners", true);
    bool halfPixel = c.boolArg("half_pixel_centers", !alignCorners);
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
    Tensor out = upsampleOutput(c, x, H2, W2);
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

// Source positions (in input pixels, clamped to [0, span]) of the out
// samples along one axis whose input covers span + 1 pixels.
std::vector<double> gridPoints(const std::string& mode, double span, int64_t out) {
    checkTensorBytes({out}, out, sizeof(double));
    std::vector<double> g(static_cast<size_t>(out));
    double in = span + 1, n = double(out);
    for (int64_t i = 0; i < out; ++i) {
        double p;
        if (mode == "STRICT_ALIGN_CORNERS" || mode == "ALIGN_CORNERS") {
            p = out > 1 ? double(i) * span / (n - 1) : (mode == "ALIGN_CORNERS" ? span / 2 : 0.0);
        } else if (mode == "DEFAULT") {
            p = out > 1 ? double(i) * (in - in / n) / (n - 1) : 0.0;
        } else if (mode == "OFFSET_CORNERS") {
            double delta = std::max(1.0, span) / n;
            p = 0.5 * delta + double(i) * delta;
        } else if (mode == "UNALIGN_CORNERS") {
            double spacing = in / n;
            p = double(i) * spacing + 0.5 * spacing - 0.5;
        } else {
            throw ModelError("unknown sampling_mode '" + mode + "'");
        }
        g[size_t(i)] = std::clamp(p, 0.0, std::max(0.0, span));
    }
    return g;
}

// Nearest source index for a grid position; halves go down, so a plain
// doubling repeats each element twice whatever the sampling mode.
int64_t nearestIndex(double p, int64_t n) { return std::clamp<int64_t>(int64_t(std::ceil(p - 0.5)), 0, n - 1); }

// Resamples one axis of x to the given source positions, linearly or to the nearest.
Tensor resizeAxis(const Tensor& x, int64_t axis, const std::vector<double>& grid, bool nearest) {
    int64_t in = x.shape[size_t(axis)], out = int64_t(grid.size());
    if (in == 0 && out > 0) throw ModelError("cannot resize an empty dimension");
    int64_t inner = axesProduct(x.shape, axis + 1, x.rank());
    int64_t outer = in * inner == 0 ? 0 : x.count() / (in * inner);
    Shape os = x.shape;
    os[size_t(axis)] = out;
    Tensor r = Tensor::make(ElementType::Float32, os);
    std::vector<int64_t> lo(grid.size()), hi(grid.size());
    std::vector<float> w(grid.size());
    for (size_t i = 0; i < grid.size(); ++i) {
        if (nearest) {
            lo[i] = hi[i] = nearestIndex(grid[i], in);
            w[i] = 0;
        } else {
            lo[i] = std::min<int64_t>(int64_t(std::floor(grid[i])), in - 1);
            hi[i] = std::min<int64_t>(lo[i] + 1, in - 1);
            w[i] = float(grid[i] - double(lo[i]));
        }
    }
    for (int64_t o = 0; o < outer; ++o) {
        const float* src = x.f() + o * in * inner;
        float* dst = r.f() + o * out * inner;
        for (int64_t i = 0; i < out; ++i) {
            const float* a = src + lo[size_t(i)] * inner;
            const float* b = src + hi[size_t(i)] * inner;
            float wi = w[size_t(i)];
            for (int64_t k = 0; k < inner; ++k) dst[i * inner + k] = a[k] + wi * (b[k] - a[k]);
        }
    }
    return r;
}

int64_t targetSize(OpContext& c, const char* name) {
    int64_t v = c.intArg(name, 1);
    if (v < 1) throw ModelError(std::string(name) + " must be positive");
    return v;
}

void opResizeBilinear(OpContext& c) {
    Tensor x = asFloat(c.in("x"));
    if (x.rank() < 3) throw ModelError("resize needs an input of rank 3 or more");
    std::string mode = c.stringArg("sampling_mode", "DEFAULT");
    int64_t h = x.rank() - 2, w = x.rank() - 1;
    Tensor y = resizeAxis(x, h, gridPoints(mode, double(x.shape[size_t(h)] - 1), targetSize(c, "target_size_height")), false);
    c.outputs.push_back(resizeAxis(y, w, gridPoints(mode, double(x.shape[size_t(w)] - 1), targetSize(c, "target_size_width")), false));
}

void opResizeNearest(OpContext& c) {
    Tensor x = asFloat(c.in("x"));
    if (x.rank() < 3) throw ModelError("resize needs an input of rank 3 or more");
    Tensor y = x;
    const char* names[] = {"target_size_height", "target_size_width"};
    for (int k = 0; k < 2; ++k) {
        int64_t axis = x.rank() - 2 + k, in = x.shape[size_t(axis)], out = targetSize(c, names[k]);
        // Output i reads input floor(i·in/out), as upsampling does.
        checkTensorBytes({out}, out, sizeof(double));
        std::vector<double> grid(static_cast<size_t>(out));
        for (int64_t i = 0; i < out; ++i) grid[size_t(i)] = double(std::min(in - 1, i * in / out));
        y = resizeAxis(y, axis, grid, true);
    }
    c.outputs.push_back(std::move(y));
}

void opResize(OpContext& c) {
    Tensor x = asFloat(c.in("x"));
    auto shape = c.intsArg("shape");
    int64_t dims = c.intArg("resized_dims", int64_t(shape.size()));
    if (dims < 1 || dims > x.rank() || dims > int64_t(shape.size())) {
        throw ModelError("resized_dims must be between 1 and the rank of x and the length of shape");
    }
    std::string interpolation = c.stringArg("interpolation_mode", "LINEAR");
    if (interpolation != "LINEAR" && interpolation != "NEAREST_NEIGHBOR") {
        throw ModelError("unknown interpolation_mode '" + interpolation + "'");
    }
    std::string mode = c.stringArg("sampling_mode", "DEFAULT");
    Tensor y = x;
    for (int64_t k = 0; k < dims; ++k) {
        int64_t axis = x.rank() - dims + k, out = shape[shape.size() - size_t(dims - k)];
        if (out < 1) throw ModelError("resized sizes must be positive");
        y = resizeAxis(y, axis, gridPoints(mode, double(x.shape[size_t(axis)] - 1), out), interpolation == "NEAREST_NEIGHBOR");
    }
    c.outputs.push_back(std::move(y));
}

// Bilinear sample of one plane at (py, px); outside the plane gives fill.
float samplePlane(const float* plane, int64_t H, int64_t W, double py, double px, float fill) {
    if (!(py >= 0 && py <= double(H - 1) && px >= 0 && px <= double(W - 1))) return fill;
    int64_t y0 = std::min<int64_t>(int64_t(py), H - 1), x0 = std::min<int64_t>(int64_t(px), W - 1);
    int64_t y1 = std::min(y0 + 1, H - 1), x1 = std::min(x0 + 1, W - 1);
    double wy = py - double(y0), wx = px - double(x0);
    double top = plane[y0 * W + x0] + wx * (plane[y0 * W + x1] - plane[y0 * W + x0]);
    double bottom = plane[y1 * W + x0] + wx * (plane[y1 * W + x1] - plane[y1 * W + x0]);
    return float(top + wy * (bottom - top));
}

void opCropResize(OpContext& c) {
    Tensor x = asFloat(c.in("x"));
    Tensor roi = asFloat(c.in("roi"));
    if (x.rank() != 4) throw ModelError("crop_resize needs x of shape [B, C, H, W]");
    if (roi.rank() < 1) throw ModelError("roi must be [N, 1, 4 or 5, 1, 1]");
    int64_t N = roi.shape[0], per = N == 0 ? 4 : roi.count() / N;
    if (per != 4 && per != 5) throw ModelError("each roi must hold 4 coordinates, or a batch index and 4 coordinates");
    int64_t B = x.shape[0], C = x.shape[1], H = x.shape[2], W = x.shape[3];
    int64_t th = targetSize(c, "target_height"), tw = targetSize(c, "target_width");
    bool normalized = c.boolArg("normalized_coordinates", false);
    double spatialScale = c.floatArg("spatial_scale", 1.0);
    std::string boxMode = c.stringArg("box_coordinate_mode", "CORNERS_HEIGHT_FIRST");
    std::string mode = c.stringArg("sampling_mode", "DEFAULT");
    float fill = float(c.floatArg("pad_value", 0.0));
    int64_t images = per == 5 ? 1 : B;
    Tensor out = Tensor::make(ElementType::Float32, {N, images, C, th, tw});
    for (int64_t n = 0; n < N; ++n) {
        const float* r = roi.f() + n * per;
        int64_t only = -1;
        if (per == 5) {
            only = int64_t(r[0]);
            if (only < 0 || only >= B) throw ModelError("roi batch index " + std::to_string(only) + " is out of range");
            ++r;
        }
        double y1, x1, y2, x2;
        if (boxMode == "CORNERS_HEIGHT_FIRST") {
            y1 = r[0], x1 = r[1], y2 = r[2], x2 = r[3];
        } else if (boxMode == "CORNERS_WIDTH_FIRST") {
            x1 = r[0], y1 = r[1], x2 = r[2], y2 = r[3];
        } else if (boxMode == "CENTER_SIZE_HEIGHT_FIRST" || boxMode == "CENTER_SIZE_WIDTH_FIRST") {
            bool hf = boxMode == "CENTER_SIZE_HEIGHT_FIRST";
            double cy = hf ? r[0] : r[1], cx = hf ? r[1] : r[0], bh = hf ? r[2] : r[3], bw = hf ? r[3] : r[2];
            y1 = cy - bh / 2, y2 = cy + bh / 2, x1 = cx - bw / 2, x2 = cx + bw / 2;
        } else {
            throw ModelError("unknown box_coordinate_mode '" + boxMode + "'");
        }
        if (normalized) {
            y1 *= double(H - 1), y2 *= double(H - 1), x1 *= double(W - 1), x2 *= double(W - 1);
        }
        y1 *= spatialScale, y2 *= spatialScale, x1 *= spatialScale, x2 *= spatialScale;
        if (y2 < y1 || x2 < x1) throw ModelError("roi corners must not be reversed");
        auto gy = gridPoints(mode, y2 - y1, th), gx = gridPoints(mode, x2 - x1, tw);
        for (int64_t img = 0; img < images; ++img) {
            int64_t b = only >= 0 ? only : img;
            for (int64_t ch = 0; ch < C; ++ch) {
                const float* plane = x.f() + (b * C + ch) * H * W;
                float* dst = out.f() + (((n * images + img) * C + ch) * th) * tw;
                for (int64_t i = 0; i < th; ++i) {
                    for (int64_t j = 0; j < tw; ++j) {
                        dst[i * tw + j] = samplePlane(plane, H, W, y1 + gy[size_t(i)], x1 + gx[size_t(j)], fill);
                    }
                }
            }
        }
    }
    c.outputs.push_back(std::move(out));
}

// Maps a pixel coordinate into [0, n-1] for the border-handling modes; NaN
// means "outside" (constant padding).
double foldCoordinate(double p, int64_t n, const std::string& padding) {
    double last = double(n - 1);
    if (padding == "constant") return (p >= 0 && p <= last) ? p : NAN;
    if (padding == "border") return std::clamp(p, 0.0, last);
    if (n == 1) return 0.0;
    // reflection mirrors about the edge pixels (not repeated); symmetric
    // mirrors about the outer borders, so the edge pixel repeats.
    double lo = padding == "reflection" ? 0.0 : -0.5, hi = padding == "reflection" ? last : last + 0.5;
    if (padding != "reflection" && padding != "symmetric") throw ModelError("unknown padding_mode '" + padding + "'");
    double span = hi - lo, q = std::fmod(std::fabs(p - lo), 2 * span);
    double folded = q <= span ? lo + q : lo + 2 * span - q;
    return std::clamp(folded, 0.0, last);
}

void opResample(OpContext& c) {
    Tensor x = asFloat(c.in("x"));
    Tensor coords = asFloat(c.in("coordinates"));
    if (x.rank() != 4) throw ModelError("resample needs x of shape [B, C, H, W]");
    if (coords.rank() != 4 || coords.shape[3] != 2 || coords.shape[0] != x.shape[0]) {
        throw ModelError("coordinates must be [B, H_out, W_out, 2]");
    }
    std::string sampling = c.stringArg("sampling_mode", "bilinear");
    std::string padding = c.stringArg("padding_mode", "constant");
    std::string coordMode = c.stringArg("coordinates_mode", "unnormalized");
    bool alignCorners = c.boolArg("align_corners", false);
    float fill = float(c.floatArg("padding_value", 0.0));
    if (sampling != "bilinear" && sampling != "nearest") throw ModelError("unknown sampling_mode '" + sampling + "'");
    int64_t B = x.shape[0], C = x.shape[1], H = x.shape[2], W = x.shape[3], Ho = coords.shape[1], Wo = coords.shape[2];
    auto toPixel = [&](double v, int64_t n) {
        if (coordMode == "unnormalized") return v;
        if (coordMode == "normalized_minus_one_to_one") return alignCorners ? (v + 1) / 2 * double(n - 1) : ((v + 1) * double(n) - 1) / 2;
        if (coordMode == "normalized_zero_to_one") return alignCorners ? v * double(n - 1) : v * double(n) - 0.5;
        throw ModelError("unknown coordinates_mode '" + coordMode + "'");
    };
    Tensor out = Tensor::make(ElementType::Float32, {B, C, Ho, Wo});
    if (H == 0 || W == 0) throw ModelError("cannot resample an empty image");
    for (int64_t b = 0; b < B; ++b) {
        for (int64_t p = 0; p < Ho * Wo; ++p) {
            const float* xy = coords.f() + (b * Ho * Wo + p) * 2;
            double px = toPixel(xy[0], W), py = toPixel(xy[1], H);
            for (int64_t ch = 0; ch < C; ++ch) {
                const float* plane = x.f() + (b * C + ch) * H * W;
                // Each tap is placed (or padded) on its own, so constant
                // padding blends the fill into the border like a zero pad.
                auto tap = [&](int64_t iy, int64_t ix) -> double {
                    double fy = foldCoordinate(double(iy), H, padding), fx = foldCoordinate(double(ix), W, padding);
                    if (std::isnan(fy) || std::isnan(fx)) return fill;
                    return plane[int64_t(fy) * W + int64_t(fx)];
                };
                double v;
                double fy = padding == "constant" ? py : foldCoordinate(py, H, padding);
                double fx = padding == "constant" ? px : foldCoordinate(px, W, padding);
                if (std::isnan(fy) || std::isnan(fx)) {
                    v = fill;  // a NaN coordinate (or one folded from infinity) is no place in the image
                } else if (sampling == "nearest") {
                    // Constant padding rounds first, so a point just outside reads the edge.
                    // Points further out all read the fill, as they do once brought near.
                    fy = std::clamp(fy, -2.0, double(H) + 1), fx = std::clamp(fx, -2.0, double(W) + 1);
                    v = tap(int64_t(std::nearbyint(fy)), int64_t(std::nearbyint(fx)));
                } else {
                    fy = std::clamp(fy, -2.0, double(H) + 1), fx = std::clamp(fx, -2.0, double(W) + 1);
                    int64_t y0 = int64_t(std::floor(fy)), x0 = int64_t(std::floor(fx));
                    double wy = fy - double(y0), wx = fx - double(x0);
                    v = (1 - wy) * ((1 - wx) * tap(y0, x0) + wx * tap(y0, x0 + 1)) + wy * ((1 - wx) * tap(y0 + 1, x0) + wx * tap(y0 + 1, x0 + 1));
                }
                out.f()[((b * C + ch) * Ho) * Wo + p] = float(v);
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

// One query row (a decoder step) needs no matrix product: the scores are dot
// products with the key rows and the result a weighted sum of the value rows,
// read straight from K and V (fp16 widened in registers) instead of through
// the product's packed copies. Four keys share each load of the query, and the
// weighted sum keeps its output in registers across all keys: per key, only
// the key's and value's own bytes move.
// Scores of key rows j0 to S one at a time: the kernels' tails and the plain road.
template <class K>
void oneRowScoresFrom(int64_t j0, const float* q, const K* k, int64_t kRow, int64_t S, int64_t E, float scale, float* scores) {
    for (int64_t j = j0; j < S; ++j) {
        float d = 0;
        for (int64_t e = 0; e < E; ++e) d += q[e] * widen(k[j * kRow + e]);
        scores[j] = scale * d;
    }
}

// Four key rows at a time through Dot, then the tail; inlined into each
// target's caller so Dot is compiled for that target.
template <auto Dot, class K>
[[gnu::always_inline]] inline void oneRowScoresByFour(const float* q, const K* k, int64_t kRow, int64_t S, int64_t E, float scale,
                                                      float* scores) {
    int64_t j = 0;
    for (; j + 4 <= S; j += 4) {
        const K* k0 = k + j * kRow;
        float d[4];
        Dot(q, k0, k0 + kRow, k0 + 2 * kRow, k0 + 3 * kRow, E, d);
        for (int i = 0; i < 4; ++i) scores[j + i] = scale * d[i];
    }
    oneRowScoresFrom(j, q, k, kRow, S, E, scale, scores);
}

template <class K>
__attribute__((target("avx2,fma,f16c"))) void oneRowScoresAvx2(const float* q, const K* k, int64_t kRow, int64_t S, int64_t E,
                                                               float scale, float* scores) {
    oneRowScoresByFour<dotFour<K>>(q, k, kRow, S, E, scale, scores);
}

template <class K>
__attribute__((target("avx512f"))) void oneRowScoresAvx512(const float* q, const K* k, int64_t kRow, int64_t S, int64_t E,
                                                           float scale, float* scores) {
    oneRowScoresByFour<dotFourWide<K>>(q, k, kRow, S, E, scale, scores);
}

// Two value rows at a time into separate sums, so two multiply-add chains
// run side by side; 64 outputs per pass.
template <class V>
__attribute__((target("avx512f"))) int64_t oneRowWeightedSumAvx512(const float* p, const V* v, int64_t vRow, int64_t S, int64_t EV,
                                                                   float* out) {
    int64_t e0 = 0;
    for (; e0 + 64 <= EV; e0 += 64) {
        __m512 a[4], b[4];
        // Unrolled so the sums stay in registers (at -O2 GCC otherwise keeps
        // them in memory, and every multiply-add waits on a store and a load).
#pragma GCC unroll 4
        for (int u = 0; u < 4; ++u) a[u] = b[u] = _mm512_setzero_ps();
        int64_t j = 0;
        for (; j + 2 <= S; j += 2) {
            const __m512 p0 = _mm512_set1_ps(p[j]), p1 = _mm512_set1_ps(p[j + 1]);
            const V* r0 = v + j * vRow + e0;
            const V* r1 = r0 + vRow;
#pragma GCC unroll 4
            for (int u = 0; u < 4; ++u) {
                a[u] = _mm512_fmadd_ps(p0, load16(r0 + 16 * u), a[u]);
                b[u] = _mm512_fmadd_ps(p1, load16(r1 + 16 * u), b[u]);
            }
        }
        if (j < S) {
            const __m512 p0 = _mm512_set1_ps(p[j]);
#pragma GCC unroll 4
            for (int u = 0; u < 4; ++u) a[u] = _mm512_fmadd_ps(p0, load16(v + j * vRow + e0 + 16 * u), a[u]);
        }
#pragma GCC unroll 4
        for (int u = 0; u < 4; ++u) _mm512_storeu_ps(out + e0 + 16 * u, _mm512_add_ps(a[u], b[u]));
    }
    return e0;
}

template <class V>
__attribute__((target("avx2,fma,f16c"))) void oneRowWeightedSumAvx2(const float* p, const V* v, int64_t vRow, int64_t S, int64_t EV,
                                                                    float* out) {
    int64_t e0 = hasAvx512() ? oneRowWeightedSumAvx512(p, v, vRow, S, EV, out) : 0;
    for (; e0 + 64 <= EV; e0 += 64) {
        __m256 acc[8];
#pragma GCC unroll 8
        for (auto& a : acc) a = _mm256_setzero_ps();
        for (int64_t j = 0; j < S; ++j) {
            __m256 pv = _mm256_set1_ps(p[j]);
            const V* row = v + j * vRow + e0;
#pragma GCC unroll 8
            for (int u = 0; u < 8; ++u) acc[u] = _mm256_fmadd_ps(pv, load8(row + 8 * u), acc[u]);
        }
#pragma GCC unroll 8
        for (int u = 0; u < 8; ++u) _mm256_storeu_ps(out + e0 + 8 * u, acc[u]);
    }
    for (; e0 + 8 <= EV; e0 += 8) {
        __m256 acc = _mm256_setzero_ps();
        for (int64_t j = 0; j < S; ++j) acc = _mm256_fmadd_ps(_mm256_set1_ps(p[j]), load8(v + j * vRow + e0), acc);
        _mm256_storeu_ps(out + e0, acc);
    }
    for (; e0 < EV; ++e0) {
        float s = 0;
        for (int64_t j = 0; j < S; ++j) s += p[j] * widen(v[j * vRow + e0]);
        out[e0] = s;
    }
}

__attribute__((target("avx512f"))) float largest16(const float* s, int64_t n) {
    // The masked forms: GCC 12's unmasked ones trip its uninitialised-value warnings.
    const __mmask16 all = 0xffff;
    __m512 m = _mm512_set1_ps(-INFINITY);
    int64_t j = 0;
    for (; j + 16 <= n; j += 16) m = _mm512_maskz_max_ps(all, m, _mm512_loadu_ps(s + j));
    if (j < n) {
        const __mmask16 tail = __mmask16((1u << (n - j)) - 1);
        m = _mm512_mask_max_ps(m, tail, m, _mm512_maskz_loadu_ps(tail, s + j));
    }
    alignas(64) float lanes[16];
    _mm512_store_ps(lanes, m);
    return *std::max_element(lanes, lanes + 16);
}

// The largest of a block's n >= 1 scores (−∞ when all are masked out).
float largest(const float* s, int64_t n) { return hasAvx512() ? largest16(s, n) : *std::max_element(s, s + n); }

bool hasAvx2() {
    static const bool yes = hasF16C() && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return yes;
}

// A row of n scores made softmax numerators in place: the mask's column
// (stride mCol; none when null) added, then e^(s − top) with top their
// largest. Their sum, or 0 with top −∞ when every position is masked out.
float softmaxNumerators(float* s, int64_t n, const float* mask, int64_t mCol, float& top) {
    if (mask) {
        for (int64_t j = 0; j < n; ++j) s[j] += mask[j * mCol];
    }
    top = largest(s, n);
    return top == -INFINITY ? 0.f : expShiftedSum(s, s, n, top);
}

template <class K>
void oneRowScores(const float* q, const K* k, int64_t kRow, int64_t S, int64_t E, float scale, float* scores) {
    if (hasAvx512()) return oneRowScoresAvx512(q, k, kRow, S, E, scale, scores);
    if (hasAvx2()) return oneRowScoresAvx2(q, k, kRow, S, E, scale, scores);
    oneRowScoresFrom(0, q, k, kRow, S, E, scale, scores);
}

template <class V>
void oneRowWeightedSum(const float* p, const V* v, int64_t vRow, int64_t S, int64_t EV, float* out) {
    if (hasAvx2()) return oneRowWeightedSumAvx2(p, v, vRow, S, EV, out);
    std::fill(out, out + EV, 0.f);
    for (int64_t j = 0; j < S; ++j) {
        for (int64_t e = 0; e < EV; ++e) out[e] += p[j] * widen(v[j * vRow + e]);
    }
}

// One query row against many keys (a decoder step): the keys are split into
// blocks spread over every worker, however few the heads, and each block is
// read for all heads together, so neighbouring rows leave memory together.
// Each block keeps its own softmax maximum, sum and weighted sum per head;
// they are merged at the end. Offsets are per batch entry (head).
struct OneRowOperands {
    const float* q;
    const int64_t* qOff;
    int64_t heads, kRow, vRow, S, E, EV;
    float scale;
    const float* mask;     // null when unmasked
    const int64_t* mOff;
    int64_t mCol;
    float* out;
    const int64_t* oOff;
};

// Whether the heads lie side by side within each row, as the projections
// leave them ([..., positions, heads, E]).
bool headsSideBySide(const int64_t* off, int64_t heads, int64_t row, int64_t width) {
    auto [lo, hi] = std::minmax_element(off, off + heads);
    return heads > 1 && *hi - *lo + width <= row;
}

// Every head's weighted sum over n value rows that hold the heads side by
// side, read in address order a few heads at a time, their sums in registers:
// p holds [heads, pRow] numerators; each head's sums go to its slot + 2
// (slots slotSize apart). C is the head size / 16.
template <int C, class V>
__attribute__((target("avx512f"))) void weightedSumsInRowOrder(const float* p, int64_t pRow, int64_t heads, const V* v,
                                                               const int64_t* vOff, int64_t vRow, int64_t n,
                                                               float* slots, int64_t slotSize) {
    constexpr int G = 16 / C;  // heads per pass
    for (int64_t h0 = 0; h0 < heads; h0 += G) {
        const int gh = int(std::min<int64_t>(G, heads - h0));
        __m512 acc[G * C];
#pragma GCC unroll 16
        for (int i = 0; i < G * C; ++i) acc[i] = _mm512_setzero_ps();
        // A last pass with fewer heads repeats its last one into unused sums.
        const V* rows[G];
        const float* ps[G];
        for (int g = 0; g < G; ++g) {
            const int64_t h = h0 + std::min(g, gh - 1);
            rows[g] = v + vOff[size_t(h)];
            ps[g] = p + h * pRow;
        }
        for (int64_t j = 0; j < n; ++j) {
#pragma GCC unroll 16
            for (int g = 0; g < G; ++g) {
                const __m512 pj = _mm512_set1_ps(ps[g][j]);
                const V* r = rows[g] + j * vRow;
#pragma GCC unroll 4
                for (int c = 0; c < C; ++c) acc[g * C + c] = _mm512_fmadd_ps(pj, load16(r + 16 * c), acc[g * C + c]);
            }
        }
        for (int g = 0; g < gh; ++g) {
            float* o = slots + (h0 + g) * slotSize + 2;
#pragma GCC unroll 4
            for (int c = 0; c < C; ++c) _mm512_storeu_ps(o + 16 * c, acc[g * C + c]);
        }
    }
}

// One block of keys for every head, row after row in address order: memory
// streams the rows, where each head's own pass over them would read a few
// bytes of every row and wait on each. The value rows are asked for on the
// way, so the weighted sums then read them from the caches. Fills the
// block's slots as the per-head pass does; sp holds [heads, rows] scores.
template <class K, class V>
void oneRowBlockInRowOrder(const OneRowOperands& a, const K* k, const int64_t* kOff, const V* v, const int64_t* vOff, int64_t j0,
                           int64_t n, int64_t m0, int64_t rows, float* sp, float* slots) {
    static const auto dot = hasAvx512() ? &dotOneWide<K> : &dotOne<K>;
    const int64_t heads = a.heads, slotSize = a.EV + 2;
    const int64_t vFirst = *std::min_element(vOff, vOff + heads);
    const int64_t vBytes = (*std::max_element(vOff, vOff + heads) - vFirst + a.EV) * int64_t(sizeof(V));
    for (int64_t j = 0; j < n; ++j) {
        const char* values = reinterpret_cast<const char*>(v + (j0 + j) * a.vRow + vFirst);
        for (int64_t b = 0; b < vBytes; b += 64) _mm_prefetch(values + b, _MM_HINT_T0);
        const K* row = k + (j0 + j) * a.kRow;
        for (int64_t h = 0; h < heads; ++h) sp[h * rows + j] = a.scale * dot(a.q + a.qOff[size_t(h)], row + kOff[size_t(h)], a.E);
    }
    // The weighted sums read the value rows in address order too, where a
    // kernel for the head size exists: a block's rows outgrow L2, and each
    // head's own pass over them would wait on every row.
    const int64_t chunks = a.EV / 16;
    const bool sumsInRowOrder = hasAvx512() && a.EV % 16 == 0 && chunks >= 1 && chunks <= 4;
    for (int64_t h = 0; h < heads; ++h) {
        float* s = sp + h * rows;
        float* slot = slots + h * slotSize;
        slot[1] = softmaxNumerators(s, n, a.mask ? a.mask + a.mOff[size_t(h)] + m0 * a.mCol : nullptr, a.mCol, slot[0]);
        if (slot[0] == -INFINITY) {  // every position masked out: no weight on any row
            std::fill(s, s + n, 0.f);
            std::fill(slot + 2, slot + slotSize, 0.f);
            continue;
        }
        if (!sumsInRowOrder) oneRowWeightedSum(s, v + vOff[size_t(h)] + j0 * a.vRow, a.vRow, n, a.EV, slot + 2);
    }
    if (!sumsInRowOrder) return;
    const V* first = v + j0 * a.vRow;
    switch (chunks) {
    case 1: return weightedSumsInRowOrder<1>(sp, rows, heads, first, vOff, a.vRow, n, slots, slotSize);
    case 2: return weightedSumsInRowOrder<2>(sp, rows, heads, first, vOff, a.vRow, n, slots, slotSize);
    case 3: return weightedSumsInRowOrder<3>(sp, rows, heads, first, vOff, a.vRow, n, slots, slotSize);
    default: return weightedSumsInRowOrder<4>(sp, rows, heads, first, vOff, a.vRow, n, slots, slotSize);
    }
}

// Keys and values of positions [start, start + rows): a step's cache and its
// new rows may lie apart, each with its own per-head offsets and its own
// storage (fp16, or fp32 holding the fp16 values a projection just computed,
// read where the threads that computed them left them).
struct KeyPart {
    const void* k;
    const void* v;
    bool kHalf, vHalf;
    const int64_t* kOff;
    const int64_t* vOff;
    int64_t start, rows;
    // Keys or values blended where they are read (a step's cache and its new
    // row, [1, rows, heads·E]), instead of lying in memory; null when they do.
    const ProductSum* kBlend = nullptr;
    const ProductSum* vBlend = nullptr;
};

// Rows [row0, row0 + n) of columns [column0, column0 + width) of a blend, made
// in fp16 storage in `buffer`.
const uint16_t* blendedRows(const ProductSum& s, int64_t row0, int64_t n, int64_t column0, int64_t width, std::vector<uint16_t>& buffer) {
    buffer.resize(size_t(n * width));
    productSumRegion(s, 0, row0, row0 + n, column0, column0 + width, buffer.data(), width);
    return buffer.data();
}

// Calls f with the part's keys and values as pointers to their element types.
template <class F>
void withElementTypes(const KeyPart& p, const F& f) {
    const auto* kh = static_cast<const uint16_t*>(p.k);
    const auto* kf = static_cast<const float*>(p.k);
    const auto* vh = static_cast<const uint16_t*>(p.v);
    const auto* vf = static_cast<const float*>(p.v);
    if (p.kHalf && p.vHalf) f(kh, vh);
    else if (p.kHalf) f(kh, vf);
    else if (p.vHalf) f(kf, vh);
    else f(kf, vf);
}

// One head per chunk, over all of its keys: nothing to merge afterwards.
// Where the keys are few (a step's self-attention), merging the blocks'
// partial sums on the calling thread costs more than the split saves. Heads
// taken one at a time keep the threads even where the heads do not divide
// among them.
void oneRowAttentionByHeads(const OneRowOperands& a, const std::vector<KeyPart>& allParts) {
    parallelForPieces(a.heads, 1, [&](int64_t b, int64_t e) {
        thread_local std::vector<float> scores, more;
        thread_local std::vector<uint16_t> blendedKeys, blendedValues;
        thread_local std::vector<int64_t> none;
        scores.resize(size_t(a.S));
        more.resize(size_t(a.EV));
        none.assign(size_t(a.heads), 0);
        float* const sp = scores.data();
        for (int64_t h = b; h < e; ++h) {
            float* o = a.out + a.oOff[size_t(h)];
            // A blended part's rows of this head alone, made here: its own
            // channels of the cache, which lie together.
            std::vector<KeyPart> parts = allParts;
            std::vector<int64_t> kRows(parts.size(), a.kRow), vRows(parts.size(), a.vRow);
            for (size_t i = 0; i < parts.size(); ++i) {
                KeyPart& p = parts[i];
                if (p.kBlend) {
                    p.k = blendedRows(*p.kBlend, p.start, p.rows, h * a.E, a.E, blendedKeys);
                    p.kOff = none.data();
                    kRows[i] = a.E;
                }
                if (p.vBlend) {
                    p.v = blendedRows(*p.vBlend, p.start, p.rows, h * a.EV, a.EV, blendedValues);
                    p.vOff = none.data();
                    vRows[i] = a.EV;
                }
            }
            for (size_t i = 0; i < parts.size(); ++i) {
                const auto& p = parts[i];
                const int64_t kRow = kRows[i];
                withElementTypes(p, [&](const auto* k, const auto*) {
                    // A head's key rows lie a row of all heads apart, a few to
                    // a page, where the hardware's prefetchers stop: they are
                    // asked for a few rows ahead of the dot products.
                    constexpr int64_t ahead = 16;
                    const auto* keys = k + p.kOff[h];
                    const int64_t rowBytes = a.E * int64_t(sizeof(*k));
                    auto ask = [&](int64_t from, int64_t to) {
                        for (int64_t i = from; i < std::min(to, p.rows); ++i) {
                            const char* row = reinterpret_cast<const char*>(keys + i * kRow);
                            for (int64_t b = 0; b < rowBytes; b += 64) _mm_prefetch(row + b, _MM_HINT_T0);
                            _mm_prefetch(row + rowBytes - 1, _MM_HINT_T0);
                        }
                    };
                    ask(0, ahead);
                    for (int64_t j = 0; j < p.rows; j += ahead) {
                        ask(j + ahead, j + 2 * ahead);
                        oneRowScores(a.q + a.qOff[h], keys + j * kRow, kRow, std::min(ahead, p.rows - j), a.E, a.scale, sp + p.start + j);
                    }
                });
            }
            float top;
            const float sum = softmaxNumerators(sp, a.S, a.mask ? a.mask + a.mOff[size_t(h)] : nullptr, a.mCol, top);
            if (top == -INFINITY) {  // every position masked out: attend to nothing
                std::fill(o, o + a.EV, 0.f);
                continue;
            }
            for (size_t i = 0; i < parts.size(); ++i) {
                const auto& p = parts[i];
                withElementTypes(p, [&](const auto*, const auto* v) {
                    oneRowWeightedSum(sp + p.start, v + p.vOff[h], vRows[i], p.rows, a.EV, i == 0 ? o : more.data());
                });
                for (int64_t x = 0; i > 0 && x < a.EV; ++x) o[x] += more[size_t(x)];
            }
            for (int64_t x = 0; x < a.EV; ++x) o[x] /= sum;
        }
    });
}

void oneRowAttentionByKeys(const OneRowOperands& a, const std::vector<KeyPart>& parts) {
    const int64_t heads = a.heads, slotSize = a.EV + 2;
    // One block per thread, each of at least about 32K multiply-adds (enough
    // to pay for a hand-off): every block adds its sums to what the calling
    // thread must fetch from the other cores and merge afterwards.
    // The blocks follow from the shapes alone, so that the merged sums do not
    // depend on the pool: about two dozen, enough for every worker of most
    // machines to take one or a few.
    const int64_t least = (int64_t(1) << 15) / std::max<int64_t>(1, heads * (a.E + a.EV));
    const int64_t share = (a.S + 23) / 24;
    const int64_t rows = std::clamp<int64_t>(std::max(least, share), 16, a.S);
    // Blocks cut the positions evenly, wherever the parts meet: one block per
    // part would leave a step's single new row a thread of its own. Each
    // piece of a block within one part has its own slots.
    struct Piece {
        const KeyPart* part;
        int64_t j0, n;  // within the part
    };
    std::vector<Piece> list;
    std::vector<size_t> blockEnds;
    for (int64_t g0 = 0; g0 < a.S; g0 += rows) {
        const int64_t g1 = std::min(a.S, g0 + rows);
        for (const auto& p : parts) {
            const int64_t from = std::max(g0, p.start), to = std::min(g1, p.start + p.rows);
            if (from < to) list.push_back({&p, from - p.start, to - from});
        }
        blockEnds.push_back(list.size());
    }
    const int64_t pieces = int64_t(list.size());
    // Every piece writes all of its slots.
    std::unique_ptr<float[]> partialSlots(new float[size_t(pieces * heads * slotSize)]);
    float* const partial = partialSlots.get();
    const bool rowOrder = hasAvx2() && std::all_of(parts.begin(), parts.end(), [&](const KeyPart& p) {
        return headsSideBySide(p.kOff, heads, a.kRow, a.E) && headsSideBySide(p.vOff, heads, a.vRow, a.EV);
    });
    // A block a chunk: a thread held up leaves its blocks to the others.
    parallelForPieces(int64_t(blockEnds.size()), 1, [&](int64_t b, int64_t e) {
        thread_local std::vector<float> scores;
        thread_local std::vector<uint16_t> blendedKeys, blendedValues;
        scores.resize(size_t(rowOrder ? rows * heads : rows));
        float* sp = scores.data();
        const int64_t first = b == 0 ? 0 : int64_t(blockEnds[size_t(b - 1)]), end = int64_t(blockEnds[size_t(e - 1)]);
        for (int64_t piece = first; piece < end; ++piece) {
            KeyPart p = *list[size_t(piece)].part;
            const int64_t j0 = list[size_t(piece)].j0, n = list[size_t(piece)].n, m0 = p.start + j0;
            // The piece's own rows from here on: those of a blended part made
            // here, every head's (they lie as the blend's rows do).
            if (p.kBlend) {
                p.k = blendedRows(*p.kBlend, p.start + j0, n, 0, heads * a.E, blendedKeys);
            } else {
                p.k = static_cast<const char*>(p.k) + j0 * a.kRow * (p.kHalf ? 2 : 4);
            }
            if (p.vBlend) {
                p.v = blendedRows(*p.vBlend, p.start + j0, n, 0, heads * a.EV, blendedValues);
            } else {
                p.v = static_cast<const char*>(p.v) + j0 * a.vRow * (p.vHalf ? 2 : 4);
            }
            withElementTypes(p, [&](const auto* k, const auto* v) {
                if (rowOrder) {
                    oneRowBlockInRowOrder(a, k, p.kOff, v, p.vOff, 0, n, m0, rows, sp, partial + piece * heads * slotSize);
                    return;
                }
                for (int64_t h = 0; h < heads; ++h) {
                    float* slot = partial + (piece * heads + h) * slotSize;
                    oneRowScores(a.q + a.qOff[h], k + p.kOff[h], a.kRow, n, a.E, a.scale, sp);
                    slot[1] = softmaxNumerators(sp, n, a.mask ? a.mask + a.mOff[h] + m0 * a.mCol : nullptr, a.mCol, slot[0]);
                    if (slot[0] == -INFINITY) {
                        std::fill(slot + 2, slot + slotSize, 0.f);
                        continue;
                    }
                    oneRowWeightedSum(sp, v + p.vOff[h], a.vRow, n, a.EV, slot + 2);
                }
            });
        }
    });
    // The pieces' sums lie in the caches of the threads that made them. Each
    // head merges on a worker of its own: the calling thread alone would
    // wait on every core's sums while the workers spin. A head's sums are
    // asked for all at once, so that their transfers overlap; its merge goes
    // across the pieces in order whichever thread runs it.
    parallelForPieces(heads, 1, [&](int64_t h0, int64_t h1) {
        for (int64_t h = h0; h < h1; ++h) {
            for (int64_t piece = 0; piece < pieces; ++piece) {
                const char* slotBytes = reinterpret_cast<const char*>(partial + (piece * heads + h) * slotSize);
                for (int64_t b = 0; b < slotSize * int64_t(sizeof(float)); b += 64) _mm_prefetch(slotBytes + b, _MM_HINT_T0);
            }
            float* o = a.out + a.oOff[size_t(h)];
            float top = -INFINITY;
            for (int64_t piece = 0; piece < pieces; ++piece) top = std::max(top, partial[size_t((piece * heads + h) * slotSize)]);
            std::fill(o, o + a.EV, 0.f);
            if (top == -INFINITY) continue;  // every position masked out: attend to nothing
            float sum = 0;
            for (int64_t piece = 0; piece < pieces; ++piece) {
                const float* slot = partial + (piece * heads + h) * slotSize;
                if (slot[0] == -INFINITY) continue;
                float w = std::exp(slot[0] - top);
                sum += w * slot[1];
                for (int64_t i = 0; i < a.EV; ++i) o[i] += w * slot[2 + i];
            }
            for (int64_t i = 0; i < a.EV; ++i) o[i] /= sum;
        }
    });
}

// An attention operand as the op sees it, [batch..., rows, E], over memory
// that may hold the heads and positions swapped ([..., rows, heads, E], the
// layout of the projections around it): batch and row strides in elements.
struct AttentionView {
    Shape shape;                 // logical
    std::vector<int64_t> strides;  // per logical axis
};

AttentionView attentionView(const Shape& stored, bool swapped) {
    AttentionView v;
    v.shape = stored;
    v.strides.assign(stored.size(), 1);
    for (size_t k = stored.size() - 1; k-- > 0;) v.strides[k] = v.strides[k + 1] * stored[k + 1];
    if (swapped) {
        size_t r = stored.size();
        std::swap(v.shape[r - 3], v.shape[r - 2]);
        std::swap(v.strides[r - 3], v.strides[r - 2]);
    }
    return v;
}

// Strides of the view's batch axes over the broadcast batch, 0 where it broadcasts.
std::vector<int64_t> batchStrides(const AttentionView& v, const Shape& batch) {
    size_t own = v.shape.size() - 2;
    std::vector<int64_t> out(batch.size(), 0);
    for (size_t k = 0; k < own; ++k) {
        size_t t = k + batch.size() - own;
        out[t] = v.shape[k] == 1 ? 0 : v.strides[k];
    }
    return out;
}

// Keys or values handed over in parts ([..., rows, heads·E] each, to be
// joined along the rows: a step's cache and its new rows), as
// [..., rows, heads, E] in fp16 or fp32 storage; empty when the operand comes whole.
std::vector<Tensor> operandParts(const OpContext& c, const std::string& name, int64_t heads, bool swapped) {
    if (heads <= 0) return {};
    if (!swapped) throw ModelError(name + " parts must hold positions before heads");
    std::vector<Tensor> parts = c.list(name);
    for (auto& p : parts) {
        if (p.rank() < 2 || p.rank() != parts[0].rank() || p.shape.back() % heads != 0) {
            throw ModelError(name + " part " + shapeText(p.shape) + " cannot be split into " + std::to_string(heads) + " heads");
        }
        for (int64_t d = 0; d < p.rank(); ++d) {
            if (d != p.rank() - 2 && p.shape[size_t(d)] != parts[0].shape[size_t(d)]) {
                throw ModelError("concat values " + shapeText(parts[0].shape) + " and " + shapeText(p.shape) + " differ off the axis");
            }
        }
    }
    for (auto& p : parts) {
        Shape split = p.shape;
        split.back() = heads;
        split.push_back(p.shape.back() / heads);
        if (!p.isFloat()) p = halfStored(p);
        p.shape = std::move(split);  // a copy of its own: the shape alone changes
    }
    return parts;
}

// A tensor of that shape in fp16 storage, without values (read where they lie).
Tensor halfShapeOnly(Shape shape) {
    Tensor t;
    t.type = ElementType::Float16;
    t.half = true;
    t.shape = std::move(shape);
    return t;
}

// The parts' joined shape, without their values (read part by part).
Tensor joinedShapeOnly(const std::vector<Tensor>& parts) {
    Shape shape = parts[0].shape;
    shape[shape.size() - 3] = 0;
    for (const auto& p : parts) shape[shape.size() - 3] += p.shape[p.shape.size() - 3];
    return halfShapeOnly(std::move(shape));
}

// Keys or values blended from a cache and a step's row (StepHints::keyBlend,
// valueBlend): the sum of products, and the operand's shape as attention
// reads it. No sum where the operand is not blended.
struct AttentionBlend {
    std::optional<ProductSum> sum;
    Shape stored;
};

AttentionBlend attentionBlend(OpContext& c, const std::string& name, const BlendedOperand* blended) {
    AttentionBlend blend;
    if (!blended) return blend;
    const char* names[4] = {"a", "b", "c", "d"};
    Tensor operands[4];
    for (int k = 0; k < 4; ++k) operands[k] = c.in(blended->operands[k], name + " blend " + names[k]);
    blend.sum = productSumOf(operands, blended->sum, ElementType::Float16, blended->halfOutput);
    blend.stored = blended->shape;
    const ProductSum& sum = *blend.sum;
    const Shape& stored = blend.stored;
    if (!sum.tiled || !sum.halfOut || sum.shape.size() != 3 || sum.shape[0] != 1 || stored.size() != 4 ||
        elementCount(stored) != elementCount(sum.shape) || stored[1] != sum.shape[1]) {
        throw ModelError("the " + name + "s blended from a cache do not fit the attention's operand");
    }
    return blend;
}

// The blend made whole, in fp16 storage, by all workers.
Tensor wholeBlend(const AttentionBlend& blend) {
    const ProductSum& sum = *blend.sum;
    const int64_t rows = sum.shape[1], width = sum.shape[2];
    Tensor t = Tensor::makeHalf(sum.shape);
    parallelFor(rows, 16, [&](int64_t b, int64_t e) {
        productSumRegion(sum, 0, b, e, 0, width, static_cast<uint16_t*>(t.ptr) + b * width, width);
    });
    t.shape = blend.stored;
    return t;
}

// The keys or values of an attention (`name`): given whole, blended, or in
// parts. One query row reads a blend or parts where they lie: a tensor of
// their shape alone stands in for them. Blocks of rows read them made whole.
Tensor attentionOperand(const OpContext& c, const char* name, const std::vector<Tensor>& parts, const AttentionBlend& blend,
                        bool oneQueryRow) {
    if (blend.sum) return oneQueryRow ? halfShapeOnly(blend.stored) : wholeBlend(blend);
    if (parts.empty()) return c.in(name);
    return oneQueryRow ? joinedShapeOnly(parts) : concatHalf(parts, -3, false);
}

// The shapes of an attention's query, keys and values as it reads them, with
// the broadcast batch and each operand's strides over it.
struct AttentionLayout {
    int64_t L = 0, E = 0, S = 0, EV = 0;  // query rows, key width, key rows, value width
    Shape batch;
    int64_t batches = 0;
    std::vector<int64_t> qs, ks, vs;  // batch strides
    int64_t qRow = 0, kRow = 0, vRow = 0;
};

AttentionLayout attentionLayout(const Tensor& q, const Tensor& k, const Tensor& v, const StepHints& hints) {
    AttentionView qv = attentionView(q.shape, hints.querySwapped);
    AttentionView kv = attentionView(k.shape, hints.keySwapped);
    AttentionView vv = attentionView(v.shape, hints.valueSwapped);
    const size_t r = size_t(q.rank());
    AttentionLayout l;
    l.L = qv.shape[r - 2];
    l.E = qv.shape[r - 1];
    l.S = kv.shape[r - 2];
    l.EV = vv.shape[r - 1];
    if (kv.shape[r - 1] != l.E) throw ModelError("query and key must have the same embedding size");
    if (vv.shape[r - 2] != l.S) throw ModelError("key and value must have the same sequence length");
    Shape qb(qv.shape.begin(), qv.shape.end() - 2), kb(kv.shape.begin(), kv.shape.end() - 2), vb(vv.shape.begin(), vv.shape.end() - 2);
    l.batch = broadcastShapes(broadcastShapes(qb, kb), vb);
    l.batches = elementCount(l.batch);
    l.qs = batchStrides(qv, l.batch);
    l.ks = batchStrides(kv, l.batch);
    l.vs = batchStrides(vv, l.batch);
    l.qRow = qv.strides[r - 2];
    l.kRow = kv.strides[r - 2];
    l.vRow = vv.strides[r - 2];
    return l;
}

// The optional attn_mask as fp32 additions to the scores (a bool mask's false
// positions -inf), with its strides over the scores [batch..., L, S].
struct AttentionMask {
    Tensor values;  // none when unmasked
    std::vector<int64_t> strides;
};

AttentionMask attentionMask(const OpContext& c, const AttentionLayout& l) {
    AttentionMask mask;
    Shape scoreShape = l.batch;
    scoreShape.push_back(l.L);
    scoreShape.push_back(l.S);
    if (const Tensor* m = c.optional("attn_mask")) {
        if (m->type == ElementType::Bool) {
            mask.values = Tensor::make(ElementType::Float32, m->shape);
            for (int64_t i = 0; i < m->count(); ++i) mask.values.f()[i] = m->i()[i] ? 0.f : -INFINITY;
        } else {
            mask.values = asFloat(*m);
        }
        if (!broadcastStrides(mask.values.shape, scoreShape, mask.strides)) {
            throw ModelError("attn_mask does not broadcast to the attention scores");
        }
    }
    return mask;
}

// The attention's result [batch..., L, EV], or with heads and positions
// swapped where the step writes it so, with its strides over the batch.
struct AttentionResult {
    Tensor out;
    std::vector<int64_t> strides;
    int64_t row = 0;
};

AttentionResult attentionResult(const OpContext& c, const AttentionLayout& l, bool swapped) {
    Shape os = l.batch;
    os.push_back(l.L);
    os.push_back(l.EV);
    AttentionView ov = attentionView(os, false);
    if (swapped) {
        if (os.size() < 3) throw ModelError("the attention result has too few axes to swap");
        std::swap(os[os.size() - 3], os[os.size() - 2]);
        ov = attentionView(os, true);
    }
    AttentionResult result;
    result.strides = batchStrides(ov, l.batch);
    result.row = ov.strides[l.batch.size()];
    result.out = Tensor::make(c.outType(), os);
    return result;
}

// Per-head offsets into the operands of the one-row kernels, an offset per
// batch element for each operand, in one block that outlives the kernels.
class HeadOffsets {
public:
    HeadOffsets(const Shape& batch, int64_t operands)
        : batch_(batch), batches_(elementCount(batch)), block_(size_t(batches_ * operands)) {}
    const int64_t* of(const std::vector<int64_t>& strides) {
        int64_t* o = block_.data() + used_;
        for (int64_t bi = 0; bi < batches_; ++bi) o[bi] = batchOffset(bi, batch_, strides);
        used_ += size_t(batches_);
        return o;
    }

private:
    const Shape& batch_;
    int64_t batches_;
    std::vector<int64_t> block_;
    size_t used_ = 0;
};

// The rows of each part of keys and values handed over in parts.
std::vector<int64_t> partRows(const std::vector<Tensor>& parts) {
    std::vector<int64_t> rows;
    for (const auto& p : parts) rows.push_back(p.shape[p.shape.size() - 3]);
    return rows;
}

// The operands of one attention: keys and values whole (or, for one query
// row, of their shape alone), in parts or blended.
struct AttentionOperands {
    Tensor q, k, v;
    std::vector<Tensor> kParts, vParts;
    AttentionBlend kBlend, vBlend;
};

// One query row over many keys: keys and values read as stored, the parts
// and blends where they lie, by head or by block of keys.
void oneQueryRowAttention(AttentionOperands& o, const AttentionLayout& l, const AttentionMask& mask, AttentionResult& result,
                          float scale) {
    // Keys and values in parts are read part by part where both split the
    // rows alike; otherwise the values are joined.
    if (!o.kParts.empty() && !o.vParts.empty() && partRows(o.kParts) != partRows(o.vParts)) {
        o.v = concatHalf(o.vParts, -3, false);
        o.vParts.clear();
    }
    const std::vector<int64_t> rows = !o.kParts.empty()   ? partRows(o.kParts)
                                      : !o.vParts.empty() ? partRows(o.vParts)
                                                          : std::vector<int64_t>{l.S};
    // Every per-head offset in one block: the query's, the output's, the
    // mask's, the whole keys' and values', then each part's.
    HeadOffsets offsets(l.batch, 5 + 2 * int64_t(rows.size()));
    const bool masked = mask.values.ptr != nullptr;
    const int64_t* qOff = offsets.of(l.qs);
    const int64_t* oOff = offsets.of(result.strides);
    const std::vector<int64_t> maskBatchStrides(mask.strides.begin(), mask.strides.begin() + int64_t(masked ? l.batch.size() : 0));
    const int64_t* mOff = masked ? offsets.of(maskBatchStrides) : nullptr;
    const int64_t* kOff = offsets.of(l.ks);
    const int64_t* vOff = offsets.of(l.vs);
    OneRowOperands a{o.q.f(), qOff, l.batches, l.kRow, l.vRow, l.S, l.E, l.EV, scale, masked ? mask.values.f() : nullptr, mOff,
                     masked ? mask.strides[l.batch.size() + 1] : 0, result.out.f(), oOff};
    // A whole operand's rows from `start` on, or part i with its own offsets.
    auto place = [&](const Tensor& whole, const std::vector<Tensor>& parts, size_t i, int64_t start, int64_t row,
                     const int64_t* wholeOffsets, const void*& at, bool& half, const int64_t*& off) {
        const Tensor& t = parts.empty() ? whole : parts[i];
        half = t.half;
        const int64_t skip = parts.empty() ? start * row : 0;
        at = half ? static_cast<const void*>(t.h() + skip) : static_cast<const void*>(t.f() + skip);
        off = parts.empty() ? wholeOffsets : offsets.of(batchStrides(attentionView(t.shape, true), l.batch));
    };
    std::vector<KeyPart> parts;
    int64_t start = 0, bytes = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        KeyPart p{};
        p.start = start;
        p.rows = rows[i];
        place(o.k, o.kParts, i, start, l.kRow, kOff, p.k, p.kHalf, p.kOff);
        place(o.v, o.vParts, i, start, l.vRow, vOff, p.v, p.vHalf, p.vOff);
        if (o.kBlend.sum) p.kBlend = &*o.kBlend.sum;
        if (o.vBlend.sum) p.vBlend = &*o.vBlend.sum;
        if (p.rows > 0) parts.push_back(p);
        bytes += p.rows * l.batches * (l.E * (p.kHalf ? 2 : 4) + l.EV * (p.vHalf ? 2 : 4));
        start += rows[i];
    }
    // Each thread reads one head's keys as it would read a block of
    // them, when they are few (chosen by the shapes alone: the two
    // ways sum in different orders).
    if (bytes <= (int64_t(1) << 20)) {
        oneRowAttentionByHeads(a, parts);
    } else {
        oneRowAttentionByKeys(a, parts);
    }
}

// Blocks of up to 32 query rows, a task each, over keys and values made
// whole: a block's scores by a matrix product (one row's by dot products,
// fp16 keys and values read as stored), masked, softmaxed, then weighted.
void attentionByBlocks(const AttentionOperands& o, const AttentionLayout& l, const AttentionMask& mask, AttentionResult& result,
                       float scale) {
    const Tensor &q = o.q, &k = o.k, &v = o.v;
    const int64_t L = l.L, E = l.E, S = l.S, EV = l.EV, qRow = l.qRow, kRow = l.kRow, vRow = l.vRow, oRow = result.row;
    const Shape& batch = l.batch;
    const std::vector<int64_t>& ms = mask.strides;
    constexpr int64_t blockRows = 32;
    int64_t blocks = (L + blockRows - 1) / blockRows;
    std::vector<int64_t> mbs;
    if (mask.values.ptr) mbs.assign(ms.begin(), ms.begin() + int64_t(batch.size()));
    // Tasks of a few thousand multiply-adds (a decoder step's heads) go to a
    // worker only in groups: waking one costs more than such a task.
    int64_t taskWork = std::min(blockRows, L) * S * (E + EV);
    parallelFor(l.batches * blocks, std::max<int64_t>(1, (int64_t(1) << 16) / std::max<int64_t>(taskWork, 1)), [&](int64_t b, int64_t e) {
        thread_local std::vector<float> scores;
        scores.resize(size_t(blockRows * S));
        for (int64_t task = b; task < e; ++task) {
            int64_t bi = task / blocks, r0 = (task % blocks) * blockRows, rows = std::min(blockRows, L - r0);
            const float* qp = q.f() + batchOffset(bi, batch, l.qs) + r0 * qRow;
            int64_t kOff = batchOffset(bi, batch, l.ks), vOff = batchOffset(bi, batch, l.vs);
            const float* kp = k.half ? nullptr : k.f() + kOff;
            const float* vp = v.half ? nullptr : v.f() + vOff;
            float* op = result.out.f() + batchOffset(bi, batch, result.strides) + r0 * oRow;
            float* sp = scores.data();
            if (rows == 1 && k.half) {
                oneRowScores(qp, k.h() + kOff, kRow, S, E, scale, sp);
            } else if (rows == 1) {
                oneRowScores(qp, kp, kRow, S, E, scale, sp);
            } else {
                gemm(false, true, rows, S, E, scale, qp, qRow, kp, kRow, 0.f, sp, S, false);
            }
            if (mask.values.ptr) {
                int64_t mb = batchOffset(bi, batch, mbs);
                int64_t rowStride = ms[batch.size()], colStride = ms[batch.size() + 1];
                for (int64_t i = 0; i < rows; ++i) {
                    const float* mrow = mask.values.f() + mb + (r0 + i) * rowStride;
                    float* srow = sp + i * S;
                    for (int64_t j = 0; j < S; ++j) srow[j] += mrow[j * colStride];
                }
            }
            softmaxRowsSerial(sp, sp, 0, rows, S);
            if (rows == 1 && v.half) {
                oneRowWeightedSum(sp, v.h() + vOff, vRow, S, EV, op);
            } else if (rows == 1) {
                oneRowWeightedSum(sp, vp, vRow, S, EV, op);
            } else {
                gemm(false, false, rows, EV, S, 1.f, sp, S, vp, vRow, 0.f, op, oRow, false);
            }
        }
    });
}

// softmax(Q·Kᵀ/√E + M)·V, fused per block of query rows so the full score
// matrix never exists: each task holds one [rows, S] block.
void opScaledDotProductAttention(OpContext& c) {
    const StepHints& hints = c.hints();
    AttentionOperands o;
    o.q = asFloat(c.in("query"));
    if (o.q.rank() < 3) throw ModelError("query, key and value must share a rank of 3 or more");
    const bool oneQueryRow = o.q.shape[size_t(o.q.rank()) - (hints.querySwapped ? 3 : 2)] == 1;
    o.kParts = operandParts(c, "key", hints.keyHeads, hints.keySwapped);
    o.vParts = operandParts(c, "value", hints.valueHeads, hints.valueSwapped);
    o.kBlend = attentionBlend(c, "key", hints.keyBlend.get());
    o.vBlend = attentionBlend(c, "value", hints.valueBlend.get());
    o.k = attentionOperand(c, "key", o.kParts, o.kBlend, oneQueryRow);
    o.v = attentionOperand(c, "value", o.vParts, o.vBlend, oneQueryRow);
    if (o.k.rank() != o.q.rank() || o.v.rank() != o.q.rank()) {
        throw ModelError("query, key and value must share a rank of 3 or more");
    }
    // fp16 keys and values are read as stored by one query row; blocks of
    // rows go through matrix products, which take fp32.
    if (!oneQueryRow) {
        o.k = o.k.widened();
        o.v = o.v.widened();
    }
    o.k = asFloat(o.k);
    o.v = asFloat(o.v);
    const AttentionLayout layout = attentionLayout(o.q, o.k, o.v, hints);
    const AttentionMask mask = attentionMask(c, layout);
    AttentionResult result = attentionResult(c, layout, hints.outputSwapped);
    if (result.out.count() > 0 && layout.S == 0) {
        std::fill(result.out.f(), result.out.f() + result.out.count(), 0.f);  // nothing to attend to
    } else if (result.out.count() > 0) {
        const float scale = 1.f / std::sqrt(float(layout.E));
        if (layout.L == 1 && layout.S >= 64 && layout.batches <= 64) {
            oneQueryRowAttention(o, layout, mask, result, scale);
        } else {
            if (!o.k.ptr) o.k = o.kBlend.sum ? wholeBlend(o.kBlend) : concatHalf(o.kParts, -3, false);
            if (!o.v.ptr) o.v = o.vBlend.sum ? wholeBlend(o.vBlend) : concatHalf(o.vParts, -3, false);
            attentionByBlocks(o, layout, mask, result, scale);
        }
    }
    c.outputs.push_back(std::move(result.out));
}

}  // namespace

void addPoolKernels(KernelTable& t) {
    t.insert(t.end(), {
        {"avg_pool", poolKernel<Pool::Avg>}, {"max_pool", poolKernel<Pool::Max>}, {"l2_pool", poolKernel<Pool::L2>},
        {"upsample_nearest_neighbor", opUpsampleNearest}, {"upsample_bilinear", opUpsampleBilinear},
        {"resize_bilinear", opResizeBilinear}, {"resize_nearest_neighbor", opResizeNearest}, {"resize", opResize},
        {"crop_resize", opCropResize}, {"resample", opResample}, {"pixel_shuffle", opPixelShuffle}, {"pixel_unshuffle", opPixelUnshuffle}, {"depth_to_space", opDepthToSpace},
        {"space_to_depth", opSpaceToDepth}, {"scaled_dot_product_attention", opScaledDotProductAttention},
    });
}

}  // namespace platform::ml
