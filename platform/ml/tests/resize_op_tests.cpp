// Resizing, windowing and sparse weight ops against naive reference loops
// written here from the op definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/ml/tests/op_harness.hpp"

using namespace platform::ml;
using namespace platform::ml::testing;
using namespace test_support::ml;

namespace {

std::vector<double> ramp(int64_t n, double step = 0.37) {
    std::vector<double> v(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) v[size_t(i)] = double(float(std::sin(double(i) * step) * 3 + double(i % 5)));  // exact in fp32
    return v;
}

// Source coordinate of output i for a resampling mode (in = input size).
double referencePoint(const std::string& mode, int64_t i, int64_t in, int64_t out) {
    double p = 0;
    if (mode == "STRICT_ALIGN_CORNERS") p = out == 1 ? 0 : i * double(in - 1) / double(out - 1);
    if (mode == "ALIGN_CORNERS") p = out == 1 ? (in - 1) / 2.0 : i * double(in - 1) / double(out - 1);
    if (mode == "DEFAULT") p = out == 1 ? 0 : i * (in - double(in) / out) / double(out - 1);
    if (mode == "OFFSET_CORNERS") p = std::max(1.0, double(in - 1)) / out * (i + 0.5);
    if (mode == "UNALIGN_CORNERS") p = (i + 0.5) * double(in) / out - 0.5;
    return std::min(std::max(p, 0.0), double(in - 1));
}

double bilinearAt(const std::vector<double>& plane, int64_t H, int64_t W, double y, double x) {
    int64_t y0 = int64_t(std::floor(y)), x0 = int64_t(std::floor(x));
    int64_t y1 = std::min(y0 + 1, H - 1), x1 = std::min(x0 + 1, W - 1);
    double wy = y - y0, wx = x - x0;
    auto at = [&](int64_t a, int64_t b) { return plane[size_t(a * W + b)]; };
    return (1 - wy) * (1 - wx) * at(y0, x0) + (1 - wy) * wx * at(y0, x1) + wy * (1 - wx) * at(y1, x0) + wy * wx * at(y1, x1);
}

// Resizes every [H, W] plane of x with the given per-output sampler.
std::vector<double> resizePlanes(const std::vector<double>& x, int64_t planes, int64_t H, int64_t W, int64_t H2, int64_t W2,
                                 const std::function<double(const std::vector<double>&, int64_t, int64_t)>& sample) {
    std::vector<double> out;
    for (int64_t p = 0; p < planes; ++p) {
        std::vector<double> plane(x.begin() + p * H * W, x.begin() + (p + 1) * H * W);
        for (int64_t i = 0; i < H2; ++i) {
            for (int64_t j = 0; j < W2; ++j) out.push_back(sample(plane, i, j));
        }
    }
    return out;
}

struct BilinearCase {
    const char* name;
    std::string mode;
    int64_t h2, w2;
};

class ResizeBilinear : public ::testing::TestWithParam<BilinearCase> {};

TEST_P(ResizeBilinear, MatchesReferenceGrid) {
    const auto& c = GetParam();
    const int64_t H = 3, W = 4;
    auto x = ramp(2 * H * W);
    auto r = runOp1("resize_bilinear", {{"x", {"fp32", {1, 2, H, W}}, x}},
                    {{"target_size_height", i32(c.h2)}, {"target_size_width", i32(c.w2)}, {"sampling_mode", str(c.mode)}},
                    {"fp32", {1, 2, c.h2, c.w2}});
    auto want = resizePlanes(x, 2, H, W, c.h2, c.w2, [&](const std::vector<double>& p, int64_t i, int64_t j) {
        return bilinearAt(p, H, W, referencePoint(c.mode, i, H, c.h2), referencePoint(c.mode, j, W, c.w2));
    });
    expectNear(r.values, want);
}

INSTANTIATE_TEST_SUITE_P(Modes, ResizeBilinear,
                         ::testing::Values(BilinearCase{"DefaultUp", "DEFAULT", 5, 7},
                                           BilinearCase{"DefaultDown", "DEFAULT", 2, 3},
                                           BilinearCase{"StrictAlignCorners", "STRICT_ALIGN_CORNERS", 5, 6},
                                           BilinearCase{"AlignCornersSingleRowTakesCentre", "ALIGN_CORNERS", 1, 6},
                                           BilinearCase{"OffsetCorners", "OFFSET_CORNERS", 4, 9},
                                           BilinearCase{"UnalignCorners", "UNALIGN_CORNERS", 6, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Resize, NearestNeighbourRepeatsAndSkipsSourcePixels) {
    const int64_t H = 3, W = 4;
    auto x = ramp(H * W);
    auto r = runOp1("resize_nearest_neighbor", {{"x", {"fp32", {1, 1, H, W}}, x}},
                    {{"target_size_height", i32(6)}, {"target_size_width", i32(2)}}, {"fp32", {1, 1, 6, 2}});
    auto want = resizePlanes(x, 1, H, W, 6, 2, [&](const std::vector<double>& p, int64_t i, int64_t j) {
        return p[size_t((i * H / 6) * W + j * W / 2)];
    });
    expectNear(r.values, want, 0);
}

TEST(Resize, GeneralFormResizesTrailingDims) {
    const int64_t H = 3, W = 4;
    auto x = ramp(2 * H * W);
    // Linear over the last two dims equals the bilinear op's grid.
    auto linear = runOp1("resize", {{"x", {"fp32", {2, H, W}}, x}},
                         {{"shape", i32s({0, 5, 3})}, {"resized_dims", tensor({"uint32", {}}, {2})},
                          {"interpolation_mode", str("LINEAR")}, {"sampling_mode", str("UNALIGN_CORNERS")}},
                         {"fp32", {2, 5, 3}}, "ios17");
    auto want = resizePlanes(x, 2, H, W, 5, 3, [&](const std::vector<double>& p, int64_t i, int64_t j) {
        return bilinearAt(p, H, W, referencePoint("UNALIGN_CORNERS", i, H, 5), referencePoint("UNALIGN_CORNERS", j, W, 3));
    });
    expectNear(linear.values, want);
    // Nearest along the last dim only: doubling repeats each element twice.
    auto nearest = runOp1("resize", {{"x", {"fp32", {2, H, W}}, x}},
                          {{"shape", i32s({8})}, {"resized_dims", tensor({"uint32", {}}, {1})},
                           {"interpolation_mode", str("NEAREST_NEIGHBOR")}, {"sampling_mode", str("DEFAULT")}},
                          {"fp32", {2, H, 8}}, "ios17");
    std::vector<double> doubled;
    for (int64_t row = 0; row < 2 * H; ++row) {
        for (int64_t j = 0; j < 8; ++j) doubled.push_back(x[size_t(row * W + j / 2)]);
    }
    expectNear(nearest.values, doubled, 0);
}

TEST(Resize, CropResizeSamplesEachBoxFromTheRightImage) {
    const int64_t B = 2, C = 2, H = 4, W = 5;
    auto x = ramp(B * C * H * W);
    auto plane = [&](int64_t b, int64_t ch) {
        return std::vector<double>(x.begin() + (b * C + ch) * H * W, x.begin() + (b * C + ch + 1) * H * W);
    };
    auto sample = [&](int64_t b, int64_t ch, double y, double xx, double fill) {
        if (y < 0 || y > H - 1 || xx < 0 || xx > W - 1) return fill;
        return bilinearAt(plane(b, ch), H, W, y, xx);
    };
    // Align-corners grid over each box: first and last samples on the corners.
    auto along = [](double a, double b, int64_t n, int64_t i) { return n == 1 ? (a + b) / 2 : a + i * (b - a) / double(n - 1); };
    {
        // Boxes without a batch index apply to every image; the second box leaves the image.
        std::vector<double> roi = {0.5, 1, 2.5, 3.5, 2, 3, 5, 6};
        auto r = runOp1("crop_resize", {{"x", {"fp32", {B, C, H, W}}, x}, {"roi", {"fp32", {2, 1, 4, 1, 1}}, roi}},
                        {{"target_height", i32(3)}, {"target_width", i32(2)}, {"sampling_mode", str("ALIGN_CORNERS")},
                         {"pad_value", f32(-7)}},
                        {"fp32", {2, B, C, 3, 2}});
        std::vector<double> want;
        for (int64_t n = 0; n < 2; ++n) {
            const double* box = roi.data() + n * 4;
            for (int64_t b = 0; b < B; ++b)
                for (int64_t ch = 0; ch < C; ++ch)
                    for (int64_t i = 0; i < 3; ++i)
                        for (int64_t j = 0; j < 2; ++j)
                            want.push_back(sample(b, ch, along(box[0], box[2], 3, i), along(box[1], box[3], 2, j), -7));
        }
        expectNear(r.values, want);
    }
    {
        // A batch index first, normalised centre-size boxes, width first.
        std::vector<double> roi = {1, 0.5, 0.5, 0.5, 1.0};
        auto r = runOp1("crop_resize", {{"x", {"fp32", {B, C, H, W}}, x}, {"roi", {"fp32", {1, 1, 5, 1, 1}}, roi}},
                        {{"target_height", i32(2)}, {"target_width", i32(3)}, {"sampling_mode", str("STRICT_ALIGN_CORNERS")},
                         {"normalized_coordinates", boolean(true)}, {"box_coordinate_mode", str("CENTER_SIZE_WIDTH_FIRST")}},
                        {"fp32", {1, 1, C, 2, 3}});
        double x1 = 0.25 * (W - 1), x2 = 0.75 * (W - 1), y1 = 0, y2 = H - 1;
        std::vector<double> want;
        for (int64_t ch = 0; ch < C; ++ch)
            for (int64_t i = 0; i < 2; ++i)
                for (int64_t j = 0; j < 3; ++j) want.push_back(sample(1, ch, along(y1, y2, 2, i), along(x1, x2, 3, j), 0));
        expectNear(r.values, want);
    }
}

// Folds an integer pixel index into [0, n) for the resample padding modes.
int64_t referenceFold(int64_t i, int64_t n, const std::string& padding) {
    if (padding == "border") return std::clamp<int64_t>(i, 0, n - 1);
    if (padding == "reflection") {  // ... 2 1 | 0 1 2 3 | 2 1 ...
        if (n == 1) return 0;
        int64_t period = 2 * (n - 1), m = ((i % period) + period) % period;
        return m < n ? m : period - m;
    }
    // symmetric: ... 1 0 | 0 1 2 3 | 3 2 ...
    int64_t period = 2 * n, m = ((i % period) + period) % period;
    return m < n ? m : period - 1 - m;
}

struct ResampleCase {
    const char* name;
    std::string sampling, padding, coordinates;
    bool alignCorners;
};

class Resample : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(Resample, MatchesReferenceSampler) {
    const auto& c = GetParam();
    const int64_t C = 2, H = 3, W = 4;
    auto x = ramp(C * H * W);
    // (x, y) pairs inside, on and beyond every edge.
    std::vector<double> pixels = {0, 0, 3, 2, 1.25, 0.5, -0.75, 1, 4.5, 2.25, 2, -1.4, 0.5, 3.6, -2.2, -0.3, 5.7, 4.1};
    int64_t points = int64_t(pixels.size() / 2);
    std::vector<double> coords = pixels;
    auto normalise = [&](double p, int64_t n) {
        if (c.coordinates == "normalized_minus_one_to_one") return c.alignCorners ? p / (n - 1) * 2 - 1 : (2 * p + 1) / n - 1;
        if (c.coordinates == "normalized_zero_to_one") return c.alignCorners ? p / (n - 1) : (p + 0.5) / n;
        return p;
    };
    for (int64_t k = 0; k < points; ++k) {
        coords[size_t(2 * k)] = normalise(pixels[size_t(2 * k)], W);
        coords[size_t(2 * k + 1)] = normalise(pixels[size_t(2 * k + 1)], H);
    }
    auto r = runOp1("resample", {{"x", {"fp32", {1, C, H, W}}, x}, {"coordinates", {"fp32", {1, 1, points, 2}}, coords}},
                    {{"sampling_mode", str(c.sampling)}, {"padding_mode", str(c.padding)}, {"padding_value", f32(9)},
                     {"coordinates_mode", str(c.coordinates)}, {"align_corners", boolean(c.alignCorners)}},
                    {"fp32", {1, C, 1, points}});
    // Continuous folding for reflection/symmetric before the taps, as the pixel grid is mirrored.
    auto foldContinuous = [&](double p, int64_t n) {
        if (c.padding == "border") return std::clamp(p, 0.0, double(n - 1));
        if (c.padding == "constant") return p;
        double lo = c.padding == "reflection" ? 0 : -0.5, hi = c.padding == "reflection" ? n - 1 : n - 0.5;
        while (p < lo || p > hi) p = p < lo ? 2 * lo - p : 2 * hi - p;
        return std::clamp(p, 0.0, double(n - 1));
    };
    std::vector<double> want;
    for (int64_t ch = 0; ch < C; ++ch) {
        auto tap = [&](int64_t iy, int64_t ix) {
            if (c.padding == "constant" && (iy < 0 || iy >= H || ix < 0 || ix >= W)) return 9.0;
            if (c.padding != "constant") iy = referenceFold(iy, H, c.padding), ix = referenceFold(ix, W, c.padding);
            return x[size_t((ch * H + iy) * W + ix)];
        };
        for (int64_t k = 0; k < points; ++k) {
            double px = foldContinuous(pixels[size_t(2 * k)], W), py = foldContinuous(pixels[size_t(2 * k + 1)], H);
            if (c.sampling == "nearest") {
                want.push_back(tap(int64_t(std::nearbyint(py)), int64_t(std::nearbyint(px))));
                continue;
            }
            int64_t x0 = int64_t(std::floor(px)), y0 = int64_t(std::floor(py));
            double wx = px - x0, wy = py - y0;
            want.push_back((1 - wy) * ((1 - wx) * tap(y0, x0) + wx * tap(y0, x0 + 1)) +
                           wy * ((1 - wx) * tap(y0 + 1, x0) + wx * tap(y0 + 1, x0 + 1)));
        }
    }
    expectNear(r.values, want);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Resample,
    ::testing::Values(ResampleCase{"BilinearConstantUnnormalized", "bilinear", "constant", "unnormalized", false},
                      ResampleCase{"BilinearBorderMinusOneToOne", "bilinear", "border", "normalized_minus_one_to_one", false},
                      ResampleCase{"BilinearReflectionAligned", "bilinear", "reflection", "normalized_minus_one_to_one", true},
                      ResampleCase{"BilinearSymmetricZeroToOne", "bilinear", "symmetric", "normalized_zero_to_one", false},
                      ResampleCase{"NearestConstantZeroToOneAligned", "nearest", "constant", "normalized_zero_to_one", true},
                      ResampleCase{"NearestReflection", "nearest", "reflection", "unnormalized", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Windows, SlidingWindowsOnANegativeAxis) {
    auto x = ramp(2 * 7 * 3);
    auto r = runOp1("sliding_windows", {{"x", {"fp32", {2, 7, 3}}, x}}, {{"axis", i32(-2)}, {"size", i32(3)}, {"stride", i32(2)}},
                    {"fp32", {2, 3, 3, 3}});
    std::vector<double> want;
    for (int64_t b = 0; b < 2; ++b)
        for (int64_t w = 0; w < 3; ++w)
            for (int64_t s = 0; s < 3; ++s)
                for (int64_t k = 0; k < 3; ++k) want.push_back(x[size_t((b * 7 + w * 2 + s) * 3 + k)]);
    expectNear(r.values, want, 0);
    EXPECT_THROW(runOp1("sliding_windows", {{"x", {"fp32", {2, 7, 3}}, x}}, {{"axis", i32(1)}, {"size", i32(8)}},
                        {"fp32", {2, 0, 8, 3}}),
                 ModelError);
}

TEST(Windows, ReshapeLikeTakesDimsFromReferences) {
    TempDir dir;
    ModelBuilder b("ReshapeLike", Dialect::Program13, "ios16");
    auto& f = b.function();
    f.input("x", {"fp32", {24}}).input("a", {"fp32", {5, 2, 3}}).input("b", {"fp32", {7, 4}});
    // a.shape[1:] + b.shape[-1:] -> [2, 3, 4]
    f.raw("tensor<fp32, [2, 3, 4]> y = reshape_like(x = x, ref_tensors = (a, b), begins = (int32(1), int32(-1)), ends = (int32(0), int32(2)), end_masks = (bool(true), bool(false)))[name = string(\"y\")];");
    f.output("y");
    auto model = Model::load(b.write(dir.path()));
    auto x = ramp(24);
    MultiArray xa({24}, MultiArrayDataType::Float32);
    xa.assign(std::vector<float>(x.begin(), x.end()));
    auto out = model->prediction(DictionaryFeatureProvider{{"x", xa},
                                                           {"a", MultiArray({5, 2, 3}, MultiArrayDataType::Float32)},
                                                           {"b", MultiArray({7, 4}, MultiArrayDataType::Float32)}});
    MultiArray y = *out->featureValue("y")->multiArrayValue();
    EXPECT_EQ(y.shape(), (std::vector<int64_t>{2, 3, 4}));
    expectNear(y.toFloats(), x, 0);
}

TEST(SparseWeights, LutAndShiftScaleOnStoredValuesOnly) {
    TempDir dir;
    ModelBuilder b("SparseWeights", Dialect::Program13, "ios18");
    auto& f = b.function();
    f.input("x", {"fp32", {2, 4}});
    // Mask [[1,0,1,1],[0,1,0,0]]; stored 2-bit indices 3,0,2,1 into a per-row-group palette of pairs
    // laid along axis 1, so each stored index gives two values and the mask doubles along axis 1.
    f.raw("tensor<uint1, [2, 8]> m1, tensor<fp32, [8]> v1 = constexpr_lut_to_sparse(indices_mask = tensor<uint1, [2, 4]>([[1, 0, 1, 1], [0, 1, 0, 0]]), indices_nonzero_data = tensor<uint2, [4]>([3, 0, 2, 1]), lut = tensor<fp32, [2, 1, 4, 2]>([[[[1, 2], [3, 4], [5, 6], [7, 8]]], [[[-1, -2], [-3, -4], [-5, -6], [-7, -8]]]]), vector_axis = int32(1))[name = string(\"l\")];");
    f.raw("tensor<fp32, [2, 8]> d1 = constexpr_sparse_to_dense(nonzero_data = v1, mask = m1)[name = string(\"d1\")];");
    // Stored int8 values 4, -2, 6 at mask positions; scale per column pair, offset per column pair.
    f.raw("tensor<uint1, [2, 4]> m2, tensor<fp32, [3]> v2 = constexpr_sparse_blockwise_shift_scale(data_mask = tensor<uint1, [2, 4]>([[0, 1, 1, 0], [0, 0, 0, 1]]), nonzero_data = tensor<int8, [3]>([4, -2, 6]), scale = tensor<fp32, [1, 2]>([[0x1p-1, 0x1p+1]]), offset = tensor<int8, [1, 2]>([[1, -1]]))[name = string(\"s\")];");
    f.raw("tensor<fp32, [2, 4]> d2 = constexpr_sparse_to_dense(nonzero_data = v2, mask = m2)[name = string(\"d2\")];");
    f.op("identity", {{"x", var("d1")}}, {"fp32", {2, 8}}, "y1");
    f.op("add", {{"x", var("x")}, {"y", var("d2")}}, {"fp32", {2, 4}}, "y2");
    f.output("y1").output("y2");
    auto model = Model::load(b.write(dir.path()));
    auto out = model->prediction(DictionaryFeatureProvider{{"x", MultiArray({2, 4}, MultiArrayDataType::Float32)}});

    // Reference: dense palette lookup of every position, then keep the masked ones.
    std::vector<int> mask = {1, 0, 1, 1, 0, 1, 0, 0};
    std::vector<int> stored = {3, 0, 2, 1};
    std::vector<double> lut = {1, 2, 3, 4, 5, 6, 7, 8, -1, -2, -3, -4, -5, -6, -7, -8};
    std::vector<double> want1(16, 0);
    for (int k = 0, next = 0; k < 8; ++k) {
        if (!mask[size_t(k)]) continue;
        int row = k / 4, col = k % 4, idx = stored[size_t(next++)];
        for (int v = 0; v < 2; ++v) want1[size_t(row * 8 + col * 2 + v)] = lut[size_t((row * 4 + idx) * 2 + v)];
    }
    expectNear(out->featureValue("y1")->multiArrayValue()->toFloats(), want1, 0);

    std::vector<int> mask2 = {0, 1, 1, 0, 0, 0, 0, 1};
    std::vector<double> values = {4, -2, 6}, scale = {0.5, 2}, offset = {1, -1};
    std::vector<double> want2(8, 0);
    for (int k = 0, next = 0; k < 8; ++k) {
        if (!mask2[size_t(k)]) continue;
        int block = (k % 4) / 2;
        want2[size_t(k)] = scale[size_t(block)] * (values[size_t(next++)] - offset[size_t(block)]);
    }
    expectNear(out->featureValue("y2")->multiArrayValue()->toFloats(), want2, 0);
}

TEST(SparseWeights, MaskAndValueCountMustAgree) {
    TempDir dir;
    ModelBuilder b("BadSparse", Dialect::Program13, "ios18");
    auto& f = b.function();
    f.input("x", {"fp32", {4}});
    f.raw("tensor<uint1, [4]> m, tensor<fp32, [2]> v = constexpr_sparse_blockwise_shift_scale(data_mask = tensor<uint1, [4]>([1, 1, 1, 0]), nonzero_data = tensor<int8, [2]>([4, -2]), scale = tensor<fp32, [1]>([0x1p-1]))[name = string(\"s\")];");
    f.raw("tensor<fp32, [4]> d = constexpr_sparse_to_dense(nonzero_data = v, mask = m)[name = string(\"d\")];");
    f.op("add", {{"x", var("x")}, {"y", var("d")}}, {"fp32", {4}}, "y");
    f.output("y");
    try {
        Model::load(b.write(dir.path()));
        FAIL() << "a mask with more set bits than values loaded";
    } catch (const ModelError& e) {
        EXPECT_NE(std::string(e.what()).find("the mask sets 3 positions but there are 2 values"), std::string::npos) << e.what();
    }
}

}  // namespace
