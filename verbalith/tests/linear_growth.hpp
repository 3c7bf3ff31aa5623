// Tests that hold a cost to the text's length, as a counter the test program
// keeps measures it: read twice as long a text, the cost may be 2.5 times at most.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace verbalith::testing {

struct GrowthCase {
    const char* name;
    std::string (*text)(std::size_t units);
    std::string (*read)(const std::string& text);
};

inline std::string repeated(std::string_view unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

template <std::size_t N>
void expectLinearGrowth(const std::atomic<std::size_t>& counter, const GrowthCase (&cases)[N], std::size_t units) {
    const auto costOf = [&counter](const GrowthCase& c, const std::string& text) {
        const std::size_t before = counter;
        c.read(text);
        return counter - before;
    };
    for (const auto& c : cases) {
        const std::size_t once = costOf(c, c.text(units)), twice = costOf(c, c.text(2 * units));
        EXPECT_GT(once, 0u) << c.name;
        EXPECT_LT(twice, once * 5 / 2) << c.name << ": " << once << " then " << twice;
    }
}

}  // namespace verbalith::testing
