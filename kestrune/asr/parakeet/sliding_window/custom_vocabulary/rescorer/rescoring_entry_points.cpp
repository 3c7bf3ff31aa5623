// The rescorer's public entry points: token timings in, one pass run over their words.
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/rescorer/vocabulary_rescorer.hpp"

namespace kestrune::asr {

VocabularyRescorer::RescoreOutput VocabularyRescorer::ctcTokenRescore(const std::string& transcript,
                                                                      const std::vector<TokenTiming>& tokenTimings,
                                                                      const CtcKeywordSpotter::LogProbs& logProbs,
                                                                      double frameDuration, float cbw,
                                                                      double marginSeconds, float minSimilarity) const {
    const auto words = buildWordTimings(tokenTimings);
    return useBKTree_ ? rescoreWithConstrainedCTCWordCentric(transcript, words, logProbs, frameDuration, cbw,
                                                             marginSeconds, minSimilarity, nullptr)
                      : rescoreWithConstrainedCTCTermCentric(transcript, words, logProbs, frameDuration, cbw,
                                                             marginSeconds, minSimilarity, nullptr);
}

VocabularyRescorer::CandidateEvidenceOutput VocabularyRescorer::ctcTokenEvaluateCandidates(
    const std::string& transcript, const std::vector<TokenTiming>& tokenTimings, const CtcKeywordSpotter::LogProbs& logProbs,
    double frameDuration, float cbw, double marginSeconds, float minSimilarity) const {
    const auto words = buildWordTimings(tokenTimings);
    CandidateEvidenceCollector collector;
    collector.baseText = transcript;
    for (const auto& word : words) collector.baseWords.push_back(word.word);
    collector.baseWordUTF8Ranges = alignBaseWordsToUTF8Ranges(collector.baseText, collector.baseWords);
    if (useBKTree_)
        rescoreWithConstrainedCTCWordCentric(transcript, words, logProbs, frameDuration, cbw, marginSeconds, minSimilarity,
                                             &collector);
    else
        rescoreWithConstrainedCTCTermCentric(transcript, words, logProbs, frameDuration, cbw, marginSeconds, minSimilarity,
                                             &collector);
    return {std::move(collector.baseText), std::move(collector.baseWords), std::move(collector.candidates)};
}

}  // namespace kestrune::asr
