#include <gtest/gtest.h>

#include <cstdlib>

#include "kestrune/shared/ane_memory_utils.hpp"
#include "kestrune/shared/ml_array_cache.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"

namespace kestrune {
namespace {

using platform::ml::MultiArray;
using DataType = platform::ml::MultiArrayDataType;
using Shape = std::vector<std::int64_t>;

TEST(MLModelConfigurationUtils, ConfigurationKeepsTheUnitsAndAllowsLowPrecision) {
    const auto configuration = MLModelConfigurationUtils::defaultConfiguration(platform::ml::ComputeUnits::cpuOnly);
    EXPECT_EQ(configuration.computeUnits, platform::ml::ComputeUnits::cpuOnly);
    EXPECT_TRUE(configuration.allowLowPrecisionAccumulationOnGPU);
}

TEST(MLModelConfigurationUtils, ModelsLiveUnderTheDataHome) {
    setenv("XDG_DATA_HOME", "/tmp/kestrune-data", 1);
    EXPECT_EQ(MLModelConfigurationUtils::defaultModelsDirectory(), "/tmp/kestrune-data/Kestrune/Models");
    EXPECT_EQ(MLModelConfigurationUtils::defaultModelsDirectory(Repo::parakeetEou160),
              "/tmp/kestrune-data/Kestrune/Models/parakeet-eou-streaming/160ms");
    unsetenv("XDG_DATA_HOME");
}

struct ResetCase {
    DataType dataType;
    Shape shape;
    double value;
    double expected;
};

class ResetData : public ::testing::TestWithParam<ResetCase> {};

TEST_P(ResetData, WritesEveryLogicalElementAndLeavesPaddingAlone) {
    const auto& c = GetParam();
    auto array = ANEMemoryUtils::createAlignedArray(c.shape, c.dataType, false);
    const auto allocated = ANEMemoryUtils::allocatedBytes(c.shape, c.dataType);
    std::memset(array.dataPointer(), 0x7f, allocated);
    const auto* start = static_cast<unsigned char*>(array.dataPointer());
    const std::vector<unsigned char> before(start, start + allocated);
    resetData(array, c.value);
    for (std::int64_t i = 0; i < array.count(); ++i) ASSERT_EQ(array.value(i), c.expected) << "element " << i;
    if (!array.isContiguous()) {  // padding bytes of the first row stay as they were
        const auto size = ANEMemoryUtils::getElementSize(c.dataType);
        const auto* bytes = static_cast<unsigned char*>(array.dataPointer());
        for (auto b = c.shape.back() * size; b < 16 * size; ++b) EXPECT_EQ(bytes[b], before[b]) << "byte " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ResetData, ::testing::Values(
    ResetCase{DataType::Float16, {32}, 0.0, 0.0},
    ResetCase{DataType::Float16, {32}, 1.0, 1.0},
    ResetCase{DataType::Int32, {32}, 0.5, 0.0},
    ResetCase{DataType::Int32, {32}, -7.9, -7.0},
    ResetCase{DataType::Int32, {32}, 1e20, 2147483647.0},
    ResetCase{DataType::Int32, {2, 3}, 1e20, 2147483647.0},
    ResetCase{DataType::Float64, {4}, 0.25, 0.25},
    ResetCase{DataType::Float32, {2, 3}, 2.5, 2.5},
    ResetCase{DataType::Float32, {2, 3}, 0.0, 0.0}));

TEST(CopyData, CopiesBytesBetweenEqualLayoutsAndConvertsOtherwise) {
    MultiArray source({2, 3}, DataType::Float32);
    source.assign({1.5f, -2.0f, 3.0f, 4.0f, 5.0f, 3e10f});
    MultiArray same({2, 3}, DataType::Float32);
    copyData(same, source);
    EXPECT_EQ(same.toFloats(), source.toFloats());

    MultiArray integers({2, 3}, DataType::Int32);
    copyData(integers, source);
    EXPECT_EQ(integers.toFloats(), (std::vector<float>{1, -2, 3, 4, 5, 2147483647.0f}));

    auto padded = ANEMemoryUtils::createAlignedArray({2, 3}, DataType::Float32, true);
    copyData(padded, source);
    EXPECT_EQ(padded.toFloats(), source.toFloats());

    EXPECT_THROW(copyData(MultiArray({10}, DataType::Float32), source), std::invalid_argument);
}

TEST(MLArrayCache, HandsOutPrewarmedArraysLastMadeFirstThenAllocates) {
    MLArrayCache cache(100);
    cache.prewarm({{Shape{1, 3}, DataType::Float32}});
    ASSERT_EQ(cache.spareCount({1, 3}, DataType::Float32), 5u);
    std::vector<void*> handedOut;
    for (int i = 0; i < 5; ++i) handedOut.push_back(cache.getArray({1, 3}, DataType::Float32).dataPointer());
    EXPECT_EQ(cache.spareCount({1, 3}, DataType::Float32), 0u);
    EXPECT_TRUE(cache.hasKey({1, 3}, DataType::Float32)) << "an emptied list keeps its key";
    const auto sixth = cache.getArray({1, 3}, DataType::Float32);
    EXPECT_EQ(std::count(handedOut.begin(), handedOut.end(), sixth.dataPointer()), 0);
}

TEST(MLArrayCache, ReturnedArraysComeBackUnclearedUnderTheirOwnType) {
    MLArrayCache cache(100);
    auto array = cache.getArray({1, 3}, DataType::Float32);
    EXPECT_FALSE(cache.hasKey({1, 3}, DataType::Float32)) << "a fresh allocation is not recorded";
    array.setValue(2, 4.0);
    cache.returnArray(array);
    const auto again = cache.getArray({1, 3}, DataType::Float32);
    EXPECT_EQ(again.dataPointer(), array.dataPointer());
    EXPECT_EQ(again.value(2), 4.0);

    cache.returnArray(ANEMemoryUtils::createAlignedArray({1, 3}, DataType::Float16, true));
    EXPECT_EQ(cache.spareCount({1, 3}, DataType::Float16), 1u);
}

TEST(MLArrayCache, BudgetIsSharedByTheKeysPresent) {
    MLArrayCache cache(100);
    for (int i = 0; i < 101; ++i) cache.returnArray(MultiArray({1, 3}, DataType::Float32));
    EXPECT_EQ(cache.spareCount({1, 3}, DataType::Float32), 100u);

    MLArrayCache shared(100);
    shared.returnArray(MultiArray({1}, DataType::Float32));
    for (int i = 0; i < 60; ++i) shared.returnArray(MultiArray({2}, DataType::Float32));
    EXPECT_EQ(shared.spareCount({2}, DataType::Float32), 50u);
    for (int i = 0; i < 60; ++i) shared.returnArray(MultiArray({3}, DataType::Float32));
    EXPECT_EQ(shared.spareCount({3}, DataType::Float32), 33u);
}

TEST(MLArrayCache, PrewarmOfTooManyShapesLeavesEmptyListsAndSkipsFailures) {
    MLArrayCache cache(100);
    std::vector<std::pair<Shape, DataType>> shapes;
    for (int i = 1; i <= 101; ++i) shapes.push_back({Shape{i}, DataType::Float32});
    cache.prewarm(shapes);
    EXPECT_TRUE(cache.hasKey({101}, DataType::Float32));
    EXPECT_EQ(cache.spareCount({101}, DataType::Float32), 0u);

    MLArrayCache small(100);
    small.prewarm({{Shape{INT64_MAX / 2, 4, 16}, DataType::Float32}, {Shape{4}, DataType::Int32}});
    EXPECT_FALSE(small.hasKey({INT64_MAX / 2, 4, 16}, DataType::Float32));
    EXPECT_EQ(small.spareCount({4}, DataType::Int32), 5u);
}

}  // namespace
}  // namespace kestrune
