// What happens around the passes' proposals: the spotter-anchored rescue, the evidence trail, and
// the arbitration that applies non-overlapping replacements to the words.
#include <algorithm>
#include <cmath>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/rescorer/vocabulary_rescorer.hpp"
#include "kestrune/asr/shared/finite_scores.hpp"

namespace kestrune::asr {
namespace {

constexpr float similarityStep = 0.05f;
constexpr float rescueMinScore = -10.0f;
constexpr double rescueFallbackRadius = 0.5;
constexpr std::size_t rescueMaxWords = 4;


}  // namespace

std::vector<VocabularyRescorer::ModifiedWord> VocabularyRescorer::modifiedWordsOf(const std::vector<WordTiming>& wordTimings) {
    std::vector<ModifiedWord> words;
    for (const auto& timing : wordTimings) words.push_back({timing.word, timing.startTime, timing.endTime});
    return words;
}

std::vector<std::string> VocabularyRescorer::normalizedWordsOf(const std::vector<WordTiming>& wordTimings) {
    std::vector<std::string> words;
    for (const auto& timing : wordTimings) words.push_back(normalizeForSimilarity(timing.word));
    return words;
}

std::optional<VocabularyRescorer::NearestWord> VocabularyRescorer::nearestWord(const std::vector<WordTiming>& wordTimings,
                                                                               double center) {
    std::optional<NearestWord> nearest;
    for (std::size_t i = 0; i < wordTimings.size(); ++i) {
        const double delta = std::fabs((wordTimings[i].startTime + wordTimings[i].endTime) / 2 - center);
        if (!nearest || delta < nearest->delta) nearest = NearestWord{static_cast<std::int64_t>(i), delta};
    }
    return nearest;
}

std::vector<std::int64_t> VocabularyRescorer::wordIndices(const std::vector<WordTiming>& wordTimings, double start,
                                                          double end, double fallbackRadius) const {
    if (wordTimings.empty() || !(start < end)) return {};
    std::vector<std::int64_t> overlapped;
    for (std::size_t i = 0; i < wordTimings.size(); ++i) {
        if (wordTimings[i].endTime < start) continue;
        if (wordTimings[i].startTime > end) break;
        // Only the first run of consecutive words counts.
        if (!overlapped.empty() && overlapped.back() + 1 != static_cast<std::int64_t>(i)) break;
        overlapped.push_back(static_cast<std::int64_t>(i));
    }
    if (!overlapped.empty()) return overlapped;
    const auto nearest = nearestWord(wordTimings, (start + end) / 2);
    if (nearest && nearest->delta <= fallbackRadius) return {nearest->index};
    return {};
}

std::optional<IndexRange> VocabularyRescorer::tokenRange(const std::vector<std::int64_t>& indices,
                                                         const std::vector<WordTiming>& wordTimings) {
    const auto words = static_cast<std::int64_t>(wordTimings.size());
    if (indices.empty()) return std::nullopt;
    for (const auto index : indices)
        if (index < 0 || index >= words) return std::nullopt;
    auto range = wordTimings[static_cast<std::size_t>(indices.front())].tokenRange;
    if (!range) return std::nullopt;
    for (std::size_t k = 1; k < indices.size(); ++k) {
        const auto& next = wordTimings[static_cast<std::size_t>(indices[k])].tokenRange;
        if (indices[k] != indices[k - 1] + 1 || !next || next->lowerBound != range->upperBound) return std::nullopt;
        range->upperBound = next->upperBound;
    }
    return range;
}

std::optional<std::int64_t> VocabularyRescorer::recordCandidateEvidence(const CTCMatchCandidate& candidate,
                                                                        const CTCMatchResult& result,
                                                                        CandidateEvidenceCollector* candidateEvidence) {
    if (!candidateEvidence) return std::nullopt;
    auto& collector = *candidateEvidence;
    CandidateEvidence record;
    record.candidateID = static_cast<std::int64_t>(collector.candidates.size());

    const auto& span = candidate.spanIndices;
    bool contiguous = !span.empty();
    for (std::size_t k = 1; contiguous && k < span.size(); ++k) contiguous = span[k] == span[0] + static_cast<std::int64_t>(k);
    if (contiguous) record.wordRange = {span.front(), span.back() + 1};
    if (record.wordRange.upperBound > record.wordRange.lowerBound && record.wordRange.lowerBound >= 0 &&
        record.wordRange.upperBound <= static_cast<std::int64_t>(collector.baseWordUTF8Ranges.size())) {
        const auto& ranges = collector.baseWordUTF8Ranges;
        bool aligned = true;
        for (auto i = record.wordRange.lowerBound; i < record.wordRange.upperBound; ++i)
            aligned = aligned && ranges[static_cast<std::size_t>(i)].has_value();
        if (aligned) {
            const IndexRange bytes{ranges[static_cast<std::size_t>(record.wordRange.lowerBound)]->lowerBound,
                                   ranges[static_cast<std::size_t>(record.wordRange.upperBound - 1)]->upperBound};
            const auto slice = substring(collector.baseText, bytes);
            if (slice && normalizeForSimilarity(*slice) == normalizeForSimilarity(candidate.originalPhrase))
                record.baseTextUTF8Range = bytes;
        }
    }

    record.rawVocabularyCTCScore = finiteOrNone(result.rawVocabularyCTCScore.value_or(NAN));
    record.rawOriginalCTCScore = finiteOrNone(result.rawOriginalCTCScore.value_or(NAN));
    record.effectiveBoost = finiteOrNone(result.effectiveBoost.value_or(NAN));
    record.startTime = finiteOrNone(candidate.spanStartTime);
    record.endTime = finiteOrNone(candidate.spanEndTime);
    if (!result.comparisonWasPerformed) {
        record.comparisonPassed = false;
        record.legacyOutcome = LegacyApplicationOutcome::unavailableEvidence;
    } else {
        record.comparisonPassed = result.shouldReplace;
        record.legacyOutcome =
            result.shouldReplace ? LegacyApplicationOutcome::applied : LegacyApplicationOutcome::rejectedByComparison;
    }
    const bool allScores = record.rawVocabularyCTCScore && record.rawOriginalCTCScore && record.effectiveBoost;
    record.reason = allScores ? result.reason
                              : nonNumericComparisonReason(result.reason, result.comparisonWasPerformed,
                                                           record.comparisonPassed);
    record.origin = candidate.origin;
    record.basePhrase = candidate.originalPhrase;
    record.canonicalTerm = candidate.vocabTerm;
    record.matchedAlias = candidate.matchedAlias;
    record.similarity = candidate.similarity;
    record.tokenRange = candidate.tokenRange;
    collector.candidates.push_back(std::move(record));
    return collector.candidates.back().candidateID;
}

VocabularyRescorer::ReplacementArbitration VocabularyRescorer::arbitratePendingReplacements(
    const std::vector<PendingReplacement>& pending, const std::set<std::int64_t>& occupiedIndices) {
    // Similarities within one step compete on span length first: in 32-bit floats, halves away
    // from zero (0.825 gives 17).
    auto quantised = [](float similarity) { return std::round(similarity / similarityStep); };
    auto ordered = pending;
    std::stable_sort(ordered.begin(), ordered.end(), [&](const PendingReplacement& a, const PendingReplacement& b) {
        const float qa = quantised(a.similarity), qb = quantised(b.similarity);
        if (qa != qb) return qa > qb;
        if (a.candidate.spanLength != b.candidate.spanLength) return a.candidate.spanLength < b.candidate.spanLength;
        return a.similarity > b.similarity;
    });
    ReplacementArbitration arbitration;
    auto occupied = occupiedIndices;
    for (auto& replacement : ordered) {
        const auto& span = replacement.candidate.spanIndices;
        if (std::any_of(span.begin(), span.end(), [&](std::int64_t i) { return occupied.contains(i); })) {
            if (replacement.candidateID) arbitration.supersededCandidateIDs.insert(*replacement.candidateID);
            continue;
        }
        occupied.insert(span.begin(), span.end());
        arbitration.accepted.push_back(std::move(replacement));
    }
    return arbitration;
}

VocabularyRescorer::RescoreOutput VocabularyRescorer::finalizeReplacements(
    const std::vector<PendingReplacement>& pendingReplacements, std::vector<ModifiedWord>& modifiedWords,
    std::set<std::int64_t>& replacedIndices, std::vector<RescoringResult>& replacements,
    CandidateEvidenceCollector* candidateEvidence) const {
    const auto arbitration = arbitratePendingReplacements(pendingReplacements, replacedIndices);
    std::set<std::int64_t> applied;
    for (const auto& accepted : arbitration.accepted) {
        const auto& span = accepted.candidate.spanIndices;
        if (span.empty()) continue;
        for (std::size_t k = 0; k < span.size(); ++k) {
            modifiedWords[static_cast<std::size_t>(span[k])].word = k == 0 ? accepted.result.replacement : std::string();
            replacedIndices.insert(span[k]);
        }
        replacements.push_back({accepted.candidate.originalPhrase, accepted.result.originalScore,
                                accepted.result.replacement, accepted.result.boostedVocabScore, true,
                                accepted.result.reason});
        if (accepted.candidateID) applied.insert(*accepted.candidateID);
    }
    if (candidateEvidence) reconcileLegacyOutcomes(candidateEvidence->candidates, applied);

    RescoreOutput output;
    for (const auto& word : modifiedWords) {
        if (word.word.empty()) continue;
        if (!output.text.empty()) output.text += ' ';
        output.text += word.word;
    }
    output.replacements = replacements;
    output.wasModified = !replacements.empty();
    return output;
}

VocabularyRescorer::RescoreOutput VocabularyRescorer::rescorePass(const std::string& transcript,
                                                                 const std::vector<WordTiming>& wordTimings,
                                                                 const CtcKeywordSpotter::LogProbs& logProbs,
                                                                 CandidateEvidenceCollector* candidateEvidence,
                                                                 const CollectCandidates& collect) const {
    if (wordTimings.empty() || logProbs.empty()) return {transcript, {}, false, {}};
    auto modifiedWords = modifiedWordsOf(wordTimings);
    std::set<std::int64_t> replacedIndices;
    std::vector<RescoringResult> replacements;
    std::vector<PendingReplacement> pending;
    collect(normalizedWordsOf(wordTimings), buildVocabularyNormalizedSet(), pending);
    return finalizeReplacements(pending, modifiedWords, replacedIndices, replacements, candidateEvidence);
}

void VocabularyRescorer::reconcileLegacyOutcomes(std::vector<CandidateEvidence>& candidates,
                                                 const std::set<std::int64_t>& appliedCandidateIDs) {
    for (auto& record : candidates)
        if (record.comparisonPassed)
            record.legacyOutcome = appliedCandidateIDs.contains(record.candidateID)
                                       ? LegacyApplicationOutcome::applied
                                       : LegacyApplicationOutcome::supersededByOverlap;
}

void VocabularyRescorer::collectSpotterAnchoredCandidates(const std::vector<WordTiming>& wordTimings,
                                                          const CtcKeywordSpotter::LogProbs& logProbs,
                                                          double frameDuration, float cbw, double marginSeconds,
                                                          const std::set<std::string>& vocabularyNormalizedSet,
                                                          std::vector<PendingReplacement>& pendingReplacements,
                                                          CandidateEvidenceCollector* candidateEvidence) const {
    auto detections = spotter_.spotKeywordsFromLogProbs(logProbs, frameDuration, vocabulary_, rescueMinScore).detections;
    std::stable_sort(detections.begin(), detections.end(),
                     [](const auto& a, const auto& b) { return a.score > b.score; });
    std::set<std::string> seen;
    for (const auto& detection : detections) {
        const auto& term = detection.term;
        const auto* tokens = vocabulary_.spottingTokens(term);
        if (!tokens) continue;
        const auto indices = wordIndices(wordTimings, detection.startTime, detection.endTime, rescueFallbackRadius);
        if (indices.empty() || indices.size() > rescueMaxWords) continue;
        const auto key = term.textLowercased + ":" + std::to_string(indices.front()) + ":" + std::to_string(indices.size());
        if (!seen.insert(key).second) continue;

        std::string spanText;
        std::vector<std::string> spanWords;
        for (const auto index : indices) {
            const auto& word = wordTimings[static_cast<std::size_t>(index)].word;
            spanText += (spanText.empty() ? "" : " ") + word;
            spanWords.push_back(normalizeForSimilarity(word));
        }
        const auto normalizedSpan = normalizeForSimilarity(spanText);
        const auto forms = buildNormalizedForms(term);
        std::set<std::string> formTexts;
        for (const auto& form : forms) formTexts.insert(form.normalized);
        if (vocabularyNormalizedSet.contains(normalizedSpan) && !formTexts.contains(normalizedSpan)) continue;
        if (normalizedSpan == normalizeForSimilarity(term.text) || formTexts.contains(normalizedSpan)) continue;
        if (spanWords.size() == 1 ? stopwords().contains(spanWords[0])
                                  : std::all_of(spanWords.begin(), spanWords.end(),
                                                [](const std::string& w) { return stopwords().contains(w); }))
            continue;

        float best = 0;
        std::optional<std::string> alias;
        for (const auto& form : forms) {
            const float similarity = stringSimilarity(form.normalized, normalizedSpan);
            if (similarity > best) {
                best = similarity;
                alias = form.matchedAlias;
            }
        }
        const float floor = indices.size() == 1 ? config_.spotterRescueMinSimilarity
                                                : config_.spotterRescueMultiWordMinSimilarity;
        if (best < std::max(floor, term.minSimilarity.value_or(0.0f))) continue;

        weighCandidate(CandidateOrigin::spotterRescue, spanText, term.text, alias, *tokens, best, indices, wordTimings,
                       logProbs, frameDuration, cbw, marginSeconds, pendingReplacements, candidateEvidence);
    }
}

void VocabularyRescorer::weighCandidate(CandidateOrigin origin, std::string phrase, const std::string& vocabTerm,
                                        std::optional<std::string> alias, const std::vector<std::int64_t>& tokens,
                                        float similarity, std::vector<std::int64_t> indices,
                                        const std::vector<WordTiming>& wordTimings,
                                        const CtcKeywordSpotter::LogProbs& logProbs, double frameDuration, float cbw,
                                        double marginSeconds, std::vector<PendingReplacement>& pendingReplacements,
                                        CandidateEvidenceCollector* candidateEvidence) const {
    const auto range = tokenRange(indices, wordTimings);
    const double start = wordTimings[static_cast<std::size_t>(indices.front())].startTime;
    const double end = wordTimings[static_cast<std::size_t>(indices.back())].endTime;
    const auto span = static_cast<std::int64_t>(indices.size());
    CTCMatchCandidate candidate{origin, std::move(phrase), vocabTerm, std::move(alias), tokens, similarity, span,
                                std::move(indices), range, start, end};
    auto result = evaluateCTCMatch(candidate, logProbs, frameDuration, cbw, marginSeconds);
    const auto id = recordCandidateEvidence(candidate, result, candidateEvidence);
    if (result.shouldReplace)
        pendingReplacements.push_back({id, std::move(candidate), std::move(result), similarity});
}

}  // namespace kestrune::asr
