#include "verbalith/fst/engine.hpp"

#include <gtest/gtest.h>

#include "verbalith/tests/fst_test_grammar.hpp"

namespace verbalith::fst {
namespace {

using testing::grammarOf;

TEST(Apply, GivesTheLightestAcceptingPathsOutput) {
    const Grammar grammar = grammarOf({{"ab", "heavy", 2.0f}, {"ab", "light", -1.5f}, {"a", "A"}});
    EXPECT_EQ(engine::apply(grammar, "ab"), "light");
    EXPECT_EQ(engine::apply(grammar, "a"), "A");
    EXPECT_EQ(engine::apply(grammar, "abc"), std::nullopt);
    EXPECT_EQ(engine::apply(grammar, "b"), std::nullopt);
}

TEST(Apply, EqualSumsKeepTheLowerNumberedFinalState) {
    // Two paths of one weight; the first rewrite's final state has the lower number.
    const Grammar grammar = grammarOf({{"x", "first"}, {"x", "other"}});
    EXPECT_EQ(engine::apply(grammar, "x"), "first");
}

TEST(Apply, OnlyEmptyOutputIsNoResult) {
    const Grammar grammar = grammarOf({{"quiet", ""}, {"", "from nothing"}});
    EXPECT_EQ(engine::apply(grammar, "quiet"), std::nullopt);
    EXPECT_EQ(engine::apply(grammar, ""), "from nothing");
    EXPECT_EQ(engine::apply(grammarOf({{"a", "b"}}), ""), std::nullopt);
}

TEST(Apply, BytesThatAreNoUtf8BecomeReplacementCharacters) {
    const Grammar grammar = grammarOf({{"k", std::string("a\xC3") + "b"}});
    EXPECT_EQ(engine::apply(grammar, "k"), "a\xEF\xBF\xBD" "b");
}

TEST(Apply, ReadsMultiByteCharactersByteForByte) {
    const Grammar grammar = grammarOf({{"\xC3\xA9t\xC3\xA9", "summer"}});
    EXPECT_EQ(engine::apply(grammar, "\xC3\xA9t\xC3\xA9"), "summer");
}

}  // namespace
}  // namespace verbalith::fst
