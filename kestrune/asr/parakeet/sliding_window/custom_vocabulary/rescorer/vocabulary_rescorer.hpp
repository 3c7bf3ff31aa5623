// The records of the vocabulary rescorer (its tuning, the replacements and candidates its passes
// report, the word timings they work on) and the text operations all its passes share:
// similarity normalisation and measure, normalised forms of terms, capitalisation transfer, and
// the placement of transcript words in the transcript's UTF-8 text.
//
//   auto words = VocabularyRescorer::buildWordTimings(result.tokenTimings.value());
//   float similarity = VocabularyRescorer::stringSimilarity("cat", "cut");  // 1 - 1/3
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/asr/parakeet/asr_result.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/bk_tree/bk_tree.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/custom_vocabulary_context.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_keyword_spotter.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_tokenizer.hpp"
#include "kestrune/shared/app_logger.hpp"

namespace kestrune::asr {

// A half-open range of indices or byte offsets.
struct IndexRange {
    std::int64_t lowerBound = 0;
    std::int64_t upperBound = 0;
    bool operator==(const IndexRange&) const = default;
};

class VocabularyRescorer {
public:
    struct Config {
        bool useAdaptiveThresholds = true;
        std::int64_t referenceTokenCount = 3;
        std::int64_t shortTermCbwTaperPivot = 1;
        float shortTermCbwTaperExponent = 2.0f;
        float spotterRescueMinSimilarity = 0.0f;
        float spotterRescueMultiWordMinSimilarity = 0.0f;
        bool spotterRescueEnabled = true;

        // The context-biasing defaults with their environment overrides, read once.
        static const Config& defaultConfig();
        // The weight for a term of `tokenCount` CTC tokens: tapered below the pivot, grown
        // logarithmically above the reference count.
        float adaptiveCbw(float baseCbw, std::int64_t tokenCount) const;
        bool operator==(const Config&) const = default;
    };

    struct RescoringResult {
        std::string originalWord;
        float originalScore = 0;
        std::optional<std::string> replacementWord;
        std::optional<float> replacementScore;
        bool shouldReplace = false;
        std::string reason;
        bool operator==(const RescoringResult&) const = default;
    };

    struct RescoreOutput {
        std::string text;
        std::vector<RescoringResult> replacements;
        bool wasModified = false;
        std::vector<std::string> detectedTerms;
        bool operator==(const RescoreOutput&) const = default;
    };

    struct WordTiming {
        std::string word;
        double startTime = 0;
        double endTime = 0;
        std::optional<IndexRange> tokenRange;  // absent when a skipped token lies inside the word
        bool operator==(const WordTiming&) const = default;
    };

    enum class CandidateOrigin { wordCentric, termCentricSingleWord, termCentricMultiWord, spotterRescue };
    enum class LegacyApplicationOutcome { applied, rejectedByComparison, unavailableEvidence, supersededByOverlap };
    static std::string_view rawValue(CandidateOrigin origin);
    static std::string_view rawValue(LegacyApplicationOutcome outcome);
    static std::optional<CandidateOrigin> candidateOrigin(std::string_view rawValue);
    static std::optional<LegacyApplicationOutcome> legacyApplicationOutcome(std::string_view rawValue);

    struct CandidateEvidence {
        std::int64_t candidateID = 0;
        CandidateOrigin origin = CandidateOrigin::wordCentric;
        std::string basePhrase;
        std::string canonicalTerm;
        std::optional<std::string> matchedAlias;
        float similarity = 0;
        std::optional<float> rawVocabularyCTCScore;
        std::optional<float> rawOriginalCTCScore;
        std::optional<float> effectiveBoost;
        IndexRange wordRange;
        std::optional<IndexRange> tokenRange;
        std::optional<IndexRange> baseTextUTF8Range;
        std::optional<double> startTime;
        std::optional<double> endTime;
        bool comparisonPassed = false;
        LegacyApplicationOutcome legacyOutcome = LegacyApplicationOutcome::applied;
        std::string reason;
        bool operator==(const CandidateEvidence&) const = default;
    };

    struct CandidateEvidenceOutput {
        std::string baseText;
        std::vector<std::string> baseWords;
        std::vector<CandidateEvidence> candidates;
        bool operator==(const CandidateEvidenceOutput&) const = default;
    };

    struct NormalizedForm {
        std::string normalized;  // never empty
        std::int64_t wordCount = 0;
        std::optional<std::string> matchedAlias;  // the alias as written, absent for the term's text
        auto operator<=>(const NormalizedForm&) const = default;
    };

    struct CandidateMatch {
        CustomVocabularyTerm term;
        float similarity = 0;
        std::int64_t spanLength = 1;  // transcript words, from the given one, the term would replace
    };

    struct CTCMatchCandidate {
        CandidateOrigin origin = CandidateOrigin::wordCentric;
        std::string originalPhrase;
        std::string vocabTerm;  // the canonical text, never an alias
        std::optional<std::string> matchedAlias;
        std::vector<std::int64_t> vocabTokens;
        float similarity = 0;
        std::int64_t spanLength = 1;
        std::vector<std::int64_t> spanIndices;
        std::optional<IndexRange> tokenRange;
        double spanStartTime = 0;
        double spanEndTime = 0;
    };

    struct CTCMatchResult {
        bool shouldReplace = false;
        bool comparisonWasPerformed = false;
        float originalScore = 0;      // -inf when the transcribed words were not scored
        float boostedVocabScore = 0;  // the bare term score when no comparison was made
        std::optional<float> rawVocabularyCTCScore;
        std::optional<float> rawOriginalCTCScore;
        std::optional<float> effectiveBoost;
        std::string replacement;
        std::string reason;
    };

    // Every span of two or more words needs at least this similarity.
    static constexpr float multiWordSpanFloor = 0.55f;

    struct StopwordDecision {
        bool shouldSkip = false;
        float adjustedMinSimilarity = 0;
    };

    struct PendingReplacement {
        std::optional<std::int64_t> candidateID;  // absent when no evidence is collected
        CTCMatchCandidate candidate;
        CTCMatchResult result;
        float similarity = 0;  // the arbitration key
    };

    struct ReplacementArbitration {
        std::vector<PendingReplacement> accepted;  // in arbitration order
        std::set<std::int64_t> supersededCandidateIDs;
    };

    // What a caller that wants the evidence trail passes to a pass.
    struct CandidateEvidenceCollector {
        std::string baseText;
        std::vector<std::string> baseWords;
        std::vector<std::optional<IndexRange>> baseWordUTF8Ranges;
        std::vector<CandidateEvidence> candidates;  // a record's id is its position
    };

    struct ModifiedWord {
        std::string word;
        double startTime = 0;
        double endTime = 0;
    };

    struct NearestWord {
        std::int64_t index = 0;
        double delta = 0;  // seconds between the time and the word's midpoint
    };

    // The only way to build a rescorer: the CTC tokenizer comes from `ctcModelDirectory`, or from
    // the 110M model set's folder; its errors pass on.
    static VocabularyRescorer create(CtcKeywordSpotter spotter, CustomVocabularyContext vocabulary, Config config,
                                     const std::optional<std::filesystem::path>& ctcModelDirectory);

    const CtcKeywordSpotter& spotter() const { return spotter_; }
    const CustomVocabularyContext& vocabulary() const { return vocabulary_; }
    const std::shared_ptr<const CtcTokenizer>& ctcTokenizer() const { return ctcTokenizer_; }
    bool debugMode() const { return debugMode_; }
    bool useBKTree() const { return useBKTree_; }
    const std::optional<BKTree>& bkTree() const { return bkTree_; }
    std::int64_t bkTreeMaxDistance() const { return bkTreeMaxDistance_; }
    const Config& config() const { return config_; }

    // The normalised forms of one of this vocabulary's terms, and of every term and alias.
    std::vector<NormalizedForm> buildNormalizedForms(const CustomVocabularyTerm& term) const {
        return buildNormalizedForms(term, vocabulary_);
    }
    std::set<std::string> buildVocabularyNormalizedSet() const { return buildVocabularyNormalizedSet(vocabulary_); }

    // Words from token timings: "▁" or a space starts a word, "<blank>", "<pad>" and empty
    // tokens are skipped (and break the word's token range).
    static std::vector<WordTiming> buildWordTimings(const std::vector<TokenTiming>& tokenTimings);

    // Lower-cased letters, marks, numbers, "'" and "-", words split by single spaces.
    static std::string normalizeForSimilarity(std::string_view text);
    // 1 - edit distance / longer length over lower-cased characters; 1 for two empty texts.
    static float stringSimilarity(std::string_view a, std::string_view b);
    // The term's form, then each alias's, without empty or repeated normalised texts.
    static std::vector<NormalizedForm> normalizedForms(const std::string& canonicalTerm,
                                                       const std::vector<std::string>& aliases);
    // The forms of a term with the aliases of every term that differs from it only in case.
    static std::vector<NormalizedForm> buildNormalizedForms(const CustomVocabularyTerm& term,
                                                            const CustomVocabularyContext& vocabulary);
    // Every term's and alias's normalised text.
    static std::set<std::string> buildVocabularyNormalizedSet(const CustomVocabularyContext& vocabulary);
    // The replacement with the replaced word's leading capital, nothing else changed.
    static std::string preserveCapitalization(std::string_view original, std::string_view replacement);
    // Absent unless both bounds lie within the text on character boundaries.
    static std::optional<std::string> substring(std::string_view text, IndexRange utf8Range);
    // The byte range of each word in the text without quotation marks and sentence punctuation
    // around it; every entry absent unless the words can be placed in exactly one way.
    static std::vector<std::optional<IndexRange>> alignBaseWordsToUTF8Ranges(std::string_view baseText,
                                                                             const std::vector<std::string>& baseWords);
    // The lexical part of text[start, end), or absent.
    static std::optional<IndexRange> lexicalUTF8Range(IndexRange range, std::string_view text);

    // The first run of consecutive words the span overlaps (touching counts), else the word whose
    // midpoint lies within `fallbackRadius` of the span's.
    std::vector<std::int64_t> wordIndices(const std::vector<WordTiming>& wordTimings, double start, double end,
                                          double fallbackRadius) const;
    static std::optional<NearestWord> nearestWord(const std::vector<WordTiming>& wordTimings, double center);
    // The transducer tokens of consecutive words, absent unless their ranges adjoin.
    static std::optional<IndexRange> tokenRange(const std::vector<std::int64_t>& indices,
                                                const std::vector<WordTiming>& wordTimings);
    static std::optional<std::int64_t> recordCandidateEvidence(const CTCMatchCandidate& candidate,
                                                               const CTCMatchResult& result,
                                                               CandidateEvidenceCollector* candidateEvidence);
    // Weighs the term over the consecutive words at `indices` against the audio, records the
    // candidate, and queues it when the audio supports the term.
    void weighCandidate(CandidateOrigin origin, std::string phrase, const std::string& vocabTerm,
                        std::optional<std::string> alias, const std::vector<std::int64_t>& tokens, float similarity,
                        std::vector<std::int64_t> indices, const std::vector<WordTiming>& wordTimings,
                        const CtcKeywordSpotter::LogProbs& logProbs, double frameDuration, float cbw,
                        double marginSeconds, std::vector<PendingReplacement>& pendingReplacements,
                        CandidateEvidenceCollector* candidateEvidence) const;
    // Non-overlapping replacements, by quantised similarity, then shorter span, then similarity.
    static ReplacementArbitration arbitratePendingReplacements(const std::vector<PendingReplacement>& pending,
                                                               const std::set<std::int64_t>& occupiedIndices);
    RescoreOutput finalizeReplacements(const std::vector<PendingReplacement>& pendingReplacements,
                                       std::vector<ModifiedWord>& modifiedWords, std::set<std::int64_t>& replacedIndices,
                                       std::vector<RescoringResult>& replacements,
                                       CandidateEvidenceCollector* candidateEvidence) const;
    // What every pass shares: it collects its candidates from the normalised words (and the
    // normalised vocabulary), then they are arbitrated and applied to the transcript's words.
    using CollectCandidates = std::function<void(const std::vector<std::string>& normalizedWords,
                                                 const std::set<std::string>& vocabularyNormalizedSet,
                                                 std::vector<PendingReplacement>& pendingReplacements)>;
    RescoreOutput rescorePass(const std::string& transcript, const std::vector<WordTiming>& wordTimings,
                              const CtcKeywordSpotter::LogProbs& logProbs, CandidateEvidenceCollector* candidateEvidence,
                              const CollectCandidates& collect) const;
    // The words a pass rewrites (copies of the timings), and their normalised texts.
    static std::vector<ModifiedWord> modifiedWordsOf(const std::vector<WordTiming>& wordTimings);
    static std::vector<std::string> normalizedWordsOf(const std::vector<WordTiming>& wordTimings);
    static void reconcileLegacyOutcomes(std::vector<CandidateEvidence>& candidates,
                                        const std::set<std::int64_t>& appliedCandidateIDs);
    // Candidates where the keyword spotter heard a term the transcript does not spell.
    void collectSpotterAnchoredCandidates(const std::vector<WordTiming>& wordTimings,
                                          const CtcKeywordSpotter::LogProbs& logProbs, double frameDuration, float cbw,
                                          double marginSeconds, const std::set<std::string>& vocabularyNormalizedSet,
                                          std::vector<PendingReplacement>& pendingReplacements,
                                          CandidateEvidenceCollector* candidateEvidence) const;

    // One pass over a recognizer's transcript (word-centric with the BK-tree switch, else
    // term-centric): the rescored text, or the evidence of every candidate it evaluated.
    RescoreOutput ctcTokenRescore(const std::string& transcript, const std::vector<TokenTiming>& tokenTimings,
                                  const CtcKeywordSpotter::LogProbs& logProbs, double frameDuration, float cbw,
                                  double marginSeconds, float minSimilarity) const;
    CandidateEvidenceOutput ctcTokenEvaluateCandidates(const std::string& transcript,
                                                       const std::vector<TokenTiming>& tokenTimings,
                                                       const CtcKeywordSpotter::LogProbs& logProbs, double frameDuration,
                                                       float cbw, double marginSeconds, float minSimilarity) const;

    // The passes: each collects replacements the audio supports, then arbitrates and applies them.
    // Word by word, through the candidate search.
    RescoreOutput rescoreWithConstrainedCTCWordCentric(const std::string& transcript,
                                                       const std::vector<WordTiming>& wordTimings,
                                                       const CtcKeywordSpotter::LogProbs& logProbs, double frameDuration,
                                                       float cbw, double marginSeconds, float minSimilarity,
                                                       CandidateEvidenceCollector* candidateEvidence) const;
    // Term by term over the whole transcript, with the spotter's rescue for small vocabularies.
    RescoreOutput rescoreWithConstrainedCTCTermCentric(const std::string& transcript,
                                                       const std::vector<WordTiming>& wordTimings,
                                                       const CtcKeywordSpotter::LogProbs& logProbs, double frameDuration,
                                                       float cbw, double marginSeconds, float minSimilarity,
                                                       CandidateEvidenceCollector* candidateEvidence) const;

    // A rescorer that searches candidates in a BK-tree of its vocabulary instead of scanning it.
    VocabularyRescorer withBKTree(std::int64_t maxDistance) &&;
    // The same rescorer with another CTC tokenizer, or with none (then nothing is compared).
    VocabularyRescorer withCtcTokenizer(std::shared_ptr<const CtcTokenizer> tokenizer) &&;

    // Terms the normalised word (alone, run together with the next one or two words, or as the
    // start of a phrase of up to four words) may be a misrecognition of; best first.
    std::vector<CandidateMatch> findCandidateTermsForWord(const std::string& normalizedWord,
                                                          const std::vector<std::string>& adjacentNormalized,
                                                          float minSimilarity, std::optional<float> searchFloor) const;

    // Whether the audio supports the term over the transcribed words of the candidate's span.
    CTCMatchResult evaluateCTCMatch(const CTCMatchCandidate& candidate, const CtcKeywordSpotter::LogProbs& logProbs,
                                    double frameDuration, float cbw, double marginSeconds) const;

    static const std::set<std::string>& stopwords();
    static const std::set<std::string>& multiWordStopwords();
    StopwordDecision checkStopwordRules(const std::string& normalizedWord, std::int64_t spanLength,
                                        const std::vector<std::string>& spanWords, const std::string& vocabTerm,
                                        float currentSimilarity) const;
    // The minimum similarity for a single word: raised for a short word much shorter than the term.
    float checkLengthRatioRules(const std::string& normalizedWord, const std::string& vocabTerm,
                                float currentSimilarity, float minSimilarity) const;
    // The reason to record when a comparison's quoted scores are not all finite.
    static std::string nonNumericComparisonReason(const std::string& legacyReason, bool comparisonWasPerformed,
                                                  bool comparisonPassed);

private:
    VocabularyRescorer(CtcKeywordSpotter spotter, CustomVocabularyContext vocabulary, Config config,
                       std::shared_ptr<const CtcTokenizer> ctcTokenizer)
        : spotter_(std::move(spotter)),
          vocabulary_(std::move(vocabulary)),
          ctcTokenizer_(std::move(ctcTokenizer)),
          config_(config) {}

    AppLogger logger_{"VocabularyRescorer"};
    CtcKeywordSpotter spotter_;
    CustomVocabularyContext vocabulary_;
    std::shared_ptr<const CtcTokenizer> ctcTokenizer_;
    bool debugMode_ = false;
    bool useBKTree_ = false;
    std::optional<BKTree> bkTree_;
    std::int64_t bkTreeMaxDistance_ = 3;
    Config config_;
};

}  // namespace kestrune::asr
