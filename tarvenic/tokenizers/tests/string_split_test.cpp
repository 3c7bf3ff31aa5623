#include "tarvenic/tokenizers/string_split.hpp"

#include <gtest/gtest.h>

#include "tarvenic/tokenizers/tests/fixtures.hpp"

namespace tarvenic::tokenizers {
namespace {

using Pieces = std::vector<std::string>;

struct BehaviorCase {
    const char* text;
    SplitDelimiterBehavior behavior;
    Pieces pieces;
};

class SplitBehavior : public testing::TestWithParam<BehaviorCase> {};

TEST_P(SplitBehavior, CutsAtPlainTextDelimiter) {
    const auto& c = GetParam();
    EXPECT_EQ(split(c.text, SearchPattern::plainText("-"), c.behavior), c.pieces)
        << c.text << " behavior " << static_cast<int>(c.behavior);
}

using B = SplitDelimiterBehavior;
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitBehavior,
    testing::Values(BehaviorCase{"the-final--countdown", B::removed, {"the", "final", "countdown"}},
                    BehaviorCase{"the-final--countdown", B::isolated, {"the", "-", "final", "-", "-", "countdown"}},
                    BehaviorCase{"the-final--countdown", B::mergedWithPrevious, {"the-", "final-", "-", "countdown"}},
                    BehaviorCase{"the-final--countdown", B::mergedWithNext, {"the", "-final", "-", "-countdown"}},
                    BehaviorCase{"-a", B::mergedWithNext, {"-a"}}, BehaviorCase{"-a", B::mergedWithPrevious, {"-", "a"}},
                    BehaviorCase{"abc", B::removed, {"abc"}}, BehaviorCase{"abc", B::mergedWithNext, {"abc"}},
                    BehaviorCase{"", B::isolated, {}}, BehaviorCase{"", B::mergedWithPrevious, {}},
                    BehaviorCase{"a-", B::isolated, {"a", "-"}}, BehaviorCase{"a-", B::removed, {"a"}}));

TEST(Ranges, EmptyMatchesStepOneCharacterAndEndTheScan) {
    const auto found = ranges("ab", SearchPattern::regularExpression("x*"));
    EXPECT_EQ(found, (std::vector<TextRange>{{0, 0}, {1, 1}, {2, 2}}));
    // A character is a grapheme cluster: the step jumps over e + U+0301 at once.
    const auto accented = ranges("e\xCC\x81" "b", SearchPattern::regularExpression("x*"));
    EXPECT_EQ(accented, (std::vector<TextRange>{{0, 0}, {3, 3}, {4, 4}}));
}

TEST(SeparatorSplit, EmptyMatchesDelimitNothing) {
    EXPECT_EQ(split("abc", SearchPattern::regularExpression("x*"), true), Pieces{"abc"});
    EXPECT_EQ(split("a1b22", SearchPattern::regularExpression("\\d*"), true), (Pieces{"a", "1", "b", "22"}));
}

TEST(SeparatorSplit, PlainTextMatchesCanonicallyEquivalentText) {
    EXPECT_EQ(split("caf\xC3\xA9-e\xCC\x81t\xC3\xA9", SearchPattern::plainText("e\xCC\x81"), false),
              (Pieces{"caf", "-", "t"}));
}

struct CaptureCase {
    const char* text;
    const char* regex;
    Pieces pieces;
};

class CaptureGroupSplit : public testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureGroupSplit, KeepsLastParticipatingGroup) {
    EXPECT_EQ(splitKeepingCaptureGroups(GetParam().text, Regex(GetParam().regex)), GetParam().pieces)
        << GetParam().text << " by " << GetParam().regex;
}

INSTANTIATE_TEST_SUITE_P(Texts, CaptureGroupSplit,
                         testing::Values(CaptureCase{"a,b", "(,)", {"a", ",", "b"}},
                                         CaptureCase{"a,b", ",", {"a", ",", "b"}},
                                         CaptureCase{"xa", "a(b)?", {"x", "a"}},
                                         CaptureCase{"  <s>  x", "\\s*(<s>)\\s*", {"<s>", "x"}},
                                         CaptureCase{"", ",", {""}}, CaptureCase{"abc", ",", {"abc"}},
                                         // a match inside e + U+0301 cuts a character and is skipped
                                         CaptureCase{"e\xCC\x81", "\xCC\x81", {"e\xCC\x81"}}));

TEST(StringSplitPattern, StringWinsOverRegex) {
    const auto both = StringSplitPattern::from(fixtures::tree(R"({"pattern": {"String": "-", "Regex": "x"}})"));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->kind, StringSplitPattern::Kind::string);
    const auto regex = StringSplitPattern::from(fixtures::tree(R"({"pattern": {"Regex": "\\s+"}})"));
    ASSERT_TRUE(regex);
    EXPECT_EQ(regex->kind, StringSplitPattern::Kind::regexp);
    EXPECT_EQ(regex->pattern, "\\s+");
    EXPECT_FALSE(StringSplitPattern::from(fixtures::tree(R"({"pattern": {"String": 3}})")));
}

}  // namespace
}  // namespace tarvenic::tokenizers
