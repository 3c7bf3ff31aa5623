#include "platform/ml/shaped_tensor.hpp"

#include <gtest/gtest.h>

#include "platform/ml/model_error.hpp"

namespace platform::ml {
namespace {

TEST(ShapedTensor, ReadsAStridedArrayInRowMajorOrder) {
    // Rows padded to 4 elements: the padding must not leak into the scalars.
    MultiArray array({2, 3}, MultiArrayDataType::Float32, {4, 1});
    for (int64_t i = 0; i < 6; ++i) array.setValue(i, double(i + 1));
    array.data<float>()[3] = 99.0f;  // padding
    const ShapedTensor tensor(array);
    EXPECT_EQ(tensor.scalarType(), ScalarType::Float32);
    EXPECT_EQ(tensor.shape(), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(tensor.scalars<float>(), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST(ShapedTensor, TakesTheArrayScalarType) {
    struct Case {
        MultiArrayDataType arrayType;
        ScalarType tensorType;
    };
    for (const Case& c : {Case{MultiArrayDataType::Float16, ScalarType::Float16},
                          Case{MultiArrayDataType::Float32, ScalarType::Float32},
                          Case{MultiArrayDataType::Float64, ScalarType::Float32},
                          Case{MultiArrayDataType::Int32, ScalarType::Int32},
                          Case{MultiArrayDataType::Int8, ScalarType::Int8}}) {
        MultiArray array({3}, c.arrayType);
        array.setValue(2, -4.0);
        const ShapedTensor tensor(array);
        EXPECT_EQ(tensor.scalarType(), c.tensorType) << dataTypeName(c.arrayType);
        EXPECT_EQ(tensor.scalarCount(), 3);
    }
    MultiArray halves({2}, MultiArrayDataType::Float16);
    halves.setValue(1, 0.5);
    EXPECT_EQ(float(ShapedTensor(halves).scalars<Float16>()[1]), 0.5f);
}

TEST(ShapedTensor, RefusesScalarsThatDoNotFillTheShape) {
    EXPECT_THROW(ShapedTensor(std::vector<float>{1, 2, 3}, {2, 2}), std::invalid_argument);
    EXPECT_THROW(ShapedTensor(std::vector<int32_t>{}, {-1}), ModelError);
    EXPECT_NO_THROW(ShapedTensor(std::vector<int32_t>{}, {0, 5}));
    EXPECT_THROW(ShapedTensor(std::vector<float>{1}, {1}).scalars<int32_t>(), std::logic_error);
}

}  // namespace
}  // namespace platform::ml
