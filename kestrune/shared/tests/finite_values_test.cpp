#include "kestrune/shared/finite_values.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

namespace kestrune {
namespace {

using platform::ml::MultiArray;
using DataType = platform::ml::MultiArrayDataType;

constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();

// A packed array of the type holding the values (as the type stores them).
MultiArray filled(DataType type, const std::vector<double>& values) {
    MultiArray array({static_cast<int64_t>(values.size())}, type);
    for (size_t i = 0; i < values.size(); ++i) array.setValue(static_cast<int64_t>(i), values[i]);
    return array;
}

TEST(FiniteValues, EveryFloatTypeIsScannedToItsLastElement) {
    const struct {
        DataType type;
        std::vector<double> values;
        bool finite;
    } cases[] = {
        {DataType::Float32, {0, -1, 3.4e38, 1e-45}, true},
        {DataType::Float32, {0, 0, 0, nan}, false},
        {DataType::Float32, {-inf, 0}, false},
        {DataType::Float16, {65504, -65504, 6e-8}, true},
        {DataType::Float16, {1, 2, inf}, false},      // stored as the half infinity
        {DataType::Float16, {1, 70000}, false},       // beyond the half range: an infinity
        {DataType::Float16, {nan}, false},
        {DataType::Float64, {1e308, -1e-320}, true},
        {DataType::Float64, {1, inf}, false},
        {DataType::Int32, {1, -2147483648.0}, true},  // integers have no value that is not a number
        {DataType::Float32, {}, true},
    };
    for (const auto& c : cases) {
        const MultiArray array = filled(c.type, c.values);
        EXPECT_EQ(allFinite(array), c.finite) << platform::ml::dataTypeName(c.type) << " of " << c.values.size();
    }
    EXPECT_TRUE(allFinite(MultiArray()));
}

TEST(FiniteValues, AStridedViewIsReadOnlyWhereItsElementsAre) {
    // A [2, 2] view over rows of 3: the third column is padding and may hold anything.
    const MultiArray rows = filled(DataType::Float32, {1, 2, nan, 3, 4, inf});
    EXPECT_TRUE(allFinite(MultiArray::view(rows, 0, {2, 2}, {3, 1})));
    EXPECT_FALSE(allFinite(MultiArray::view(rows, 1, {2, 2}, {3, 1})));
}

TEST(FiniteValues, SamplesAndTheRefusalText) {
    const std::vector<float> audio{0.1f, -0.2f, std::numeric_limits<float>::quiet_NaN()};
    EXPECT_TRUE(allFinite(std::span<const float>(audio).first(2)));
    EXPECT_FALSE(allFinite(audio));
    try {
        requireFinite(audio, "wav", [](const std::string& fault) { return std::runtime_error("vocoder: " + fault); });
        ADD_FAILURE() << "not refused";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "vocoder: non-finite values in 'wav'");
    }
    requireFinite(std::vector<float>{1, 2}, "wav", [](const std::string& fault) { return std::runtime_error(fault); });
}

}  // namespace
}  // namespace kestrune
