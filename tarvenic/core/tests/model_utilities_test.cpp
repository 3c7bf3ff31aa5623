#include "tarvenic/core/model_utilities.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/temporary_folder.hpp"
#include "platform/ml/model.hpp"
#include "tarvenic/core/model_state.hpp"
#include "test_support/ml/model_builder.hpp"

namespace tarvenic {
namespace {

namespace fs = std::filesystem;

class ModelFolder : public testing::Test {
protected:
    platform::TemporaryFolder temporary;
    const fs::path folder = temporary.path();
    void touchPackage(const fs::path& base, const std::string& name) {
        fs::create_directories(base / (name + ".mlpackage/Data/com.apple.CoreML"));
        std::ofstream(base / (name + ".mlpackage/Data/com.apple.CoreML/model.mlmodel")) << "spec";
    }
};

TEST_F(ModelFolder, CompiledFormWinsAndIsTheFallback) {
    EXPECT_EQ(ModelUtilities::detectModelURL(folder, "Encoder"), folder / "Encoder.mlmodelc");
    touchPackage(folder, "Encoder");
    EXPECT_EQ(ModelUtilities::detectModelURL(folder, "Encoder"),
              folder / "Encoder.mlpackage/Data/com.apple.CoreML/model.mlmodel");
    fs::create_directories(folder / "Encoder.mlmodelc");
    EXPECT_EQ(ModelUtilities::detectModelURL(folder, "Encoder"), folder / "Encoder.mlmodelc");
}

TEST_F(ModelFolder, RecursiveSearchFindsOnlyCompiledModels) {
    touchPackage(folder / "pkg", "Encoder");
    EXPECT_EQ(ModelUtilities::detectModelURL(folder, "Encoder", true), folder / "Encoder.mlmodelc");
    fs::create_directories(folder / "sub/deeper/Encoder.mlmodelc");
    EXPECT_EQ(ModelUtilities::detectModelURL(folder, "Encoder", true), folder / "sub/deeper/Encoder.mlmodelc");
    EXPECT_EQ(ModelUtilities::detectModelURL(folder, "Encoder", false), folder / "Encoder.mlmodelc");
}

TEST_F(ModelFolder, FirstModelOfAFolder) {
    EXPECT_EQ(ModelUtilities::detectModelURL(folder / "missing"), std::nullopt);
    fs::create_directories(folder / "x.MLMODELC");
    EXPECT_EQ(ModelUtilities::detectModelURL(folder), std::nullopt);
    touchPackage(folder, "a");
    EXPECT_EQ(ModelUtilities::detectModelURL(folder), folder / "a.mlpackage/Data/com.apple.CoreML/model.mlmodel");
    fs::create_directories(folder / "b.mlmodelc");
    EXPECT_EQ(ModelUtilities::detectModelURL(folder), folder / "b.mlmodelc");
}

TEST_F(ModelFolder, ShapesOfALoadedModel) {
    using namespace test_support::ml;
    ModelBuilder builder("Tiny");
    auto& main = builder.function("main");
    main.input("x", {"fp32", {1, 3, 4}});
    main.op("relu", {{"x", var("x")}}, {"fp32", {1, 3, 4}}, "y");
    main.output("y");
    const auto model = platform::ml::Model::load(builder.write(folder));

    EXPECT_EQ(ModelUtilities::getModelInputShape(model, "x"), (std::vector<std::int64_t>{1, 3, 4}));
    EXPECT_EQ(ModelUtilities::getModelOutputShape(model, "y"), (std::vector<std::int64_t>{1, 3, 4}));
    EXPECT_EQ(ModelUtilities::getModelInputShape(model, "y"), std::nullopt);
    EXPECT_EQ(ModelUtilities::getModelInputShape(nullptr, "x"), std::nullopt);
    EXPECT_EQ(ModelUtilities::getModelInputDimension(model, "x", 2), 4);
    EXPECT_EQ(ModelUtilities::getModelOutputDimension(model, "y", 1), 3);
    EXPECT_EQ(ModelUtilities::getModelInputDimension(model, "x", 3), std::nullopt);
    EXPECT_EQ(ModelUtilities::getModelInputDimension(model, "x", -1), std::nullopt);
}

TEST(ModelState, DescriptionsAndBusyStates) {
    EXPECT_EQ(description(ModelState::prewarming), "Specializing");
    EXPECT_EQ(description(ModelState::prewarmed), "Specialized");
    EXPECT_EQ(description(ModelState::downloaded), "Downloaded");
    EXPECT_TRUE(isBusy(ModelState::prewarming));
    EXPECT_FALSE(isBusy(ModelState::prewarmed));
    EXPECT_TRUE(isBusy(ModelState::downloading));
    EXPECT_FALSE(isBusy(ModelState::loaded));
}

}  // namespace
}  // namespace tarvenic
