#include "tarvenic/core/ml_model_extensions.hpp"

#include <gtest/gtest.h>


#include "platform/base/temporary_folder.hpp"
#include "platform/ml/feature_provider.hpp"
#include "platform/ml/model_error.hpp"
#include "test_support/ml/model_builder.hpp"

namespace tarvenic {
namespace {

namespace ml = platform::ml;

TEST(ComputeUnitNames, DescriptionAndDisplayName) {
    EXPECT_EQ(displayName(ml::ComputeUnits::cpuAndNeuralEngine), "Neural Engine");
    EXPECT_EQ(displayName(ml::ComputeUnits::cpuAndGPU), "GPU");
    EXPECT_EQ(description(ml::ComputeUnits::cpuAndGPU), "cpuAndGPU");
    EXPECT_EQ(description(static_cast<ml::ComputeUnits>(42)), "unknown");
    EXPECT_EQ(displayName(static_cast<ml::ComputeUnits>(42)), "Unknown");
}

TEST(MakeMultiArray, FillsOnlyWithTheExactElementType) {
    const auto filled = makeMultiArray<float>({1, 4}, ml::MultiArrayDataType::Float32, 0.5f);
    EXPECT_EQ(filled.toFloats(), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    const auto unfilled = makeMultiArray<double>({1, 4}, ml::MultiArrayDataType::Float32, 0.5);
    EXPECT_EQ(unfilled.toFloats(), (std::vector<float>{0, 0, 0, 0}));
    const auto half = makeMultiArray({2, 2}, ml::MultiArrayDataType::Float16, ml::Float16(-1.0f));
    EXPECT_EQ(half.toFloats(), (std::vector<float>{-1, -1, -1, -1}));
    EXPECT_THROW(makeMultiArray({}, ml::MultiArrayDataType::Float16, ml::Float16(1.0f)), MLMultiArrayCreationError);
}

TEST(MultiArrayFrom, ShapeOfOnesThenTheLength) {
    const auto array = multiArrayFrom({3, 4, 5}, 2);
    EXPECT_EQ(array.shape(), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(array.dataType(), ml::MultiArrayDataType::Int32);
    EXPECT_EQ(array.toFloats(), (std::vector<float>{3, 4, 5}));
}

TEST(LinearOffset, PairsIndexAndStrides) {
    const ml::MultiArray array({2, 3, 4}, ml::MultiArrayDataType::Float32);
    EXPECT_EQ(linearOffset(array, {0, 2, 1}, std::vector<std::int64_t>{12, 4, 1}), 9);
    EXPECT_EQ(linearOffset(array, {0, 2, 1}, std::vector<std::int64_t>{4, 1}), 2);
    EXPECT_EQ(linearOffset(array, {1, 2, 3}), 23);
}

TEST(FillIndexes, SkipsIndexesOutOfShape) {
    const ml::MultiArray array({1, 1, 100}, ml::MultiArrayDataType::Float32);
    fill(array, {{0, 0, 5}, {0, 0, 99999}, {0, 5}, {0, 0, -1}}, 7.0f);
    const auto values = array.toFloats();
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], i == 5 ? 7.0f : 0.0f) << i;
}

TEST(FillLastDimension, WritesTheHalfOpenRange) {
    const ml::MultiArray array({1, 1, 10}, ml::MultiArrayDataType::Float16);
    fillLastDimension(array, 3, 3, ml::Float16(1.0f));
    EXPECT_EQ(array.toFloats(), std::vector<float>(10, 0.0f));
    fillLastDimension(array, 3, 5, ml::Float16(-65504.0f));
    const auto values = array.toFloats();
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], (i == 3 || i == 4) ? -65504.0f : 0.0f) << i;
    EXPECT_THROW(fillLastDimension(ml::MultiArray({2, 1, 10}, ml::MultiArrayDataType::Float16), 0, 1, ml::Float16(1.0f)),
                 std::logic_error);
}

TEST(FillLastDimension, RefusesARangeOutsideTheLastDimensionAndWritesNothing) {
    // A padded layout: writing past element 9 would land in the next row or past the block.
    const ml::MultiArray array({1, 1, 10}, ml::MultiArrayDataType::Float16, {16, 16, 1});
    const std::vector<std::pair<std::int64_t, std::int64_t>> ranges = {
        {0, 11}, {9, 20}, {-1, 2}, {5, 4}, {10, 400000}, {INT64_MIN, 0}};
    for (const auto& [begin, end] : ranges) {
        try {
            fillLastDimension(array, begin, end, ml::Float16(1.0f));
            ADD_FAILURE() << begin << "..<" << end << " accepted";
        } catch (const ml::ModelError& error) {
            EXPECT_NE(std::string(error.what()).find("size 10"), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(array.toFloats(), std::vector<float>(10, 0.0f));
    fillLastDimension(array, 0, 10, ml::Float16(2.0f));
    fillLastDimension(array, 10, 10, ml::Float16(3.0f));
    EXPECT_EQ(array.toFloats(), std::vector<float>(10, 2.0f));
}

TEST(AsyncPrediction, ReturnsTheModelsOutput) {
    const platform::TemporaryFolder folder;
    test_support::ml::ModelBuilder builder("Relu");
    auto& main = builder.function("main");
    main.input("x", {"fp32", {1, 3}});
    main.op("relu", {{"x", test_support::ml::var("x")}}, {"fp32", {1, 3}}, "y");
    main.output("y");
    const auto model = ml::Model::load(builder.write(folder.path()));

    ml::MultiArray x({1, 3}, ml::MultiArrayDataType::Float32);
    x.assign({-1.0f, 0.5f, 2.0f});
    const ml::DictionaryFeatureProvider input{{"x", x}};
    const auto output = asyncPrediction(model, input).get();
    EXPECT_EQ(output->featureValue("y")->multiArrayValue()->toFloats(), (std::vector<float>{0.0f, 0.5f, 2.0f}));

    const ml::DictionaryFeatureProvider wrong{{"z", x}};
    EXPECT_THROW(asyncPrediction(model, wrong).get(), std::exception) << "the model's error reaches the caller";
}

}  // namespace
}  // namespace tarvenic
