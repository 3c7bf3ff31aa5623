#include <gtest/gtest.h>

#include "platform/ml/model.hpp"
#include "test_support/ml/model_builder.hpp"

using namespace platform::ml;
using namespace test_support::ml;

namespace {

// y = 2x + 1 and a second output z = x - 1, both fp32 [2, 3].
std::shared_ptr<Model> affineModel(const TempDir& dir) {
    ModelBuilder b("Affine");
    auto& f = b.function();
    f.input("x", {"fp32", {2, 3}});
    f.op("mul", {{"x", var("x")}, {"y", f32(2)}}, {"fp32", {2, 3}}, "twice");
    f.op("add", {{"x", var("twice")}, {"y", f32(1)}}, {"fp32", {2, 3}}, "y");
    f.op("sub", {{"x", var("x")}, {"y", f32(1)}}, {"fp32", {2, 3}}, "z");
    f.output("y");
    f.output("z");
    return Model::load(b.write(dir.path()));
}

MultiArray input() {
    MultiArray x({2, 3}, MultiArrayDataType::Float32);
    x.assign({1, 2, 3, -4, 5, 0.5f});
    return x;
}

MultiArray outputOf(const std::shared_ptr<FeatureProvider>& out, const std::string& name) {
    return *out->featureValue(name)->multiArrayValue();
}

TEST(OutputBackings, OutputIsTheBackingAndHoldsTheSameValues) {
    TempDir dir;
    auto model = affineModel(dir);
    auto plain = model->prediction(DictionaryFeatureProvider{{"x", input()}});

    // Padded rows: the model writes through the backing's strides.
    MultiArray backing({2, 3}, MultiArrayDataType::Float32, {4, 1});
    PredictionOptions options;
    options.outputBackings.emplace("y", backing);
    auto out = model->prediction(DictionaryFeatureProvider{{"x", input()}}, options);
    MultiArray y = outputOf(out, "y");
    EXPECT_EQ(y.dataPointer(), backing.dataPointer());
    EXPECT_EQ(backing.toFloats(), outputOf(plain, "y").toFloats());
    // The unbacked output is still returned, in a new array.
    EXPECT_EQ(outputOf(out, "z").toFloats(), outputOf(plain, "z").toFloats());
}

TEST(OutputBackings, AnInputUsedAsBackingIsReadBeforeItIsWritten) {
    TempDir dir;
    auto model = affineModel(dir);
    MultiArray x = input();
    PredictionOptions options;
    options.outputBackings.emplace("y", x);
    options.outputBackings.emplace("z", MultiArray({2, 3}, MultiArrayDataType::Float32));
    auto out = model->prediction(DictionaryFeatureProvider{{"x", x}}, options);
    EXPECT_EQ(outputOf(out, "y").dataPointer(), x.dataPointer());
    EXPECT_EQ(x.toFloats(), (std::vector<float>{3, 5, 7, -7, 11, 2}));
    // z comes from the old x, not from the y already written into it.
    EXPECT_EQ(outputOf(out, "z").toFloats(), (std::vector<float>{0, 1, 2, -5, 4, -0.5f}));
}

struct Misfit {
    const char* name;
    const char* output;
    MultiArray backing;
    const char* message;
};

TEST(OutputBackings, AMisfitFailsThePredictionAndWritesNoBacking) {
    TempDir dir;
    auto model = affineModel(dir);
    Misfit cases[] = {
        {"data type", "y", MultiArray({2, 3}, MultiArrayDataType::Float16), "holds Float16 but the output is Float32"},
        {"shape", "y", MultiArray({3, 2}, MultiArrayDataType::Float32), "has shape [3, 2] but the output has [2, 3]"},
        {"name", "w", MultiArray({2, 3}, MultiArrayDataType::Float32), "'w' names no output"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.backing.fill(7);
        // A fitting backing next to the misfit must stay untouched too.
        MultiArray fitting({2, 3}, MultiArrayDataType::Float32);
        fitting.fill(7);
        PredictionOptions options;
        options.outputBackings.emplace(c.output, c.backing);
        if (std::string(c.output) != "z") options.outputBackings.emplace("z", fitting);
        try {
            model->prediction(DictionaryFeatureProvider{{"x", input()}}, options);
            ADD_FAILURE() << "a misfit backing was accepted";
        } catch (const ModelError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(c.backing.toFloats(), std::vector<float>(6, 7.f));
        EXPECT_EQ(fitting.toFloats(), std::vector<float>(6, 7.f));
    }
}

}  // namespace
