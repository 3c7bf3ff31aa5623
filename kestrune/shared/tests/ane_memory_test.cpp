#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "kestrune/shared/ane_memory_optimizer.hpp"
#include "kestrune/shared/ane_memory_utils.hpp"
#include "kestrune/shared/diarizer_error.hpp"
#include "kestrune/shared/zero_copy_feature_provider.hpp"

namespace kestrune {
namespace {

using platform::ml::MultiArray;
using DataType = platform::ml::MultiArrayDataType;
using Shape = std::vector<std::int64_t>;
using ErrorKind = ANEMemoryUtils::ANEMemoryError::Kind;

struct LayoutCase {
    Shape shape;
    DataType dataType;
    Shape strides;
    std::size_t allocated;
};

class AlignedLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AlignedLayout, PadsOnlyTheInnermostRowAndRoundsTheBlock) {
    const auto& c = GetParam();
    EXPECT_EQ(ANEMemoryUtils::calculateOptimalStrides(c.shape), c.strides);
    EXPECT_EQ(ANEMemoryUtils::allocatedBytes(c.shape, c.dataType), c.allocated);
    const auto array = ANEMemoryUtils::createAlignedArray(c.shape, c.dataType, true);
    EXPECT_EQ(array.strides(), c.strides);
    EXPECT_EQ(array.shape(), c.shape);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array.dataPointer()) % 64, 0u);
    const auto* bytes = static_cast<const unsigned char*>(array.dataPointer());
    for (std::size_t i = 0; i < c.allocated; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Shapes, AlignedLayout, ::testing::Values(
    LayoutCase{{2, 3, 5}, DataType::Float32, {48, 16, 1}, 384},
    LayoutCase{{1, 1, 160000}, DataType::Float32, {160000, 160000, 1}, 640000},
    LayoutCase{{7}, DataType::Float32, {1}, 64},
    LayoutCase{{3, 10}, DataType::Float16, {16, 1}, 128},
    LayoutCase{{2, 32}, DataType::Float64, {32, 1}, 512},
    LayoutCase{{}, DataType::Float32, {}, 64},
    LayoutCase{{4, 0}, DataType::Int32, {0, 1}, 64}));

TEST(AlignedArray, RefusesNegativeAndOverflowingShapes) {
    try {
        ANEMemoryUtils::createAlignedArray({2, -1}, DataType::Float32, true);
        FAIL();
    } catch (const ANEMemoryUtils::ANEMemoryError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::invalidShape);
    }
    try {
        ANEMemoryUtils::createAlignedArray({INT64_MAX / 2, 4, 16}, DataType::Float32, false);
        FAIL();
    } catch (const ANEMemoryUtils::ANEMemoryError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::allocationFailed);
    }
}

MultiArray filled(const Shape& shape, const Shape& strides) {
    MultiArray array(shape, DataType::Float32, strides);
    for (std::int64_t i = 0; i < array.count(); ++i) array.setValue(i, static_cast<double>(i + 1));
    return array;
}

TEST(ZeroCopyView, EndingExactlyAtTheSourceExtentIsAcceptedOneMoreIsNot) {
    const auto source = ANEMemoryUtils::createAlignedArray({2, 3, 5}, DataType::Float32, true);  // extent 96
    static_cast<float*>(source.dataPointer())[90] = 7.0f;
    const auto view = ANEMemoryUtils::createZeroCopyView(source, 90, {6});
    EXPECT_EQ(view.dataPointer(), static_cast<float*>(source.dataPointer()) + 90);
    EXPECT_EQ(view.value(0), 7.0);
    EXPECT_THROW(ANEMemoryUtils::createZeroCopyView(source, 91, {6}), ANEMemoryUtils::ANEMemoryError);
    EXPECT_THROW(ANEMemoryUtils::createZeroCopyView(source, -1, {6}), ANEMemoryUtils::ANEMemoryError);
    EXPECT_EQ(ANEMemoryUtils::createZeroCopyView(source, 0, {2, 48}, Shape{48, 1}).strides(), (Shape{48, 1}));

    ANEMemoryOptimizer optimizer;
    EXPECT_EQ(optimizer.createZeroCopyView(source, {1, 16}, 80).shape(), (Shape{1, 16}));
    try {
        optimizer.createZeroCopyView(source, {1, 16}, 81);
        FAIL();
    } catch (const DiarizerError& error) {
        EXPECT_STREQ(error.what(), "Array bounds exceeded for zero-copy view.");
    }
}

struct StridedViewCase {
    const char* name;
    std::int64_t offset;
    Shape shape;
    Shape strides;
    bool accepted;
};

class StridedZeroCopyView : public ::testing::TestWithParam<StridedViewCase> {};

// Every dimension counts: the farthest element is the offset plus (size - 1) x stride summed
// over the dimensions, and it must lie inside the 64-element source.
TEST_P(StridedZeroCopyView, AcceptsOnlyViewsWhoseFarthestElementLiesInside) {
    const auto& c = GetParam();
    const MultiArray source({64}, DataType::Float32);
    if (c.accepted) {
        const auto view = ANEMemoryUtils::createZeroCopyView(source, c.offset, c.shape, c.strides);
        EXPECT_EQ(view.strides(), c.strides);
        if (view.count() > 0) view.setValue(view.count() - 1, 1.0);  // the farthest element, under the sanitizer
        return;
    }
    try {
        ANEMemoryUtils::createZeroCopyView(source, c.offset, c.shape, c.strides);
        FAIL() << "view accepted";
    } catch (const ANEMemoryUtils::ANEMemoryError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::invalidShape);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StridedZeroCopyView, ::testing::Values(
    StridedViewCase{"SecondDimensionReachesElement101", 0, {2, 2}, {1, 100}, false},
    StridedViewCase{"LastElementIs63", 0, {2, 2, 2}, {1, 30, 32}, true},
    StridedViewCase{"LastElementIs64", 1, {2, 2, 2}, {1, 30, 32}, false},
    StridedViewCase{"TransposedFits", 0, {8, 8}, {1, 8}, true},
    StridedViewCase{"TransposedOneTooFar", 1, {8, 8}, {1, 8}, false},
    StridedViewCase{"NegativeStride", 63, {4}, {-1}, false},
    StridedViewCase{"NegativeSize", 0, {-2, 4}, {4, 1}, false},
    StridedViewCase{"HugeStrideOverflows", 0, {2, 2}, {1, INT64_MAX}, false},
    StridedViewCase{"EmptyDimensionReachesNothing", 64, {0, 4}, {1, 100}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZeroCopyView, OutlivesTheSourceHandle) {
    MultiArray view;
    {
        auto source = ANEMemoryUtils::createAlignedArray({4, 16}, DataType::Float32, true);
        static_cast<float*>(source.dataPointer())[17] = 3.5f;
        view = ANEMemoryUtils::createZeroCopyView(source, 16, {16});
    }
    EXPECT_EQ(view.value(1), 3.5);
}

TEST(StrideAwareCopy, PlacesRowsAtTheDestinationStridesAndLeavesPaddingAlone) {
    const auto packed = filled({2, 3, 5}, {15, 5, 1});
    auto padded = ANEMemoryUtils::createAlignedArray({2, 3, 5}, DataType::Float32, false);
    std::fill_n(static_cast<float*>(padded.dataPointer()), 96, -1.0f);
    ANEMemoryUtils::strideAwareCopy(packed, padded);
    const auto* out = static_cast<const float*>(padded.dataPointer());
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 5; ++k) EXPECT_EQ(out[i * 48 + j * 16 + k], float(i * 15 + j * 5 + k + 1));
            for (int k = 5; k < 16; ++k) EXPECT_EQ(out[i * 48 + j * 16 + k], -1.0f) << "padding";
        }
    }
    auto back = filled({2, 3, 5}, {15, 5, 1});
    std::memset(back.dataPointer(), 0, 30 * sizeof(float));
    ANEMemoryUtils::strideAwareCopy(padded, back);
    EXPECT_EQ(back.toFloats(), packed.toFloats());
    EXPECT_THROW(ANEMemoryUtils::strideAwareCopy(packed, filled({2, 15}, {15, 1})), std::invalid_argument);
}

TEST(ConvertToFloat16, ConvertsIntoThePaddedLayoutAndRefusesOtherTypes) {
    const auto source = filled({3, 10}, {10, 1});
    const auto half = ANEMemoryUtils::convertToFloat16(source);
    EXPECT_EQ(half.dataType(), DataType::Float16);
    EXPECT_EQ(half.strides(), (Shape{16, 1}));
    EXPECT_EQ(half.toFloats(), source.toFloats());
    try {
        ANEMemoryUtils::convertToFloat16(MultiArray({2}, DataType::Int32));
        FAIL();
    } catch (const ANEMemoryUtils::ANEMemoryError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::unsupportedDataType);
    }
    EXPECT_THROW(ANEMemoryUtils::convertToFloat16(filled({3, 10}, {16, 1})), std::invalid_argument);
}

TEST(ANEMemoryOptimizer, PoolReusesTheSameArrayUntilShapeOrTypeChanges) {
    ANEMemoryOptimizer optimizer;
    auto first = optimizer.getPooledBuffer("input", {1, 3}, DataType::Float32);
    first.setValue(0, 9.0);
    const Shape sameShape = {1, 3};
    const auto again = optimizer.getPooledBuffer("input", sameShape, DataType::Float32);
    EXPECT_EQ(again.dataPointer(), first.dataPointer());
    EXPECT_EQ(again.value(0), 9.0) << "reused, not cleared";

    const auto reshaped = optimizer.getPooledBuffer("input", {3, 1}, DataType::Float32);
    EXPECT_NE(reshaped.dataPointer(), first.dataPointer());
    EXPECT_EQ(reshaped.value(0), 0.0);
    EXPECT_EQ(first.value(0), 9.0) << "a replaced array stays valid for its holder";
    const auto retyped = optimizer.getPooledBuffer("input", {3, 1}, DataType::Float16);
    EXPECT_NE(retyped.dataPointer(), reshaped.dataPointer());

    optimizer.initializePooledBuffer("input", {3, 1}, DataType::Float16);
    EXPECT_NE(optimizer.getPooledBuffer("input", {3, 1}, DataType::Float16).dataPointer(), retyped.dataPointer());
    optimizer.clearBufferPool();
    EXPECT_NE(optimizer.getPooledBuffer("input", {1, 3}, DataType::Float32).dataPointer(), nullptr);
}

TEST(ANEMemoryOptimizer, FailedAllocationLeavesThePoolAsItWas) {
    ANEMemoryOptimizer optimizer;
    const auto kept = optimizer.getPooledBuffer("x", {4}, DataType::Float32);
    try {
        optimizer.getPooledBuffer("x", {INT64_MAX / 2, 4, 16}, DataType::Float32);
        FAIL();
    } catch (const DiarizerError& error) {
        EXPECT_STREQ(error.what(), "Failed to allocate ANE-aligned memory.");
    }
    EXPECT_EQ(optimizer.getPooledBuffer("x", {4}, DataType::Float32).dataPointer(), kept.dataPointer());
}

TEST(ANEMemoryOptimizer, OptimizedCopyFitsPadsAndSkipsOtherTypes) {
    ANEMemoryOptimizer optimizer;
    auto destination = optimizer.createAlignedArray({8}, DataType::Float32);
    destination.fill(5.0);
    const std::vector<float> source = {1, 2, 3};
    optimizer.optimizedCopy(source, destination, 6, false);
    EXPECT_EQ(destination.toFloats(), (std::vector<float>{5, 5, 5, 5, 5, 5, 1, 2}));
    optimizer.optimizedCopy(source, destination, 1, true);
    EXPECT_EQ(destination.toFloats(), (std::vector<float>{5, 1, 2, 3, 0, 0, 0, 0}));

    auto integers = optimizer.createAlignedArray({4}, DataType::Int32);
    optimizer.optimizedCopy(source, integers, 0, true);
    EXPECT_EQ(integers.toFloats(), (std::vector<float>{0, 0, 0, 0}));

    EXPECT_THROW(optimizer.optimizedCopy(source, destination, 9, false), std::out_of_range);
    EXPECT_THROW(optimizer.optimizedCopy(source, optimizer.createAlignedArray({2, 3}, DataType::Float32), 0, false),
                 std::invalid_argument)
        << "padded rows";
}

TEST(ZeroCopyFeatureProvider, ChainsOutputsWithoutCopying) {
    const MultiArray output({2}, DataType::Float32);
    const platform::ml::DictionaryFeatureProvider source({{"logits", output}});
    const MultiArray extra({1}, DataType::Float32);

    const auto chained = ZeroCopyDiarizerFeatureProvider::chain(
        source, "logits", "input",
        {{"input", platform::ml::FeatureValue(extra)}, {"mask", platform::ml::FeatureValue(extra)}});
    ASSERT_TRUE(chained);
    EXPECT_EQ(chained->featureNames(), (std::set<std::string>{"input", "mask"}));
    EXPECT_EQ(chained->featureValue("input")->multiArrayValue()->dataPointer(), output.dataPointer());
    EXPECT_EQ(ZeroCopyDiarizerFeatureProvider::chain(source, "missing", "input"), nullptr);

    const auto single = ZeroCopyFeatureProvider::chain(source, "logits", "next");
    ASSERT_TRUE(single);
    EXPECT_EQ(single->featureNames(), std::set<std::string>{"next"});
    EXPECT_EQ(ZeroCopyFeatureProvider::chain(source, "missing", "next"), nullptr);
}

TEST(ZeroCopyFeatureProvider, BatchPairsWaveformsWithMasks) {
    const std::vector<MultiArray> waveforms = {MultiArray({1}, DataType::Float32), MultiArray({1}, DataType::Float32),
                                               MultiArray({1}, DataType::Float32)};
    const std::vector<MultiArray> masks = {MultiArray({1}, DataType::Float32), MultiArray({1}, DataType::Float32)};
    const auto batch = ZeroCopyDiarizerFeatureProvider::batchProvider(waveforms, masks);
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[1]->featureValue("waveform")->multiArrayValue()->dataPointer(), waveforms[1].dataPointer());
    EXPECT_EQ(batch[1]->featureValue("mask")->multiArrayValue()->dataPointer(), masks[1].dataPointer());
}

}  // namespace
}  // namespace kestrune
