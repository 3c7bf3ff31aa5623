// The acoustic verdict on one proposed replacement, and the text guards the passes apply first.
#include <cmath>
#include <limits>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/context_biasing_constants.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/rescorer/vocabulary_rescorer.hpp"
#include "kestrune/asr/shared/finite_scores.hpp"
#include "platform/base/number_description.hpp"
#include "platform/unicode/graphemes.hpp"

namespace kestrune::asr {
namespace {

// Frame numbers of a time, or absent when the time cannot name a frame.
std::optional<std::int64_t> frameOf(double seconds, double frameDuration) {
    const double frames = seconds / frameDuration;
    if (!std::isfinite(frames) || std::fabs(frames) >= 9.0e18) return std::nullopt;
    return static_cast<std::int64_t>(frames);
}

}  // namespace

const std::set<std::string>& VocabularyRescorer::stopwords() {
    static const std::set<std::string> words = {
        "a", "an", "the", "some", "any", "no", "every", "each", "all", "and", "or", "but", "so", "if", "then",
        "than", "as", "in", "on", "at", "to", "for", "of", "with", "by", "from", "up", "down", "out", "about",
        "into", "over", "after", "before", "between", "under", "is", "are", "was", "were", "be", "been", "being",
        "am", "have", "has", "had", "do", "does", "did", "will", "would", "can", "could", "go", "goes", "went",
        "come", "comes", "came", "get", "got", "take", "took", "make", "made", "say", "said", "see", "saw",
        "know", "knew", "think", "thought", "i", "you", "he", "she", "it", "we", "they", "me", "him", "her",
        "us", "them", "my", "your", "his", "its", "our", "their", "this", "that", "these", "those", "who",
        "what", "which", "where", "when", "how", "why", "just", "also", "only", "even", "still", "now", "here",
        "there", "very", "well", "back", "way", "own", "new", "old", "good", "great", "first", "last"};
    return words;
}

const std::set<std::string>& VocabularyRescorer::multiWordStopwords() {
    static const std::set<std::string> words = {
        "a", "an", "the", "some", "any", "no", "every", "each", "all", "and", "or", "but", "so", "if",
        "then", "than", "as", "in", "on", "at", "to", "for", "of", "with", "by", "from", "up", "down",
        "out", "about", "into", "over", "after", "before", "between", "under", "is", "are", "was", "were",
        "be", "been", "being", "am", "have", "has", "had", "do", "does", "did", "will", "would", "can",
        "could", "i", "you", "he", "she", "it", "we", "they", "me", "him", "her", "us", "them", "my",
        "your", "his", "its", "our", "their", "this", "that", "these", "those", "who", "what", "which",
        "where", "when", "how", "why"};
    return words;
}

VocabularyRescorer::StopwordDecision VocabularyRescorer::checkStopwordRules(const std::string& normalizedWord,
                                                                            std::int64_t spanLength,
                                                                            const std::vector<std::string>& spanWords,
                                                                            const std::string& /*vocabTerm*/,
                                                                            float currentSimilarity) const {
    if (spanLength <= 1) return {stopwords().contains(normalizedWord), currentSimilarity};
    for (const auto& word : spanWords)
        if (multiWordStopwords().contains(word))
            return {false, std::max(currentSimilarity, ContextBiasingConstants::stopwordSpanSimilarity)};
    return {false, currentSimilarity};
}

float VocabularyRescorer::checkLengthRatioRules(const std::string& normalizedWord, const std::string& vocabTerm,
                                                float /*currentSimilarity*/, float minSimilarity) const {
    const auto wordLength = platform::unicode::graphemeCount(normalizedWord);
    const float ratio = static_cast<float>(wordLength) / static_cast<float>(platform::unicode::graphemeCount(vocabTerm));
    if (ratio < ContextBiasingConstants::lengthRatioThreshold &&
        static_cast<std::int64_t>(wordLength) <= ContextBiasingConstants::shortWordMaxLength)
        return std::max(minSimilarity, ContextBiasingConstants::shortWordSimilarity);
    return minSimilarity;
}

std::string VocabularyRescorer::nonNumericComparisonReason(const std::string& legacyReason,
                                                           bool comparisonWasPerformed, bool comparisonPassed) {
    if (legacyReason.find(" > ") == std::string::npos && legacyReason.find(" <= ") == std::string::npos)
        return legacyReason;
    if (!comparisonWasPerformed) return "CTC comparison unavailable: required finite score evidence was missing";
    return comparisonPassed ? "CTC comparison passed: one or more finite diagnostic scores were unavailable"
                            : "CTC comparison rejected: one or more finite diagnostic scores were unavailable";
}

VocabularyRescorer::CTCMatchResult VocabularyRescorer::evaluateCTCMatch(const CTCMatchCandidate& candidate,
                                                                        const CtcKeywordSpotter::LogProbs& logProbs,
                                                                        double frameDuration, float cbw,
                                                                        double marginSeconds) const {
    auto notCompared = [&](float termScore, std::string reason) {
        CTCMatchResult result;
        result.originalScore = negativeInfinity;
        result.boostedVocabScore = termScore;
        result.rawVocabularyCTCScore = finiteOrNone(termScore);
        result.replacement = candidate.vocabTerm;
        result.reason = std::move(reason);
        return result;
    };

    // A zero or non-finite frame duration or span time names no window: nothing to compare.
    const auto marginFrames = frameOf(marginSeconds, frameDuration);
    const auto startFrame = frameOf(candidate.spanStartTime, frameDuration);
    const auto endFrame = frameOf(candidate.spanEndTime, frameDuration);
    if (!(frameDuration > 0) || !marginFrames || !startFrame || !endFrame)
        return notCompared(negativeInfinity, "Invalid frame timing");
    const std::int64_t windowStart = std::max<std::int64_t>(0, *startFrame - *marginFrames);
    const std::int64_t windowEnd = std::min(*endFrame + *marginFrames, static_cast<std::int64_t>(logProbs.size()));
    auto score = [&](const std::vector<std::int64_t>& tokens) {
        return spotter_.ctcWordSpotConstrained(logProbs, tokens, windowStart, windowEnd).score;
    };

    float termScore = score(candidate.vocabTokens);
    if (!ctcTokenizer_) return notCompared(termScore, "No tokenizer available");
    std::size_t tokenCount = candidate.vocabTokens.size();
    const auto plain = ctcTokenizer_->encodeWithoutBoundary(candidate.vocabTerm);
    if (!plain.empty() && plain != candidate.vocabTokens) {
        const float plainScore = score(plain);
        if (plainScore > termScore) {
            termScore = plainScore;
            tokenCount = plain.size();
        }
    }
    const auto originalTokens = ctcTokenizer_->encode(candidate.originalPhrase);
    if (originalTokens.empty()) return notCompared(termScore, "Empty tokens for original phrase");

    CTCMatchResult result;
    result.comparisonWasPerformed = true;
    result.originalScore = score(originalTokens);
    const float boost = config_.adaptiveCbw(cbw, static_cast<std::int64_t>(tokenCount));
    result.boostedVocabScore = termScore + boost;
    result.shouldReplace = result.originalScore < result.boostedVocabScore;
    result.rawVocabularyCTCScore = finiteOrNone(termScore);
    result.rawOriginalCTCScore = finiteOrNone(result.originalScore);
    result.effectiveBoost = finiteOrNone(boost);

    // A multi-word span takes the capitalisation of its first word.
    std::string_view firstWord = candidate.originalPhrase;
    if (const auto begin = firstWord.find_first_not_of(' '); begin != std::string_view::npos) {
        firstWord.remove_prefix(begin);
        firstWord = firstWord.substr(0, firstWord.find(' '));
    }
    result.replacement = preserveCapitalization(firstWord, candidate.vocabTerm);
    result.reason = std::string(candidate.spanLength >= 2 ? "CTC-vs-CTC (multi-word)" : "CTC-vs-CTC") + ": '" +
                    candidate.vocabTerm + "'=" + platform::fixedText(result.boostedVocabScore, 2) +
                    (result.shouldReplace ? " > '" : " <= '") + candidate.originalPhrase +
                    "'=" + platform::fixedText(result.originalScore, 2);
    return result;
}

}  // namespace kestrune::asr
