// Each op against hand-computed results, run through a one-op model folder.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ml/float16.hpp"
#include "platform/ml/tests/op_harness.hpp"

using namespace platform::ml;
using namespace platform::ml::testing;
using namespace test_support::ml;

namespace {

struct OpCase {
    const char* name;
    std::string op;
    std::vector<InputTensor> inputs;
    std::vector<std::pair<std::string, Arg>> literals;
    TensorType result;
    std::vector<double> expected;
    double tolerance = 1e-6;
    std::string opset = "ios18";
};

class SingleOp : public ::testing::TestWithParam<OpCase> {};

TEST_P(SingleOp, MatchesHandComputedResult) {
    const OpCase& c = GetParam();
    OpResult r = runOp1(c.op, c.inputs, c.literals, c.result, c.opset);
    std::vector<int64_t> wantShape(c.result.shape.begin(), c.result.shape.end());
    EXPECT_EQ(r.shape, wantShape);
    ASSERT_EQ(r.values.size(), c.expected.size());
    for (size_t k = 0; k < c.expected.size(); ++k) {
        if (std::isnan(c.expected[k])) {
            EXPECT_TRUE(std::isnan(r.values[k])) << "element " << k;
        } else {
            EXPECT_NEAR(r.values[k], c.expected[k], c.tolerance + 1e-6 * std::fabs(c.expected[k])) << "element " << k;
        }
    }
}

InputTensor X(std::vector<int64_t> shape, std::vector<double> v, const char* dtype = "fp32") {
    return {"x", {dtype, std::move(shape)}, std::move(v)};
}
InputTensor Y(std::vector<int64_t> shape, std::vector<double> v, const char* dtype = "fp32") {
    return {"y", {dtype, std::move(shape)}, std::move(v)};
}
TensorType F(std::vector<int64_t> shape) { return {"fp32", std::move(shape)}; }
TensorType I(std::vector<int64_t> shape) { return {"int32", std::move(shape)}; }
TensorType H(std::vector<int64_t> shape) { return {"fp16", std::move(shape)}; }

const std::vector<double> x6 = {-2, -0.5, 0, 0.5, 1, 3};

INSTANTIATE_TEST_SUITE_P(
    Elementwise, SingleOp,
    ::testing::Values(
        OpCase{"AddBroadcastsRowAndColumn", "add", {X({2, 1}, {1, 2}), Y({1, 3}, {10, 20, 30})}, {}, F({2, 3}),
               {11, 21, 31, 12, 22, 32}},
        OpCase{"SubBroadcastsLeadingDims", "sub", {X({2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8}), Y({2}, {1, 2})}, {}, F({2, 2, 2}),
               {0, 0, 2, 2, 4, 4, 6, 6}},
        OpCase{"RealDiv", "real_div", {X({3}, {1, -3, 5})}, {{"y", f32(2)}}, F({3}), {0.5, -1.5, 2.5}},
        OpCase{"FloorDivTowardMinusInfinity", "floor_div", {X({3}, {7, -7, 7})}, {{"y", tensor({"fp32", {3}}, {2, 2, -2})}},
               F({3}), {3, -4, -4}},
        OpCase{"ModTakesSignOfDivisor", "mod", {X({4}, {7, -7, 7, -7})}, {{"y", tensor({"fp32", {4}}, {3, 3, -3, -3})}},
               F({4}), {1, 2, -2, -1}},
        OpCase{"IntFloorDivAndMod", "floor_div", {X({2}, {-7, 7}, "int32")}, {{"y", i32(2)}}, I({2}), {-4, 3}},
        OpCase{"Pow", "pow", {X({3}, {2, 3, 4})}, {{"y", f32(0.5)}}, F({3}), {std::sqrt(2.0), std::sqrt(3.0), 2}, 1e-6},
        OpCase{"MaximumMinimum", "maximum", {X({3}, {1, 5, -2}), Y({3}, {4, 2, -3})}, {}, F({3}), {4, 5, -2}},
        OpCase{"LessGivesBool", "less", {X({3}, {1, 2, 3})}, {{"y", f32(2)}}, {"bool", {3}}, {1, 0, 0}},
        OpCase{"LogicalXor", "logical_xor", {}, {{"x", bools({true, true, false})}, {"y", bools({true, false, false})}},
               {"bool", {3}}, {0, 1, 0}},
        OpCase{"Relu", "relu", {X({6}, x6)}, {}, F({6}), {0, 0, 0, 0.5, 1, 3}},
        OpCase{"Relu6", "relu6", {X({2}, {7, -1})}, {}, F({2}), {6, 0}},
        OpCase{"Sigmoid", "sigmoid", {X({2}, {0, 2})}, {}, F({2}), {0.5, 1 / (1 + std::exp(-2.0))}},
        OpCase{"Silu", "silu", {X({1}, {2})}, {}, F({1}), {2 / (1 + std::exp(-2.0))}},
        OpCase{"GeluExact", "gelu", {X({2}, {1, -1})}, {{"mode", str("EXACT")}}, F({2}), {0.8413447460685429, -0.15865525393145707}},
        OpCase{"GeluTanh", "gelu", {X({1}, {1})}, {{"mode", str("TANH_APPROXIMATION")}}, F({1}), {0.8411919906082768}},
        OpCase{"GeluSigmoid", "gelu", {X({1}, {1})}, {{"mode", str("SIGMOID_APPROXIMATION")}}, F({1}), {1 / (1 + std::exp(-1.702))}},
        OpCase{"RoundTiesToEven", "round", {X({4}, {0.5, 1.5, 2.5, -0.5})}, {}, F({4}), {0, 2, 2, 0}},
        OpCase{"RsqrtAddsEpsilon", "rsqrt", {X({1}, {3})}, {{"epsilon", f32(1)}}, F({1}), {0.5}},
        OpCase{"LogAddsEpsilon", "log", {X({1}, {0})}, {{"epsilon", f32(1)}}, F({1}), {0}},
        OpCase{"InverseDefaultEpsilon", "inverse", {X({1}, {1})}, {}, F({1}), {1 / 1.0001}, 1e-6},
        OpCase{"Clip", "clip", {X({6}, x6)}, {{"alpha", f32(-1)}, {"beta", f32(0.75)}}, F({6}), {-1, -0.5, 0, 0.5, 0.75, 0.75}},
        OpCase{"LeakyRelu", "leaky_relu", {X({2}, {-2, 2})}, {{"alpha", f32(0.1)}}, F({2}), {-0.2, 2}},
        OpCase{"Elu", "elu", {X({2}, {-1, 2})}, {{"alpha", f32(2)}}, F({2}), {2 * (std::exp(-1.0) - 1), 2}},
        OpCase{"SigmoidHard", "sigmoid_hard", {X({3}, {-10, 0, 1})}, {{"alpha", f32(0.2)}, {"beta", f32(0.5)}}, F({3}), {0, 0.5, 0.7}},
        OpCase{"Softplus", "softplus", {X({1}, {0})}, {}, F({1}), {std::log(2.0)}},
        OpCase{"Erf", "erf", {X({1}, {0.5})}, {}, F({1}), {std::erf(0.5)}},
        OpCase{"CastFloatToIntTruncates", "cast", {X({3}, {-1.7, 1.7, 2.5})}, {{"dtype", str("int32")}}, I({3}), {-1, 1, 2}},
        OpCase{"CastToFp16Rounds", "cast", {X({1}, {1.00048828125})}, {{"dtype", str("fp16")}}, H({1}), {1.0}},
        OpCase{"CastKeepsHalfSubnormal", "cast", {X({1}, {std::ldexp(1.0, -24)}, "fp16")}, {{"dtype", str("fp32")}}, F({1}),
               {std::ldexp(1.0, -24)}, 0},
        OpCase{"SoftmaxOnMiddleAxis", "softmax", {X({1, 2, 2}, {0, 1, 0, 1})}, {{"axis", i32(1)}}, F({1, 2, 2}),
               {0.5, 0.5, 0.5, 0.5}},
        OpCase{"SoftmaxLastAxisIsStable", "softmax", {X({2}, {1000, 1000})}, {{"axis", i32(-1)}}, F({2}), {0.5, 0.5}},
        OpCase{"SelectBroadcasts", "select", {X({2, 2}, {1, 2, 3, 4})},
               {{"cond", bools({true, false})}, {"b", f32(-1)}, {"a", var("x")}}, F({2, 2}), {1, -1, 3, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Reductions, SingleOp,
    ::testing::Values(
        OpCase{"SumKeepDims", "reduce_sum", {X({2, 3}, {1, 2, 3, 4, 5, 6})}, {{"axes", i32s({1})}, {"keep_dims", boolean(true)}},
               F({2, 1}), {6, 15}},
        OpCase{"MeanOverFirstAxis", "reduce_mean", {X({2, 3}, {1, 2, 3, 4, 5, 6})}, {{"axes", i32s({0})}}, F({3}), {2.5, 3.5, 4.5}},
        OpCase{"MaxAllAxesGivesScalar", "reduce_max", {X({2, 2}, {1, 9, 3, 4})}, {}, F({}), {9}},
        OpCase{"ProdNegativeAxis", "reduce_prod", {X({2, 2}, {1, 2, 3, 4})}, {{"axes", i32s({-1})}}, F({2}), {2, 12}},
        OpCase{"L2Norm", "reduce_l2_norm", {X({2}, {3, 4})}, {{"axes", i32s({0})}}, F({}), {5}},
        OpCase{"LogSumExpStable", "reduce_log_sum_exp", {X({2}, {1000, 1000})}, {{"axes", i32s({0})}}, F({}),
               {1000 + std::log(2.0)}, 1e-3},
        OpCase{"ArgmaxFirstTie", "reduce_argmax", {X({2, 3}, {1, 5, 5, 7, 0, 7})}, {{"axis", i32(1)}}, I({2}), {1, 0}},
        OpCase{"ArgminKeepDims", "reduce_argmin", {X({2, 2}, {3, 1, 0, 2})}, {{"axis", i32(0)}, {"keep_dims", boolean(true)}},
               I({1, 2}), {1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Shapes, SingleOp,
    ::testing::Values(
        OpCase{"ReshapeInfers", "reshape", {X({2, 3}, {1, 2, 3, 4, 5, 6})}, {{"shape", i32s({3, -1})}}, F({3, 2}), {1, 2, 3, 4, 5, 6}},
        OpCase{"ReshapeZeroCopiesDimOldOpset", "reshape", {X({2, 3}, {1, 2, 3, 4, 5, 6})}, {{"shape", i32s({0, 3})}}, F({2, 3}),
               {1, 2, 3, 4, 5, 6}, 1e-6, "ios16"},
        OpCase{"ReshapeZeroRightAlignedNewOpset", "reshape", {X({2, 3}, {1, 2, 3, 4, 5, 6})}, {{"shape", i32s({1, 2, 0})}},
               F({1, 2, 3}), {1, 2, 3, 4, 5, 6}, 1e-6, "ios17"},
        // To a fixed shape, the input read by nothing else: the input's tensor is renamed, not copied.
        OpCase{"ReshapeToAFixedShape", "reshape", {X({2, 3}, {1, 2, 3, 4, 5, 6})}, {{"shape", i32s({3, 2})}}, F({3, 2}), {1, 2, 3, 4, 5, 6}},
        OpCase{"ReshapeHalfToAFixedShape", "reshape", {X({2, 3}, {1, 2, 3, 4, 5, 6}, "fp16")}, {{"shape", i32s({1, 6})}}, H({1, 6}),
               {1, 2, 3, 4, 5, 6}},
        OpCase{"Transpose", "transpose", {X({2, 3}, {1, 2, 3, 4, 5, 6})}, {{"perm", i32s({1, 0})}}, F({3, 2}), {1, 4, 2, 5, 3, 6}},
        OpCase{"ExpandDimsNegative", "expand_dims", {X({2}, {1, 2})}, {{"axes", i32s({-1})}}, F({2, 1}), {1, 2}},
        OpCase{"SqueezeAllToScalar", "squeeze", {X({1, 1}, {7})}, {}, F({}), {7}},
        OpCase{"SqueezeLeavesNonUnit", "squeeze", {X({1, 2}, {7, 8})}, {{"axes", i32s({0, 1})}}, F({2}), {7, 8}},
        OpCase{"ConcatInterleave", "concat", {X({2}, {1, 2}), Y({2}, {3, 4})},
               {{"values", list({"x", "y"})}, {"axis", i32(0)}, {"interleave", boolean(true)}}, F({4}), {1, 3, 2, 4}},
        OpCase{"ConcatAxis1", "concat", {X({2, 1}, {1, 2}), Y({2, 2}, {3, 4, 5, 6})},
               {{"values", list({"x", "y"})}, {"axis", i32(-1)}, {"interleave", boolean(false)}}, F({2, 3}), {1, 3, 4, 2, 5, 6}},
        OpCase{"SliceByIndexNegativeStride", "slice_by_index", {X({5}, {0, 1, 2, 3, 4})},
               {{"begin", i32s({-1})}, {"end", i32s({0})}, {"stride", i32s({-2})}}, F({2}), {4, 2}},
        OpCase{"SliceByIndexMasksAndSqueeze", "slice_by_index", {X({2, 3}, {1, 2, 3, 4, 5, 6})},
               {{"begin", i32s({1, 0})}, {"end", i32s({0, 2})}, {"begin_mask", bools({false, true})},
                {"end_mask", bools({false, false})}, {"squeeze_mask", bools({true, false})}},
               F({2}), {4, 5}},
        OpCase{"SliceByIndexClampsBounds", "slice_by_index", {X({3}, {1, 2, 3})}, {{"begin", i32s({-10})}, {"end", i32s({10})}},
               F({3}), {1, 2, 3}},
        OpCase{"SliceBySizeToEnd", "slice_by_size", {X({2, 3}, {1, 2, 3, 4, 5, 6})}, {{"begin", i32s({0, 1})}, {"size", i32s({2, -1})}},
               F({2, 2}), {2, 3, 5, 6}},
        OpCase{"ShapeOp", "shape", {X({2, 3, 1}, {1, 2, 3, 4, 5, 6})}, {}, I({3}), {2, 3, 1}},
        OpCase{"Identity", "identity", {X({2}, {1, 2})}, {}, F({2}), {1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Indexing, SingleOp,
    ::testing::Values(
        OpCase{"GatherAxis1NegativeIndexWraps", "gather", {X({2, 3}, {1, 2, 3, 4, 5, 6})},
               {{"indices", i32s({2, -3})}, {"axis", i32(1)}}, F({2, 2}), {3, 1, 6, 4}},
        OpCase{"GatherMatrixIndices", "gather", {X({3}, {10, 20, 30})},
               {{"indices", tensor({"int32", {2, 2}}, {0, 2, 1, 1})}, {"axis", i32(0)}}, F({2, 2}), {10, 30, 20, 20}},
        OpCase{"GatherBatchDims", "gather", {X({2, 3}, {1, 2, 3, 4, 5, 6})},
               {{"indices", tensor({"int32", {2, 1}}, {2, 0})}, {"axis", i32(1)}, {"batch_dims", i32(1)}}, F({2, 1}), {3, 4}},
        OpCase{"GatherAlongAxis", "gather_along_axis", {X({2, 2}, {1, 2, 3, 4})},
               {{"indices", tensor({"int32", {2, 2}}, {1, 0, 0, 0})}, {"axis", i32(1)}}, F({2, 2}), {2, 1, 3, 3}},
        OpCase{"FillValue", "fill", {}, {{"shape", i32s({2, 2})}, {"value", f32(1.5)}}, F({2, 2}), {1.5, 1.5, 1.5, 1.5}},
        OpCase{"Range1d", "range_1d", {}, {{"start", i32(1)}, {"end", i32(8)}, {"step", i32(3)}}, I({3}), {1, 4, 7}},
        OpCase{"BandPartLowerTriangle", "band_part", {X({3, 3}, {1, 1, 1, 1, 1, 1, 1, 1, 1})},
               {{"lower", i32(-1)}, {"upper", i32(0)}}, F({3, 3}), {1, 0, 0, 1, 1, 0, 1, 1, 1}},
        OpCase{"BandPartUpperBand1", "band_part", {X({3, 3}, {1, 1, 1, 1, 1, 1, 1, 1, 1})},
               {{"lower", i32(0)}, {"upper", i32(1)}}, F({3, 3}), {1, 1, 0, 0, 1, 1, 0, 0, 1}},
        OpCase{"CumsumExclusiveReverse", "cumsum", {X({4}, {1, 2, 3, 4})},
               {{"axis", i32(0)}, {"exclusive", boolean(true)}, {"reverse", boolean(true)}}, F({4}), {9, 7, 4, 0}},
        OpCase{"CumsumAxis1", "cumsum", {X({2, 2}, {1, 2, 3, 4})}, {{"axis", i32(1)}}, F({2, 2}), {1, 3, 3, 7}},
        OpCase{"ArgsortDescendingStable", "argsort", {X({4}, {3, 1, 3, 2})}, {{"axis", i32(-1)}}, I({4}), {0, 2, 3, 1}},
        OpCase{"ArgsortAscending", "argsort", {X({3}, {3, 1, 2})}, {{"ascending", boolean(true)}}, I({3}), {1, 2, 0}},
        OpCase{"OneHotLastAxis", "one_hot", {{"indices", {"int32", {2}}, {2, 0}}},
               {{"one_hot_vector_size", i32(3)}, {"on_value", f32(5)}, {"off_value", f32(-1)}}, F({2, 3}), {-1, -1, 5, 5, -1, -1}},
        OpCase{"OneHotFirstAxis", "one_hot", {{"indices", {"int32", {2}}, {1, 0}}},
               {{"one_hot_vector_size", i32(2)}, {"axis", i32(0)}}, F({2, 2}), {0, 1, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    LinearAlgebraAndNorms, SingleOp,
    ::testing::Values(
        OpCase{"LinearNoBias", "linear", {X({1, 2}, {1, 2})}, {{"weight", tensor({"fp32", {3, 2}}, {1, 0, 0, 1, 1, 1})}}, F({1, 3}),
               {1, 2, 3}},
        OpCase{"MatmulBroadcastBatch", "matmul", {X({2, 1, 2}, {1, 2, 3, 4}), Y({2, 1}, {1, 10})},
               {{"transpose_x", boolean(false)}, {"transpose_y", boolean(false)}}, F({2, 1, 1}), {21, 43}},
        OpCase{"MatmulTransposeY", "matmul", {X({1, 2}, {1, 2}), Y({3, 2}, {1, 0, 0, 1, 1, 1})},
               {{"transpose_x", boolean(false)}, {"transpose_y", boolean(true)}}, F({1, 3}), {1, 2, 3}},
        OpCase{"MatmulVectorVector", "matmul", {X({3}, {1, 2, 3}), Y({3}, {4, 5, 6})}, {}, F({}), {32}},
        OpCase{"MatmulTransposeX", "matmul", {X({2, 2}, {1, 2, 3, 4}), Y({2, 1}, {1, 1})},
               {{"transpose_x", boolean(true)}, {"transpose_y", boolean(false)}}, F({2, 1}), {4, 6}},
        OpCase{"EinsumRank3", "einsum", {X({1, 2, 2}, {1, 2, 3, 4}), Y({2, 2, 1}, {1, 10, 100, 1000})},
               {{"values", list({"x", "y"})}, {"equation", str("chw,whr->chr")}}, F({1, 2, 1}), {201, 4030}},
        OpCase{"LayerNormLastAxis", "layer_norm", {X({2, 2}, {1, 3, 2, 4})},
               {{"axes", i32s({-1})}, {"epsilon", f32(0)}, {"gamma", tensor({"fp32", {2}}, {1, 2})}, {"beta", tensor({"fp32", {2}}, {0, 1})}},
               F({2, 2}), {-1, 3, -1, 3}, 1e-5},
        OpCase{"LayerNormFirstAxis", "layer_norm", {X({2, 2}, {1, 2, 3, 6})}, {{"axes", i32s({0})}, {"epsilon", f32(0)}},
               F({2, 2}), {-1, -1, 1, 1}, 1e-5},
        // An axis named twice (as -1 and 1) is normalised over once.
        OpCase{"LayerNormRepeatedAxis", "layer_norm", {X({2, 2}, {1, 3, 2, 4})}, {{"axes", i32s({-1, 1})}, {"epsilon", f32(0)}},
               F({2, 2}), {-1, 1, -1, 1}, 1e-5},
        OpCase{"BatchNorm", "batch_norm", {X({1, 2, 1}, {3, 3})},
               {{"mean", tensor({"fp32", {2}}, {1, 2})}, {"variance", tensor({"fp32", {2}}, {4, 1})},
                {"gamma", tensor({"fp32", {2}}, {2, 1})}, {"beta", tensor({"fp32", {2}}, {0, 5})}, {"epsilon", f32(0)}},
               F({1, 2, 1}), {2, 6}, 1e-5},
        OpCase{"InstanceNorm", "instance_norm", {X({1, 1, 4}, {1, 2, 3, 4})}, {{"epsilon", f32(0)}}, F({1, 1, 4}),
               {-1.3416407864998738, -0.4472135954999579, 0.4472135954999579, 1.3416407864998738}, 1e-5}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    PoolingResizingPadding, SingleOp,
    ::testing::Values(
        OpCase{"MaxPool2x2", "max_pool", {X({1, 1, 2, 4}, {1, 5, 2, 0, 3, 4, 8, 7})},
               {{"kernel_sizes", i32s({2, 2})}, {"strides", i32s({2, 2})}, {"pad_type", str("valid")}}, F({1, 1, 1, 2}), {5, 8}},
        OpCase{"AvgPoolExcludesPadding", "avg_pool", {X({1, 1, 3}, {3, 6, 9})},
               {{"kernel_sizes", i32s({2})}, {"strides", i32s({2})}, {"pad_type", str("custom")}, {"pad", i32s({1, 1})},
                {"exclude_padding_from_average", boolean(true)}},
               F({1, 1, 2}), {3, 7.5}},
        OpCase{"AvgPoolCountsPadding", "avg_pool", {X({1, 1, 3}, {3, 6, 9})},
               {{"kernel_sizes", i32s({2})}, {"strides", i32s({2})}, {"pad_type", str("custom")}, {"pad", i32s({1, 1})},
                {"exclude_padding_from_average", boolean(false)}},
               F({1, 1, 2}), {1.5, 7.5}},
        OpCase{"MaxPoolCeilMode", "max_pool", {X({1, 1, 5}, {1, 2, 3, 4, 5})},
               {{"kernel_sizes", i32s({2})}, {"strides", i32s({2})}, {"pad_type", str("valid")}, {"ceil_mode", boolean(true)}},
               F({1, 1, 3}), {2, 4, 5}},
        OpCase{"MaxPoolCeilModeDropsWindowPastInput", "max_pool", {X({1, 1, 4}, {1, 2, 3, 4})},
               {{"kernel_sizes", i32s({1})}, {"strides", i32s({2})}, {"pad_type", str("valid")}, {"ceil_mode", boolean(true)}},
               F({1, 1, 2}), {1, 3}},
        OpCase{"L2Pool", "l2_pool", {X({1, 1, 2}, {3, 4})}, {{"kernel_sizes", i32s({2})}, {"pad_type", str("valid")}}, F({1, 1, 1}), {5}},
        OpCase{"UpsampleNearest", "upsample_nearest_neighbor", {X({1, 1, 1, 2}, {1, 2})},
               {{"scale_factor_height", i32(2)}, {"scale_factor_width", i32(2)}}, F({1, 1, 2, 4}), {1, 1, 2, 2, 1, 1, 2, 2}},
        OpCase{"UpsampleBilinearAlignCornersByDefault", "upsample_bilinear", {X({1, 1, 1, 2}, {0, 3})},
               {{"scale_factor_height", f32(1)}, {"scale_factor_width", f32(2)}}, F({1, 1, 1, 4}), {0, 1, 2, 3}},
        OpCase{"UpsampleBilinearHalfPixel", "upsample_bilinear", {X({1, 1, 1, 2}, {0, 4})},
               {{"scale_factor_height", f32(1)}, {"scale_factor_width", f32(2)}, {"align_corners", boolean(false)}},
               F({1, 1, 1, 4}), {0, 1, 3, 4}},
        OpCase{"PadConstantLastDim", "pad", {X({2, 2}, {1, 2, 3, 4})}, {{"pad", i32s({1, 0})}, {"constant_val", f32(9)}},
               F({2, 3}), {9, 1, 2, 9, 3, 4}},
        OpCase{"PadReflectExcludesEdge", "pad", {X({3}, {1, 2, 3})}, {{"pad", i32s({2, 2})}, {"mode", str("reflect")}}, F({7}),
               {3, 2, 1, 2, 3, 2, 1}},
        OpCase{"PadReplicateRepeatsEdge", "pad", {X({3}, {1, 2, 3})}, {{"pad", i32s({3, 1})}, {"mode", str("replicate")}}, F({7}),
               {1, 1, 1, 1, 2, 3, 3}},
        OpCase{"PadConstantOuterRows", "pad", {X({2, 2}, {1, 2, 3, 4})}, {{"pad", i32s({1, 0, 0, 1})}, {"constant_val", f32(9)}},
               F({3, 3}), {9, 9, 9, 1, 2, 9, 3, 4, 9}},
        OpCase{"PadReflectBothDims", "pad", {X({2, 3}, {1, 2, 3, 4, 5, 6})}, {{"pad", i32s({1, 0, 1, 1})}, {"mode", str("reflect")}},
               F({3, 5}), {5, 4, 5, 6, 5, 2, 1, 2, 3, 2, 5, 4, 5, 6, 5}},
        OpCase{"PadReplicateBothDims", "pad", {X({2, 2}, {1, 2, 3, 4})}, {{"pad", i32s({0, 2, 1, 0})}, {"mode", str("replicate")}},
               F({4, 3}), {1, 1, 2, 3, 3, 4, 3, 3, 4, 3, 3, 4}},
        OpCase{"PixelShuffle", "pixel_shuffle", {X({1, 4, 1, 1}, {1, 2, 3, 4})}, {{"upscale_factor", i32(2)}}, F({1, 1, 2, 2}),
               {1, 2, 3, 4}},
        OpCase{"PixelShuffleTwoChannels", "pixel_shuffle", {X({1, 8, 1, 1}, {1, 2, 3, 4, 5, 6, 7, 8})}, {{"upscale_factor", i32(2)}},
               F({1, 2, 2, 2}), {1, 2, 3, 4, 5, 6, 7, 8}},
        OpCase{"DepthToSpaceChannelLast", "depth_to_space", {X({1, 8, 1, 1}, {1, 2, 3, 4, 5, 6, 7, 8})}, {{"block_size", i32(2)}},
               F({1, 2, 2, 2}), {1, 3, 5, 7, 2, 4, 6, 8}},
        OpCase{"PixelUnshuffleInverts", "pixel_unshuffle", {X({1, 1, 2, 2}, {1, 2, 3, 4})}, {{"downscale_factor", i32(2)}},
               F({1, 4, 1, 1}), {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    MoreIndexingAndShapes, SingleOp,
    ::testing::Values(
        OpCase{"GatherNd", "gather_nd", {X({2, 2}, {1, 2, 3, 4})}, {{"indices", tensor({"int32", {2, 2}}, {1, 0, 0, 1})}}, F({2}), {3, 2}},
        OpCase{"GatherNdRows", "gather_nd", {X({2, 2}, {1, 2, 3, 4})}, {{"indices", tensor({"int32", {1, 1}}, {1})}}, F({1, 2}), {3, 4}},
        OpCase{"ScatterAdd", "scatter", {{"data", {"fp32", {3}}, {1, 1, 1}}},
               {{"indices", i32s({2, 0})}, {"updates", tensor({"fp32", {2}}, {5, 7})}, {"mode", str("add")}}, F({3}), {8, 1, 6}},
        OpCase{"ScatterAlongAxisUpdate", "scatter_along_axis", {{"data", {"fp32", {2, 2}}, {0, 0, 0, 0}}},
               {{"indices", tensor({"int32", {2, 1}}, {1, 0})}, {"updates", tensor({"fp32", {2, 1}}, {5, 6})}, {"axis", i32(1)}},
               F({2, 2}), {0, 5, 6, 0}},
        OpCase{"ScatterNdMax", "scatter_nd", {{"data", {"fp32", {2, 2}}, {1, 9, 1, 1}}},
               {{"indices", tensor({"int32", {2, 2}}, {0, 1, 1, 0})}, {"updates", tensor({"fp32", {2}}, {5, 6})}, {"mode", str("max")}},
               F({2, 2}), {1, 9, 6, 1}},
        OpCase{"Tile", "tile", {X({1, 2}, {1, 2})}, {{"reps", i32s({2, 2})}}, F({2, 4}), {1, 2, 1, 2, 1, 2, 1, 2}},
        OpCase{"StackNewMiddleAxis", "stack", {X({2}, {1, 2}), Y({2}, {3, 4})}, {{"values", list({"x", "y"})}, {"axis", i32(1)}},
               F({2, 2}), {1, 3, 2, 4}},
        OpCase{"ReverseOneAxis", "reverse", {X({2, 2}, {1, 2, 3, 4})}, {{"axes", i32s({-1})}}, F({2, 2}), {2, 1, 4, 3}},
        OpCase{"ReverseAll", "reverse", {X({2, 2}, {1, 2, 3, 4})}, {}, F({2, 2}), {4, 3, 2, 1}},
        OpCase{"SliceUpdateStrided", "slice_update", {X({5}, {0, 0, 0, 0, 0})},
               {{"update", tensor({"fp32", {2}}, {7, 8})}, {"begin", i32s({1})}, {"end", i32s({5})}, {"stride", i32s({2})}}, F({5}),
               {0, 7, 0, 8, 0}},
        OpCase{"L2NormOverLastThree", "l2_norm", {X({1, 1, 1, 2}, {3, 4})}, {{"epsilon", f32(0)}}, F({1, 1, 1, 2}), {0.6, 0.8}},
        OpCase{"LocalResponseNorm", "local_response_norm", {X({1, 2, 1}, {1, 2})},
               {{"size", i32(2)}, {"alpha", f32(2)}, {"beta", f32(1)}, {"k", f32(1)}}, F({1, 2, 1}), {1.0 / 6.0, 2.0 / 5.0}},
        OpCase{"QuantizeRoundsAndClips", "quantize", {{"input", {"fp32", {3}}, {0.26, -100, 0.74}}},
               {{"scale", f32(0.5)}, {"zero_point", tensor({"int8", {}}, {1})}, {"output_dtype", str("int8")}}, {"int8", {3}}, {2, -128, 2}},
        OpCase{"DequantizePerAxis", "dequantize", {{"input", {"int32", {2, 2}}, {1, 2, 3, 4}}},
               {{"scale", tensor({"fp32", {2}}, {1, 10})}, {"zero_point", tensor({"fp32", {2}}, {1, 0})}, {"axis", i32(0)}}, F({2, 2}),
               {0, 1, 30, 40}},
        OpCase{"AttentionBoolMask", "scaled_dot_product_attention",
               {{"query", {"fp32", {1, 1, 1}}, {1}}, {"key", {"fp32", {1, 2, 1}}, {1, 1}}, {"value", {"fp32", {1, 2, 1}}, {10, 20}}},
               {{"attn_mask", tensor({"bool", {1, 1, 2}}, {0, 1})}}, F({1, 1, 1}), {20}},
        OpCase{"AttentionScalesBySqrtE", "scaled_dot_product_attention",
               {{"query", {"fp32", {1, 1, 4}}, {1, 1, 1, 1}}, {"key", {"fp32", {1, 2, 4}}, {0, 0, 0, 0, 1, 1, 1, 1}},
                {"value", {"fp32", {1, 2, 1}}, {0, 1}}},
               {}, F({1, 1, 1}), {std::exp(2.0) / (1 + std::exp(2.0))}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WeightDecompression, ConstexprOpsDecodeOnceAtLoad) {
    TempDir dir;
    ModelBuilder b("Compressed", Dialect::Program13, "ios18");
    auto& f = b.function();
    f.input("x", {"fp32", {4}});
    // int4 values -8, 7, -1, 3 packed LSB first; blockwise scale 0.5 per pair with offset 1.
    uint64_t q = b.weights().addPacked(8, 4, {0x8, 0x7, 0xF, 0x3});
    f.raw("tensor<fp32, [4]> w = constexpr_blockwise_shift_scale(data = tensor<int4, [4]>(BLOBFILE(path = string(\"@model_path/weights/weight.bin\"), offset = uint64(" +
          std::to_string(q) + "))), offset = tensor<int4, [2]>([1, 1]), scale = tensor<fp32, [2]>([0x1p-1, 0x1p+1]))[name = string(\"w\")];");
    // 2-bit palette: indices 3, 0, 1, 2 into [-1, 0, 1, 2].
    uint64_t idx = b.weights().addPacked(10, 2, {3, 0, 1, 2});
    f.raw("tensor<fp32, [4]> p = constexpr_lut_to_dense(indices = tensor<uint2, [4]>(BLOBFILE(path = string(\"@model_path/weights/weight.bin\"), offset = uint64(" +
          std::to_string(idx) + "))), lut = tensor<fp32, [1, 4, 1]>([[[-1], [0], [1], [2]]]))[name = string(\"p\")];");
    // Older spellings keep their parameters as attributes.
    f.raw("tensor<fp32, [4]> a = constexpr_affine_dequantize()[axis = int32(0), name = string(\"a\"), quantized_data = tensor<int8, [4]>([0, 1, 2, 3]), scale = fp32(0x1p-1), zero_point = int8(-1)];");
    f.raw("tensor<fp32, [4]> s = constexpr_sparse_to_dense()[mask = tensor<uint8, [1]>([9]), name = string(\"s\"), nonzero_data = tensor<fp32, [2]>([0x1p+2, 0x1p+3]), shape = tensor<uint32, [1]>([4])];");
    f.raw("tensor<fp32, [4]> l = constexpr_lut_to_dense()[indices = tensor<uint8, [1]>([27]), lut = tensor<fp32, [4]>([0x0p+0, 0x1p+0, 0x1p+1, 0x1p+2]), name = string(\"l\"), shape = tensor<uint32, [1]>([4])];");
    // Vector palette: each index picks two values laid along axis 1.
    f.raw("tensor<fp32, [2, 4]> v = constexpr_lut_to_dense(indices = tensor<uint1, [2, 2]>([[0, 1], [1, 0]]), lut = tensor<fp32, [1, 1, 2, 2]>([[[[1, 2], [3, 4]]]]), vector_axis = int32(1))[name = string(\"v\")];");
    f.op("identity", {{"x", var("v")}}, {"fp32", {2, 4}}, "yv");
    f.output("yv");
    f.op("add", {{"x", var("x")}, {"y", var("w")}}, {"fp32", {4}}, "yw");
    f.output("yw");
    for (const char* name : {"p", "a", "s", "l"}) {
        f.op("add", {{"x", var("x")}, {"y", var(name)}}, {"fp32", {4}}, std::string("y") + name);
        f.output(std::string("y") + name);
    }
    auto model = Model::load(b.write(dir.path()));
    auto out = model->prediction(DictionaryFeatureProvider{{"x", MultiArray({4}, MultiArrayDataType::Float32)}});
    auto get = [&](const char* n) { return out->featureValue(n)->multiArrayValue()->toFloats(); };
    EXPECT_EQ(get("yw"), (std::vector<float>{-4.5f, 3.f, -4.f, 4.f}));  // 0.5·(-8-1), 0.5·(7-1), 2·(-1-1), 2·(3-1)
    EXPECT_EQ(get("yp"), (std::vector<float>{2, -1, 0, 1}));
    EXPECT_EQ(get("ya"), (std::vector<float>{0.5f, 1.f, 1.5f, 2.f}));
    EXPECT_EQ(get("ys"), (std::vector<float>{4, 0, 0, 8}));          // mask 0b1001
    EXPECT_EQ(get("yl"), (std::vector<float>{4, 2, 1, 0}));
    EXPECT_EQ(get("yv"), (std::vector<float>{1, 2, 3, 4, 3, 4, 1, 2}));          // 27 = 0b00011011: 3, 2, 1, 0
}

// The exact GELU's erf over the whole useful range, its tails and an odd count
// (the last values take the one-at-a-time path), against the library's erf.
TEST(SingleOp, ExactGeluFollowsErfAcrossTheRange) {
    std::vector<double> x, want;
    for (int k = 0; k <= 1002; ++k) x.push_back(-12.0 + 24.0 * k / 1002);
    for (double v : {0.0, -0.0, 1e-7, -1e-7, 40.0, -40.0, 1e30, -1e30}) x.push_back(v);
    for (double v : x) want.push_back(0.5 * v * (1 + std::erf(v / std::sqrt(2.0))));
    int64_t n = int64_t(x.size());
    OpResult r = runOp1("gelu", {X({n}, x)}, {{"mode", str("EXACT")}}, F({n}));
    expectNear(r.values, want, 1e-6);
    auto inf = runOp1("gelu", {X({3}, {INFINITY, 3, NAN})}, {{"mode", str("EXACT")}}, F({3}));
    EXPECT_EQ(inf.values[0], INFINITY);
    EXPECT_TRUE(std::isnan(inf.values[2]));
}

// Rows long enough for the running sums, with a tail, and values far from
// zero whose spread is small: the variance must come from the centred values.
TEST(SingleOp, LayerNormOfLongRowsMatchesReference) {
    for (int64_t n : {37, 512}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const int64_t rows = 3;
        auto noise = randomValues(size_t(rows * n), uint32_t(n));
        std::vector<double> x, gamma, beta, want;
        for (size_t k = 0; k < noise.size(); ++k) x.push_back(double(float(100.0 + 0.01 * double(k % 7) + noise[k])));
        for (int64_t k = 0; k < n; ++k) gamma.push_back(0.5 + 0.01 * double(k)), beta.push_back(0.1 * double(k % 5));
        for (int64_t r = 0; r < rows; ++r) {
            double mean = 0, var = 0;
            for (int64_t k = 0; k < n; ++k) mean += x[size_t(r * n + k)] / double(n);
            for (int64_t k = 0; k < n; ++k) var += (x[size_t(r * n + k)] - mean) * (x[size_t(r * n + k)] - mean) / double(n);
            for (int64_t k = 0; k < n; ++k) {
                want.push_back((x[size_t(r * n + k)] - mean) / std::sqrt(var + 1e-5) * gamma[size_t(k)] + beta[size_t(k)]);
            }
        }
        OpResult got = runOp1("layer_norm", {X({rows, n}, x), {"gamma", {"fp32", {n}}, gamma}, {"beta", {"fp32", {n}}, beta}},
                              {{"axes", i32s({-1})}, {"epsilon", f32(1e-5)}}, F({rows, n}));
        expectNear(got.values, want, 1e-4);
    }
}

TEST(SingleOp, SplitAndTopkGiveSeveralResults) {
    auto parts = runOp("split", {X({2, 3}, {1, 2, 3, 4, 5, 6})}, {{"axis", i32(1)}, {"split_sizes", i32s({1, 2})}},
                       {{"a", F({2, 1})}, {"b", F({2, 2})}});
    EXPECT_EQ(parts[0].values, (std::vector<float>{1, 4}));
    EXPECT_EQ(parts[1].values, (std::vector<float>{2, 3, 5, 6}));
    auto even = runOp("split", {X({4}, {1, 2, 3, 4})}, {{"axis", i32(0)}, {"num_splits", i32(2)}}, {{"a", F({2})}, {"b", F({2})}});
    EXPECT_EQ(even[1].values, (std::vector<float>{3, 4}));
    auto top = runOp("topk", {X({2, 3}, {1, 9, 5, 7, 3, 8})}, {{"k", i32(2)}, {"axis", i32(-1)}},
                     {{"v", F({2, 2})}, {"i", I({2, 2})}});
    EXPECT_EQ(top[0].values, (std::vector<float>{9, 5, 8, 7}));
    EXPECT_EQ(top[1].values, (std::vector<float>{1, 2, 2, 0}));
    auto low = runOp("topk", {X({3}, {2, 1, 3})}, {{"k", i32(1)}, {"ascending", boolean(true)}}, {{"v", F({1})}, {"i", I({1})}});
    EXPECT_EQ(low[1].values, (std::vector<float>{1}));
}

// A reshape's input that a later op also reads keeps its own shape and values.
TEST(Reshape, AnInputReadLaterStaysAsItWas) {
    TempDir dir;
    ModelBuilder b("ReadLater");
    auto& f = b.function();
    f.input("x", F({2, 3}));
    f.op("relu", {{"x", var("x")}}, F({2, 3}), "y");
    f.op("reshape", {{"x", var("y")}, {"shape", i32s({3, 2})}}, F({3, 2}), "r");
    f.op("add", {{"x", var("y")}, {"y", f32(1)}}, F({2, 3}), "z");
    f.output("r").output("z");
    auto model = Model::load(b.write(dir.path()));
    auto out = model->prediction(DictionaryFeatureProvider{{"x", arrayFor(X({2, 3}, {1, -2, 3, -4, 5, -6}))}});
    const MultiArray r = *out->featureValue("r")->multiArrayValue(), z = *out->featureValue("z")->multiArrayValue();
    EXPECT_EQ(r.shape(), (std::vector<int64_t>{3, 2}));
    EXPECT_EQ(r.toFloats(), (std::vector<float>{1, 0, 3, 0, 5, 0}));
    EXPECT_EQ(z.shape(), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(z.toFloats(), (std::vector<float>{2, 1, 4, 1, 6, 1}));
}

TEST(SingleOp, RecurrencesOverAnEmptyBatchGiveEmptyResults) {
    const std::vector<double> gates(16, 0.5);  // lstm [4H, I] with H = I = 2, and [4H, H]
    const auto lstm = runOp("lstm", {X({3, 0, 2}, {})},
                            {{"weight_ih", tensor({"fp32", {8, 2}}, gates)}, {"weight_hh", tensor({"fp32", {8, 2}}, gates)},
                             {"output_sequence", boolean(true)}},
                            {{"o", F({3, 0, 2})}, {"h", F({0, 2})}, {"c", F({0, 2})}});
    EXPECT_EQ(lstm[0].shape, (std::vector<int64_t>{3, 0, 2}));
    EXPECT_EQ(lstm[2].shape, (std::vector<int64_t>{0, 2}));
    const std::vector<double> six(12, 0.5);  // gru [3H, I] and [3H, H]
    const auto gru = runOp("gru", {X({2, 0, 2}, {})},
                           {{"weight_ih", tensor({"fp32", {6, 2}}, six)}, {"weight_hh", tensor({"fp32", {6, 2}}, six)}},
                           {{"o", F({1, 0, 2})}, {"h", F({0, 2})}});
    EXPECT_EQ(gru[1].shape, (std::vector<int64_t>{0, 2}));
    const auto rnn = runOp1("rnn", {X({2, 0, 2}, {})},
                            {{"weight_ih", tensor({"fp32", {2, 2}}, {1, 0, 0, 1})}, {"weight_hh", tensor({"fp32", {2, 2}}, {1, 0, 0, 1})}},
                            F({1, 0, 2}));
    EXPECT_TRUE(rnn.values.empty());
}

// Input weights that do not split into the op's gates, and directions the op does not run, are
// refused with what was wrong.
TEST(SingleOp, RecurrencesRefuseWeightsAndDirectionsTheyCannotRun) {
    struct Case {
        std::string op;
        std::int64_t rows, columns;  // of weight_ih; the input has two features
        std::string direction;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"lstm", 6, 2, "forward", "lstm weight_ih must be [4H, I]"},
        {"lstm", 8, 3, "forward", "lstm weight_ih must be [4H, I]"},
        {"gru", 4, 2, "forward", "gru weight_ih must be [3H, I]"},
        {"rnn", 2, 3, "forward", "rnn weight_ih must be [H, I]"},
        {"lstm", 8, 2, "sideways", "unknown lstm direction 'sideways'"},
        {"gru", 6, 2, "bidirectional", "unknown gru direction 'bidirectional'"},
        {"rnn", 2, 2, "bidirectional", "unknown rnn direction 'bidirectional'"},
    };
    for (const auto& c : cases) {
        const auto hidden = c.op == "lstm" ? c.rows / 4 : c.op == "gru" ? c.rows / 3 : c.rows;
        try {
            runOp1(c.op, {X({1, 1, 2}, {1, 2})},
                   {{"weight_ih", tensor({"fp32", {c.rows, c.columns}}, std::vector<double>(size_t(c.rows * c.columns), 0.5))},
                    {"weight_hh", tensor({"fp32", {c.rows, hidden}}, std::vector<double>(size_t(c.rows * hidden), 0.5))},
                    {"direction", str(c.direction)}},
                   F({1, 1, hidden}));
            ADD_FAILURE() << c.op << " ran with weight_ih [" << c.rows << ", " << c.columns << "], direction " << c.direction;
        } catch (const ModelError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// An fp16 table in the weight file (a vocabulary's embeddings, which the output projection
// also reads): a gather takes its rows as stored, and gives their fp16 values exactly.
TEST(SingleOp, GatherTakesRowsOfAnFp16TableAsStored) {
    constexpr int64_t rows = 40, width = 12;
    std::vector<double> values(size_t(rows * width));
    for (size_t k = 0; k < values.size(); ++k) values[k] = double(k % 97) / 7.0 - 3.0;  // most not exact in fp16
    TempDir dir;
    ModelBuilder b("Table");
    auto& f = b.function();
    f.input("ids", {"int32", {3}});
    f.input("x", {"fp16", {1, width}});
    const auto table = f.weight("table", {"fp16", {rows, width}}, values);
    f.op("gather", {{"x", var(table)}, {"indices", var("ids")}, {"axis", i32(0)}}, {"fp16", {3, width}}, "rows");
    f.op("linear", {{"x", var("x")}, {"weight", var(table)}}, {"fp16", {1, rows}}, "scores");
    f.output("rows").output("scores");
    auto model = Model::load(b.write(dir.path()));
    MultiArray ids({3}, MultiArrayDataType::Int32);
    ids.assign({39, 0, -1});
    MultiArray x({1, width}, MultiArrayDataType::Float16);
    const auto out = model->prediction(DictionaryFeatureProvider{{"ids", ids}, {"x", x}});
    const auto got = out->featureValue("rows")->multiArrayValue()->toFloats();
    ASSERT_EQ(got.size(), size_t(3 * width));
    for (int64_t j = 0; j < width; ++j) {
        for (const auto& [at, row] : {std::pair<int64_t, int64_t>{0, 39}, {1, 0}, {2, 39}}) {
            EXPECT_EQ(got[size_t(at * width + j)], roundToHalf(float(values[size_t(row * width + j)])))
                << "row " << row << ", column " << j;
        }
    }
}

// Integer results past int32 wrap as a cast stores them, and a pooling window
// far wider than its input reads only the input (a model may declare any).
INSTANTIATE_TEST_SUITE_P(
    ValuesPastTheirRange, SingleOp,
    ::testing::Values(
        OpCase{"AbsOfTheLeastInt32Wraps", "abs", {X({2}, {-2147483648.0, -5}, "int32")}, {}, I({2}), {-2147483648.0, 5}},
        OpCase{"IntegerPowWrapsAsACast", "pow", {X({3}, {2, 10, -3}, "int32"), Y({3}, {31, 10, 2}, "int32")}, {}, I({3}),
               {-2147483648.0, 1410065408, 9}},
        OpCase{"IntegerCumsumWrapsAsACast", "cumsum", {X({3}, {1073741824, 1073741824, 1073741824}, "int32")},
               {{"axis", i32(0)}}, I({3}), {1073741824, -2147483648.0, -1073741824}},
        OpCase{"AvgPoolOfAKernelWiderThanAnyInput", "avg_pool", {X({1, 1, 3}, {1, 2, 6})},
               {{"kernel_sizes", i32s({2147483647})}, {"strides", i32s({1})}, {"pad_type", str("same")},
                {"exclude_padding_from_average", boolean(true)}},
               F({1, 1, 3}), {3, 3, 3}},
        OpCase{"AvgPoolCountsTheWidePadding", "avg_pool", {X({1, 1, 3}, {1, 2, 6})},
               {{"kernel_sizes", i32s({1000000000})}, {"strides", i32s({1})}, {"pad_type", str("custom")},
                {"pad", i32s({999999999, 0})}, {"exclude_padding_from_average", boolean(false)}},
               F({1, 1, 3}), {1e-9, 3e-9, 9e-9}, 1e-15},
        OpCase{"MaxPoolOfAKernelWiderThanAnyInput", "max_pool", {X({2, 1, 2, 2}, {1, 5, 2, 0, 3, 4, 8, 7})},
               {{"kernel_sizes", i32s({2147483647, 2147483647})}, {"strides", i32s({1, 1})}, {"pad_type", str("same")}},
               F({2, 1, 2, 2}), {5, 5, 5, 5, 8, 8, 8, 8}},
        // Coordinates: NaN, infinite, and far past the image.
        OpCase{"ResampleBorderAtNaNAndInfinity", "resample",
               {X({1, 1, 2, 2}, {1, 2, 3, 4}), {"coordinates", {"fp32", {1, 1, 3, 2}}, {NAN, 0, INFINITY, 0, 0, 1e30}}},
               {{"sampling_mode", str("nearest")}, {"padding_mode", str("border")}, {"padding_value", f32(7)}}, F({1, 1, 1, 3}),
               {7, 2, 3}},
        OpCase{"ResampleConstantFarOutside", "resample",
               {X({1, 1, 2, 2}, {1, 2, 3, 4}), {"coordinates", {"fp32", {1, 1, 3, 2}}, {1e30, 0, -1e30, 0, 0.75, 0}}},
               {{"sampling_mode", str("bilinear")}, {"padding_mode", str("constant")}, {"padding_value", f32(7)}}, F({1, 1, 1, 3}),
               {7, 7, 1.75}},
        OpCase{"ResampleReflectionOfInfinity", "resample",
               {X({1, 1, 2, 2}, {1, 2, 3, 4}), {"coordinates", {"fp32", {1, 1, 1, 2}}, {-INFINITY, 0}}},
               {{"sampling_mode", str("nearest")}, {"padding_mode", str("reflection")}, {"padding_value", f32(7)}}, F({1, 1, 1, 1}),
               {7}},
        OpCase{"QuantizeNaNAsZero", "quantize", {{"input", {"fp32", {3}}, {NAN, 1, -1e9}}},
               {{"scale", f32(0.5)}, {"zero_point", tensor({"int8", {}}, {3})}, {"output_dtype", str("int8")}}, {"int8", {3}}, {3, 5, -128}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SingleOp, RuntimeFaultsAreErrorsNotCrashes) {
    EXPECT_THROW(runOp1("gather", {X({3}, {1, 2, 3})}, {{"indices", i32s({3})}, {"axis", i32(0)}}, F({1})), ModelError);
    EXPECT_THROW(runOp1("floor_div", {X({1}, {1}, "int32")}, {{"y", i32(0)}}, I({1})), ModelError);
    EXPECT_THROW(runOp1("reshape", {X({2, 3}, {1, 2, 3, 4, 5, 6})}, {{"shape", i32s({4, -1})}}, F({4, 2})), ModelError);
    EXPECT_THROW(runOp1("reshape", {X({2, 3}, {1, 2, 3, 4, 5, 6})}, {{"shape", i32s({2147483647, 2147483647, 4, -1})}},
                        F({6})),
                 ModelError);
    try {
        runOp1("reshape", {X({2, 3}, {1, 2, 3, 4, 5, 6})}, {{"shape", i32s({4, 2})}}, F({4, 2}));
        ADD_FAILURE() << "six values cannot take the shape [4, 2]";
    } catch (const ModelError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot reshape [2, 3] to [4, 2]"), std::string::npos) << e.what();
    }
    EXPECT_THROW(runOp1("softmax", {X({2}, {1, 2})}, {{"axis", i32(3)}}, F({2})), ModelError);
    // A shape whose element count would overflow is refused, not allocated short.
    EXPECT_THROW(runOp1("fill", {}, {{"shape", i32s({65536, 65536, 65536, 65536})}, {"value", f32(1)}},
                        F({65536, 65536, 65536, 65536})),
                 ModelError);
    EXPECT_THROW(runOp1("einsum", {X({1, 2, 2}, {1, 2, 3, 4}), Y({1, 2, 2}, {1, 2, 3, 4})},
                        {{"values", list({"x", "y"})}, {"equation", str("abc,abd->acd")}}, F({1, 2, 2})),
                 ModelError);
}

}  // namespace
