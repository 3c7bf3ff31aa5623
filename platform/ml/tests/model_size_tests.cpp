// Sizes a tiny model file can ask for: a value far past what the model's weights and inputs could
// need is refused before it is allocated, naming the op and its line, whether the op runs when
// the model loads (every argument a constant) or at a prediction; a convolution's geometry that
// would divide by zero is refused like the pooling ops'.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ml/model.hpp"
#include "test_support/ml/model_builder.hpp"

using namespace platform::ml;
using namespace test_support::ml;
namespace fs = std::filesystem;

namespace {

struct Input {
    std::string name;
    TensorType type;
    std::vector<float> values;
};

struct SizeCase {
    const char* name;
    std::vector<Input> inputs;
    // Adds the op under test, whose result is "y".
    std::function<void(FunctionBuilder&)> op;
    bool atLoad;  // every argument a constant: the op runs when the model loads
    std::vector<std::string> mentions;
};

class HostileModel : public ::testing::TestWithParam<SizeCase> {};

TEST_P(HostileModel, IsRefusedNamingTheOpAndLine) {
    const auto& c = GetParam();
    TempDir dir;
    ModelBuilder builder("Hostile");
    auto& f = builder.function("main");
    for (const auto& in : c.inputs) f.input(in.name, in.type);
    c.op(f);
    f.output("y");
    const fs::path folder = builder.write(dir.path());
    std::string error = "(no error)";
    try {
        const auto model = Model::load(folder);
        ASSERT_FALSE(c.atLoad) << c.name << ": loaded";
        DictionaryFeatureProvider input;
        for (const auto& in : c.inputs) {
            MultiArray array(in.type.shape,
                             in.type.dtype == "int32" ? MultiArrayDataType::Int32 : MultiArrayDataType::Float32);
            array.assign(in.values);
            input.set(in.name, array);
        }
        model->prediction(input);
    } catch (const ModelError& e) {
        error = e.what();
    }
    const std::string stage = c.atLoad ? "Failed to load model 'Hostile': " : "Prediction failed for model 'Hostile': ";
    EXPECT_EQ(error.rfind(stage, 0), 0u) << c.name << ": " << error;
    EXPECT_NE(error.find("model.mil line "), std::string::npos) << c.name << ": " << error;
    for (const auto& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << c.name << ": no '" << m << "' in " << error;
}

const std::string pastTheLimit = "the model may use for one value";
const std::string notPositive = "strides and dilations must be positive";

// x [1, 1, 4] through a convolution of a [1, 1, 2] kernel of ones, with the given arguments.
std::function<void(FunctionBuilder&)> convolution(const std::string& op, std::vector<std::pair<std::string, Arg>> args) {
    return [op, args](FunctionBuilder& f) {
        auto all = args;
        all.push_back({"x", var("x")});
        all.push_back({"weight", tensor({"fp32", {1, 1, 2}}, {1, 1})});
        f.op(op, all, {"fp32", {1, 1, -1}}, "y");
    };
}

const Input signal{"x", {"fp32", {1, 1, 4}}, {1, 2, 3, 4}};

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileModel,
    ::testing::Values(
        SizeCase{"FillOfAnInputShape",
                 {{"s", {"int32", {2}}, {65536, 65536}}},
                 [](FunctionBuilder& f) { f.op("fill", {{"shape", var("s")}, {"value", f32(0)}}, {"fp32", {65536, 65536}}, "y"); },
                 false,
                 {"op 'fill'", "[65536, 65536]", "17179869184 bytes", pastTheLimit}},
        SizeCase{"FillFoldedAtLoad",
                 {},
                 [](FunctionBuilder& f) {
                     f.op("fill", {{"shape", i32s({65536, 65536})}, {"value", f32(0)}}, {"fp32", {65536, 65536}}, "y");
                 },
                 true,
                 {"op 'fill'", "[65536, 65536]", pastTheLimit}},
        SizeCase{"OneHotOfTheLargestDepth",
                 {{"i", {"int32", {1}}, {0}}},
                 [](FunctionBuilder& f) {
                     f.op("one_hot", {{"indices", var("i")}, {"one_hot_vector_size", i32(2147483647)}},
                          {"fp32", {1, 2147483647}}, "y");
                 },
                 false,
                 {"op 'one_hot'", "[1, 2147483647]", pastTheLimit}},
        SizeCase{"PadOfTwoBillion",
                 {{"x", {"fp32", {2}}, {1, 2}}},
                 [](FunctionBuilder& f) {
                     f.op("pad", {{"x", var("x")}, {"pad", i32s({1000000000, 1000000000})}}, {"fp32", {2000000002}}, "y");
                 },
                 false,
                 {"op 'pad'", "[2000000002]", pastTheLimit}},
        SizeCase{"PadOfTheLargestAmounts",
                 {{"x", {"fp32", {2}}, {1, 2}}},
                 [](FunctionBuilder& f) {
                     f.op("pad", {{"x", var("x")}, {"pad", i32s({2147483647, 2147483647})}}, {"fp32", {-1}}, "y");
                 },
                 false,
                 {"op 'pad'", "[4294967296]", pastTheLimit}},
        SizeCase{"TileOfAHugeRepeat",
                 {{"x", {"fp32", {2}}, {1, 2}}},
                 [](FunctionBuilder& f) { f.op("tile", {{"x", var("x")}, {"reps", i32s({1 << 30})}}, {"fp32", {-1}}, "y"); },
                 false,
                 {"op 'tile'", "[2147483648]", pastTheLimit}},
        SizeCase{"RangeFoldedAtLoad",
                 {},
                 [](FunctionBuilder& f) {
                     f.op("range_1d", {{"start", f32(0)}, {"end", f32(500000000)}, {"step", f32(1)}}, {"fp32", {-1}}, "y");
                 },
                 true,
                 {"op 'range_1d'", "[500000000]", pastTheLimit}},
        SizeCase{"ResizeToAHugeImage",
                 {{"x", {"fp32", {1, 1, 2, 2}}, {1, 2, 3, 4}}},
                 [](FunctionBuilder& f) {
                     f.op("resize_bilinear",
                          {{"x", var("x")}, {"target_size_height", i32(65536)}, {"target_size_width", i32(65536)}},
                          {"fp32", {1, 1, 65536, 65536}}, "y");
                 },
                 false,
                 {"op 'resize_bilinear'", "[1, 1, 65536, 65536]", pastTheLimit}},
        SizeCase{"UpsampleByAHugeScale",
                 {{"x", {"fp32", {1, 1, 2, 2}}, {1, 2, 3, 4}}},
                 [](FunctionBuilder& f) {
                     f.op("upsample_nearest_neighbor",
                          {{"x", var("x")}, {"scale_factor_height", f32(1e300)}, {"scale_factor_width", f32(2)}},
                          {"fp32", {1, 1, -1, 4}}, "y");
                 },
                 false,
                 {"op 'upsample_nearest_neighbor'", "too large"}},
        SizeCase{"ConvTransposeToAHugeOutput", {signal},
                 convolution("conv_transpose", {{"output_shape", i32s({1, 1, 1 << 30})}}), false,
                 {"op 'conv_transpose'", "[1, 1, 1073741824]", pastTheLimit}},
        SizeCase{"ConvWithHugePadding", {signal},
                 convolution("conv", {{"pad_type", str("custom")}, {"pad", i32s({1000000000, 1000000000})}}), false,
                 {"op 'conv'", "[1, 1, 2000000003]", pastTheLimit}},
        SizeCase{"ConvWithAZeroStride", {signal}, convolution("conv", {{"strides", i32s({0})}}), false,
                 {"op 'conv'", notPositive}},
        SizeCase{"ConvWithAZeroStrideAndSamePadding", {signal},
                 convolution("conv", {{"strides", i32s({0})}, {"pad_type", str("same")}}), false, {"op 'conv'", notPositive}},
        SizeCase{"ConvWithANegativeDilation", {signal}, convolution("conv", {{"dilations", i32s({-1})}}), false,
                 {"op 'conv'", notPositive}},
        SizeCase{"ConvWithAZeroDilation", {signal}, convolution("conv", {{"dilations", i32s({0})}}), false,
                 {"op 'conv'", notPositive}},
        SizeCase{"ConvTransposeWithAZeroStride", {signal}, convolution("conv_transpose", {{"strides", i32s({0})}}), false,
                 {"op 'conv_transpose'", notPositive}},
        SizeCase{"ConvTransposeWithAZeroStrideAndSamePadding", {signal},
                 convolution("conv_transpose", {{"strides", i32s({0})}, {"pad_type", str("same")}}), false,
                 {"op 'conv_transpose'", notPositive}},
        SizeCase{"ConvWithAHugeStride", {signal}, convolution("conv", {{"strides", i32s({2147483647})}}), false,
                 {"op 'conv'", "strides and dilations must be at most 16777216"}},
        // A kernel that dilated spans more than the input leaves no output to compute.
        SizeCase{"ConvWithADilationPastTheInput", {signal}, convolution("conv", {{"dilations", i32s({65})}}), false,
                 {"op 'conv'", "a kernel of 2 taps dilated by 65 spans 66 values, more than the 4 of its padded input"}},
        SizeCase{"ConvWithAKernelPastTheInput", {{"x", {"fp32", {1, 1, 1}}, {1}}}, convolution("conv", {}), false,
                 {"op 'conv'", "a kernel of 2 taps dilated by 1 spans 2 values, more than the 1 of its padded input"}},
        SizeCase{"ConvWithNegativePaddingPastTheKernel", {signal},
                 convolution("conv", {{"pad_type", str("custom")}, {"pad", i32s({-2, -1})}}), false,
                 {"op 'conv'", "a kernel of 2 taps dilated by 1 spans 2 values, more than the 1 of its padded input"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostileState, IsRefusedWhenTheStateIsMade) {
    TempDir dir;
    ModelBuilder builder("Stateful");
    auto& f = builder.function("main");
    f.input("x", {"fp32", {1}});
    f.state("cache", {"fp32", {65536, 65536}});
    f.op("add", {{"x", var("x")}, {"y", f32(1)}}, {"fp32", {1}}, "y");
    f.output("y");
    const auto model = Model::load(builder.write(dir.path()));
    try {
        model->makeState();
        FAIL() << "a state of 16 GiB was made";
    } catch (const ModelError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("model 'Stateful': state 'cache': a value of shape [65536, 65536]"), std::string::npos) << what;
        EXPECT_NE(what.find(pastTheLimit), std::string::npos) << what;
    }
}

// A value is not bounded by the weights alone: an upsampling vocoder's activations grow with
// the audio it makes. A model of no weights widens 4 KB into 328 MB.
TEST(ModelSize, ASmallModelMayMakeAValueOfSeveralHundredMegabytes) {
    TempDir dir;
    ModelBuilder builder("Upsampling");
    auto& f = builder.function("main");
    f.input("x", {"fp32", {1, 1024}});
    f.op("tile", {{"x", var("x")}, {"reps", i32s({1, 80000})}}, {"fp32", {1, -1}}, "wide");
    f.op("reduce_max", {{"x", var("wide")}}, {"fp32", {}}, "y");
    f.output("y");
    const auto model = Model::load(builder.write(dir.path()));
    std::vector<float> values(1024, 0.5f);
    values[700] = 3;
    MultiArray x({1, 1024}, MultiArrayDataType::Float32);
    x.assign(values);
    const auto out = model->prediction(DictionaryFeatureProvider{{"x", x}});
    EXPECT_EQ(out->featureValue("y")->multiArrayValue()->toFloats(), std::vector<float>{3});
}

}  // namespace
