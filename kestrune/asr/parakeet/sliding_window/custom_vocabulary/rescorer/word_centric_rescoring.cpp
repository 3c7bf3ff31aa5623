// The word-centric pass: each transcript word asks the candidate search which terms it may be.
#include <algorithm>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/rescorer/vocabulary_rescorer.hpp"

namespace kestrune::asr {

VocabularyRescorer::RescoreOutput VocabularyRescorer::rescoreWithConstrainedCTCWordCentric(
    const std::string& transcript, const std::vector<WordTiming>& wordTimings, const CtcKeywordSpotter::LogProbs& logProbs,
    double frameDuration, float cbw, double marginSeconds, float minSimilarity,
    CandidateEvidenceCollector* candidateEvidence) const {
    float searchFloor = minSimilarity;
    for (const auto& term : vocabulary_.terms) searchFloor = std::min(searchFloor, term.minSimilarity.value_or(minSimilarity));
    const auto collect = [&](const std::vector<std::string>& normalizedWords,
                             const std::set<std::string>& vocabularySet, std::vector<PendingReplacement>& pending) {
        for (std::size_t i = 0; i < wordTimings.size(); ++i) {
            if (normalizedWords[i].empty()) continue;
            std::vector<std::string> context;
            for (std::size_t j = i + 1; j < wordTimings.size() && j <= i + 3 && !normalizedWords[j].empty(); ++j)
                context.push_back(normalizedWords[j]);
            for (const auto& match : findCandidateTermsForWord(normalizedWords[i], context, minSimilarity, searchFloor)) {
                const auto& term = match.term;
                const auto* tokens = vocabulary_.spottingTokens(term);
                if (!tokens) continue;
                const auto span = static_cast<std::size_t>(match.spanLength);
                std::vector<std::int64_t> indices;
                std::vector<std::string> spanWords;
                std::string phrase, normalizedPhrase;
                for (std::size_t k = i; k < i + span; ++k) {
                    indices.push_back(static_cast<std::int64_t>(k));
                    spanWords.push_back(normalizedWords[k]);
                    phrase += (k == i ? "" : " ") + wordTimings[k].word;
                    normalizedPhrase += (k == i ? "" : " ") + normalizedWords[k];
                }
                if (normalizedPhrase == normalizeForSimilarity(term.text)) continue;
                if (vocabularySet.contains(normalizedPhrase)) {
                    const auto forms = buildNormalizedForms(term);
                    if (std::none_of(forms.begin(), forms.end(),
                                     [&](const NormalizedForm& f) { return f.normalized == normalizedPhrase; }))
                        continue;
                }
                float minimum = term.minSimilarity.value_or(minSimilarity);
                if (span >= 2) {
                    minimum = std::max(minimum, multiWordSpanFloor);
                    minimum = checkStopwordRules(normalizedWords[i], match.spanLength, spanWords, term.text, minimum)
                                  .adjustedMinSimilarity;
                } else {
                    minimum = checkLengthRatioRules(normalizedWords[i], term.text, match.similarity, minimum);
                    if (stopwords().contains(normalizedWords[i])) continue;
                }
                if (match.similarity < minimum) continue;
                weighCandidate(CandidateOrigin::wordCentric, phrase, term.text, std::nullopt, *tokens, match.similarity,
                               indices, wordTimings, logProbs, frameDuration, cbw, marginSeconds, pending,
                               candidateEvidence);
            }
        }
    };
    return rescorePass(transcript, wordTimings, logProbs, candidateEvidence, collect);
}

}  // namespace kestrune::asr
