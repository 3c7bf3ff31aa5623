// Products and attention big enough to be split across threads and query
// blocks, against naive loops: the split pieces must tile the result exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>

#include "platform/ml/dot_four.hpp"
#include "platform/ml/float16.hpp"
#include "platform/ml/op_context.hpp"
#include "platform/ml/tensor.hpp"
#include "platform/ml/tests/op_harness.hpp"
#include "test_support/ml/transformer_layers.hpp"

using namespace platform::ml;
using namespace platform::ml::testing;
using namespace test_support::ml;

namespace {

struct LinearCase {
    const char* name;
    int64_t rows, in, out;
};

class LargeLinear : public ::testing::TestWithParam<LinearCase> {};

TEST_P(LargeLinear, MatchesNaiveProduct) {
    const auto& c = GetParam();
    auto x = randomValues(size_t(c.rows * c.in), 1), w = randomValues(size_t(c.out * c.in), 2), b = randomValues(size_t(c.out), 3);
    auto r = runOp1("linear",
                    {{"x", {"fp32", {c.rows, c.in}}, x}, {"weight", {"fp32", {c.out, c.in}}, w}, {"bias", {"fp32", {c.out}}, b}}, {},
                    {"fp32", {c.rows, c.out}});
    std::vector<double> want;
    for (int64_t i = 0; i < c.rows; ++i) {
        for (int64_t o = 0; o < c.out; ++o) {
            double s = b[size_t(o)];
            for (int64_t k = 0; k < c.in; ++k) s += x[size_t(i * c.in + k)] * w[size_t(o * c.in + k)];
            want.push_back(s);
        }
    }
    expectNear(r.values, want, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Splits, LargeLinear,
                         ::testing::Values(LinearCase{"RowsSplit", 203, 128, 100}, LinearCase{"ColumnsSplit", 37, 128, 611},
                                           LinearCase{"TooSmallToSplit", 5, 16, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// A large concat is copied by several workers in pieces that need not start
// at an input's edge; each outer row holds a piece of every input.
TEST(LargeConcat, SplitCopiesTileTheResult) {
    const std::vector<int64_t> widths = {30000, 7, 25000};
    TempDir dir;
    ModelBuilder mb("Concat");
    auto& f = mb.function();
    std::vector<std::string> names;
    DictionaryFeatureProvider input;
    std::vector<std::vector<double>> values;
    for (size_t i = 0; i < widths.size(); ++i) {
        names.push_back("in" + std::to_string(i));
        f.input(names.back(), {"fp32", {2, widths[i]}});
        values.push_back(randomValues(size_t(2 * widths[i]), uint32_t(50 + i)));
        input.set(names.back(), arrayFor({names.back(), {"fp32", {2, widths[i]}}, values.back()}));
    }
    const int64_t total = widths[0] + widths[1] + widths[2];
    f.op("concat", {{"values", list(names)}, {"axis", i32(1)}, {"interleave", boolean(false)}}, {"fp32", {2, total}}, "y");
    f.output("y");
    auto out = Model::load(mb.write(dir.path()))->prediction(input);
    std::vector<double> want;
    for (int64_t row = 0; row < 2; ++row) {
        for (size_t i = 0; i < widths.size(); ++i) {
            want.insert(want.end(), values[i].begin() + row * widths[i], values[i].begin() + (row + 1) * widths[i]);
        }
    }
    expectNear(out->featureValue("y")->multiArrayValue()->toFloats(), want, 1e-6);
}

// The shifted exponentials behind every softmax, sixteen or four lanes at a
// time with the rest one by one: masked (−∞) and underflowing scores give 0,
// a NaN stays a NaN, whatever the position and length.
TEST(ShiftedExponentials, MatchTheLibraryAtEveryLength) {
    for (int64_t n : {1, 3, 4, 15, 16, 17, 33, 40}) {
        std::vector<float> in(static_cast<size_t>(n));
        for (int64_t k = 0; k < n; ++k) in[size_t(k)] = k % 7 == 2 ? -INFINITY : k % 11 == 5 ? -150.f : 0.37f * float(k % 9) - 1.f;
        const float m = 2.5f;
        std::vector<float> out(in.size());
        const float sum = expShiftedSum(in.data(), out.data(), n, m);
        double want = 0;
        for (int64_t k = 0; k < n; ++k) {
            const double e = std::exp(double(in[size_t(k)]) - m);
            want += e;
            EXPECT_NEAR(out[size_t(k)], e, 4e-7 * e + 1.2e-38) << "n " << n << ", value " << k;  // 0 below the normal floats
        }
        EXPECT_NEAR(sum, want, 1e-6 * want) << "n " << n;

        // In place, with a NaN at the last position: only that value and the sum are NaN.
        in.back() = NAN;
        const float withNan = expShiftedSum(in.data(), in.data(), n, m);
        EXPECT_TRUE(std::isnan(withNan)) << "n " << n;
        EXPECT_TRUE(std::isnan(in.back())) << "n " << n;
        for (int64_t k = 0; k + 1 < n; ++k) EXPECT_EQ(in[size_t(k)], out[size_t(k)]) << "n " << n << ", value " << k;
    }
}

// softmax(q·kᵀ/√E + mask)·v for q [B, H, L, E], k/v [B, H, S, E], mask [L, S].
std::vector<double> referenceAttention(const std::vector<double>& q, const std::vector<double>& k, const std::vector<double>& v,
                                       const std::vector<double>* mask, int64_t heads, int64_t L, int64_t S, int64_t E) {
    std::vector<double> out;
    for (int64_t h = 0; h < heads; ++h) {
        for (int64_t i = 0; i < L; ++i) {
            std::vector<double> w(static_cast<size_t>(S));
            double m = -INFINITY;
            for (int64_t j = 0; j < S; ++j) {
                double s = 0;
                for (int64_t e = 0; e < E; ++e) s += q[size_t((h * L + i) * E + e)] * k[size_t((h * S + j) * E + e)];
                w[size_t(j)] = s / std::sqrt(double(E)) + (mask ? (*mask)[size_t(i * S + j)] : 0.0);
                m = std::max(m, w[size_t(j)]);
            }
            double sum = 0;
            for (auto& x : w) sum += (x = std::exp(x - m));
            for (int64_t e = 0; e < E; ++e) {
                double acc = 0;
                for (int64_t j = 0; j < S; ++j) acc += w[size_t(j)] / sum * v[size_t((h * S + j) * E + e)];
                out.push_back(acc);
            }
        }
    }
    return out;
}

TEST(LargeAttention, QueryBlocksAndBroadcastMaskMatchReference) {
    const int64_t H = 3, L = 70, S = 45, E = 8;  // 70 query rows span several blocks
    auto q = randomValues(size_t(H * L * E), 4), k = randomValues(size_t(H * S * E), 5), v = randomValues(size_t(H * S * E), 6);
    for (auto& x : q) x *= 4;  // sharper weights make a wrong row or mask visible
    std::vector<double> mask(size_t(L * S));
    std::vector<double> boolMask(size_t(L * S));
    for (int64_t i = 0; i < L; ++i) {
        for (int64_t j = 0; j < S; ++j) {
            bool attend = j <= i % S;  // causal-like band, every row keeps position 0
            boolMask[size_t(i * S + j)] = attend;
            mask[size_t(i * S + j)] = attend ? 0.1 * double((i + j) % 3) : -INFINITY;
        }
    }
    std::vector<InputTensor> inputs = {{"query", {"fp32", {1, H, L, E}}, q},
                                       {"key", {"fp32", {1, H, S, E}}, k},
                                       {"value", {"fp32", {1, H, S, E}}, v}};
    auto plain = runOp1("scaled_dot_product_attention", inputs, {}, {"fp32", {1, H, L, E}});
    expectNear(plain.values, referenceAttention(q, k, v, nullptr, H, L, S, E), 1e-4);

    auto withFloat = inputs;
    withFloat.push_back({"attn_mask", {"fp32", {L, S}}, mask});
    auto masked = runOp1("scaled_dot_product_attention", withFloat, {}, {"fp32", {1, H, L, E}});
    expectNear(masked.values, referenceAttention(q, k, v, &mask, H, L, S, E), 1e-4);

    // A bool mask as a literal: true attends.
    std::vector<bool> bits;
    for (double b : boolMask) bits.push_back(b != 0);
    auto boolLiteral = bools(bits);
    boolLiteral.type.shape = {L, S};
    std::vector<double> zeroMask(size_t(L * S));
    for (size_t n = 0; n < zeroMask.size(); ++n) zeroMask[n] = boolMask[n] ? 0.0 : -INFINITY;
    auto r = runOp1("scaled_dot_product_attention", inputs, {{"attn_mask", boolLiteral}}, {"fp32", {1, H, L, E}});
    expectNear(r.values, referenceAttention(q, k, v, &zeroMask, H, L, S, E), 1e-4);
}

// One query row, as in a decoder step, takes its own path (no matrix product):
// keys in groups of four, outputs in blocks of 64, 8 and single values; a long
// sequence is split over the keys in blocks whose softmax parts are merged, so
// whole blocks may be masked out.
enum class RowMask { Scattered, OnlyLastAttends, NothingAttends };

class SingleQueryRow : public ::testing::TestWithParam<std::tuple<int64_t, int64_t, RowMask>> {};

TEST_P(SingleQueryRow, MatchesReference) {
    const auto [S, E, kind] = GetParam();
    const int64_t H = 2, L = 1;
    auto q = randomValues(size_t(H * L * E), 7), k = randomValues(size_t(H * S * E), 8), v = randomValues(size_t(H * S * E), 9);
    std::vector<double> mask(static_cast<size_t>(S));
    for (int64_t j = 0; j < S; ++j) {
        bool masked = kind == RowMask::Scattered ? j % 7 == 3 : kind == RowMask::NothingAttends || j != S - 1;
        mask[size_t(j)] = masked ? -INFINITY : 0.05 * double(j % 5);
    }
    std::vector<InputTensor> inputs = {{"query", {"fp32", {1, H, L, E}}, q},
                                       {"key", {"fp32", {1, H, S, E}}, k},
                                       {"value", {"fp32", {1, H, S, E}}, v},
                                       {"attn_mask", {"fp32", {L, S}}, mask}};
    auto r = runOp1("scaled_dot_product_attention", inputs, {}, {"fp32", {1, H, L, E}});
    if (kind == RowMask::NothingAttends) {
        EXPECT_EQ(r.values, std::vector<float>(size_t(H * E), 0.f)) << "attends to nothing";
    } else {
        expectNear(r.values, referenceAttention(q, k, v, &mask, H, L, S, E), 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SingleQueryRow,
                         ::testing::Values(std::tuple{int64_t(300), int64_t(40), RowMask::Scattered},
                                           std::tuple{int64_t(301), int64_t(75), RowMask::Scattered},
                                           std::tuple{int64_t(30), int64_t(16), RowMask::Scattered},
                                           std::tuple{int64_t(700), int64_t(16), RowMask::OnlyLastAttends},
                                           std::tuple{int64_t(700), int64_t(16), RowMask::NothingAttends},
                                           std::tuple{int64_t(20), int64_t(16), RowMask::NothingAttends}));

}  // namespace

namespace {

// The one-vector kernels, 8- and 16-wide, over fp32 and fp16 rows whose
// lengths leave every kind of tail; the machine runs whichever it can.
template <class R>
void checkOneVectorKernels(int64_t n) {
    auto xs = randomValues(size_t(n), 21), ws = randomValues(size_t(4 * n), 22);
    std::vector<float> x(xs.begin(), xs.end());
    std::vector<R> rows(size_t(4 * n));
    std::vector<double> want(4, 0.0);
    for (int64_t r = 0; r < 4; ++r) {
        for (int64_t i = 0; i < n; ++i) {
            size_t at = size_t(r * n + i);
            if constexpr (std::is_same_v<R, uint16_t>) {
                rows[at] = floatToHalfBits(float(ws[at]));
            } else {
                rows[at] = float(ws[at]);
            }
            want[size_t(r)] += double(x[size_t(i)]) * double(widen(rows[at]));
        }
    }
    const R* p = rows.data();
    float four[4];
    auto one = [&](auto dot) { return std::vector<float>{dot(x.data(), p, n), dot(x.data(), p + n, n)}; };
    const std::vector<double> firstTwo(want.begin(), want.begin() + 2);
    if (hasF16C()) {
        dotFour(x.data(), p, p + n, p + 2 * n, p + 3 * n, n, four);
        expectNear(std::vector<float>(four, four + 4), want, 1e-4);
        expectNear(one(dotOne<R>), firstTwo, 1e-4);
    }
    if (hasAvx512()) {
        dotFourWide(x.data(), p, p + n, p + 2 * n, p + 3 * n, n, four);
        expectNear(std::vector<float>(four, four + 4), want, 1e-4);
        expectNear(one(dotOneWide<R>), firstTwo, 1e-4);
    }
}

TEST(OneVectorKernels, NarrowAndWideMatchTheReference) {
    for (int64_t n : {1, 7, 8, 15, 16, 40, 75, 130, 512}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        checkOneVectorKernels<float>(n);
        checkOneVectorKernels<uint16_t>(n);
    }
}

}  // namespace

namespace {

// x·wᵀ + b over [rows, in] inputs with the weights and bias as fp16 holds them.
std::vector<double> productWithRoundedWeights(const std::vector<double>& x, const std::vector<double>& w, const std::vector<double>& b,
                                              int64_t rows, int64_t in, int64_t out) {
    std::vector<double> y;
    for (int64_t i = 0; i < rows; ++i) {
        for (int64_t o = 0; o < out; ++o) {
            double s = roundToHalf(float(b[size_t(o)]));
            for (int64_t k = 0; k < in; ++k) s += x[size_t(i * in + k)] * roundToHalf(float(w[size_t(o * in + k)]));
            y.push_back(s);
        }
    }
    return y;
}

// Input "x" [rows, in] in fp32 and `result` = x·wᵀ + b, declared `type`, with
// w [out, in] and b stored as fp16 weights.
void addHalfLinear(FunctionBuilder& f, const std::vector<double>& w, const std::vector<double>& b, int64_t rows,
                   int64_t in, int64_t out, const char* type, const std::string& result) {
    f.input("x", {"fp32", {rows, in}});
    f.weight("w", {"fp16", {out, in}}, w);
    f.weight("b", {"fp16", {out}}, b);
    f.op("linear", {{"x", var("x")}, {"weight", var("w")}, {"bias", var("b")}}, {type, {rows, out}}, result);
}

// A model of addHalfLinear over random x, w and b (seeds from `seed`), its
// result declared `type`, then what `readers` adds; run on x and `more`.
struct HalfLinearRun {
    std::vector<double> x, w, b;
    std::shared_ptr<FeatureProvider> out;
};

HalfLinearRun runHalfLinear(int64_t rows, int64_t in, int64_t out, uint32_t seed, const char* type, const std::string& result,
                            const std::function<void(FunctionBuilder&)>& readers, const std::vector<InputTensor>& more = {}) {
    HalfLinearRun r{randomValues(size_t(rows * in), seed), randomValues(size_t(out * in), seed + 1), randomValues(size_t(out), seed + 2), {}};
    TempDir dir;
    ModelBuilder mb("HalfLinear");
    auto& f = mb.function();
    addHalfLinear(f, r.w, r.b, rows, in, out, type, result);
    for (const auto& m : more) f.input(m.name, m.type);
    readers(f);
    auto model = Model::load(mb.write(dir.path()));
    DictionaryFeatureProvider input{{"x", arrayFor({"x", {"fp32", {rows, in}}, r.x})}};
    for (const auto& m : more) input.set(m.name, arrayFor(m));
    r.out = model->prediction(input);
    return r;
}

// fp16 weights stay fp16 in memory: products widen them as they read, and an
// op that reads the same constant otherwise sees it in fp32.
class HalfWeightLinear : public ::testing::TestWithParam<LinearCase> {};

TEST_P(HalfWeightLinear, MatchesNaiveProductWithTheRoundedWeights) {
    const auto& c = GetParam();
    const auto run = runHalfLinear(c.rows, c.in, c.out, 4, "fp32", "y", [&](FunctionBuilder& f) {
        f.op("mul", {{"x", var("w")}, {"y", f16(2)}}, {"fp16", {c.out, c.in}}, "doubled");
        f.output("y").output("doubled");
    });

    const std::vector<double> want = productWithRoundedWeights(run.x, run.w, run.b, c.rows, c.in, c.out);
    std::vector<double> twice;
    for (double v : run.w) twice.push_back(2.0 * roundToHalf(float(v)));
    expectNear(run.out->featureValue("y")->multiArrayValue()->toFloats(), want, 1e-4);
    expectNear(run.out->featureValue("doubled")->multiArrayValue()->toFloats(), twice, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Shapes, HalfWeightLinear,
                         ::testing::Values(LinearCase{"OneVector", 1, 37, 70}, LinearCase{"OneLongVector", 1, 200, 9},
                                           LinearCase{"FourVectors", 4, 64, 33},
                                           LinearCase{"MatrixProduct", 9, 40, 21},
                                           LinearCase{"SplitAcrossWorkers", 2, 300, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A GELU that is a linear's only reader runs inside the product; the result
// must be the two ops' own, with the product rounded to fp16 first where its
// declared type says so, on every path a product takes.
struct GeluCase {
    const char* name;
    int64_t rows, in, out;
    const char* productType;
    const char* mode = "EXACT";
    bool productReturned = false;  // a second reader keeps the ops apart
};

class LinearThenGelu : public ::testing::TestWithParam<GeluCase> {};

TEST_P(LinearThenGelu, MatchesTheOpsOneAfterTheOther) {
    const auto& c = GetParam();
    auto x = randomValues(size_t(c.rows * c.in), 7), w = randomValues(size_t(c.out * c.in), 8), b = randomValues(size_t(c.out), 9);
    TempDir dir;
    ModelBuilder mb("LinearGelu");
    auto& f = mb.function();
    addHalfLinear(f, w, b, c.rows, c.in, c.out, c.productType, "product");
    f.op("gelu", {{"x", var("product")}, {"mode", str(c.mode)}}, {"fp32", {c.rows, c.out}}, "y");
    f.output("y");
    if (c.productReturned) f.output("product");
    auto model = Model::load(mb.write(dir.path()));
    auto out = model->prediction(DictionaryFeatureProvider{{"x", arrayFor({"x", {"fp32", {c.rows, c.in}}, x})}});

    const bool halfProduct = std::string(c.productType) == "fp16", exact = std::string(c.mode) == "EXACT";
    std::vector<double> want = productWithRoundedWeights(x, w, b, c.rows, c.in, c.out);
    for (double& s : want) {
        if (halfProduct) s = roundToHalf(float(s));
        s = exact ? 0.5 * s * (1 + std::erf(s / std::sqrt(2.0))) : 0.5 * s * (1 + std::tanh(0.7978845608028654 * (s + 0.044715 * s * s * s)));
    }
    // An fp16 product is rounded from fp32 sums: a value on a rounding boundary may land one fp16 step away.
    expectNear(out->featureValue("y")->multiArrayValue()->toFloats(), want, halfProduct ? 2e-3 : 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LinearThenGelu,
                         ::testing::Values(GeluCase{"OneVector", 1, 37, 70, "fp32"}, GeluCase{"OneVectorHalfProduct", 1, 37, 70, "fp16"},
                                           GeluCase{"FourVectorsHalfProduct", 4, 64, 33, "fp16"},
                                           GeluCase{"MatrixProduct", 9, 40, 21, "fp32"},
                                           GeluCase{"MatrixProductHalf", 9, 40, 21, "fp16"},
                                           GeluCase{"SplitAcrossWorkers", 2, 300, 1000, "fp32"},
                                           GeluCase{"ProductAlsoReturned", 1, 37, 70, "fp16", "EXACT", true},
                                           GeluCase{"TanhApproximation", 1, 37, 70, "fp32", "TANH_APPROXIMATION"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A residual add that is a linear's only reader runs inside the product; the
// result must be the two ops' own (the product rounded to fp16 first where its
// declared type says so), whichever side of the add the product is on, on
// every path a product takes, and for a residual that broadcasts.
struct ResidualCase {
    const char* name;
    int64_t rows, in, out;
    const char* productType;
    const char* sumType = "fp16";
    bool productFirst = false;  // the product is the add's x
    int64_t residualRows = 0;  // 0: the product's; else one of the two is one row, broadcast
    bool productReturned = false;  // a second reader keeps the ops apart
    bool residualMadeAfter = false;  // the residual is computed after the product
};

class LinearThenAdd : public ::testing::TestWithParam<ResidualCase> {};

TEST_P(LinearThenAdd, MatchesTheOpsOneAfterTheOther) {
    const auto& c = GetParam();
    const int64_t residualRows = c.residualRows ? c.residualRows : c.rows, sumRows = std::max(c.rows, residualRows);
    auto x = randomValues(size_t(c.rows * c.in), 7), w = randomValues(size_t(c.out * c.in), 8), b = randomValues(size_t(c.out), 9),
         r = randomValues(size_t(residualRows * c.out), 10);
    TempDir dir;
    ModelBuilder mb("LinearAdd");
    auto& f = mb.function();
    addHalfLinear(f, w, b, c.rows, c.in, c.out, c.productType, "product");
    f.input("r", {"fp32", {residualRows, c.out}});
    std::string residualName = "r";
    if (c.residualMadeAfter) {
        f.op("identity", {{"x", var("r")}}, {"fp32", {residualRows, c.out}}, "later");
        residualName = "later";
    }
    if (c.productFirst) {
        f.op("add", {{"x", var("product")}, {"y", var(residualName)}}, {c.sumType, {sumRows, c.out}}, "y");
    } else {
        f.op("add", {{"x", var(residualName)}, {"y", var("product")}}, {c.sumType, {sumRows, c.out}}, "y");
    }
    f.output("y");
    if (c.productReturned) f.output("product");
    auto model = Model::load(mb.write(dir.path()));
    auto out = model->prediction(DictionaryFeatureProvider{
        {"x", arrayFor({"x", {"fp32", {c.rows, c.in}}, x})}, {"r", arrayFor({"r", {"fp32", {residualRows, c.out}}, r})}});

    const bool halfProduct = std::string(c.productType) == "fp16", halfSum = std::string(c.sumType) == "fp16";
    const std::vector<double> product = productWithRoundedWeights(x, w, b, c.rows, c.in, c.out);
    std::vector<double> want(size_t(sumRows * c.out));
    for (size_t i = 0; i < want.size(); ++i) {
        float s = float(product[c.rows == 1 ? i % size_t(c.out) : i]);
        if (halfProduct) s = roundToHalf(s);
        s = float(r[residualRows == 1 ? i % size_t(c.out) : i]) + s;
        want[i] = halfSum ? roundToHalf(s) : s;
    }
    // Sums rounded to fp16 from fp32: a value on a rounding boundary may land one fp16 step away.
    expectNear(out->featureValue("y")->multiArrayValue()->toFloats(), want, halfProduct || halfSum ? 2e-3 : 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LinearThenAdd,
                         ::testing::Values(ResidualCase{"OneVector", 1, 37, 70, "fp32", "fp32"},
                                           ResidualCase{"OneVectorHalf", 1, 37, 70, "fp16"},
                                           ResidualCase{"ProductFirst", 1, 37, 70, "fp16", "fp16", true},
                                           ResidualCase{"FourVectorsHalf", 4, 64, 33, "fp16"},
                                           ResidualCase{"MatrixProduct", 9, 40, 21, "fp32", "fp32"},
                                           ResidualCase{"MatrixProductHalf", 9, 40, 21, "fp16"},
                                           ResidualCase{"SplitAcrossWorkers", 2, 300, 1000, "fp32", "fp32"},
                                           ResidualCase{"BroadcastResidual", 3, 37, 70, "fp16", "fp16", false, 1},
                                           ResidualCase{"BroadcastProduct", 1, 37, 70, "fp16", "fp16", true, 3},
                                           ResidualCase{"ProductAlsoReturned", 1, 37, 70, "fp16", "fp16", false, 0, true},
                                           ResidualCase{"ResidualMadeAfterTheProduct", 1, 37, 70, "fp16", "fp16", false, 0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A product declared fp16 holds fp16 values for the ops that read it, on every
// path: rounded by the threads that summed it, or after the product.
struct HalfResultCase {
    const char* name;
    int64_t rows, in, out;
    bool grouped = false;  // a second projection of the same input runs with it
    int64_t sumRows = 0;   // else the product is added to a residual of these rows, broadcast
};

class HalfLinearResult : public ::testing::TestWithParam<HalfResultCase> {};

TEST_P(HalfLinearResult, HoldsHalfValues) {
    const auto& c = GetParam();
    const int64_t rows = c.sumRows ? c.sumRows : c.rows;
    const auto residual = randomValues(size_t(rows * c.out), 15);
    const auto run = runHalfLinear(c.rows, c.in, c.out, 11, "fp16", "product", [&](FunctionBuilder& f) {
        std::string read = "product";
        if (c.sumRows) {
            f.op("add", {{"x", var("product")}, {"y", var("r")}}, {"fp16", {rows, c.out}}, "sum");
            read = "sum";
        }
        // The reader's result is fp32: it shows the values as the reader saw them.
        f.op("mul", {{"x", var(read)}, {"y", f32(1)}}, {"fp32", {rows, c.out}}, "y");
        f.output("y");
        if (c.grouped) {
            f.weight("w2", {"fp16", {c.out, c.in}}, randomValues(size_t(c.out * c.in), 14));
            f.op("linear", {{"x", var("x")}, {"weight", var("w2")}}, {"fp16", {c.rows, c.out}}, "other");
            f.op("mul", {{"x", var("other")}, {"y", f32(1)}}, {"fp32", {c.rows, c.out}}, "z");
            f.output("z");
        }
    }, c.sumRows ? std::vector<InputTensor>{{"r", {"fp32", {rows, c.out}}, residual}} : std::vector<InputTensor>{});

    const auto product = productWithRoundedWeights(run.x, run.w, run.b, c.rows, c.in, c.out);
    std::vector<double> want;
    for (size_t i = 0; i < size_t(rows * c.out); ++i) {
        const float p = roundToHalf(float(product[c.sumRows ? i % size_t(c.out) : i]));
        want.push_back(c.sumRows ? roundToHalf(p + float(residual[i])) : p);
    }
    expectNear(run.out->featureValue("y")->multiArrayValue()->toFloats(), want, 2e-3);
    for (const char* name : {"y", "z"}) {
        if (!c.grouped && std::string(name) == "z") continue;
        for (float v : run.out->featureValue(name)->multiArrayValue()->toFloats()) ASSERT_EQ(roundToHalf(v), v) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, HalfLinearResult,
                         ::testing::Values(HalfResultCase{"OneVector", 1, 37, 70}, HalfResultCase{"FourVectors", 4, 64, 33},
                                           HalfResultCase{"SplitAcrossWorkers", 2, 300, 1000},
                                           HalfResultCase{"GroupedProjections", 1, 64, 130, true},
                                           HalfResultCase{"MatrixProduct", 9, 40, 21},
                                           HalfResultCase{"BroadcastToAResidual", 1, 37, 70, false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Projections of one input (query, key, value) run as one parallel loop; each
// result must be bit for bit what the op gives when run on its own, which a
// model with another op between the projections shows.
struct ProjectionCase {
    const char* name;
    int64_t rows, in;
    std::vector<int64_t> outs;
    // The first projection also reads a value an earlier step made: as its
    // bias, or as a residual its result is summed with.
    enum class AlsoReads { Nothing, Bias, Residual } firstAlsoReads = AlsoReads::Nothing;
};

class GroupedProjections : public ::testing::TestWithParam<ProjectionCase> {};

std::vector<std::vector<float>> runProjections(const ProjectionCase& c, bool separated) {
    TempDir dir;
    ModelBuilder mb("Projections");
    auto& f = mb.function();
    using AlsoReads = ProjectionCase::AlsoReads;
    f.input("x", {"fp16", {1, c.rows, c.in}});
    const Shape madeShape = c.firstAlsoReads == AlsoReads::Bias ? Shape{c.outs[0]} : Shape{1, c.rows, c.outs[0]};
    if (c.firstAlsoReads != AlsoReads::Nothing) {
        f.input("extra", {"fp16", madeShape});
        f.op("identity", {{"x", var("extra")}}, {"fp16", madeShape}, "made");
    }
    for (size_t p = 0; p < c.outs.size(); ++p) {
        std::string P = std::to_string(p);
        int64_t out = c.outs[p];
        f.weight("w" + P, {"fp16", {out, c.in}}, randomValues(size_t(out * c.in), uint32_t(10 + p), 0.2));
        std::vector<std::pair<std::string, Arg>> args = {{"x", var("x")}, {"weight", var("w" + P)}};
        if (p == 0 && c.firstAlsoReads == AlsoReads::Bias) {
            args.push_back({"bias", var("made")});
        } else if (p != 1) {  // the key projection has no bias
            f.weight("b" + P, {"fp16", {out}}, randomValues(size_t(out), uint32_t(20 + p), 0.1));
            args.push_back({"bias", var("b" + P)});
        }
        if (p == 0 && c.firstAlsoReads == AlsoReads::Residual) {
            f.op("linear", args, {"fp16", {1, c.rows, out}}, "product0");
            f.op("add", {{"x", var("product0")}, {"y", var("made")}}, {"fp16", {1, c.rows, out}}, "y0");
        } else {
            f.op("linear", args, {"fp16", {1, c.rows, out}}, "y" + P);
        }
        f.output("y" + P);
        if (separated) {
            f.op("identity", {{"x", var("x")}}, {"fp16", {1, c.rows, c.in}}, "between" + P);
            f.output("between" + P);
        }
    }
    auto model = Model::load(mb.write(dir.path()));
    MultiArray input({1, c.rows, c.in}, MultiArrayDataType::Float16);
    auto x = randomValues(size_t(c.rows * c.in), 3);
    input.assign(std::vector<float>(x.begin(), x.end()));
    DictionaryFeatureProvider inputs{{"x", input}};
    if (c.firstAlsoReads != AlsoReads::Nothing) {
        MultiArray extra(madeShape, MultiArrayDataType::Float16);
        auto values = randomValues(size_t(extra.count()), 4);
        extra.assign(std::vector<float>(values.begin(), values.end()));
        inputs.set("extra", extra);
    }
    auto out = model->prediction(inputs);
    std::vector<std::vector<float>> values;
    for (size_t p = 0; p < c.outs.size(); ++p) values.push_back(out->featureValue("y" + std::to_string(p))->multiArrayValue()->toFloats());
    return values;
}

TEST_P(GroupedProjections, MatchTheOpsRunOneByOne) {
    const auto& c = GetParam();
    auto grouped = runProjections(c, false), alone = runProjections(c, true);
    ASSERT_EQ(grouped.size(), alone.size());
    for (size_t p = 0; p < grouped.size(); ++p) {
        SCOPED_TRACE("projection " + std::to_string(p));
        ASSERT_EQ(grouped[p].size(), size_t(c.rows * c.outs[p]));
        EXPECT_EQ(grouped[p], alone[p]);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GroupedProjections,
                         ::testing::Values(ProjectionCase{"OneVectorThreeProjections", 1, 64, {64, 64, 64}},
                                           ProjectionCase{"OddWidthsSplitAcrossWorkers", 1, 37, {1000, 3, 517}},
                                           ProjectionCase{"ThreeVectors", 3, 40, {24, 300, 5}},
                                           ProjectionCase{"MatrixProductsRunOneByOne", 6, 24, {16, 9}},
                                           ProjectionCase{"BiasMadeByAnEarlierStep", 1, 64, {64, 64, 64}, ProjectionCase::AlsoReads::Bias},
                                           ProjectionCase{"ResidualSummedIntoTheFirst", 1, 64, {64, 64, 64},
                                                          ProjectionCase::AlsoReads::Residual}),
                         [](const auto& info) { return std::string(info.param.name); });

// A grouped projection that cannot run names its own line.
TEST(GroupedProjections, AFailingProjectionNamesItsOwnLine) {
    TempDir dir;
    ModelBuilder mb("Projections");
    auto& f = mb.function();
    f.input("x", {"fp16", {1, -1}});
    f.weight("w0", {"fp16", {4, 8}}, randomValues(32, 1));
    f.weight("w1", {"fp16", {4, 6}}, randomValues(24, 2));
    f.op("linear", {{"x", var("x")}, {"weight", var("w0")}}, {"fp16", {1, 4}}, "y0");
    f.op("linear", {{"x", var("x")}, {"weight", var("w1")}}, {"fp16", {1, 4}}, "y1");
    f.output("y0").output("y1");
    auto folder = mb.write(dir.path());
    auto model = Model::load(folder);
    MultiArray input({1, 8}, MultiArrayDataType::Float16);
    try {
        model->prediction(DictionaryFeatureProvider{{"x", input}});
        FAIL() << "the second projection does not fit the input";
    } catch (const ModelError& e) {
        std::string text = e.what();
        EXPECT_NE(text.find("linear weight [4, 6] does not fit input [1, 8]"), std::string::npos) << text;
        // The program's lines: the second linear is the line after the first.
        std::ifstream program(folder / "model.mil");
        std::string line;
        int number = 0, second = 0;
        for (int seen = 0; std::getline(program, line);) {
            ++number;
            if (line.find("linear(") != std::string::npos && ++seen == 2) second = number;
        }
        EXPECT_NE(text.find("model.mil line " + std::to_string(second) + ","), std::string::npos) << text;
    }
}

}  // namespace

namespace {

// Attention over projections laid out [1, positions, heads, E], with the
// transposes a converted model puts around it. The runtime reads that layout
// in place unless a transposed value has another reader; both must agree.
struct SwappedCase {
    const char* name;
    int64_t L;
    bool keyTransposeReturned;  // a second reader keeps that transpose
    const char* dtype;          // of the inputs; fp16 keys and values are read as stored
    int64_t S = 37;             // a long sequence splits one query row over the keys
    int64_t E = 12;
    bool masked = false;        // every 7th position masked out
    int64_t H = 3;              // 0: a head for each thread of a parallel loop
    bool leadingMasked = false;  // the first 8/15 of the positions masked out: whole blocks
};

// One query row reads its keys split into blocks over the threads, or a head
// per thread where there is one for each and the keys are few.
int64_t headsOf(int64_t h) { return h ? h : parallelWorkers(); }

class SwappedAttention : public ::testing::TestWithParam<SwappedCase> {};

TEST_P(SwappedAttention, MatchesReference) {
    const auto& c = GetParam();
    const int64_t H = headsOf(c.H), S = c.S, E = c.E;
    auto q = randomValues(size_t(c.L * H * E), 21), k = randomValues(size_t(S * H * E), 22), v = randomValues(size_t(S * H * E), 23);
    for (auto& x : q) x *= 4;
    bool half = std::string(c.dtype) == "fp16";
    if (half) {
        for (auto* values : {&q, &k, &v}) {
            for (auto& x : *values) x = roundToHalf(float(x));
        }
    }
    std::string t = c.dtype;
    TempDir dir;
    ModelBuilder mb("Swapped");
    auto& f = mb.function();
    f.input("q", {t, {1, c.L, H, E}}).input("k", {t, {1, S, H * E}}).input("v", {t, {1, S, H * E}});
    f.op("reshape", {{"x", var("k")}, {"shape", i32s({1, S, H, E})}}, {t, {1, S, H, E}}, "k4");
    f.op("reshape", {{"x", var("v")}, {"shape", i32s({1, S, H, E})}}, {t, {1, S, H, E}}, "v4");
    f.op("transpose", {{"x", var("q")}, {"perm", i32s({0, 2, 1, 3})}}, {t, {1, H, c.L, E}}, "qh");
    f.op("transpose", {{"x", var("k4")}, {"perm", i32s({0, -2, 1, 3})}}, {t, {1, H, S, E}}, "kh");
    f.op("transpose", {{"x", var("v4")}, {"perm", i32s({0, 2, 1, 3})}}, {t, {1, H, S, E}}, "vh");
    std::vector<double> mask(size_t(c.L * S));
    for (size_t j = 0; j < mask.size(); ++j) {
        const bool out = c.leadingMasked ? int64_t(j) % S < S * 8 / 15 : j % 7 == 3;
        mask[j] = out ? -INFINITY : 0.0;
    }
    std::vector<std::pair<std::string, Arg>> attention = {{"query", var("qh")}, {"key", var("kh")}, {"value", var("vh")}};
    if (c.masked) {
        f.weight("mask", {"fp32", {c.L, S}}, mask);
        attention.push_back({"attn_mask", var("mask")});
    }
    f.op("scaled_dot_product_attention", attention, {"fp32", {1, H, c.L, E}}, "att");
    f.op("transpose", {{"x", var("att")}, {"perm", i32s({0, 2, 1, 3})}}, {"fp32", {1, c.L, H, E}}, "y");
    f.output("y");
    if (c.keyTransposeReturned) f.output("kh");
    auto model = Model::load(mb.write(dir.path()));
    auto array = [&](std::vector<int64_t> shape, const std::vector<double>& values) {
        MultiArray a(shape, half ? MultiArrayDataType::Float16 : MultiArrayDataType::Float32);
        a.assign(std::vector<float>(values.begin(), values.end()));
        return a;
    };
    MultiArray keys = array({1, S, H * E}, k);
    auto out = model->prediction(
        DictionaryFeatureProvider{{"q", array({1, c.L, H, E}, q)}, {"k", keys}, {"v", array({1, S, H * E}, v)}});
    EXPECT_EQ(keys.toFloats(), std::vector<float>(k.begin(), k.end())) << "the caller's keys are left as they were";

    // [positions, heads, E] <-> [heads, positions, E]
    auto swap = [&](const std::vector<double>& x, int64_t rows) {
        std::vector<double> r(x.size());
        for (int64_t p = 0; p < rows; ++p) {
            for (int64_t h = 0; h < H; ++h) {
                for (int64_t e = 0; e < E; ++e) r[size_t((h * rows + p) * E + e)] = x[size_t((p * H + h) * E + e)];
            }
        }
        return r;
    };
    auto want = referenceAttention(swap(q, c.L), swap(k, S), swap(v, S), c.masked ? &mask : nullptr, H, c.L, S, E);
    std::vector<double> wantY(want.size());
    for (int64_t h = 0; h < H; ++h) {
        for (int64_t p = 0; p < c.L; ++p) {
            for (int64_t e = 0; e < E; ++e) wantY[size_t((p * H + h) * E + e)] = want[size_t((h * c.L + p) * E + e)];
        }
    }
    EXPECT_EQ(out->featureValue("y")->multiArrayValue()->shape(), (std::vector<int64_t>{1, c.L, H, E}));
    expectNear(out->featureValue("y")->multiArrayValue()->toFloats(), wantY, 1e-4);
    if (c.keyTransposeReturned) expectNear(out->featureValue("kh")->multiArrayValue()->toFloats(), swap(k, S), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SwappedAttention,
                         ::testing::Values(SwappedCase{"OneQueryRow", 1, false, "fp32"}, SwappedCase{"QueryBlocks", 70, false, "fp32"},
                                           SwappedCase{"KeyTransposeAlsoReturned", 70, true, "fp32"},
                                           SwappedCase{"HalfKeysOneQueryRow", 1, false, "fp16"},
                                           SwappedCase{"HalfKeysQueryBlocks", 70, false, "fp16"},
                                           SwappedCase{"HalfKeyTransposeAlsoReturned", 1, true, "fp16"},
                                           SwappedCase{"HalfKeysOneQueryRowLongSequence", 1, false, "fp16", 1500},
                                           SwappedCase{"OneQueryRowLongSequence", 1, false, "fp32", 300},
                                           SwappedCase{"HalfKeysOneQueryRowWideHeadsMasked", 1, false, "fp16", 301, 80, true},
                                           SwappedCase{"HalfKeysOneQueryRowHeadPerThreadMasked", 1, false, "fp16", 301, 64, true, 0},
                                           SwappedCase{"OneQueryRowHeadPerThread", 1, false, "fp32", 300, 12, false, 0},
                                           SwappedCase{"HalfKeysOneQueryRowHeadsInTwoPasses", 1, false, "fp16", 1500, 64, true, 6},
                                           SwappedCase{"OneQueryRowLeadingBlocksMasked", 1, false, "fp32", 1500, 32, true, 3, true},
                                           SwappedCase{"HalfKeysOneQueryRowNarrowHeads", 1, false, "fp16", 1500, 16, true, 20},
                                           SwappedCase{"QueryBlocksMasked", 70, false, "fp32", 37, 12, true}),
                         [](const auto& info) { return std::string(info.param.name); });


// A decoder step grows its fp16 key and value caches by one row and attends
// over them: the grown caches keep fp16 storage (the new rows rounded to fp16,
// as their declared type says) unless something else reads them.
class GrownHalfCache : public ::testing::TestWithParam<bool> {};

TEST_P(GrownHalfCache, AttentionMatchesTheDeclaredPrecision) {
    const bool alsoReturned = GetParam();
    const int64_t H = 2, S = 9, E = 16;
    auto half = [](std::vector<double> x) {
        for (auto& v : x) v = roundToHalf(float(v));
        return x;
    };
    auto q = half(randomValues(size_t(H * E), 31)), kc = half(randomValues(size_t(H * S * E), 32)),
         vc = half(randomValues(size_t(H * S * E), 33)), kn = half(randomValues(size_t(H * E), 34)),
         vn = half(randomValues(size_t(H * E), 35));
    for (auto& x : q) x *= 4;
    TempDir dir;
    ModelBuilder mb("Grown");
    auto& f = mb.function();
    f.input("q", {"fp16", {1, H, 1, E}}).input("kc", {"fp16", {1, H, S, E}}).input("vc", {"fp16", {1, H, S, E}});
    f.input("kn", {"fp16", {1, H, 1, E}}).input("vn", {"fp16", {1, H, 1, E}});
    // The new rows are computed: 1.1 times the input, not exactly an fp16 value.
    f.op("mul", {{"x", var("kn")}, {"y", f16(1.1)}}, {"fp16", {1, H, 1, E}}, "k1");
    f.op("mul", {{"x", var("vn")}, {"y", f16(1.1)}}, {"fp16", {1, H, 1, E}}, "v1");
    f.op("concat", {{"values", list({"kc", "k1"})}, {"axis", i32(2)}, {"interleave", boolean(false)}}, {"fp16", {1, H, S + 1, E}}, "k");
    f.op("concat", {{"values", list({"vc", "v1"})}, {"axis", i32(2)}, {"interleave", boolean(false)}}, {"fp16", {1, H, S + 1, E}}, "v");
    f.op("scaled_dot_product_attention", {{"query", var("q")}, {"key", var("k")}, {"value", var("v")}}, {"fp32", {1, H, 1, E}}, "y");
    f.output("y");
    if (alsoReturned) f.output("k");
    auto model = Model::load(mb.write(dir.path()));
    auto array = [](std::vector<int64_t> shape, const std::vector<double>& values) {
        MultiArray a(shape, MultiArrayDataType::Float16);
        a.assign(std::vector<float>(values.begin(), values.end()));
        return a;
    };
    auto out = model->prediction(DictionaryFeatureProvider{{"q", array({1, H, 1, E}, q)}, {"kc", array({1, H, S, E}, kc)},
                                                           {"vc", array({1, H, S, E}, vc)}, {"kn", array({1, H, 1, E}, kn)},
                                                           {"vn", array({1, H, 1, E}, vn)}});
    // Keys and values per head: the S cached rows, then the new one.
    const double step = roundToHalf(1.1f);
    auto grown = [&](const std::vector<double>& cache, const std::vector<double>& added, bool rounded) {
        std::vector<double> all;
        for (int64_t h = 0; h < H; ++h) {
            all.insert(all.end(), cache.begin() + h * S * E, cache.begin() + (h + 1) * S * E);
            for (int64_t e = 0; e < E; ++e) {
                const double x = step * added[size_t(h * E + e)];
                all.push_back(rounded ? roundToHalf(float(x)) : x);
            }
        }
        return all;
    };
    // Returned, the keys are an fp32 value until they leave the model; the values
    // only attention reads either way.
    const auto k = grown(kc, kn, !alsoReturned), v = grown(vc, vn, true);
    expectNear(out->featureValue("y")->multiArrayValue()->toFloats(), referenceAttention(q, k, v, nullptr, H, 1, S + 1, E), 2e-5);
    if (alsoReturned) expectNear(out->featureValue("k")->multiArrayValue()->toFloats(), half(k), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Readers, GrownHalfCache, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "AlsoReturned" : "OnlyAttention"); });

// A converted decoder's self-attention: the cache passed in [1, S, D] grown by
// the step's new rows, split into heads and transposed for attention. Where
// only attention reads the grown cache, it reads the parts in place; every
// layout, split and query count must give the reference result.
struct CachePartsCase {
    const char* name;
    int64_t S;                 // cached rows
    int64_t L = 1;             // query rows
    int64_t added = 1;         // new key rows
    int64_t valueAdded = 1;    // new value rows (the value cache holds S + added − valueAdded)
    bool valuesWhole = false;  // the values come as one input, not grown
    bool masked = false;       // every 7th position masked out
    bool returned = false;     // the grown keys are also returned
    int64_t H = 4;             // 0: a head for each thread of a parallel loop
};

class CacheParts : public ::testing::TestWithParam<CachePartsCase> {};

TEST_P(CacheParts, AttentionMatchesTheJoinedCache) {
    const auto& c = GetParam();
    const int64_t H = headsOf(c.H), E = 16, D = H * E, T = c.S + c.added, VS = T - c.valueAdded;
    auto half = [](std::vector<double> x) {
        for (auto& v : x) v = roundToHalf(float(v));
        return x;
    };
    auto q = half(randomValues(size_t(c.L * D), 41)), kc = half(randomValues(size_t(c.S * D), 42)),
         kn = half(randomValues(size_t(c.added * D), 43)), vc = half(randomValues(size_t(VS * D), 44)),
         vn = half(randomValues(size_t(c.valueAdded * D), 45));
    for (auto& x : q) x *= 4;
    std::vector<double> mask(size_t(c.L * T), 0.0);
    for (int64_t i = 0; i < c.L; ++i) {
        for (int64_t j = 0; j < T; j += 7) mask[size_t(i * T + j)] = -INFINITY;
    }
    TempDir dir;
    ModelBuilder mb("CacheParts");
    auto& f = mb.function();
    f.input("q", {"fp16", {1, c.L, D}}).input("kc", {"fp16", {1, c.S, D}}).input("kn", {"fp16", {1, c.added, D}});
    auto heads = [&](const std::string& x, int64_t rows, const std::string& name) {
        f.op("reshape", {{"x", var(x)}, {"shape", i32s({1, rows, H, E})}}, {"fp16", {1, rows, H, E}}, name + "4");
        return f.op("transpose", {{"x", var(name + "4")}, {"perm", i32s({0, 2, 1, 3})}}, {"fp16", {1, H, rows, E}}, name + "h");
    };
    // The new rows are computed (1.1 times the input), as a projection's are.
    f.op("mul", {{"x", var("kn")}, {"y", f16(1.1)}}, {"fp16", {1, c.added, D}}, "k1");
    f.op("concat", {{"values", list({"kc", "k1"})}, {"axis", i32(1)}, {"interleave", boolean(false)}}, {"fp16", {1, T, D}}, "k");
    std::string v = "v";
    if (c.valuesWhole) {
        f.input("v", {"fp16", {1, T, D}});
    } else {
        f.input("vc", {"fp16", {1, VS, D}}).input("vn", {"fp16", {1, c.valueAdded, D}});
        f.op("mul", {{"x", var("vn")}, {"y", f16(1.1)}}, {"fp16", {1, c.valueAdded, D}}, "v1");
        f.op("concat", {{"values", list({"vc", "v1"})}, {"axis", i32(-2)}}, {"fp16", {1, T, D}}, "v");
    }
    std::vector<std::pair<std::string, Arg>> args = {{"query", var(heads("q", c.L, "q"))}, {"key", var(heads("k", T, "k"))},
                                                     {"value", var(heads(v, T, "v"))}};
    if (c.masked) {
        f.input("mask", {"fp32", {c.L, T}});
        args.push_back({"attn_mask", var("mask")});
    }
    f.op("scaled_dot_product_attention", args, {"fp32", {1, H, c.L, E}}, "y");
    f.output("y");
    if (c.returned) f.output("k");
    auto model = Model::load(mb.write(dir.path()));
    auto array = [](std::vector<int64_t> shape, const std::vector<double>& values, MultiArrayDataType type) {
        MultiArray a(shape, type);
        a.assign(std::vector<float>(values.begin(), values.end()));
        return a;
    };
    const auto F16 = MultiArrayDataType::Float16;
    // Rows [positions, D] of the cache, then the new ones as the step computes them.
    auto grown = [&](const std::vector<double>& cache, const std::vector<double>& added) {
        std::vector<double> all = cache;
        for (double x : added) all.push_back(roundToHalf(float(roundToHalf(1.1f) * x)));
        return all;
    };
    const auto kRows = grown(kc, kn), vRows = c.valuesWhole ? half(randomValues(size_t(T * D), 46)) : grown(vc, vn);
    DictionaryFeatureProvider input{{"q", array({1, c.L, D}, q, F16)}, {"kc", array({1, c.S, D}, kc, F16)},
                                    {"kn", array({1, c.added, D}, kn, F16)}};
    if (c.valuesWhole) {
        input.set("v", array({1, T, D}, vRows, F16));
    } else {
        input.set("vc", array({1, VS, D}, vc, F16));
        input.set("vn", array({1, c.valueAdded, D}, vn, F16));
    }
    if (c.masked) input.set("mask", array({c.L, T}, mask, MultiArrayDataType::Float32));
    auto out = model->prediction(input);
    // [positions, heads, E] to [heads, positions, E] for the reference.
    auto byHead = [&](const std::vector<double>& rows, int64_t n) {
        std::vector<double> out;
        for (int64_t h = 0; h < H; ++h) {
            for (int64_t j = 0; j < n; ++j) out.insert(out.end(), rows.begin() + (j * H + h) * E, rows.begin() + (j * H + h + 1) * E);
        }
        return out;
    };
    expectNear(out->featureValue("y")->multiArrayValue()->toFloats(),
               referenceAttention(byHead(q, c.L), byHead(kRows, T), byHead(vRows, T), c.masked ? &mask : nullptr, H, c.L, T, E), 2e-5);
    if (c.returned) expectNear(out->featureValue("k")->multiArrayValue()->toFloats(), kRows, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CacheParts,
    ::testing::Values(CachePartsCase{"LongCacheReadInPlace", 150}, CachePartsCase{"MaskedLongCache", 150, 1, 1, 1, false, true},
                      CachePartsCase{"SeveralNewRows", 120, 1, 3, 3},
                      // Long enough for several blocks of keys: the last takes the cache's end and the new rows.
                      CachePartsCase{"BlocksAcrossTheParts", 600, 1, 3, 3},
                      CachePartsCase{"BlocksAcrossThePartsMasked", 600, 1, 3, 3, false, true},
                      CachePartsCase{"ValuesSplitOtherwise", 120, 1, 1, 5},
                      CachePartsCase{"ValuesComeWhole", 120, 1, 1, 1, true},
                      CachePartsCase{"ShortCacheJoined", 10, 1, 1, 1, false, true},
                      CachePartsCase{"SeveralQueryRowsJoined", 80, 3, 1, 1, false, true},
                      CachePartsCase{"GrownKeysAlsoReturned", 100, 1, 1, 1, false, false, true},
                      CachePartsCase{"HeadPerThread", 150, 1, 1, 1, false, false, false, 0},
                      CachePartsCase{"HeadPerThreadMasked", 150, 1, 1, 1, false, true, false, 0},
                      CachePartsCase{"HeadPerThreadValuesSplitOtherwise", 120, 1, 1, 5, false, false, false, 0},
                      CachePartsCase{"HeadPerThreadSeveralNewRows", 120, 1, 3, 3, false, false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A decoder step's cache work at its size ([1, 512, 224] per layer): moves
// split across the workers, channel blocks taken in place, fp16 results of
// elementwise ops rounded by the workers that compute them. The reader's
// result is fp32, so it shows every value exactly as the op left it.
struct MoveCase {
    const char* name;
    std::string op;
    std::function<std::vector<std::pair<std::string, Arg>>()> arguments;  // besides x
    std::vector<int64_t> shape;                                           // the op's result
    std::function<double(const std::vector<double>&, int64_t)> expected;  // result element k from x
};

constexpr int64_t moveChannels = 512, movePositions = 224;

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class LargeMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(LargeMove, GivesEveryElementExactly) {
    const auto& c = GetParam();
    TempDir dir;
    ModelBuilder mb("Move");
    auto& f = mb.function();
    f.input("x", {"fp16", {1, moveChannels, movePositions}});
    auto args = c.arguments();
    args.insert(args.begin(), {"x", var("x")});
    f.op(c.op, args, {"fp16", c.shape}, "moved");
    f.op("mul", {{"x", var("moved")}, {"y", f32(1)}}, {"fp32", c.shape}, "y");
    f.output("y");
    auto x = randomValues(size_t(moveChannels * movePositions), 5);
    for (auto& v : x) v = roundToHalf(float(v));
    MultiArray input({1, moveChannels, movePositions}, MultiArrayDataType::Float16);
    input.assign(std::vector<float>(x.begin(), x.end()));
    const auto y = Model::load(mb.write(dir.path()))->prediction(DictionaryFeatureProvider{{"x", input}})->featureValue("y")->multiArrayValue()->toFloats();
    int64_t count = 1;
    for (int64_t d : c.shape) count *= d;
    ASSERT_EQ(int64_t(y.size()), count);
    for (int64_t k = 0; k < count; ++k) ASSERT_EQ(y[size_t(k)], float(c.expected(x, k))) << "element " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Ops, LargeMove,
    ::testing::Values(
        MoveCase{"PositionsBeforeChannels", "transpose", [] { return std::vector<std::pair<std::string, Arg>>{{"perm", i32s({0, 2, 1})}}; },
                 {1, movePositions, moveChannels},
                 [](const std::vector<double>& x, int64_t k) { return x[size_t((k % moveChannels) * movePositions + k / moveChannels)]; }},
        MoveCase{"ChannelBlock", "slice_by_index",
                 [] { return std::vector<std::pair<std::string, Arg>>{{"begin", i32s({0, 128, 0})}, {"end", i32s({1, 256, movePositions})}}; },
                 {1, 128, movePositions}, [](const std::vector<double>& x, int64_t k) { return x[size_t(128 * movePositions + k)]; }},
        MoveCase{"EveryOtherPosition", "slice_by_index",
                 [] {
                     return std::vector<std::pair<std::string, Arg>>{
                         {"begin", i32s({0, 0, 1})}, {"end", i32s({1, moveChannels, movePositions})}, {"stride", i32s({1, 1, 2})}};
                 },
                 {1, moveChannels, movePositions / 2},
                 [](const std::vector<double>& x, int64_t k) { return x[size_t((k / (movePositions / 2)) * movePositions + 1 + 2 * (k % (movePositions / 2)))]; }},
        MoveCase{"ScaledByAPositionRow", "mul",
                 [] {
                     std::vector<double> row(static_cast<size_t>(movePositions));
                     for (int64_t s = 0; s < movePositions; ++s) row[size_t(s)] = 0.1 + 0.37 * double(s);
                     return std::vector<std::pair<std::string, Arg>>{{"y", tensor({"fp32", {1, 1, movePositions}}, row)}};
                 },
                 {1, moveChannels, movePositions},
                 [](const std::vector<double>& x, int64_t k) {
                     return roundToHalf(float(x[size_t(k)]) * float(0.1 + 0.37 * double(k % movePositions)));
                 }},
        MoveCase{"ShiftedByAConstant", "add", [] { return std::vector<std::pair<std::string, Arg>>{{"y", f32(0.3)}}; },
                 {1, moveChannels, movePositions},
                 [](const std::vector<double>& x, int64_t k) { return roundToHalf(float(x[size_t(k)]) + 0.3f); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A cache blended with a step's new row, add(mul(rows, keep), mul(row, update)),
// runs as one pass; it must give bit for bit what the three ops give, which a
// model that also returns the products (so they run alone) shows.
struct BlendCase {
    const char* name;
    const char* type;         // of the products and the sum
    bool transposed = false;  // the cache comes channels first, through a transpose
    bool attended = false;    // the sum is read as attention's keys and values only
    bool stacked = false;     // the cache is one layer's block of a stacked input, read as fp16
    int64_t S = 224, D = 512;  // positions and channels
    // Attention reads a blend of a key cache as keys and of a value cache as
    // values, with this many heads (0: one per worker thread, D 0).
    int64_t apartWithHeads = -1;
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class SumOfProducts : public ::testing::TestWithParam<BlendCase> {};

std::vector<float> blend(const BlendCase& c, bool productsReturned) {
    const int64_t S = c.S, D = c.D > 0 ? c.D : 64 * parallelWorkers();  // 0: 64 channels a head, a head a worker
    TempDir dir;
    ModelBuilder mb("Blend");
    auto& f = mb.function();
    if (c.stacked) {
        f.input("stack", {"fp16", {1, 2 * D, 1, S}});
        f.op("slice_by_index", {{"x", var("stack")}, {"begin", i32s({0, D, 0, 0})}, {"end", i32s({1, 2 * D, 1, S})}}, {"fp16", {1, D, 1, S}},
             "layer");
        f.op("reshape", {{"x", var("layer")}, {"shape", i32s({1, D, S})}}, {"fp16", {1, D, S}}, "channels");
        f.op("transpose", {{"x", var("channels")}, {"perm", i32s({0, 2, 1})}}, {"fp16", {1, S, D}}, "rows");
    } else if (c.transposed) {
        f.input("channels", {"fp16", {1, D, S}});
        f.op("transpose", {{"x", var("channels")}, {"perm", i32s({0, 2, 1})}}, {"fp16", {1, S, D}}, "rows");
    } else {
        f.input("rows", {"fp16", {1, S, D}});
    }
    f.input("row", {"fp16", {1, 1, D}});
    f.input("update", {"fp16", {1, S, 1}});
    f.op("sub", {{"x", f16(1)}, {"y", var("update")}}, {"fp16", {1, S, 1}}, "keep");
    f.op("mul", {{"x", var("rows")}, {"y", var("keep")}}, {c.type, {1, S, D}}, "kept");
    f.op("mul", {{"x", var("row")}, {"y", var("update")}}, {c.type, {1, S, D}}, "placed");
    f.op("add", {{"x", var("kept")}, {"y", var("placed")}}, {c.type, {1, S, D}}, "sum");
    if (c.apartWithHeads >= 0) {
        f.input("value_channels", {"fp16", {1, D, S}});
        f.op("transpose", {{"x", var("value_channels")}, {"perm", i32s({0, 2, 1})}}, {"fp16", {1, S, D}}, "value_rows");
        f.op("mul", {{"x", var("value_rows")}, {"y", var("keep")}}, {c.type, {1, S, D}}, "value_kept");
        f.op("mul", {{"x", var("row")}, {"y", var("update")}}, {c.type, {1, S, D}}, "value_placed");
        f.op("add", {{"x", var("value_kept")}, {"y", var("value_placed")}}, {c.type, {1, S, D}}, "value_sum");
        Names n;
        const int64_t heads = c.apartWithHeads > 0 ? c.apartWithHeads : D / 64;
        f.op("mul", {{"x", var(attention(f, n, "row", "sum", "value_sum", 1, S, D, heads))}, {"y", f32(1)}}, {"fp32", {1, 1, D}}, "y");
        if (productsReturned) f.output("value_kept");
    } else if (c.attended) {
        Names n;
        f.op("mul", {{"x", var(attention(f, n, "row", "sum", "sum", 1, S, D, 8))}, {"y", f32(1)}}, {"fp32", {1, 1, D}}, "y");
    } else {
        f.op("mul", {{"x", var("sum")}, {"y", f32(1)}}, {"fp32", {1, S, D}}, "y");
    }
    f.output("y");
    if (productsReturned) f.output("kept").output("placed");
    auto model = Model::load(mb.write(dir.path()));
    // Not a mask of zeros and ones: both products count, and both must be rounded.
    std::vector<double> update = randomValues(size_t(S), 5, 1.0);
    auto array = [](std::vector<int64_t> shape, std::vector<double> v) {
        MultiArray a(std::move(shape), MultiArrayDataType::Float16);
        a.assign(std::vector<float>(v.begin(), v.end()));
        return a;
    };
    const std::vector<int64_t> cacheShape = c.stacked      ? std::vector<int64_t>{1, 2 * D, 1, S}
                                            : c.transposed ? std::vector<int64_t>{1, D, S}
                                                           : std::vector<int64_t>{1, S, D};
    const char* cacheName = c.stacked ? "stack" : c.transposed ? "channels" : "rows";
    DictionaryFeatureProvider in{{cacheName, array(cacheShape, randomValues(size_t((c.stacked ? 2 : 1) * S * D), 3, 70))},
                                 {"row", array({1, 1, D}, randomValues(size_t(D), 4, 70))},
                                 {"update", array({1, S, 1}, update)}};
    if (c.apartWithHeads >= 0) in.set("value_channels", array({1, D, S}, randomValues(size_t(S * D), 6, 70)));
    auto out = model->prediction(in);
    return out->featureValue("y")->multiArrayValue()->toFloats();
}

TEST_P(SumOfProducts, GivesWhatTheOpsGiveAlone) {
    const auto together = blend(GetParam(), false), alone = blend(GetParam(), true);
    ASSERT_EQ(together.size(), alone.size());
    for (size_t k = 0; k < alone.size(); ++k) {
        ASSERT_EQ(std::memcmp(&together[k], &alone[k], sizeof(float)), 0) << "element " << k << ": " << together[k] << " against " << alone[k];
    }
}

INSTANTIATE_TEST_SUITE_P(Types, SumOfProducts,
                         ::testing::Values(BlendCase{"Half", "fp16"}, BlendCase{"Single", "fp32"},
                                           BlendCase{"HalfThroughATranspose", "fp16", true}, BlendCase{"SingleThroughATranspose", "fp32", true},
                                           BlendCase{"HalfReadByAttention", "fp16", true, true},
                                           BlendCase{"HalfFromAStackedInput", "fp16", true, false, true},
                                           // Neither size a multiple of the 16 x 16 tiles a transposed read goes by.
                                           BlendCase{"HalfThroughATransposeOddSizes", "fp16", true, false, false, 37, 70},
                                           BlendCase{"SingleThroughATransposeOddSizes", "fp32", true, false, false, 37, 70},
                                           // Attention blends the rows it reads itself: a head per worker, or blocks of positions.
                                           BlendCase{"HalfKeysAndValuesAHeadAWorker", "fp16", true, true, false, 224, 0, 0},
                                           BlendCase{"HalfKeysAndValuesByPositions", "fp16", true, true, false, 224, 512, 8},
                                           BlendCase{"HalfKeysAndValuesOddSizes", "fp16", true, true, false, 100, 96, 3}),
                         [](const auto& info) { return std::string(info.param.name); });


// A decoder step's stacked key and value caches, each layer's block blended with the step's
// new row where attention reads it, are taken as the caller passed them: no tensor as large as
// a cache widened to fp32 is made, which a byte limit below that size shows, and the result is
// the same as with room for the widened caches.
TEST(SumOfProducts, StackedCachesAttentionBlendsAreNotWidened) {
    constexpr int64_t S = 224, D = 512, layers = 2;
    TempDir dir;
    ModelBuilder mb("StackedBlend");
    auto& f = mb.function();
    f.input("key_cache", {"fp16", {1, layers * D, 1, S}}).input("value_cache", {"fp16", {1, layers * D, 1, S}});
    f.input("row", {"fp16", {1, 1, D}}).input("update", {"fp16", {1, S, 1}});
    f.op("sub", {{"x", f16(1)}, {"y", var("update")}}, {"fp16", {1, S, 1}}, "keep");
    Names n;
    auto blended = [&](const char* cache) {
        auto layer = f.op("slice_by_index", {{"x", var(cache)}, {"begin", i32s({0, D, 0, 0})}, {"end", i32s({1, 2 * D, 1, S})}},
                          {"fp16", {1, D, 1, S}}, n("layer"));
        auto channels = f.op("reshape", {{"x", var(layer)}, {"shape", i32s({1, D, S})}}, {"fp16", {1, D, S}}, n("channels"));
        auto rows = f.op("transpose", {{"x", var(channels)}, {"perm", i32s({0, 2, 1})}}, {"fp16", {1, S, D}}, n("rows"));
        auto kept = f.op("mul", {{"x", var(rows)}, {"y", var("keep")}}, {"fp16", {1, S, D}}, n("kept"));
        auto placed = f.op("mul", {{"x", var("row")}, {"y", var("update")}}, {"fp16", {1, S, D}}, n("placed"));
        return f.op("add", {{"x", var(kept)}, {"y", var(placed)}}, {"fp16", {1, S, D}}, n("blend"));
    };
    const auto keys = blended("key_cache"), values = blended("value_cache");
    f.op("mul", {{"x", var(attention(f, n, "row", keys, values, 1, S, D, 8))}, {"y", f32(1)}}, {"fp32", {1, 1, D}}, "y");
    f.output("y");
    auto model = Model::load(mb.write(dir.path()));
    auto array = [](std::vector<int64_t> shape, std::vector<double> v) {
        MultiArray a(std::move(shape), MultiArrayDataType::Float16);
        a.assign(std::vector<float>(v.begin(), v.end()));
        return a;
    };
    std::vector<double> update(size_t(S), 0.0);
    update[37] = 1;
    const DictionaryFeatureProvider in{{"key_cache", array({1, layers * D, 1, S}, randomValues(size_t(layers * D * S), 3, 4))},
                                       {"value_cache", array({1, layers * D, 1, S}, randomValues(size_t(layers * D * S), 4, 4))},
                                       {"row", array({1, 1, D}, randomValues(size_t(D), 5, 4))},
                                       {"update", array({1, S, 1}, update)}};
    const auto roomy = model->prediction(in)->featureValue("y")->multiArrayValue()->toFloats();
    std::vector<float> bounded;
    {
        const TensorByteLimit limit(size_t(layers * D * S) * 4 - 1);
        ASSERT_NO_THROW(bounded = model->prediction(in)->featureValue("y")->multiArrayValue()->toFloats());
    }
    ASSERT_EQ(bounded.size(), roomy.size());
    EXPECT_EQ(std::memcmp(bounded.data(), roomy.data(), roomy.size() * sizeof(float)), 0);
}

// A large fp16 table an arithmetic op reads (an encoder's positions) stays as stored: the
// load widens no copy of it, and the op gives what it gives on the widened values, with the
// table on either side and broadcast over a leading axis.
struct HalfTableCase {
    const char* name;
    const char* op;
    bool tableFirst;
    bool broadcast;  // the table without the leading axis
    float (*reference)(float, float);
};

class LargeHalfTable : public ::testing::TestWithParam<HalfTableCase> {};

TEST_P(LargeHalfTable, IsReadAsStored) {
    const auto& c = GetParam();
    constexpr int64_t rows = 300, columns = 256;  // 300 KB widened
    TempDir dir;
    ModelBuilder b("Table");
    auto& f = b.function("main");
    f.input("x", half({1, rows, columns}));
    const auto tableValues = randomValues(size_t(rows * columns), 7, 2.0);
    const std::vector<int64_t> tableShape = c.broadcast ? std::vector<int64_t>{rows, columns} : std::vector<int64_t>{1, rows, columns};
    const auto table = f.weight("table", half(tableShape), tableValues);
    const std::string first = c.tableFirst ? table : "x", second = c.tableFirst ? "x" : table;
    f.op(c.op, {{"x", var(first)}, {"y", var(second)}}, half({1, rows, columns}), "y");
    f.output("y");
    const auto folder = b.write(dir.path());
    auto buffersInUse = [] {
        const auto bytes = recycledBufferBytes();
        return bytes.mapped - bytes.idle;
    };
    const size_t inUseBefore = buffersInUse();
    const auto model = Model::load(folder);
    EXPECT_LT(buffersInUse(), inUseBefore + size_t(rows * columns) * 4);
    const auto x = randomHalfArray({1, rows, columns}, 8);
    const auto out = model->prediction(DictionaryFeatureProvider{{"x", x}});
    const auto got = out->featureValue("y")->multiArrayValue()->toFloats();
    const auto xs = x.toFloats();
    ASSERT_EQ(got.size(), xs.size());
    for (size_t k = 0; k < got.size(); ++k) {
        const float t = roundToHalf(float(tableValues[k]));
        const float want = roundToHalf(c.tableFirst ? c.reference(t, xs[k]) : c.reference(xs[k], t));
        ASSERT_EQ(got[k], want) << "element " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ops, LargeHalfTable,
    ::testing::Values(HalfTableCase{"AddedIn", "add", false, false, [](float a, float b) { return a + b; }},
                      HalfTableCase{"SubtractedFrom", "sub", true, false, [](float a, float b) { return a - b; }},
                      HalfTableCase{"MultipliedBroadcast", "mul", false, true, [](float a, float b) { return a * b; }},
                      HalfTableCase{"LargerOfBroadcast", "maximum", true, true, [](float a, float b) { return std::max(a, b); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
