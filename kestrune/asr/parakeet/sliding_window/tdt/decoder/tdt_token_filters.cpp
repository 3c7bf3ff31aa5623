#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_token_filters.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kestrune/shared/asr_constants.hpp"

namespace kestrune::asr {
namespace {

std::string withoutWordMarks(std::string piece) {
    const auto mark = ASRConstants::sentencePieceWordBoundary;
    for (auto at = piece.find(mark); at != std::string::npos; at = piece.find(mark, at)) piece.erase(at, mark.size());
    return piece;
}

bool pieceIn(const std::string& piece, Script script) {
    const auto cleaned = withoutWordMarks(piece);
    return cleaned.empty() || TokenLanguageFilter::matches(cleaned, script);
}

}  // namespace

const std::set<int>& TdtTokenFilters::englishBlocklistIds() {
    static const std::set<int> ids = {506,  1502, 575,  1976, 2530, 1180, 3247, 1868, 1050, 7603, 1974,
                                      5831, 1647, 3109, 924,  4020, 4250, 1714, 4908, 4223, 6167, 2783,
                                      4396, 3357, 4611, 3470, 6843, 4333, 4980, 1491, 3592, 2681, 1960,
                                      547,  2336, 750,  1842, 3285, 3629, 1103, 4384, 1535, 4421, 5726};
    return ids;
}

void TdtTokenFilters::tokenLanguageFilter(int& label, float& score, const std::vector<int>* topKIds,
                                          const std::vector<float>* topKLogits, std::optional<Language> language,
                                          const std::map<int, std::string>* vocabulary, int blankId) {
    if (label == blankId || !language || !vocabulary || !topKIds || !topKLogits) return;
    if (topKIds->empty() || vocabulary->empty()) return;
    const auto entry = vocabulary->find(label);
    if (entry == vocabulary->end()) return;
    const Script wanted = script(*language);
    if (pieceIn(entry->second, wanted)) return;
    const auto choice = TokenLanguageFilter::filterTopK(*topKIds, *topKLogits, *vocabulary, wanted);
    if (!choice) return;
    label = choice->tokenId;
    score = std::isfinite(choice->probability) ? std::clamp(choice->probability, 0.0f, 1.0f) : 0.0f;
}

void TdtTokenFilters::applyEnglishBlocklist(int& label, float& score, const std::vector<int>* topKIds,
                                            const std::vector<float>* topKLogits,
                                            const std::map<int, std::string>* vocabulary, int blankId) {
    if (!topKIds || !topKLogits || !vocabulary) return;
    const auto& blocked = englishBlocklistIds();
    if (label == blankId || !blocked.contains(label)) return;
    const std::size_t n = std::min(topKIds->size(), topKLogits->size());
    if (n == 0) return;

    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < n; ++i) {
        const int id = (*topKIds)[i];
        if (id == blankId || blocked.contains(id)) continue;
        const auto entry = vocabulary->find(id);
        if (entry == vocabulary->end() || !pieceIn(entry->second, Script::latin)) continue;
        if (!best || (*topKLogits)[i] > (*topKLogits)[*best]) best = i;
    }
    if (!best) return;

    // The softmax runs over all K logits, the blocked ones included.
    float largest = -std::numeric_limits<float>::infinity();
    for (const float logit : *topKLogits) largest = std::max(largest, logit);
    float sum = 0;
    for (const float logit : *topKLogits) sum += std::exp(logit - largest);
    label = (*topKIds)[*best];
    score = sum > 0 ? std::exp((*topKLogits)[*best] - largest) / sum : 0.0f;
}

}  // namespace kestrune::asr
