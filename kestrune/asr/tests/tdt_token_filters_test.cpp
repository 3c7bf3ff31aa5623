#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_token_filters.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrune::asr {
namespace {

const std::map<int, std::string> pieceVocabulary = {
    {10, "\u2581\u043f\u0440\u0438"},  // ▁при
    {11, "\u2581hola"},
    {12, "s"},
    {13, "\u2581\u0434\u0430"},  // ▁да
    {14, "\u2581"},
    {15, "12,"},
    {16, "\u2581ok\u0430"},  // Latin letters with a Cyrillic one
    {506, "\u2581the"},
    {1502, "\u2581and"},
    {812, "\u2581le"},
};
constexpr int blankId = 8192;

struct FilterCase {
    const char* name;
    int label;
    std::optional<Language> language;
    std::vector<int> ids;
    std::vector<float> logits;
    int expectedLabel;
    bool replaced;
};

TEST(TdtTokenFiltersTest, ScriptFilterKeepsTheLanguagesScript) {
    const std::vector<FilterCase> cases = {
        {"cyrillic piece in Spanish takes the best Latin candidate", 10, Language::spanish, {10, 12, 11}, {5, 1, 2}, 11, true},
        {"no Latin candidate keeps the label", 10, Language::spanish, {10, 13}, {5, 1}, 10, false},
        {"a bare word mark passes", 14, Language::russian, {14, 13}, {5, 1}, 14, false},
        {"digits and punctuation pass in Russian", 15, Language::russian, {15, 13}, {5, 1}, 15, false},
        {"an ASCII letter in Russian gives way to Cyrillic", 16, Language::russian, {16, 11, 13}, {5, 4, 1}, 13, true},
        {"no language, no change", 10, std::nullopt, {10, 11}, {5, 1}, 10, false},
        {"blank is never filtered", blankId, Language::spanish, {blankId, 11}, {5, 1}, blankId, false},
        {"a label without a piece stays", 99, Language::russian, {99, 13}, {5, 1}, 99, false},
    };
    for (const auto& c : cases) {
        int label = c.label;
        float score = 0.25f;
        TdtTokenFilters::tokenLanguageFilter(label, score, &c.ids, &c.logits, c.language, &pieceVocabulary, blankId);
        EXPECT_EQ(label, c.expectedLabel) << c.name;
        if (c.replaced) {
            EXPECT_NE(score, 0.25f) << c.name;
            EXPECT_GE(score, 0.0f) << c.name;
            EXPECT_LE(score, 1.0f) << c.name;
        } else {
            EXPECT_EQ(score, 0.25f) << c.name;
        }
    }
}

TEST(TdtTokenFiltersTest, ScriptFilterWithoutTopKChangesNothing) {
    int label = 10;
    float score = 0.5f;
    const std::vector<int> empty;
    const std::vector<float> logits{1.0f};
    TdtTokenFilters::tokenLanguageFilter(label, score, nullptr, &logits, Language::spanish, &pieceVocabulary, blankId);
    TdtTokenFilters::tokenLanguageFilter(label, score, &empty, &logits, Language::spanish, &pieceVocabulary, blankId);
    TdtTokenFilters::tokenLanguageFilter(label, score, &empty, &logits, Language::spanish, nullptr, blankId);
    EXPECT_EQ(label, 10);
    EXPECT_EQ(score, 0.5f);
}

TEST(TdtTokenFiltersTest, EnglishBlocklistPicksTheBestLatinPieceOffTheList) {
    int label = 506;
    float score = 0.9f;
    const std::vector<int> ids{506, 1502, 812};
    const std::vector<float> logits{3.0f, 2.5f, 2.0f};
    TdtTokenFilters::applyEnglishBlocklist(label, score, &ids, &logits, &pieceVocabulary, blankId);
    EXPECT_EQ(label, 812);
    EXPECT_NEAR(score, std::exp(-1.0) / (1 + std::exp(-0.5) + std::exp(-1.0)), 1e-6);
}

TEST(TdtTokenFiltersTest, EnglishBlocklistLeavesOtherDecisions) {
    const std::vector<int> ids{506, 1502, 10};  // 10 is Cyrillic: not a Latin candidate
    const std::vector<float> logits{3.0f, 2.5f, 2.0f};
    for (const int start : {506, 812, blankId}) {
        int label = start;
        float score = 0.9f;
        TdtTokenFilters::applyEnglishBlocklist(label, score, &ids, &logits, &pieceVocabulary, blankId);
        EXPECT_EQ(label, start);
        EXPECT_EQ(score, 0.9f);
    }
    EXPECT_EQ(TdtTokenFilters::englishBlocklistIds().size(), 44u);
}

}  // namespace
}  // namespace kestrune::asr
