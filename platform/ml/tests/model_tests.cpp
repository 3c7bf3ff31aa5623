#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/ml/model.hpp"
#include "test_support/ml/model_builder.hpp"

using namespace platform::ml;
using namespace test_support::ml;

namespace {

MultiArray floats(std::vector<int64_t> shape, const std::vector<double>& values,
                  MultiArrayDataType type = MultiArrayDataType::Float32) {
    MultiArray a(std::move(shape), type);
    a.assign(std::vector<float>(values.begin(), values.end()));
    return a;
}

MultiArray output(const std::shared_ptr<FeatureProvider>& p, const std::string& name) {
    auto v = p->featureValue(name);
    if (!v || !v->multiArrayValue()) throw std::runtime_error("no output " + name);
    return *v->multiArrayValue();
}

// The two-layer MLP y = W2·relu(W1·x + b1) + b2 computed directly.
std::vector<double> mlpReference(const std::vector<double>& x, const std::vector<double>& w1, const std::vector<double>& b1,
                                 const std::vector<double>& w2, const std::vector<double>& b2, int in, int hidden, int out) {
    std::vector<double> h(static_cast<size_t>(hidden)), y(static_cast<size_t>(out));
    for (int j = 0; j < hidden; ++j) {
        double s = b1[size_t(j)];
        for (int i = 0; i < in; ++i) s += w1[size_t(j * in + i)] * x[size_t(i)];
        h[size_t(j)] = std::max(0.0, s);
    }
    for (int j = 0; j < out; ++j) {
        double s = b2[size_t(j)];
        for (int i = 0; i < hidden; ++i) s += w2[size_t(j * hidden + i)] * h[size_t(i)];
        y[size_t(j)] = s;
    }
    return y;
}

class MlpInBothDialects : public ::testing::TestWithParam<Dialect> {};

TEST_P(MlpInBothDialects, MatchesReference) {
    TempDir dir;
    const int in = 8, hidden = 16, out = 4;
    auto w1 = randomValues(hidden * in, 1), b1 = randomValues(hidden, 2), w2 = randomValues(out * hidden, 3),
         b2 = randomValues(out, 4), x = randomValues(in, 5);
    ModelBuilder b("Mlp", GetParam(), GetParam() == Dialect::Program13 ? "ios18" : "ios16");
    auto& f = b.function();
    f.input("x", {"fp32", {1, in}});
    f.constant("w1", {"fp32", {hidden, in}}, w1);
    f.constant("b1", {"fp32", {hidden}}, b1);
    f.constant("w2", {"fp32", {out, hidden}}, w2);
    f.constant("b2", {"fp32", {out}}, b2);
    f.op("linear", {{"x", var("x")}, {"weight", var("w1")}, {"bias", var("b1")}}, {"fp32", {1, hidden}}, "h");
    f.op("relu", {{"x", var("h")}}, {"fp32", {1, hidden}}, "r");
    f.op("linear", {{"x", var("r")}, {"weight", var("w2")}, {"bias", var("b2")}}, {"fp32", {1, out}}, "y");
    f.output("y");
    auto model = Model::load(b.write(dir.path()));
    EXPECT_EQ(model->name(), "Mlp");
    auto y = output(model->prediction(DictionaryFeatureProvider{{"x", floats({1, in}, x)}}), "y");
    auto expected = mlpReference(x, w1, b1, w2, b2, in, hidden, out);
    ASSERT_EQ(y.shape(), (std::vector<int64_t>{1, out}));
    for (int k = 0; k < out; ++k) EXPECT_NEAR(y.value(k), expected[size_t(k)], 1e-5) << "output " << k;
}

INSTANTIATE_TEST_SUITE_P(Dialects, MlpInBothDialects, ::testing::Values(Dialect::Program10, Dialect::Program13));

// The worked example of a gated block in the older text form, written by hand.
TEST(ModelLoading, HandWrittenProgramWithHexFloatsAndSplit) {
    TempDir dir;
    ModelBuilder b("Gated", Dialect::Program10, "ios16");
    std::vector<float> fcW(16 * 8), fcB(16);
    for (size_t k = 0; k < fcW.size(); ++k) fcW[k] = float((k % 7) - 3) * 0.125f;
    for (size_t k = 0; k < fcB.size(); ++k) fcB[k] = float(k) * 0.0625f;
    uint64_t wOff = b.weights().addFloat16(fcW);
    uint64_t bOff = b.weights().addFloat16(fcB);
    EXPECT_EQ(wOff, 64u);
    EXPECT_EQ(bOff, 384u);
    std::string program = R"(program(1.0)
[buildInfo = dict<tensor<string, []>, tensor<string, []>>({{"coremlc-component-MIL", "3402.3.2"}, {"coremlc-version", "3402.4.1"}})]
{
    func main<ios16>(tensor<fp16, [1, 4, 8]> x) {
            tensor<int32, [1]> ax = const()[name = tensor<string, []>("ax"), val = tensor<int32, [1]>([-1])];
            tensor<fp16, []> eps = const()[name = tensor<string, []>("eps"), val = tensor<fp16, []>(0x1.5p-17)];
            tensor<fp16, [1, 4, 8]> ln = layer_norm(axes = ax, epsilon = eps, x = x)[name = tensor<string, []>("ln")];
            tensor<fp16, [16, 8]> fc_w = const()[name = tensor<string, []>("fc_w"), val = tensor<fp16, [16, 8]>(BLOBFILE(path = tensor<string, []>("@model_path/weights/weight.bin"), offset = tensor<uint64, []>(64)))];
            tensor<fp16, [16]> fc_b = const()[name = tensor<string, []>("fc_b"), val = tensor<fp16, [16]>(BLOBFILE(path = tensor<string, []>("@model_path/weights/weight.bin"), offset = tensor<uint64, []>(384)))];
            tensor<fp16, [1, 4, 16]> fc = linear(bias = fc_b, weight = fc_w, x = ln)[name = tensor<string, []>("fc")];
            tensor<string, []> mode = const()[name = tensor<string, []>("mode"), val = tensor<string, []>("EXACT")];
            tensor<fp16, [1, 4, 16]> act = gelu(mode = mode, x = fc)[name = tensor<string, []>("act")];
            tensor<int32, []> sax = const()[name = tensor<string, []>("sax"), val = tensor<int32, []>(-1)];
            tensor<int32, [2]> sizes = const()[name = tensor<string, []>("sizes"), val = tensor<int32, [2]>([8, 8])];
            tensor<fp16, [1, 4, 8]> ha, tensor<fp16, [1, 4, 8]> hb = split(axis = sax, split_sizes = sizes, x = act)[name = tensor<string, []>("split_0")];
            tensor<fp16, [1, 4, 8]> gated = mul(x = ha, y = hb)[name = tensor<string, []>("gated")];
            tensor<fp16, [1, 4, 8]> res = add(x = x, y = gated)[name = tensor<string, []>("res")];
            tensor<bool, []> il = const()[name = tensor<string, []>("il"), val = tensor<bool, []>(false)];
            tensor<fp16, [1, 4, 16]> cat = concat(axis = sax, interleave = il, values = (res, x))[name = tensor<string, []>("cat")];
            tensor<bool, []> kd = const()[name = tensor<string, []>("kd"), val = tensor<bool, []>(true)];
            tensor<fp16, [1, 4, 1]> mean = reduce_mean(axes = ax, keep_dims = kd, x = cat)[name = tensor<string, []>("mean")];
            tensor<fp16, [1, 4, 16]> ctr = sub(x = cat, y = mean)[name = tensor<string, []>("ctr")];
            tensor<string, []> f32 = const()[name = tensor<string, []>("f32"), val = tensor<string, []>("fp32")];
            tensor<fp32, [1, 4, 16]> y = cast(dtype = f32, x = ctr)[name = tensor<string, []>("y")];
        } -> (y);
}
)";
    b.function().input("x", {"fp16", {1, 4, 8}});
    b.function().raw("").output("y");
    b.overrideProgram(program);
    nlohmann::json meta = b.metadata();
    meta[0]["outputSchema"] = nlohmann::json::array({{{"name", "y"}, {"type", "MultiArray"}, {"dataType", "Float32"}, {"shape", "[1, 4, 16]"}}});
    b.overrideMetadata(meta);
    auto model = Model::load(b.write(dir.path()));

    auto x = randomValues(32, 9, 2.0);
    auto y = output(model->prediction(DictionaryFeatureProvider{{"x", floats({1, 4, 8}, x, MultiArrayDataType::Float16)}}), "y");
    ASSERT_EQ(y.dataType(), MultiArrayDataType::Float32);

    // Reference in double precision from the fp16-rounded input.
    std::vector<double> xin(32);
    for (size_t k = 0; k < 32; ++k) xin[k] = roundToHalf(float(x[k]));
    double maxErr = 0;
    for (int row = 0; row < 4; ++row) {
        const double* xr = &xin[size_t(row * 8)];
        double mean = 0, var = 0;
        for (int k = 0; k < 8; ++k) mean += xr[k];
        mean /= 8;
        for (int k = 0; k < 8; ++k) var += (xr[k] - mean) * (xr[k] - mean);
        var /= 8;
        double act[16];
        for (int j = 0; j < 16; ++j) {
            double s = roundToHalf(fcB[size_t(j)]);
            for (int k = 0; k < 8; ++k) s += roundToHalf(fcW[size_t(j * 8 + k)]) * (xr[k] - mean) / std::sqrt(var + 1.0014e-5);
            act[j] = 0.5 * s * (1 + std::erf(s / std::sqrt(2.0)));
        }
        double cat[16];
        for (int k = 0; k < 8; ++k) {
            cat[k] = xr[k] + act[k] * act[k + 8];
            cat[k + 8] = xr[k];
        }
        double m = 0;
        for (double v : cat) m += v;
        m /= 16;
        for (int k = 0; k < 16; ++k) maxErr = std::max(maxErr, std::fabs(y.valueAt({0, row, k}) - (cat[k] - m)));
    }
    // fp16 intermediates: a few fp16 ulps of values of order 1.
    EXPECT_LT(maxErr, 2e-2);
}

TEST(ModelLoading, DescriptionComesFromMetadata) {
    TempDir dir;
    ModelBuilder b("Described");
    b.userMetadata("my.app.vocab_size", "512");
    auto& f = b.function();
    f.input("tokens", {"fp16", {1, -1, 8}}, {{1, 1}, {1, 448}, {8, 8}});
    f.input("scale", {"fp32", {1}});
    f.op("cast", {{"x", var("tokens")}, {"dtype", str("fp32")}}, {"fp32", {1, -1, 8}}, "t32");
    f.op("mul", {{"x", var("t32")}, {"y", var("scale")}}, {"fp32", {1, -1, 8}}, "logits");
    f.output("logits");
    auto model = Model::load(b.write(dir.path()), ModelConfiguration{ComputeUnits::cpuAndNeuralEngine, "", false});
    const auto& d = model->modelDescription();
    ASSERT_EQ(d.inputs.size(), 2u);
    EXPECT_EQ(d.inputs[0].name, "tokens");  // the declared order, not the sorted text order
    EXPECT_EQ(d.inputs[1].name, "scale");
    ASSERT_TRUE(d.inputs[0].multiArrayConstraint);
    EXPECT_EQ(d.inputs[0].multiArrayConstraint->dataType, MultiArrayDataType::Float16);
    EXPECT_EQ(d.inputs[0].multiArrayConstraint->shape, (std::vector<int64_t>{1, 1, 8}));
    EXPECT_TRUE(d.inputs[0].multiArrayConstraint->accepts({1, 448, 8}));
    EXPECT_FALSE(d.inputs[0].multiArrayConstraint->accepts({1, 449, 8}));
    EXPECT_EQ(d.metadata.at("my.app.vocab_size"), "512");
    EXPECT_EQ(d.output("logits")->multiArrayConstraint->dataType, MultiArrayDataType::Float32);

    // A flexible dimension runs at any accepted size; outside the range it is refused.
    auto tokens = floats({1, 3, 8}, randomValues(24, 3), MultiArrayDataType::Float16);
    auto y = output(model->prediction(DictionaryFeatureProvider{{"tokens", tokens}, {"scale", floats({1}, {2.0})}}), "logits");
    EXPECT_EQ(y.shape(), (std::vector<int64_t>{1, 3, 8}));
    EXPECT_FLOAT_EQ(float(y.value(5)), 2.f * float(tokens.value(5)));
    auto tooLong = MultiArray({1, 449, 8}, MultiArrayDataType::Float16);
    EXPECT_THROW(model->prediction(DictionaryFeatureProvider{{"tokens", tooLong}, {"scale", floats({1}, {2.0})}}), ModelError);
}

TEST(ModelLoading, ReadsInputsWithPaddedStrides) {
    TempDir dir;
    ModelBuilder b("Padded");
    auto& f = b.function();
    f.input("x", {"fp32", {2, 3, 5}});
    f.op("mul", {{"x", var("x")}, {"y", f32(2.0)}}, {"fp32", {2, 3, 5}}, "y");
    f.output("y");
    auto model = Model::load(b.write(dir.path()));
    // Rows padded to 16 elements, as the aligned buffers of the speech package are.
    MultiArray x({2, 3, 5}, MultiArrayDataType::Float32, {48, 16, 1});
    for (int64_t k = 0; k < 30; ++k) x.setValue(k, double(k));
    x.data<float>()[5] = 1000.f;  // padding must never be read
    auto y = output(model->prediction(DictionaryFeatureProvider{{"x", x}}), "y");
    for (int64_t k = 0; k < 30; ++k) EXPECT_EQ(y.value(k), 2.0 * double(k)) << k;
}

// Result arrays start unfilled: every element of every array type must be
// written, the fp16 one (large enough to be converted by several threads) too.
TEST(ModelLoading, ReturnsEveryElementOfEachArrayType) {
    TempDir dir;
    ModelBuilder b("Types");
    auto& f = b.function();
    const int64_t rows = 4, cols = 2500;
    f.input("x", {"fp32", {rows, cols}});
    struct Out {
        const char* name;
        const char* type;
        MultiArrayDataType array;
    };
    const Out outs[] = {{"h", "fp16", MultiArrayDataType::Float16},
                        {"s", "fp32", MultiArrayDataType::Float32},
                        {"d", "fp64", MultiArrayDataType::Float64},
                        {"i", "int32", MultiArrayDataType::Int32},
                        {"b", "int8", MultiArrayDataType::Int8}};
    for (const Out& o : outs) {
        f.op("cast", {{"x", var("x")}, {"dtype", str(o.type)}}, {o.type, {rows, cols}}, o.name);
        f.output(o.name);
    }
    auto model = Model::load(b.write(dir.path()));
    MultiArray x({rows, cols}, MultiArrayDataType::Float32);
    auto want = [](int64_t k) { return double(k % 201 - 100); };  // exact in every type
    for (int64_t k = 0; k < rows * cols; ++k) x.setValue(k, want(k));
    for (int pass = 0; pass < 2; ++pass) {  // the second reuses freed blocks
        auto result = model->prediction(DictionaryFeatureProvider{{"x", x}});
        for (const Out& o : outs) {
            MultiArray y = output(result, o.name);
            ASSERT_EQ(y.dataType(), o.array) << o.name;
            ASSERT_EQ(y.shape(), (std::vector<int64_t>{rows, cols})) << o.name;
            int64_t wrong = 0;
            for (int64_t k = 0; k < rows * cols; ++k) wrong += y.value(k) != want(k);
            EXPECT_EQ(wrong, 0) << o.name;
        }
    }
}

TEST(ModelLoading, StatefulAccumulatorPersistsAcrossCalls) {
    TempDir dir;
    ModelBuilder b("Acc");
    auto& f = b.function();
    f.state("acc", {"fp16", {1, 4}});
    f.input("x", {"fp16", {1, 4}});
    f.op("read_state", {{"input", var("acc")}}, {"fp16", {1, 4}}, "old");
    f.op("add", {{"x", var("old")}, {"y", var("x")}}, {"fp16", {1, 4}}, "upd_add");
    f.ops("write_state", {{"data", var("upd_add")}, {"input", var("acc")}}, {});
    f.op("read_state", {{"input", var("acc")}}, {"fp16", {1, 4}}, "now");
    f.op("mul", {{"x", var("now")}, {"y", var("now")}}, {"fp16", {1, 4}}, "y");
    f.output("y");
    auto model = Model::load(b.write(dir.path()));
    ASSERT_EQ(model->modelDescription().states.size(), 1u);
    auto state = model->makeState();
    auto other = model->makeState();
    double expected[] = {4, 49, 36};
    double inputs[] = {2, 5, -1};
    for (int call = 0; call < 3; ++call) {
        auto x = floats({1, 4}, std::vector<double>(4, inputs[call]), MultiArrayDataType::Float16);
        auto y = output(model->prediction(DictionaryFeatureProvider{{"x", x}}, *state), "y");
        for (int k = 0; k < 4; ++k) EXPECT_EQ(y.value(k), expected[call]) << "call " << call;
    }
    EXPECT_EQ(state->multiArray("acc").value(0), 6.0);
    // A second stream starts from zero.
    auto y = output(model->prediction(DictionaryFeatureProvider{{"x", floats({1, 4}, {3, 3, 3, 3}, MultiArrayDataType::Float16)}}, *other), "y");
    EXPECT_EQ(y.value(0), 9.0);
    EXPECT_THROW(model->prediction(DictionaryFeatureProvider{{"x", floats({1, 4}, {1, 1, 1, 1})}}), ModelError);
}

TEST(ModelLoading, AStateOpReadsItsStateWhateverItsOtherArgumentsAreCalled) {
    // Attributes are arguments too: one named "state" that is no state handle is not read as one.
    TempDir dir;
    ModelBuilder b("Acc");
    auto& f = b.function();
    f.state("acc", {"fp32", {1, 2}});
    f.input("x", {"fp32", {1, 2}});
    f.op("read_state", {{"input", var("acc")}, {"state", str("old")}}, {"fp32", {1, 2}}, "old");
    f.op("add", {{"x", var("old")}, {"y", var("x")}}, {"fp32", {1, 2}}, "y");
    f.ops("write_state", {{"input", var("acc")}, {"data", var("y")}, {"state", str("write")}}, {});
    f.output("y");
    auto model = Model::load(b.write(dir.path()));
    auto state = model->makeState();
    for (double expected : {3.0, 6.0}) {
        auto y = output(model->prediction(DictionaryFeatureProvider{{"x", floats({1, 2}, {3, 3})}}, *state), "y");
        EXPECT_EQ(y.value(1), expected);
    }
}

TEST(ModelLoading, MultiFunctionModelSelectsByNameAndSharesWeights) {
    TempDir dir;
    ModelBuilder b("Multi");
    std::vector<float> w(500);
    for (size_t k = 0; k < w.size(); ++k) w[k] = float(k);
    uint64_t offset = b.weights().addFloat32(w);
    EXPECT_EQ(offset, 64u);
    auto& decode = b.function("decode");
    decode.input("x", {"fp32", {1, 500}});
    decode.blobConstant("w", {"fp32", {500}}, offset);
    decode.op("add", {{"x", var("x")}, {"y", var("w")}}, {"fp32", {1, 500}}, "y");
    decode.output("y");
    auto& prefill = b.function("prefill");
    prefill.input("x", {"fp32", {8, 500}});
    prefill.blobConstant("w", {"fp32", {500}}, offset);
    prefill.op("sub", {{"x", var("x")}, {"y", var("w")}}, {"fp32", {8, 500}}, "y");
    prefill.output("y");
    auto folder = b.write(dir.path());

    auto byDefault = Model::load(folder);
    EXPECT_EQ(byDefault->functionName(), "decode");
    EXPECT_EQ(byDefault->modelDescription().functionNames, (std::vector<std::string>{"decode", "prefill"}));
    auto y = output(byDefault->prediction(DictionaryFeatureProvider{{"x", MultiArray({1, 500}, MultiArrayDataType::Float32)}}), "y");
    EXPECT_EQ(y.value(499), 499.0);

    ModelConfiguration config;
    config.functionName = "prefill";
    auto chosen = Model::load(folder, config);
    EXPECT_EQ(chosen->modelDescription().inputs[0].multiArrayConstraint->shape, (std::vector<int64_t>{8, 500}));
    auto z = output(chosen->prediction(DictionaryFeatureProvider{{"x", MultiArray({8, 500}, MultiArrayDataType::Float32)}}), "y");
    EXPECT_EQ(z.valueAt({7, 10}), -10.0);

    config.functionName = "absent";
    try {
        Model::load(folder, config);
        FAIL() << "loaded a function that does not exist";
    } catch (const ModelError& e) {
        EXPECT_NE(std::string(e.what()).find("no function named 'absent'"), std::string::npos) << e.what();
    }
}

TEST(ModelLoading, ConcurrentPredictionsMatchSerialOnes) {
    TempDir dir;
    const int d = 64;
    ModelBuilder b("Shared");
    auto& f = b.function();
    f.input("x", {"fp32", {4, d}});
    f.constant("w", {"fp32", {d, d}}, randomValues(d * d, 11, 0.2));
    f.op("matmul", {{"x", var("x")}, {"y", var("w")}, {"transpose_x", boolean(false)}, {"transpose_y", boolean(true)}},
         {"fp32", {4, d}}, "h");
    f.op("softmax", {{"x", var("h")}, {"axis", i32(-1)}}, {"fp32", {4, d}}, "y");
    f.output("y");
    auto model = Model::load(b.write(dir.path()));
    std::vector<MultiArray> inputs;
    std::vector<std::vector<float>> serial;
    for (int t = 0; t < 16; ++t) {
        inputs.push_back(floats({4, d}, randomValues(4 * d, 100 + uint32_t(t))));
        serial.push_back(output(model->prediction(DictionaryFeatureProvider{{"x", inputs.back()}}), "y").toFloats());
    }
    std::vector<std::vector<float>> parallel(16);
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&, t] {
            for (int rep = 0; rep < 5; ++rep) {
                parallel[size_t(t)] = output(model->prediction(DictionaryFeatureProvider{{"x", inputs[size_t(t)]}}), "y").toFloats();
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 16; ++t) EXPECT_EQ(parallel[size_t(t)], serial[size_t(t)]) << "thread " << t;
}

// Resident memory of this process in bytes.
double residentBytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// fp16 weights stay fp16 in memory: loading a model and running it costs
// about its weight file, not the doubled size of fp32 copies.
TEST(ModelLoading, ResidentMemoryStaysNearTheWeightFile) {
    TempDir dir;
    const int64_t d = 1024, layers = 12;  // 24 MB of fp16 weights
    ModelBuilder b("Stack");
    auto& f = b.function();
    f.input("x", {"fp16", {1, 1, d}});
    std::string x = "x";
    for (int64_t l = 0; l < layers; ++l) {
        std::string w = "w" + std::to_string(l), y = "y" + std::to_string(l);
        f.weight(w, {"fp16", {d, d}}, randomValues(size_t(d * d), uint32_t(200 + l), 0.03));
        f.op("linear", {{"x", var(x)}, {"weight", var(w)}}, {"fp16", {1, 1, d}}, y);
        x = y;
    }
    f.output(x);
    auto folder = b.write(dir.path());
    double file = double(std::filesystem::file_size(folder / "weights" / "weight.bin"));
    MultiArray input({1, 1, d}, MultiArrayDataType::Float16);
    input.fill(0.5);
    {
        // Workers and allocator pools exist before the measurement starts.
        ModelBuilder warm("Warm");
        auto& g = warm.function();
        g.input("x", {"fp16", {1, 1, d}});
        g.weight("w", {"fp16", {d, d}}, randomValues(size_t(d * d), 1, 0.03));
        g.op("linear", {{"x", var("x")}, {"weight", var("w")}}, {"fp16", {1, 1, d}}, "y");
        g.output("y");
        TempDir warmDir;
        Model::load(warm.write(warmDir.path()))->prediction(DictionaryFeatureProvider{{"x", input}});
    }
    double before = residentBytes();
    auto model = Model::load(folder);
    auto out = model->prediction(DictionaryFeatureProvider{{"x", input}});
    double grown = residentBytes() - before;
    double activations = 4.0 * double(d) * 4 * 2;  // a few fp32 vectors
    EXPECT_LE(grown, 1.3 * file + activations + (2 << 20)) << "file " << file / 1e6 << " MB, grown " << grown / 1e6 << " MB";
    EXPECT_TRUE(std::isfinite(output(out, x).toFloats()[0]));
}

}  // namespace
