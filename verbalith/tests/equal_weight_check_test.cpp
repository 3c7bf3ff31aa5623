// Built as C++17, like the grammar compiler it tests.
#include "verbalith/grammars/equal_weight_check.hpp"

#include <gtest/gtest.h>

namespace verbalith::grammars {
namespace {

struct TieCase {
    const char* name;
    Transducer grammar;
    const char* tiedInput;  // nullptr: no tie
};

std::vector<TieCase> tieCases() {
    return {
        {"two outputs at one weight", optimize(unionOf({cross("ab", "x"), cross("ab", "y")})), "ab"},
        {"two paths, one output", unionOf({cross("ab", "x"), concat({cross("a", "x"), erase("b")})}), nullptr},
        {"the lighter output wins", optimize(unionOf({cross("ab", "x"), cross("ab", "y", 0.5f)})), nullptr},
        // The tie of x and y is heavier than the path that writes z.
        {"a lighter third path", optimize(unionOf({cross("ab", "x", 1), cross("ab", "y", 1), cross("ab", "z")})),
         nullptr},
        // The paths meet again after "a" and share the rest of the input.
        {"outputs that part and meet again",
         concat({unionOf({cross("a", "1"), cross("a", "2")}), plus(anyOf({'b', 'c'}))}), "ab"},
        // One weight spread over different arcs: 0.3 + 0.2 against 0.5 at the end.
        {"equal sums over different arcs",
         unionOf({concat({cross("a", "p", 0.3f), cross("b", "", 0.2f)}), concat({cross("a", "q"), cross("b", "", 0.5f)})}),
         "ab"},
        // Two cuts of one text into pieces of one weight each.
        {"cuts into pieces", plus(unionOf({weighted(cross("aa", "<aa>"), 1), weighted(cross("a", "<a>"), 1),
                                            weighted(cross("aaa", "<aaa>"), 2)})),
         "aaa"},
        {"an empty output against a written one", unionOf({cross("k", ""), cross("k", "k")}), "k"},
    };
}

TEST(EqualWeightCheck, FindsAnInputWithTwoLightestOutputs) {
    for (const TieCase& c : tieCases()) {
        const EqualWeightResult result = equalWeightWitness(c.grammar);
        EXPECT_TRUE(result.searchedAll) << c.name;
        if (c.tiedInput == nullptr) {
            EXPECT_FALSE(result.tie.has_value()) << c.name << ": " << result.tie->input;
            continue;
        }
        ASSERT_TRUE(result.tie.has_value()) << c.name;
        EXPECT_EQ(result.tie->input, c.tiedInput) << c.name;
        EXPECT_NE(result.tie->output, result.tie->otherOutput) << c.name;
    }
}

TEST(EqualWeightCheck, SaysWhenItsLimitCutTheSearchShort) {
    // Two readings of any run of a's, told apart only by their last letter.
    const Transducer grammar = unionOf({concat({plus(accept("a")), cross("b", "1")}), concat({plus(accept("a")), cross("c", "2")})});
    EqualWeightSearch limits;
    limits.largestPairs = 2;
    EXPECT_FALSE(equalWeightWitness(grammar, limits).searchedAll);
    EXPECT_TRUE(equalWeightWitness(grammar).searchedAll);
    EXPECT_FALSE(equalWeightWitness(grammar).tie.has_value());
}

}  // namespace
}  // namespace verbalith::grammars
