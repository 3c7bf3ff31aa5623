// Candidate terms for one transcript word, by a linear scan of the vocabulary or a BK-tree search.
#include <algorithm>
#include <cmath>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/rescorer/vocabulary_rescorer.hpp"
#include "platform/unicode/graphemes.hpp"

namespace kestrune::asr {
namespace {

using CandidateMatch = VocabularyRescorer::CandidateMatch;

std::int64_t characters(std::string_view text) {
    return static_cast<std::int64_t>(platform::unicode::graphemeCount(text));
}

// A run-together of several words loses similarity by how much its length differs from the term's.
float runTogetherSimilarity(const std::string& joined, const std::string& termText) {
    const auto a = static_cast<float>(characters(joined));
    const auto b = static_cast<float>(characters(termText));
    const float factor = std::max(a, b) > 0 ? std::sqrt(std::min(a, b) / std::max(a, b)) : 0.0f;
    return VocabularyRescorer::stringSimilarity(joined, termText) * factor;
}

std::string joined(const std::string& word, const std::vector<std::string>& following, std::size_t count,
                   std::string_view separator) {
    std::string text = word;
    for (std::size_t i = 0; i < count; ++i) text.append(separator).append(following[i]);
    return text;
}

}  // namespace

std::vector<VocabularyRescorer::CandidateMatch> VocabularyRescorer::findCandidateTermsForWord(
    const std::string& normalizedWord, const std::vector<std::string>& adjacentNormalized, float minSimilarity,
    std::optional<float> searchFloor) const {
    std::vector<CandidateMatch> matches;
    if (normalizedWord.empty()) return matches;
    const auto& next = adjacentNormalized;
    const bool hasPair = !next.empty() && !next[0].empty();
    const bool hasTriple = next.size() >= 2 && !next[0].empty() && !next[1].empty();
    const std::string pair = hasPair ? normalizedWord + next[0] : std::string();
    const std::string triple = hasTriple ? normalizedWord + next[0] + next[1] : std::string();
    const bool tripleLongEnough = hasTriple && characters(triple) >= 6;

    auto offer = [&](const CustomVocabularyTerm& term, float similarity, std::int64_t span) {
        if (similarity >= term.minSimilarity.value_or(minSimilarity)) matches.push_back({term, similarity, span});
    };

    if (useBKTree_ && bkTree_) {
        const float floor = std::min(minSimilarity, searchFloor.value_or(minSimilarity));
        const float slack = 1.0f - floor;
        auto radius = [&](std::int64_t length) {
            return static_cast<std::int64_t>(slack * static_cast<float>(length));
        };
        const std::int64_t limit = bkTreeMaxDistance_;
        for (const auto& hit :
             bkTree_->search(normalizedWord, std::min(radius(std::max<std::int64_t>(characters(normalizedWord), 3)), limit)))
            offer(hit.term, stringSimilarity(normalizedWord, hit.normalizedText), 1);
        if (hasPair)
            for (const auto& hit : bkTree_->search(pair, std::min(radius(std::max<std::int64_t>(characters(pair), 3)), limit)))
                offer(hit.term, runTogetherSimilarity(pair, hit.normalizedText), 2);
        if (tripleLongEnough)
            for (const auto& hit : bkTree_->search(triple, std::min(radius(characters(triple)), limit)))
                offer(hit.term, runTogetherSimilarity(triple, hit.normalizedText), 3);
        if (!next.empty()) {
            const std::size_t longest = std::min<std::size_t>(next.size(), 3) + 1;
            for (std::size_t n = 2; n <= longest; ++n) {
                const auto phrase = joined(normalizedWord, next, n - 1, " ");
                for (const auto& hit :
                     bkTree_->search(phrase, std::min(radius(std::max<std::int64_t>(characters(phrase), 3)), limit + 1)))
                    offer(hit.term, stringSimilarity(phrase, hit.normalizedText), static_cast<std::int64_t>(n));
            }
        }
    } else {
        for (const auto& term : vocabulary_.terms) {
            const auto termText = normalizeForSimilarity(term.text);
            if (termText.empty()) continue;
            if (std::count(termText.begin(), termText.end(), ' ') > 0) {
                for (std::size_t k = 1; k <= std::min<std::size_t>(next.size(), 3); ++k)
                    offer(term, stringSimilarity(joined(normalizedWord, next, k, " "), termText),
                          static_cast<std::int64_t>(k + 1));
                continue;
            }
            offer(term, stringSimilarity(normalizedWord, termText), 1);
            if (hasPair) offer(term, runTogetherSimilarity(pair, termText), 2);
            if (tripleLongEnough) offer(term, runTogetherSimilarity(triple, termText), 3);
        }
    }

    std::stable_sort(matches.begin(), matches.end(), [](const CandidateMatch& a, const CandidateMatch& b) {
        if (a.similarity != b.similarity) return a.similarity > b.similarity;
        return a.spanLength > b.spanLength;
    });
    return matches;
}

}  // namespace kestrune::asr
