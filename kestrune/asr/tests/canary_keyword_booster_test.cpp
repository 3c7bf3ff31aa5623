#include "kestrune/asr/canary/canary_keyword_booster.hpp"

#include <gtest/gtest.h>

#include "kestrune/asr/tests/ctc_test_models.hpp"

namespace kestrune::asr {
namespace {

using Strings = std::vector<std::string>;

// The booster over the tiny CTC pair; the audio says "john smith" from 1.0 to 2.2 s of 3.2 s.
struct BoosterFixture {
    explicit BoosterFixture(float minSimilarity = 0.7f, bool insertOnMiss = false, float minScore = -10.0f) {
        testing::writeCtcModels(folder.path());
        booster.emplace(CanaryKeywordBooster{
            CtcKeywordSpotter(CtcModels::loadDirect(folder.path(), CtcModelVariant::ctc110m), testing::ctcBlank),
            CtcTokenizer::load(folder.path()), minScore, minSimilarity, 0.97f, insertOnMiss, -10.0f});
    }
    CanaryKeywordBooster::Result boost(const std::string& transcript, std::vector<CustomVocabularyTerm> terms) const {
        CustomVocabularyContext vocabulary;
        vocabulary.terms = std::move(terms);
        return booster->boost(transcript, testing::bandAudio({{0.0f, 10}, {0.2f, 5}, {0.0f, 2}, {0.4f, 5}, {0.0f, 10}}),
                              vocabulary);
    }
    test_support::ml::TempDir folder;
    std::optional<CanaryKeywordBooster> booster;
};

// A term the audio says, whatever its text: it is spotted through these ids.
CustomVocabularyTerm heard(const char* text) {
    return CustomVocabularyTerm(text, std::nullopt, std::nullopt, std::nullopt, std::vector<std::int64_t>{1, 2});
}

TEST(CanaryKeywordBoosterTest, ReplacesTheClosestRun) {
    const BoosterFixture fixture;
    // No ids: the booster tokenizes the term itself.
    const auto result = fixture.boost("please call jon smith now", {CustomVocabularyTerm("John Smith")});
    EXPECT_EQ(result.text, "please call John Smith now");
    EXPECT_EQ(result.applied, Strings{"John Smith"});
    EXPECT_EQ(result.detected, Strings{"John Smith"});
}

TEST(CanaryKeywordBoosterTest, PresentOrTooCloseTermsAreLeft) {
    const BoosterFixture fixture;
    const auto inside = fixture.boost("we  start now", {heard("art")});
    EXPECT_EQ(inside.text, "we start now");  // rebuilt with single spaces once a term counts
    EXPECT_EQ(inside.detected, Strings{"art"});
    EXPECT_TRUE(inside.applied.empty());
    // 'Acme, Corp' normalises to the term exactly: at the upper bound, so not replaced.
    const auto close = fixture.boost("we use Acme, Corp tools", {heard("Acme Corp")});
    EXPECT_EQ(close.text, "we use Acme, Corp tools");
    EXPECT_TRUE(close.applied.empty());
}

TEST(CanaryKeywordBoosterTest, InsertsAMissedTermAtItsTime) {
    const BoosterFixture fixture(0.7f, true);
    const auto result = fixture.boost("we use Acme, Corp tools", {heard("Acme Corp")});
    EXPECT_EQ(result.applied, Strings{"Acme Corp"});
    // Heard from about 1.0 s of 3.2 s: before the third of five words.
    EXPECT_EQ(result.text, "we use Acme Corp Acme, Corp tools");
    EXPECT_EQ(fixture.boost("", {heard("Acme Corp")}).text, "");

    struct Case { double start, duration; std::size_t words, index; };
    const Case cases[] = {{2.5, 10, 10, 3}, {2.4, 10, 10, 2}, {11, 10, 10, 10}, {-1, 10, 10, 0}, {0.5, 0.001, 4, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(CanaryKeywordBooster::insertionIndex(c.start, c.duration, c.words), c.index) << c.start;
}

TEST(CanaryKeywordBoosterTest, CountingDetections) {
    const BoosterFixture strict(0.7f, false, 0.5f);  // no path scores this high
    const std::string transcript = "please  call jon smith now ";
    const auto none = strict.boost(transcript, {heard("John Smith")});
    EXPECT_EQ(none.text, transcript);
    EXPECT_TRUE(none.detected.empty() && none.applied.empty());

    const BoosterFixture fixture;
    // One key for both spellings; the two-word term is written before the one-word term.
    const auto shared = fixture.boost("please call jon smith now", {heard("Zoltar"), heard("zoltar")});
    EXPECT_EQ(shared.detected.size(), 1u);
    const auto ordered = fixture.boost("please call jon smith now",
                                       {CustomVocabularyTerm("Jon", std::nullopt, std::nullopt, std::nullopt,
                                                             std::vector<std::int64_t>{1}),
                                        heard("John Smith")});
    // Taken first, 'Jon' would have found itself present; taken second, it rewrites 'John'.
    EXPECT_EQ(ordered.applied, (Strings{"John Smith", "Jon"}));
    EXPECT_EQ(ordered.detected, (Strings{"John Smith", "Jon"}));
    EXPECT_EQ(ordered.text, "please call Jon Smith now");
}

}  // namespace
}  // namespace kestrune::asr
