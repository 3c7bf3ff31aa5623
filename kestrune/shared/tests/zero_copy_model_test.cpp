// Aligned, padded arrays go through real models without repacking, and one model's output feeds
// the next model's input as the same array.
#include <gtest/gtest.h>

#include <filesystem>

#include "kestrune/shared/ane_memory_optimizer.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/zero_copy_feature_provider.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune {
namespace {

using namespace test_support::ml;
using platform::ml::MultiArrayDataType;

class ZeroCopyModels : public ::testing::Test {
protected:
    // y = x * factor, for a [2, 5] float input.
    std::shared_ptr<platform::ml::Model> scaleModel(const std::string& name, const std::string& input,
                                                    const std::string& output, double factor) {
        ModelBuilder builder(name);
        auto& main = builder.function("main");
        main.input(input, {"fp32", {2, 5}});
        main.op("mul", {{"x", var(input)}, {"y", f32(factor)}}, {"fp32", {2, 5}}, output);
        main.output(output);
        const auto path = builder.write(folder);
        return platform::ml::Model::load(
            path, MLModelConfigurationUtils::defaultConfiguration(platform::ml::ComputeUnits::cpuOnly));
    }

    platform::TemporaryFolder scratch{"kestrune-models-"};
    const std::filesystem::path folder = scratch.path();
};

TEST_F(ZeroCopyModels, PooledPaddedInputRunsAndChainsIntoTheNextModel) {
    ANEMemoryOptimizer optimizer;
    const auto input = optimizer.getPooledBuffer("waveform", {2, 5}, MultiArrayDataType::Float32);
    ASSERT_EQ(input.strides(), (std::vector<std::int64_t>{16, 1}));
    input.assign({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});

    const auto first = scaleModel("First", "audio", "features", 2.0);
    const auto second = scaleModel("Second", "features_in", "scores", 10.0);

    const ZeroCopyDiarizerFeatureProvider request({{"audio", platform::ml::FeatureValue(input)}});
    const auto features = compatPrediction(*first, request);
    const auto chained = ZeroCopyFeatureProvider::chain(*features, "features", "features_in");
    ASSERT_TRUE(chained);
    EXPECT_EQ(chained->featureValue("features_in")->multiArrayValue()->dataPointer(),
              features->featureValue("features")->multiArrayValue()->dataPointer());

    const auto scores = compatPrediction(*second, *chained);
    EXPECT_EQ(scores->featureValue("scores")->multiArrayValue()->toFloats(),
              (std::vector<float>{20, 40, 60, 80, 100, 120, 140, 160, 180, 200}));
}

}  // namespace
}  // namespace kestrune
