#include <gtest/gtest.h>

#include <vector>

#include "kestrune/asr/shared/logits_argmax.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

const std::vector<std::vector<float>> rows = {{0.1f, 0.9f, 0.3f, 0.2f}, {5, 5, 1, 0}, {-1, -2, -3, -0.5f}};

// A [1, 3, 4] array of the rows above, with rowStride elements per frame (4 packs them).
MultiArray logits(MultiArrayDataType type, std::int64_t rowStride) {
    MultiArray array({1, 3, 4}, type, {3 * rowStride, rowStride, 1});
    // The padding holds the largest values, so reading it would change every answer.
    for (std::int64_t i = 0; i < 3 * rowStride; ++i) {
        if (type == MultiArrayDataType::Float32) array.data<float>()[i] = 100;
        else array.data<std::uint16_t>()[i] = platform::ml::floatToHalfBits(100);
    }
    for (std::int64_t f = 0; f < 3; ++f)
        for (std::int64_t v = 0; v < 4; ++v) array.setValueAt({0, f, v}, rows[f][v]);
    return array;
}

TEST(LogitsArgmax, PicksTheLowestIndexOfEachFramesMaximum) {
    const struct {
        MultiArrayDataType type;
        std::int64_t rowStride;
    } layouts[] = {{MultiArrayDataType::Float32, 4}, {MultiArrayDataType::Float16, 4},
                   {MultiArrayDataType::Float32, 6}, {MultiArrayDataType::Float16, 7}};
    for (const auto& layout : layouts) {
        const MultiArray array = logits(layout.type, layout.rowStride);
        const std::string row = platform::ml::dataTypeName(layout.type) + " stride " + std::to_string(layout.rowStride);
        EXPECT_EQ(LogitsArgmax::argmaxPerFrame(array, 3), (std::vector<std::int64_t>{1, 0, 3})) << row;
        EXPECT_EQ(LogitsArgmax::argmaxPerFrame(array, 2), (std::vector<std::int64_t>{1, 0})) << row;
        EXPECT_TRUE(LogitsArgmax::argmaxPerFrame(array, 0).empty()) << row;
    }
}

}  // namespace
}  // namespace kestrune::asr
