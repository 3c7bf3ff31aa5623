#include <gtest/gtest.h>

#include <cmath>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/rescorer/vocabulary_rescorer.hpp"
#include "kestrune/asr/shared/encoder_frames.hpp"
#include "kestrune/asr/tests/rescorer_fixture.hpp"

namespace kestrune::asr {
namespace {

using Rescorer = VocabularyRescorer;
using Candidate = Rescorer::CTCMatchCandidate;
using testing::RescorerFixture;


// Frames whose best class is spelled out, one class per frame; every other class is unlikely.
CtcKeywordSpotter::LogProbs framesPeakingAt(const std::vector<std::int64_t>& classes) {
    CtcKeywordSpotter::LogProbs logProbs;
    for (const auto best : classes) {
        std::vector<float> frame(testing::ctcClasses, std::log(0.02f));
        frame[static_cast<std::size_t>(best)] = std::log(0.9f);
        logProbs.push_back(frame);
    }
    return logProbs;
}

// Ten blank frames, five of "▁john", five of "▁smith", ten blank.
CtcKeywordSpotter::LogProbs johnSmithLogProbs() {
    std::vector<std::int64_t> classes(30, testing::ctcBlank);
    for (int t = 10; t < 15; ++t) classes[t] = 1;
    for (int t = 15; t < 20; ++t) classes[t] = 2;
    return framesPeakingAt(classes);
}

Candidate candidate(std::string phrase, std::string term, std::int64_t span, double start, double end) {
    Candidate c;
    c.origin = Rescorer::CandidateOrigin::termCentricMultiWord;
    c.originalPhrase = std::move(phrase);
    c.vocabTerm = std::move(term);
    c.vocabTokens = {1, 2};
    c.similarity = 0.9f;
    c.spanLength = span;
    c.spanIndices = span == 2 ? std::vector<std::int64_t>{2, 3} : std::vector<std::int64_t>{2};
    c.spanStartTime = start;
    c.spanEndTime = end;
    return c;
}

// The comparison of a two-word span for the vocabulary of "John Smith" alone, over its audio.
Rescorer::CTCMatchResult matchJohnSmith(const std::string& phrase, double start, double end, float cbw = 3.0f,
                                        double frameDuration = encoderFrameSeconds) {
    RescorerFixture fixture({CustomVocabularyTerm("John Smith")});
    return fixture.rescorer->evaluateCTCMatch(candidate(phrase, "John Smith", 2, start, end), johnSmithLogProbs(),
                                              frameDuration, cbw, 0.5);
}

TEST(VocabularyMatchEvaluationTest, AudioThatSaysTheTermReplacesTheWords) {
    const auto result = matchJohnSmith("jon smith", 0.8, 1.6);
    EXPECT_TRUE(result.comparisonWasPerformed);
    EXPECT_TRUE(result.shouldReplace) << result.reason;
    EXPECT_EQ(result.replacement, "John Smith");
    EXPECT_TRUE(result.reason.starts_with("CTC-vs-CTC (multi-word): 'John Smith'=")) << result.reason;
    EXPECT_NE(result.reason.find(" > 'jon smith'="), std::string::npos) << result.reason;
    ASSERT_TRUE(result.rawVocabularyCTCScore && result.effectiveBoost);
    EXPECT_FLOAT_EQ(result.boostedVocabScore, *result.rawVocabularyCTCScore + *result.effectiveBoost);
    EXPECT_LT(result.originalScore, result.boostedVocabScore);
}

TEST(VocabularyMatchEvaluationTest, EqualScoresKeepTheTranscribedWords) {
    // The words encode to the term's own tokens and no weight is added: a tie.
    const auto result = matchJohnSmith("john smith", 0.8, 1.6, 0.0f);
    EXPECT_TRUE(result.comparisonWasPerformed);
    EXPECT_FALSE(result.shouldReplace);
    EXPECT_EQ(result.originalScore, result.boostedVocabScore);
    EXPECT_NE(result.reason.find(" <= 'john smith'="), std::string::npos) << result.reason;
}

TEST(VocabularyMatchEvaluationTest, SingleWordReasonAndCapitalisationOfTheFirstWord) {
    RescorerFixture fixture({CustomVocabularyTerm("john")});
    auto c = candidate("Jon", "john", 1, 0.8, 1.2);
    c.vocabTokens = {1};
    const auto result = fixture.rescorer->evaluateCTCMatch(c, johnSmithLogProbs(), encoderFrameSeconds, 3.0f, 0.5);
    EXPECT_TRUE(result.reason.starts_with("CTC-vs-CTC: 'john'=")) << result.reason;
    EXPECT_EQ(result.replacement, "John");
}

TEST(VocabularyMatchEvaluationTest, WithoutTokenizerNothingIsCompared) {
    RescorerFixture fixture({CustomVocabularyTerm("John Smith")});
    const auto rescorer = std::move(*fixture.rescorer).withCtcTokenizer(nullptr);
    const auto result =
        rescorer.evaluateCTCMatch(candidate("jon smith", "John Smith", 2, 0.8, 1.6), johnSmithLogProbs(), encoderFrameSeconds, 3.0f, 0.5);
    EXPECT_FALSE(result.comparisonWasPerformed);
    EXPECT_FALSE(result.shouldReplace);
    EXPECT_EQ(result.reason, "No tokenizer available");
    EXPECT_EQ(result.originalScore, -INFINITY);
    ASSERT_TRUE(result.rawVocabularyCTCScore);
    EXPECT_EQ(result.boostedVocabScore, *result.rawVocabularyCTCScore);  // no weight added
    EXPECT_FALSE(result.effectiveBoost);
    EXPECT_EQ(result.replacement, "John Smith");
}

TEST(VocabularyMatchEvaluationTest, EmptyWindowGivesAPerformedComparisonWithoutFiniteScores) {
    // The span lies past the last frame, so the window is empty.
    const auto result = matchJohnSmith("jon smith", 9.0, 9.5);
    EXPECT_TRUE(result.comparisonWasPerformed);
    EXPECT_FALSE(result.shouldReplace);
    EXPECT_FALSE(result.rawVocabularyCTCScore || result.rawOriginalCTCScore);
    EXPECT_EQ(Rescorer::nonNumericComparisonReason(result.reason, true, result.shouldReplace),
              "CTC comparison rejected: one or more finite diagnostic scores were unavailable");
}

TEST(VocabularyMatchEvaluationTest, TimesThatNameNoFrameAreNotCompared) {
    for (const auto& [duration, start] : {std::pair{0.0, 0.8}, {-0.08, 0.8}, {encoderFrameSeconds, double(NAN)}, {encoderFrameSeconds, INFINITY}}) {
        const auto result = matchJohnSmith("jon smith", start, 1.6, 3.0f, duration);
        EXPECT_FALSE(result.comparisonWasPerformed) << duration << " " << start;
        EXPECT_FALSE(result.shouldReplace) << duration << " " << start;
    }
}

TEST(VocabularyMatchEvaluationTest, ReasonRewordingForMissingScores) {
    struct Case { const char* reason; bool performed; bool passed; const char* expected; };
    const Case cases[] = {
        {"CTC-vs-CTC: 'a'=-inf <= 'b'=-inf", false, false, "CTC comparison unavailable: required finite score evidence was missing"},
        {"CTC-vs-CTC: 'a'=-1.00 > 'b'=-inf", true, true, "CTC comparison passed: one or more finite diagnostic scores were unavailable"},
        {"CTC-vs-CTC: 'a'=-inf <= 'b'=-1.00", true, false, "CTC comparison rejected: one or more finite diagnostic scores were unavailable"},
        {"No tokenizer available", false, false, "No tokenizer available"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rescorer::nonNumericComparisonReason(c.reason, c.performed, c.passed), c.expected) << c.reason;
}

TEST(VocabularyMatchEvaluationTest, LengthRatioRule) {
    RescorerFixture fixture({CustomVocabularyTerm("John Smith")});
    struct Case { const char* word; const char* term; float minimum; float expected; };
    const Case cases[] = {
        {"abcd", "abcdef", 0.6f, 0.8f},   // ratio 0.67, short word
        {"abcde", "abcdefgh", 0.6f, 0.6f}, // five characters: not short
        {"abc", "abcd", 0.6f, 0.6f},      // ratio exactly 0.75
        {"abcd", "abcdef", 0.9f, 0.9f},
        {"abcd", "", 0.6f, 0.6f},         // empty term: no ratio below the threshold
        {"éé", "éééééé", 0.6f, 0.8f},    // characters, not bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixture.rescorer->checkLengthRatioRules(c.word, c.term, 0.5f, c.minimum), c.expected) << c.word << " " << c.term;
}

TEST(VocabularyMatchEvaluationTest, StopwordRules) {
    RescorerFixture fixture({CustomVocabularyTerm("John Smith")});
    const auto& r = *fixture.rescorer;
    EXPECT_EQ(Rescorer::stopwords().size(), 122u);
    EXPECT_EQ(Rescorer::multiWordStopwords().size(), 83u);
    EXPECT_TRUE(r.checkStopwordRules("of", 1, {"of"}, "Oslo", 0.6f).shouldSkip);
    EXPECT_FALSE(r.checkStopwordRules("oslo", 1, {"oslo"}, "Oslo", 0.6f).shouldSkip);
    const auto bank = r.checkStopwordRules("bank", 3, {"bank", "of", "america"}, "Bank of America", 0.6f);
    EXPECT_FALSE(bank.shouldSkip);
    EXPECT_EQ(bank.adjustedMinSimilarity, 0.85f);
    EXPECT_EQ(r.checkStopwordRules("bank", 3, {"bank", "of", "america"}, "x", 0.9f).adjustedMinSimilarity, 0.9f);
    EXPECT_EQ(r.checkStopwordRules("go", 2, {"go", "home"}, "Gohome", 0.6f).adjustedMinSimilarity, 0.6f);
}

}  // namespace
}  // namespace kestrune::asr
