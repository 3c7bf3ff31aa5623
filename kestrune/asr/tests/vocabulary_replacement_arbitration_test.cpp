#include <gtest/gtest.h>

#include <cmath>

#include "kestrune/asr/tests/rescorer_fixture.hpp"

namespace kestrune::asr {
namespace {

using Rescorer = VocabularyRescorer;
using Outcome = Rescorer::LegacyApplicationOutcome;
using Origin = Rescorer::CandidateOrigin;
using testing::RescorerFixture;
using Indices = std::vector<std::int64_t>;

Rescorer::PendingReplacement pending(std::int64_t id, float similarity, Indices span) {
    Rescorer::PendingReplacement p;
    p.candidateID = id;
    p.similarity = similarity;
    p.candidate.similarity = similarity;
    p.candidate.spanLength = static_cast<std::int64_t>(span.size());
    p.candidate.spanIndices = std::move(span);
    p.result.shouldReplace = true;
    return p;
}

std::vector<std::int64_t> acceptedIDs(const Rescorer::ReplacementArbitration& arbitration) {
    std::vector<std::int64_t> ids;
    for (const auto& a : arbitration.accepted) ids.push_back(*a.candidateID);
    return ids;
}

TEST(VocabularyReplacementArbitrationTest, QuantisedSimilarityThenShorterSpanThenSimilarity) {
    struct Case {
        const char* label;
        std::vector<Rescorer::PendingReplacement> pending;
        std::set<std::int64_t> occupied;
        std::vector<std::int64_t> accepted;
        std::set<std::int64_t> superseded;
    };
    const std::vector<Case> cases = {
        {"16 against 17", {pending(0, 0.82f, {1}), pending(1, 0.84f, {1})}, {}, {1}, {0}},
        {"one word beats two of about the same similarity", {pending(0, 0.82f, {1, 2}), pending(1, 0.80f, {1})}, {}, {1}, {0}},
        // 0.825 rounds up to 17 in 32-bit floats (16 in doubles), above the one word's 16.
        {"half away from zero", {pending(0, 0.80f, {1}), pending(1, 0.825f, {1, 2})}, {}, {1}, {0}},
        {"same key and span: exact similarity", {pending(0, 0.81f, {1}), pending(1, 0.83f, {1})}, {}, {1}, {0}},
        {"full tie keeps collection order", {pending(0, 0.9f, {1}), pending(1, 0.9f, {1})}, {}, {0}, {1}},
        {"disjoint spans both apply", {pending(0, 0.7f, {0}), pending(1, 0.9f, {2, 3})}, {}, {1, 0}, {}},
        {"occupied words lose", {pending(0, 0.9f, {1, 2}), pending(1, 0.6f, {3})}, {2}, {1}, {0}},
    };
    for (const auto& c : cases) {
        const auto arbitration = Rescorer::arbitratePendingReplacements(c.pending, c.occupied);
        EXPECT_EQ(acceptedIDs(arbitration), c.accepted) << c.label;
        EXPECT_EQ(arbitration.supersededCandidateIDs, c.superseded) << c.label;
    }
}

std::vector<Rescorer::WordTiming> wordTimings(const std::vector<std::tuple<const char*, double, double>>& words) {
    std::vector<Rescorer::WordTiming> out;
    std::int64_t token = 0;
    for (const auto& [word, start, end] : words) {
        out.push_back({word, start, end, IndexRange{token, token + 1}});
        ++token;
    }
    return out;
}

TEST(VocabularyReplacementArbitrationTest, WordsOverlappedByADetection) {
    RescorerFixture fixture({CustomVocabularyTerm("John Smith")});
    const auto words = wordTimings({{"a", 0.5, 0.9}, {"b", 1.1, 1.3}, {"c", 1.35, 1.8}});
    EXPECT_EQ(fixture.rescorer->wordIndices(words, 1.0, 1.4, 0.5), (Indices{1, 2}));
    EXPECT_EQ(fixture.rescorer->wordIndices(words, 0.9, 1.0, 0.5), (Indices{0}));  // touching counts
    EXPECT_EQ(fixture.rescorer->wordIndices(words, 1.4, 1.4, 0.5), Indices{});
    // Nothing overlapped: the nearest midpoint within the radius.
    const auto apart = wordTimings({{"a", 1.2, 1.4}, {"b", 3.0, 3.2}});
    EXPECT_EQ(fixture.rescorer->wordIndices(apart, 1.95, 2.05, 0.5), (Indices{}));   // 0.7 s from 1.3
    EXPECT_EQ(fixture.rescorer->wordIndices(wordTimings({{"a", 1.6, 1.8}}), 2.0, 2.1, 0.5), (Indices{0}));  // 0.35
    EXPECT_EQ(fixture.rescorer->wordIndices(wordTimings({{"a", 1.3, 1.5}, {"b", 2.7, 2.9}}), 2.0, 2.1, 0.5), Indices{})
        << "0.6 s away";
    EXPECT_EQ(fixture.rescorer->wordIndices(wordTimings({{"a", 1.65, 1.85}}), 2.0, 2.1, 0.5), (Indices{0})) << "0.3 s away";
    const auto tie = Rescorer::nearestWord(wordTimings({{"a", 0.0, 1.0}, {"b", 2.0, 3.0}}), 1.5);
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->index, 0);
}

TEST(VocabularyReplacementArbitrationTest, TokenRangesOfConsecutiveWords) {
    using Words = std::vector<Rescorer::WordTiming>;
    const Words adjoining = {{"a", 0, 1, IndexRange{0, 2}}, {"b", 1, 2, IndexRange{2, 3}}};
    const Words gap = {{"a", 0, 1, IndexRange{0, 2}}, {"b", 1, 2, IndexRange{3, 4}}};
    const Words missing = {{"a", 0, 1, IndexRange{0, 2}}, {"b", 1, 2, std::nullopt}};
    EXPECT_EQ(Rescorer::tokenRange({0, 1}, adjoining), (IndexRange{0, 3}));
    EXPECT_FALSE(Rescorer::tokenRange({0, 1}, gap));
    EXPECT_FALSE(Rescorer::tokenRange({0, 1}, missing));
    EXPECT_FALSE(Rescorer::tokenRange({}, adjoining));
    EXPECT_FALSE(Rescorer::tokenRange({1, 2}, adjoining));
}

Rescorer::CTCMatchCandidate spanCandidate(std::string phrase, Indices span) {
    Rescorer::CTCMatchCandidate c;
    c.originalPhrase = std::move(phrase);
    c.vocabTerm = "X";
    c.spanLength = static_cast<std::int64_t>(span.size());
    c.spanIndices = std::move(span);
    return c;
}

TEST(VocabularyReplacementArbitrationTest, EvidenceRecords) {
    Rescorer::CandidateEvidenceCollector collector;
    collector.baseText = "so, \"Jon Smith\" said";
    collector.baseWords = {"so,", "\"Jon", "Smith\"", "said"};
    collector.baseWordUTF8Ranges = Rescorer::alignBaseWordsToUTF8Ranges(collector.baseText, collector.baseWords);

    Rescorer::CTCMatchResult compared;
    compared.comparisonWasPerformed = true;
    compared.shouldReplace = false;
    compared.originalScore = -INFINITY;
    compared.rawVocabularyCTCScore = -1.0f;
    compared.effectiveBoost = 0.5f;
    compared.reason = "CTC-vs-CTC (multi-word): 'X'=-0.50 > 'Jon Smith'=-inf";
    EXPECT_FALSE(Rescorer::recordCandidateEvidence(spanCandidate("\"Jon Smith\"", {1, 2}), compared, nullptr));
    EXPECT_EQ(Rescorer::recordCandidateEvidence(spanCandidate("\"Jon Smith\"", {1, 2}), compared, &collector), 0);
    const auto& record = collector.candidates[0];
    EXPECT_EQ(record.wordRange, (IndexRange{1, 3}));
    ASSERT_TRUE(record.baseTextUTF8Range);
    EXPECT_EQ(*Rescorer::substring(collector.baseText, *record.baseTextUTF8Range), "Jon Smith");
    EXPECT_FALSE(record.rawOriginalCTCScore);
    EXPECT_EQ(record.legacyOutcome, Outcome::rejectedByComparison);
    EXPECT_EQ(record.reason, "CTC comparison rejected: one or more finite diagnostic scores were unavailable");

    // A phrase other than the aligned words, a gap in the span, and a comparison never made.
    Rescorer::CTCMatchResult unavailable;
    unavailable.reason = "No tokenizer available";
    EXPECT_EQ(Rescorer::recordCandidateEvidence(spanCandidate("said", {1, 2}), unavailable, &collector), 1);
    EXPECT_EQ(Rescorer::recordCandidateEvidence(spanCandidate("so said", {0, 3}), unavailable, &collector), 2);
    EXPECT_FALSE(collector.candidates[1].baseTextUTF8Range);
    EXPECT_EQ(collector.candidates[2].wordRange, (IndexRange{0, 0}));
    EXPECT_EQ(collector.candidates[1].legacyOutcome, Outcome::unavailableEvidence);
    EXPECT_FALSE(collector.candidates[1].comparisonPassed);
    EXPECT_EQ(collector.candidates[1].reason, "No tokenizer available");
}

TEST(VocabularyReplacementArbitrationTest, FinalisationAppliesTheWinnersAndReconcilesEvidence) {
    RescorerFixture fixture({CustomVocabularyTerm("John Smith")});
    std::vector<Rescorer::ModifiedWord> words = {{"a", 0, 1}, {"b", 1, 2}, {"c", 2, 3}, {"d", 3, 4}};
    Rescorer::CandidateEvidenceCollector collector;
    collector.candidates.resize(3);
    for (std::int64_t i = 0; i < 3; ++i) {
        collector.candidates[static_cast<std::size_t>(i)].candidateID = i;
        collector.candidates[static_cast<std::size_t>(i)].comparisonPassed = i < 2;
        collector.candidates[static_cast<std::size_t>(i)].legacyOutcome =
            i < 2 ? Outcome::applied : Outcome::rejectedByComparison;
    }
    auto winner = pending(0, 0.9f, {1, 2});
    winner.candidate.originalPhrase = "b c";
    winner.result.replacement = "X";
    winner.result.originalScore = -3.0f;
    winner.result.boostedVocabScore = -1.0f;
    winner.result.reason = "why";
    auto loser = pending(1, 0.7f, {2});
    std::set<std::int64_t> replaced;
    std::vector<Rescorer::RescoringResult> results;
    const auto output = fixture.rescorer->finalizeReplacements({loser, winner}, words, replaced, results, &collector);
    EXPECT_EQ(output.text, "a X d");
    EXPECT_TRUE(output.wasModified);
    ASSERT_EQ(output.replacements.size(), 1u);
    EXPECT_EQ(output.replacements[0],
              (Rescorer::RescoringResult{"b c", -3.0f, std::string("X"), -1.0f, true, "why"}));
    EXPECT_EQ(replaced, (std::set<std::int64_t>{1, 2}));
    EXPECT_EQ(collector.candidates[0].legacyOutcome, Outcome::applied);
    EXPECT_EQ(collector.candidates[1].legacyOutcome, Outcome::supersededByOverlap);
    EXPECT_EQ(collector.candidates[2].legacyOutcome, Outcome::rejectedByComparison);

    std::vector<Rescorer::ModifiedWord> untouched = {{"a", 0, 1}, {"", 1, 2}, {"b", 2, 3}};
    std::set<std::int64_t> none;
    std::vector<Rescorer::RescoringResult> noResults;
    const auto unchanged = fixture.rescorer->finalizeReplacements({}, untouched, none, noResults, nullptr);
    EXPECT_EQ(unchanged.text, "a b");
    EXPECT_FALSE(unchanged.wasModified);
}

}  // namespace
}  // namespace kestrune::asr
