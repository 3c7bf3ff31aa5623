// Unit-length scaling and log-sum-exp on the edges that matter: empty, zero, tiny, infinite, NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kestrune/diarizer/offline/utils/vdsp_operations.hpp"
#include "kestrune/diarizer/tests/test_values.hpp"

namespace kestrune::diarizer {
namespace {

using testing::infinity;
constexpr float floatNaN = std::numeric_limits<float>::quiet_NaN();

TEST(VDSPOperations, L2Normalize) {
    struct Case {
        std::vector<float> x, expected;
    };
    const Case cases[] = {
        {{}, {}}, {{3, 4}, {0.6f, 0.8f}}, {{0, 0, 0}, {0, 0, 0}}, {{1e-13f}, {0.1f}}, {{-2}, {-1}},
    };
    for (const auto& c : cases) {
        const auto y = VDSPOperations::l2Normalize(c.x);
        ASSERT_EQ(y.size(), c.expected.size());
        for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], c.expected[i], 1e-6f) << i;
    }
    for (const float v : VDSPOperations::l2Normalize(std::vector<float>{1, floatNaN, 2})) EXPECT_TRUE(std::isnan(v));
}

TEST(VDSPOperations, LogSumExp) {
    struct Case {
        std::vector<float> x;
        float expected;
    };
    const Case cases[] = {
        {{}, -infinity},
        {{5}, 5},
        {{-infinity, 0}, 0},
        {{0, 0}, std::log(2.0f)},
        {{1000, 1000}, 1000 + std::log(2.0f)},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(VDSPOperations::logSumExp(c.x), c.expected);
    EXPECT_TRUE(std::isnan(VDSPOperations::logSumExp(std::vector<float>{-infinity, -infinity})));
    EXPECT_TRUE(std::isnan(VDSPOperations::logSumExp(std::vector<float>{floatNaN, 1})));

    const std::vector<float> x{0.5f, -3, 2.25f};
    std::vector<float> shifted = x;
    for (float& v : shifted) v += 40;
    EXPECT_NEAR(VDSPOperations::logSumExp(shifted) - 40, VDSPOperations::logSumExp(x), 1e-5f);
}

}  // namespace
}  // namespace kestrune::diarizer
