#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/rescorer/vocabulary_rescorer.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "kestrune/asr/shared/token_text.hpp"
#include "kestrune/asr/tests/ctc_test_models.hpp"

namespace kestrune::asr {
namespace {

using Rescorer = VocabularyRescorer;
using Form = Rescorer::NormalizedForm;
using Ranges = std::vector<std::optional<IndexRange>>;

// Quarter-second tokens, so times add up exactly.
TokenTiming token(const std::string& text, double start) { return {text, 0, start, start + 0.25, 0.9f}; }

TEST(VocabularyRescorerTest, WordTimingsFromTokens) {
    const std::string mark = "\u2581";
    using Words = std::vector<Rescorer::WordTiming>;
    const struct {
        const char* name;
        std::vector<TokenTiming> tokens;
        Words words;
    } cases[] = {
        {"pieces", {token(mark + "Hel", 0), token("lo", 0.25), token(mark + "world", 0.5)},
         {{"Hello", 0, 0.5, IndexRange{0, 2}}, {"world", 0.5, 0.75, IndexRange{2, 3}}}},
        {"a skipped token inside", {token(mark + "New", 0), token("<blank>", 0.25), token("York", 0.5)},
         {{"NewYork", 0, 0.75, std::nullopt}}},
        {"a skipped token after", {token(mark + "a", 0), token("<pad>", 0.25)}, {{"a", 0, 0.25, IndexRange{0, 1}}}},
        {"a lone mark", {token(mark, 0), token("abc", 0.25)}, {{"abc", 0.25, 0.5, IndexRange{1, 2}}}},
        {"a space token", {token(mark + "a", 0), token(" ", 0.25), token(mark + "b", 0.5)},
         {{"a", 0, 0.25, IndexRange{0, 1}}, {"b", 0.5, 0.75, IndexRange{2, 3}}}},
        {"no mark first", {token("x", 0), token("y", 0.25)}, {{"xy", 0, 0.5, IndexRange{0, 2}}}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Rescorer::buildWordTimings(c.tokens), c.words) << c.name;
}

TEST(VocabularyRescorerTest, AdaptiveWeight) {
    Rescorer::Config config = Rescorer::Config::defaultConfig();
    config.shortTermCbwTaperPivot = 1;
    EXPECT_FLOAT_EQ(config.adaptiveCbw(3.0f, 3), 3.0f);
    EXPECT_FLOAT_EQ(config.adaptiveCbw(3.0f, 1), 3.0f);
    EXPECT_FLOAT_EQ(config.adaptiveCbw(3.0f, 4), 3.0f * (1.0f + 0.3f * std::log2(4.0f / 3.0f)));
    EXPECT_FLOAT_EQ(config.adaptiveCbw(1.0f, 6), 1.3f);
    EXPECT_FLOAT_EQ(config.adaptiveCbw(1.0f, 12), 1.6f);
    config.shortTermCbwTaperPivot = 4;
    EXPECT_FLOAT_EQ(config.adaptiveCbw(1.0f, 2), 0.25f);
    EXPECT_FLOAT_EQ(config.adaptiveCbw(1.0f, 0), 1.0f / 16.0f);
    config.useAdaptiveThresholds = false;
    EXPECT_FLOAT_EQ(config.adaptiveCbw(2.0f, 12), 2.0f);
}

TEST(VocabularyRescorerTest, RawValues) {
    EXPECT_EQ(Rescorer::candidateOrigin("spotterRescue"), Rescorer::CandidateOrigin::spotterRescue);
    EXPECT_FALSE(Rescorer::candidateOrigin("SpotterRescue"));
    EXPECT_EQ(Rescorer::rawValue(Rescorer::LegacyApplicationOutcome::supersededByOverlap), "supersededByOverlap");
    EXPECT_EQ(Rescorer::legacyApplicationOutcome("rejectedByComparison"),
              Rescorer::LegacyApplicationOutcome::rejectedByComparison);
}

TEST(VocabularyRescorerTest, NormalizationAndSimilarity) {
    const std::pair<std::string, std::string> normalized[] = {
        {"  Hello,   World!  ", "hello world"}, {"don't", "don't"},       {"don\u2019t", "dont"},
        {"rock-n-roll", "rock-n-roll"},        {"Q&A", "qa"},             {"3.5", "35"},
        {"a\tb\nc", "a b c"},                  {"a\u00A0b", "ab"},        {"a\rb", "ab"},
        {"Caf\u00e9", "caf\u00e9"},            {"?!.", ""},               {"\u2581word", "word"},
    };
    for (const auto& [text, expected] : normalized) EXPECT_EQ(Rescorer::normalizeForSimilarity(text), expected) << text;

    EXPECT_FLOAT_EQ(Rescorer::stringSimilarity("", ""), 1.0f);
    EXPECT_FLOAT_EQ(Rescorer::stringSimilarity("", "a"), 0.0f);
    EXPECT_FLOAT_EQ(Rescorer::stringSimilarity("Color", "color"), 1.0f);
    EXPECT_FLOAT_EQ(Rescorer::stringSimilarity("cat", "cut"), 1.0f - 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Rescorer::stringSimilarity("caf\u00e9", "cafe"), 0.75f);  // é is one character
}

TEST(VocabularyRescorerTest, NormalizedFormsOfTerms) {
    EXPECT_EQ(Rescorer::normalizedForms("Dr. Smith", {"dr smith", "Doctor Smith", ""}),
              (std::vector<Form>{{"dr smith", 2, std::nullopt}, {"doctor smith", 2, "Doctor Smith"}}));

    CustomVocabularyContext vocabulary;
    vocabulary.terms = {CustomVocabularyTerm("Kubernetes", std::nullopt, std::vector<std::string>{"k8s"}),
                        CustomVocabularyTerm("kubernetes", std::nullopt, std::vector<std::string>{"kube", "K8S"}),
                        CustomVocabularyTerm("Other", std::nullopt, std::vector<std::string>{"!!"})};
    // Terms that differ only in case share their aliases.
    EXPECT_EQ(Rescorer::buildNormalizedForms(vocabulary.terms[0], vocabulary),
              (std::vector<Form>{{"kubernetes", 1, std::nullopt}, {"k8s", 1, "k8s"}, {"kube", 1, "kube"}}));
    EXPECT_EQ(Rescorer::buildVocabularyNormalizedSet(vocabulary),
              (std::set<std::string>{"kubernetes", "k8s", "kube", "other"}));
}

TEST(VocabularyRescorerTest, CapitalizationTransfer) {
    const struct {
        const char* original;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"Colour", "color", "Color"}, {"colour", "color", "color"}, {"COLOUR", "color", "Color"},
        {"Colour", "mRNA", "MRNA"},   {"", "color", "color"},       {"Colour", "3d", "3d"},
        {"Colour", "Color", "Color"}, {"\u00c9t\u00e9", "\u00df", "SS"},
    };
    for (const auto& c : cases) EXPECT_EQ(Rescorer::preserveCapitalization(c.original, c.replacement), c.result);
}

TEST(VocabularyRescorerTest, TextRanges) {
    EXPECT_EQ(Rescorer::substring("h\u00e9llo", {0, 1}), "h");
    EXPECT_FALSE(Rescorer::substring("h\u00e9llo", {0, 2}));  // inside the two bytes of é
    EXPECT_FALSE(Rescorer::substring("hello", {-1, 2}));
    EXPECT_FALSE(Rescorer::substring("hello", {2, 9}));

    const struct {
        std::string text;
        std::optional<IndexRange> range;
    } lexical[] = {
        {"\"hello\".", IndexRange{1, 6}}, {"\"hello.\"", IndexRange{1, 6}}, {"hello!", std::nullopt},
        {"why?", std::nullopt},           {"(hello)", std::nullopt},        {"e.g.", IndexRange{0, 3}},
        {"$5", IndexRange{0, 2}},         {"C#", IndexRange{0, 2}},         {"\"\"", std::nullopt},
    };
    for (const auto& c : lexical)
        EXPECT_EQ(Rescorer::lexicalUTF8Range({0, std::int64_t(c.text.size())}, c.text), c.range) << c.text;

    const struct {
        std::string text;
        std::vector<std::string> words;
        Ranges ranges;
    } alignments[] = {
        {"Hello, world.", {"Hello,", "world."}, {IndexRange{0, 5}, IndexRange{7, 12}}},
        {"Hello, world.", {"hello,", "world."}, {std::nullopt, std::nullopt}},
        {"cats", {"cat"}, {std::nullopt}},
        {"a--b", {"a", "-", "b"}, {std::nullopt, std::nullopt, std::nullopt}},
        {"a b", {"a", ""}, {std::nullopt, std::nullopt}},
        {"-- \"New\" York!", {"\"New\"", "York!"}, {IndexRange{4, 7}, std::nullopt}},
        {"hi", {}, {}},
    };
    for (const auto& c : alignments)
        EXPECT_EQ(Rescorer::alignBaseWordsToUTF8Ranges(c.text, c.words), c.ranges) << c.text;
}

TEST(VocabularyRescorerTest, CreatedWithTheTokenizerOfTheModelFolder) {
    test_support::ml::TempDir folder;
    testing::writeCtcModels(folder.path() / "ctc");
    const CtcKeywordSpotter spotter(CtcModels::loadDirect(folder.path() / "ctc", CtcModelVariant::ctc110m),
                                    testing::ctcBlank);
    CustomVocabularyContext vocabulary;
    vocabulary.terms = {CustomVocabularyTerm("John Smith")};
    const auto rescorer = Rescorer::create(spotter, vocabulary, Rescorer::Config::defaultConfig(), folder.path() / "ctc");
    EXPECT_EQ(rescorer.ctcTokenizer()->encode("John Smith"), (std::vector<std::int64_t>{1, 2}));
    EXPECT_FALSE(rescorer.useBKTree());
    EXPECT_FALSE(rescorer.bkTree());
    EXPECT_EQ(rescorer.bkTreeMaxDistance(), 3);
    EXPECT_FALSE(rescorer.debugMode());
    EXPECT_EQ(rescorer.buildVocabularyNormalizedSet(), (std::set<std::string>{"john smith"}));

    try {
        Rescorer::create(spotter, vocabulary, Rescorer::Config::defaultConfig(), folder.path());
        ADD_FAILURE() << "no error";
    } catch (const CtcTokenizer::Error& error) {
        EXPECT_EQ(std::string(error.what()), "tokenizer.json not found at " + folder.path().string());
    }
}

TEST(VocabularyRescorerTest, WordBoundaryPieces) {
    EXPECT_TRUE(isWordBoundary("\u2581a"));
    EXPECT_TRUE(isWordBoundary(" a"));
    EXPECT_FALSE(isWordBoundary("a"));
    EXPECT_EQ(stripWordBoundaryPrefix("\u2581abc"), "abc");
    EXPECT_EQ(stripWordBoundaryPrefix(" abc"), "abc");
    EXPECT_EQ(stripWordBoundaryPrefix("abc"), "abc");
}

}  // namespace
}  // namespace kestrune::asr
