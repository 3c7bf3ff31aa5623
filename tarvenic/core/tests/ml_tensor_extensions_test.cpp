#include "tarvenic/core/ml_tensor_extensions.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tarvenic {
namespace {

namespace ml = platform::ml;

TEST(TensorToIntArray, WidensEveryScalarInOrder) {
    const ml::ShapedTensor tensor(std::vector<std::int32_t>{7, -1, std::numeric_limits<std::int32_t>::min(), 50257},
                                  {2, 2});
    EXPECT_EQ(toIntArray(tensor),
              (std::vector<std::int64_t>{7, -1, std::numeric_limits<std::int32_t>::min(), 50257}));
}

TEST(TensorToIntArray, RefusesATensorOfAnotherScalarType) {
    EXPECT_THROW(toIntArray(ml::ShapedTensor(std::vector<float>{1.0f}, {1})), std::logic_error);
}

TEST(TensorToFloatArray, ConvertsEachSupportedScalarType) {
    EXPECT_EQ(toFloatArray(ml::ShapedTensor(std::vector<float>{0.25f, -3.5f}, {2})),
              (std::vector<float>{0.25f, -3.5f}));
    EXPECT_EQ(toFloatArray(ml::ShapedTensor(std::vector<ml::Float16>{ml::Float16(0.5f), ml::Float16(-2.0f),
                                                                      ml::Float16(65504.0f)},
                                            {1, 3})),
              (std::vector<float>{0.5f, -2.0f, 65504.0f}));
    EXPECT_EQ(toFloatArray(ml::ShapedTensor(std::vector<std::int32_t>{-7, 16777216}, {2})),
              (std::vector<float>{-7.0f, 16777216.0f}));
}

TEST(TensorToMultiArray, KeepsShapeTypeAndValues) {
    const auto floats = toMLMultiArray(ml::ShapedTensor(std::vector<float>{1, 2, 3, 4, 5, 6}, {1, 2, 3}));
    EXPECT_EQ(floats.dataType(), ml::MultiArrayDataType::Float32);
    EXPECT_EQ(floats.shape(), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(floats.valueAt({0, 1, 2}), 6.0);

    const auto halves = toMLMultiArray(ml::ShapedTensor(std::vector<ml::Float16>{ml::Float16(1.5f), ml::Float16(-0.25f)}, {2}));
    EXPECT_EQ(halves.dataType(), ml::MultiArrayDataType::Float16);
    EXPECT_EQ(halves.toFloats(), (std::vector<float>{1.5f, -0.25f}));

    const auto ints = toMLMultiArray(ml::ShapedTensor(std::vector<std::int32_t>{-2, 9}, {2, 1}));
    EXPECT_EQ(ints.dataType(), ml::MultiArrayDataType::Int32);
    EXPECT_EQ(ints.shape(), (std::vector<std::int64_t>{2, 1}));
    EXPECT_EQ(ints.data<std::int32_t>()[1], 9);
}

TEST(TensorConversionsDeathTest, AnUnsupportedScalarTypeStopsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ml::ShapedTensor bytes(std::vector<std::int8_t>{1, 2}, {2});
    EXPECT_DEATH(toFloatArray(bytes), "Unsupported scalar type: Int8");
    EXPECT_DEATH(toMLMultiArray(bytes), "Unsupported scalar type: Int8");
}

}  // namespace
}  // namespace tarvenic
