// The round trip's comparison: spacing does not count, except where it keeps
// two numbers apart.
#include <gtest/gtest.h>

#include <string>

#include "verbalith/tools/compared_text.hpp"

namespace verbalith::tools {
namespace {

struct ComparedCase {
    const char* input;
    const char* back;
    bool same;
};

TEST(ComparedText, SpacingCountsOnlyBetweenDigits) {
    const ComparedCase cases[] = {
        {"It took 6.57 203.76 seconds.", "It took 6.57203.76 seconds.", false},
        {"Take 2 3 steps.", "Take 23 steps.", false},
        {"Items 0.33 25.5 1.2 here.", "Items 0.33 25.51.2 here.", false},
        {"Take 23 steps.", "Take 2 3 steps.", false},
        {"\xe0\xa5\xa7 \xe0\xa5\xa8", "\xe0\xa5\xa7\xe0\xa5\xa8", false},        // Devanagari 1 2 / 12
        {"\xef\xbc\x91\xe3\x80\x80\xef\xbc\x92", "\xef\xbc\x91\xef\xbc\x92", false},   // full-width, U+3000
        // Which space keeps the numbers apart does not count, nor how many.
        {"10 000 euros", "10\xe2\x80\xaf" "000 euros", true},
        {"10\xc2\xa0" "000", "10   000", true},
        // Spacing elsewhere does not count.
        {"$ 5 and 7 %", "$5 and 7%", true},
        {"\xe4\xb8\x89 \xe4\xb8\xaa", "\xe4\xb8\x89\xe4\xb8\xaa", true},
        {"v2 x3", "v2x3", true},
        {"a 2", "a2", true},
        {"  Take 2 ", "Take 2", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comparedText(c.input) == comparedText(c.back), c.same) << c.input << " / " << c.back;
}

}  // namespace
}  // namespace verbalith::tools
