#include "kestrune/tts/supertonic3/pipeline/supertonic3_multi_array.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "kestrune/tts/supertonic3/supertonic3_error.hpp"

namespace kestrune::tts {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

TEST(Supertonic3MultiArray, MakesPackedArraysRowMajor) {
    const auto floats = Supertonic3MultiArray::makeFloat32({1, 2, 3, 4, 5, 6}, {2, 3});
    EXPECT_EQ(floats.dataType(), MultiArrayDataType::Float32);
    EXPECT_EQ(floats.shape(), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(floats.valueAt({1, 0}), 4.0);
    std::vector<int32_t> ids(128);
    for (int32_t i = 0; i < 128; ++i) ids[static_cast<size_t>(i)] = i * 3;
    const auto ints = Supertonic3MultiArray::makeInt32(ids, {1, 128});
    EXPECT_EQ(ints.dataType(), MultiArrayDataType::Int32);
    EXPECT_EQ(ints.valueAt({0, 127}), 381.0);
    EXPECT_EQ(Supertonic3MultiArray::makeFloat32({7}, {}).value(0), 7.0);  // an empty shape holds one value
}

TEST(Supertonic3MultiArray, CountMismatchNamesStageAndShape) {
    const struct {
        std::function<void()> make;
        std::string description;
    } cases[] = {
        {[] { Supertonic3MultiArray::makeFloat32({1, 2, 3, 4, 5, 6}, {2, 4}); },
         "Supertonic3 makeFloat32 tensor shape mismatch: expected 8 (shape [2, 4]), got 6"},
        {[] { Supertonic3MultiArray::makeInt32({1, 2}, {1, 3}); },
         "Supertonic3 makeInt32 tensor shape mismatch: expected 3 (shape [1, 3]), got 2"},
        {[] { Supertonic3MultiArray::makeFloat32({}, {}); },
         "Supertonic3 makeFloat32 tensor shape mismatch: expected 1 (shape []), got 0"},
    };
    for (const auto& c : cases) {
        try {
            c.make();
            ADD_FAILURE() << "no error for " << c.description;
        } catch (const Supertonic3Error& error) {
            EXPECT_EQ(error.kind(), Supertonic3Error::Kind::invalidTensorShape);
            EXPECT_EQ(error.errorDescription(), c.description);
        }
    }
}

TEST(Supertonic3MultiArray, ExtractsEveryTypeInLogicalOrder) {
    MultiArray half({2}, MultiArrayDataType::Float16);
    half.setValue(0, 1.5);
    half.setValue(1, -2.0);
    EXPECT_EQ(Supertonic3MultiArray::extractFloats(half), (std::vector<float>{1.5f, -2.0f}));

    MultiArray wide({2}, MultiArrayDataType::Float64);
    wide.setValue(0, 0.1);
    wide.setValue(1, -3.0);
    EXPECT_EQ(Supertonic3MultiArray::extractFloats(wide), (std::vector<float>{0.1f, -3.0f}));

    MultiArray ints({3}, MultiArrayDataType::Int32);
    ints.setValue(2, -7);
    EXPECT_EQ(Supertonic3MultiArray::extractFloats(ints), (std::vector<float>{0, 0, -7}));

    MultiArray bytes({2}, MultiArrayDataType::Int8);
    bytes.setValue(0, -128);
    EXPECT_EQ(Supertonic3MultiArray::extractFloats(bytes), (std::vector<float>{-128, 0}));
}

// Rows padded to a stride of 4: a block copy would read the padding as values.
TEST(Supertonic3MultiArray, ExtractsPaddedFloatRowsThroughTheirStrides) {
    MultiArray padded({2, 3}, MultiArrayDataType::Float32, {4, 1});
    float* memory = padded.data<float>();
    for (int64_t i = 0; i < padded.extent(); ++i) memory[i] = 99;
    for (int64_t row = 0; row < 2; ++row) {
        for (int64_t column = 0; column < 3; ++column) padded.setValueAt({row, column}, double(row * 3 + column));
    }
    EXPECT_EQ(Supertonic3MultiArray::extractFloats(padded), (std::vector<float>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace kestrune::tts
