#include "verbalith/api/normalize.hpp"

#include <gtest/gtest.h>

#include "verbalith/core/chains.hpp"
#include "verbalith/core/custom_rules.hpp"

namespace verbalith {
namespace {

// Custom rules are the one tagger every spoken-to-written chain shares, so they steer
// these tests; each test starts and ends with an empty store.
class Entry : public testing::Test {
protected:
    void SetUp() override { custom_rules::clear_rules(); }
    void TearDown() override { custom_rules::clear_rules(); }
};

TEST_F(Entry, WholeSpanEntriesTrimWhenNothingAnswers) {
    EXPECT_EQ(normalize("  plain words \t"), "plain words");
    EXPECT_EQ(tn_normalize("\n plain "), "plain");
    EXPECT_EQ(normalize(""), "");
    EXPECT_EQ(tn_normalize_lang("  x  ", "de"), "x");
}

TEST_F(Entry, AnEmptyRuleAnswersTheEmptySpan) {
    custom_rules::add_rule("", "nothing said");
    EXPECT_EQ(normalize("   "), "nothing said");
    EXPECT_EQ(normalize_sentence("   "), "");
}

TEST_F(Entry, RulesServeEverySpokenToWrittenChainAndNoWrittenToSpokenOne) {
    custom_rules::add_rule("ping", "pong");
    EXPECT_EQ(normalize(" ping "), "pong");
    EXPECT_EQ(normalize_with_options("ping", {std::nullopt, true, false}), "pong");
    EXPECT_EQ(normalize_with_lang("ping", "fr"), "pong");
    EXPECT_EQ(normalize_sentence("a ping b"), "a pong b");
    EXPECT_EQ(normalize_sentence_lang("a ping b", "es"), "a pong b");
    EXPECT_EQ(normalize_sentence_lang("ping", "hi"), "ping");
    EXPECT_EQ(normalize_with_lang("ping", "ja"), "ping");
    EXPECT_EQ(normalize_with_lang("ping", "zh"), "ping");
    EXPECT_EQ(tn_normalize("ping"), "ping");
    EXPECT_EQ(tn_normalize_sentence("ping"), "ping");
    EXPECT_EQ(tn_normalize_sentence_lang("ping", "de"), "ping");
}

TEST_F(Entry, LanguageRetriesWithoutTheFinalMarkAndSpacesIt) {
    custom_rules::add_rule("veinte", "20");
    EXPECT_EQ(normalize_with_lang("veinte.", "es"), "20 .");
    EXPECT_EQ(normalize_with_lang(" veinte \xE2\x80\xA6 ", "de"), "20 \xE2\x80\xA6");
    // Only the one last character goes; the head still fails, so the text comes back.
    EXPECT_EQ(normalize_with_lang("veinte!!", "es"), "veinte!!");
    // English has no such retry.
    EXPECT_EQ(normalize_with_lang("veinte.", "en"), "veinte.");
}

TEST_F(Entry, StripTrailingPunctuationNeedsAHead) {
    EXPECT_EQ(strip_trailing_punctuation("a b ?"), (std::pair<std::string, std::string>{"a b", "?"}));
    EXPECT_EQ(strip_trailing_punctuation("x\xE2\x80\xA6"), (std::pair<std::string, std::string>{"x", "\xE2\x80\xA6"}));
    EXPECT_FALSE(strip_trailing_punctuation(" ."));
    EXPECT_FALSE(strip_trailing_punctuation("x-"));
}

TEST_F(Entry, CodesAreComparedByteForByte) {
    custom_rules::add_rule("veinte", "20");
    // Any code but de, es, fr, hi, ja, zh is served in English (no mark retry there).
    for (const char* code : {"EN", "en-US", "pt", "", "ES", "es "}) {
        EXPECT_EQ(normalize_with_lang(" veinte. ", code), normalize(" veinte. ")) << code;
        EXPECT_EQ(normalize_sentence_lang("veinte.", code), normalize_sentence("veinte.")) << code;
        EXPECT_EQ(tn_normalize_lang(" x ", code), tn_normalize(" x ")) << code;
    }
}

TEST_F(Entry, LanguageSentenceScannerKeepsByLengthAndJapaneseIgnoresTheWindow) {
    custom_rules::add_rule("a b", "AB");
    custom_rules::add_rule("b c", "BC");
    EXPECT_EQ(normalize_sentence_with_max_span_lang("a b c", "de", 16), "AB c");
    EXPECT_EQ(normalize_sentence_with_max_span_lang("a b c", "de", 1), "a b c");
    EXPECT_EQ(normalize_sentence_with_max_span_lang("  a   b  ", "ja", 1), normalize_with_lang("a   b", "ja"));
}

TEST_F(Entry, SentenceOptionsZeroScansOnePretokenAndAbsentScansSixteen) {
    custom_rules::add_rule("new york", "NYC");
    NormalizeOptions zero;
    zero.max_span_tokens = 0;
    EXPECT_EQ(normalize_sentence_with_options("in new york", zero), "in new york");
    EXPECT_EQ(normalize_sentence_with_options("in new york", NormalizeOptions{}), "in NYC");
    EXPECT_EQ(tn_normalize_sentence_with_max_span_lang("in new york", "", 0), "in new york");
}

TEST_F(Entry, ALongerWindowOfTheChainWinsOverAShorterRule) {
    custom_rules::add_rule("x", "X1");
    custom_rules::add_rule("x y z", "XYZ");
    EXPECT_EQ(normalize_sentence("x y z x"), "XYZ X1");
}

}  // namespace
}  // namespace verbalith
