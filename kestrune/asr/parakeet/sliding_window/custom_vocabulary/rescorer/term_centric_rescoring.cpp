// The term-centric pass: each vocabulary term looks through the whole transcript for the places
// it may have been heard, as a run of words, a single word, or one word split in two or three.
#include <algorithm>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/context_biasing_constants.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/rescorer/vocabulary_rescorer.hpp"
#include "platform/unicode/graphemes.hpp"

namespace kestrune::asr {
namespace {

constexpr std::int64_t longestMultiWordSpan = 4;
constexpr float alreadyTheTermSimilarity = 0.9f;
constexpr std::int64_t twoWordCompoundMinLength = 4;
constexpr std::int64_t threeWordCompoundMinLength = 8;
constexpr std::size_t largestRescueVocabulary = 10;

struct BestForm {
    float similarity = 0;
    std::optional<std::string> alias;
    std::int64_t span = 1;
};

// Strictly higher replaces, so a form of similarity 0 is never chosen.
void improve(BestForm& best, const std::vector<VocabularyRescorer::NormalizedForm>& forms, const std::string& text,
             std::int64_t span) {
    for (const auto& form : forms) {
        const float similarity = VocabularyRescorer::stringSimilarity(form.normalized, text);
        if (similarity > best.similarity) best = {similarity, form.matchedAlias, span};
    }
}

bool anyAtLeast(const std::vector<VocabularyRescorer::NormalizedForm>& forms, const std::string& text, float similarity) {
    return std::any_of(forms.begin(), forms.end(), [&](const auto& form) {
        return VocabularyRescorer::stringSimilarity(form.normalized, text) >= similarity;
    });
}

}  // namespace

VocabularyRescorer::RescoreOutput VocabularyRescorer::rescoreWithConstrainedCTCTermCentric(
    const std::string& transcript, const std::vector<WordTiming>& wordTimings, const CtcKeywordSpotter::LogProbs& logProbs,
    double frameDuration, float cbw, double marginSeconds, float minSimilarity,
    CandidateEvidenceCollector* candidateEvidence) const {
    const auto words = static_cast<std::int64_t>(wordTimings.size());
    const auto collect = [&](const std::vector<std::string>& normalizedWords,
                             const std::set<std::string>& vocabularySet, std::vector<PendingReplacement>& pending) {
        auto propose = [&](const CustomVocabularyTerm& term, CandidateOrigin origin, const std::vector<std::int64_t>& tokens,
                           const BestForm& best, std::int64_t start) {
            std::vector<std::int64_t> indices;
            std::string phrase;
            for (auto k = start; k < start + best.span; ++k) {
                indices.push_back(k);
                phrase += (k == start ? "" : " ") + wordTimings[static_cast<std::size_t>(k)].word;
            }
            weighCandidate(origin, phrase, term.text, best.alias, tokens, best.similarity, indices, wordTimings, logProbs,
                           frameDuration, cbw, marginSeconds, pending, candidateEvidence);
        };

        for (const auto& term : vocabulary_.terms) {
            const auto* tokens = vocabulary_.spottingTokens(term);
            if (!tokens) continue;
            const auto termLength = static_cast<std::int64_t>(platform::unicode::graphemeCount(term.text));
            const auto forms = buildNormalizedForms(term);
            if (forms.empty()) continue;
            const float termMinimum = term.minSimilarity.value_or(minSimilarity);
            const auto termText = normalizeForSimilarity(term.text);
            std::set<std::string> formTexts;
            std::vector<NormalizedForm> multiWordForms, singleWordForms;
            for (const auto& form : forms) {
                formTexts.insert(form.normalized);
                (form.wordCount >= 2 ? multiWordForms : singleWordForms).push_back(form);
            }
            // Written as another term, or one of its aliases.
            auto anotherTerm = [&](const std::string& text) { return vocabularySet.contains(text) && !formTexts.contains(text); };

            if (!multiWordForms.empty()) {
                std::int64_t fewest = multiWordForms.front().wordCount, most = fewest;
                for (const auto& form : multiWordForms) {
                    fewest = std::min(fewest, form.wordCount);
                    most = std::max(most, form.wordCount);
                }
                const auto shortest = std::max<std::int64_t>(2, fewest);
                const auto longest = std::min({longestMultiWordSpan, most + 1, words});
                for (auto length = shortest; length <= longest; ++length) {
                    for (std::int64_t start = 0; start + length <= words; ++start) {
                        std::string spanText;
                        for (auto k = start; k < start + length; ++k)
                            spanText += (k == start ? "" : " ") + wordTimings[static_cast<std::size_t>(k)].word;
                        const auto normalizedSpan = normalizeForSimilarity(spanText);
                        if (normalizedSpan.empty() || normalizedSpan == termText || anotherTerm(normalizedSpan)) continue;
                        BestForm best{0, std::nullopt, length};
                        improve(best, multiWordForms, normalizedSpan, length);
                        // No stopword rule in this phase: the span floor alone.
                        if (best.similarity < std::max(termMinimum, multiWordSpanFloor)) continue;
                        propose(term, CandidateOrigin::termCentricMultiWord, *tokens, best, start);
                    }
                }
            }

            if (singleWordForms.empty()) continue;
            for (std::int64_t w = 0; w < words; ++w) {
                const auto& word = normalizedWords[static_cast<std::size_t>(w)];
                if (word.empty() || word == termText || anotherTerm(word)) continue;
                BestForm best;
                improve(best, singleWordForms, word, 1);
                const std::string* second = w + 1 < words ? &normalizedWords[static_cast<std::size_t>(w + 1)] : nullptr;
                const std::string* third = w + 2 < words ? &normalizedWords[static_cast<std::size_t>(w + 2)] : nullptr;
                // A neighbour that already reads as the term is found on its own turn.
                if (second && !second->empty() && termLength >= twoWordCompoundMinLength) {
                    const bool secondIsTerm = anyAtLeast(singleWordForms, *second, alreadyTheTermSimilarity);
                    if (!secondIsTerm) improve(best, singleWordForms, word + *second, 2);
                    if (third && !third->empty() && termLength >= threeWordCompoundMinLength && !secondIsTerm &&
                        !anyAtLeast(singleWordForms, *third, alreadyTheTermSimilarity))
                        improve(best, singleWordForms, word + *second + *third, 3);
                }
                float minimum = termMinimum;
                if (best.span == 1) {
                    minimum = checkLengthRatioRules(word, term.text, best.similarity, minimum);
                    if (stopwords().contains(word)) continue;
                } else {
                    minimum = std::max(minimum, multiWordSpanFloor);
                    for (auto k = w; k < w + best.span; ++k)
                        if (multiWordStopwords().contains(normalizedWords[static_cast<std::size_t>(k)])) {
                            minimum = std::max(minimum, ContextBiasingConstants::stopwordSpanSimilarity);
                            break;
                        }
                }
                if (best.similarity < minimum) continue;
                propose(term, CandidateOrigin::termCentricSingleWord, *tokens, best, w);
            }
        }

        if (config_.spotterRescueEnabled && vocabulary_.terms.size() <= largestRescueVocabulary)
            collectSpotterAnchoredCandidates(wordTimings, logProbs, frameDuration, cbw, marginSeconds, vocabularySet, pending,
                                             candidateEvidence);
    };
    return rescorePass(transcript, wordTimings, logProbs, candidateEvidence, collect);
}

}  // namespace kestrune::asr
