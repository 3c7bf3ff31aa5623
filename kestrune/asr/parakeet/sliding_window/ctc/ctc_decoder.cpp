#include "kestrune/asr/parakeet/sliding_window/ctc/ctc_decoder.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>
#include <unordered_map>

#include "kestrune/asr/parakeet/sliding_window/ctc/arpa_language_model.hpp"
#include "kestrune/asr/shared/finite_scores.hpp"
#include "kestrune/asr/shared/token_text.hpp"
#include "kestrune/shared/asr_constants.hpp"

namespace kestrune::asr {
namespace {

// Frames of a [1, T, V] tensor, read through its strides and element type (aligned arrays pad
// their rows, and models also emit half precision).
std::vector<std::vector<float>> framesOf(const platform::ml::MultiArray& logProbs) {
    const auto& shape = logProbs.shape();
    if (shape.size() != 3 || shape[0] < 1) return {};
    std::vector<std::vector<float>> frames(static_cast<std::size_t>(shape[1]),
                                           std::vector<float>(static_cast<std::size_t>(shape[2])));
    for (std::int64_t t = 0; t < shape[1]; ++t)
        for (std::int64_t v = 0; v < shape[2]; ++v)
            frames[t][v] = static_cast<float>(logProbs.valueAt({0, t, v}));
    return frames;
}

struct PrefixHash {
    std::size_t operator()(const std::vector<std::int64_t>& prefix) const {
        std::size_t hash = prefix.size();
        for (const std::int64_t id : prefix) hash ^= std::hash<std::int64_t>()(id) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
        return hash;
    }
};

// Beams in creation order with a lookup by prefix; creation order breaks ties between totals.
class BeamSet {
public:
    // The entry for prefix, created from the given fields when it is new.
    CtcBeam& entry(const std::vector<std::int64_t>& prefix, const CtcBeam& fieldsIfNew, bool& created) {
        const auto [found, inserted] = index_.try_emplace(prefix, beams_.size());
        created = inserted;
        if (inserted) {
            CtcBeam beam = fieldsIfNew;
            beam.prefix = prefix;
            beam.pBlank = negativeInfinity;
            beam.pNonBlank = negativeInfinity;
            beams_.push_back(std::move(beam));
        }
        return beams_[found->second];
    }
    std::vector<CtcBeam>& beams() { return beams_; }

private:
    std::vector<CtcBeam> beams_;
    std::unordered_map<std::vector<std::int64_t>, std::size_t, PrefixHash> index_;
};

std::string joined(const std::vector<std::string>& pieces) {
    return std::accumulate(pieces.begin(), pieces.end(), std::string());
}

}  // namespace

float CtcBeam::totalAcoustic() const { return logAddExp(pBlank, pNonBlank); }

std::optional<std::int64_t> CtcBeam::lastToken() const {
    if (prefix.empty()) return std::nullopt;
    return prefix.back();
}

float logAddExp(float a, float b) {
    if (a == negativeInfinity) return b;
    if (b == negativeInfinity) return a;
    const float m = a <= b ? b : a;
    return m + std::log(std::exp(a - m) + std::exp(b - m));
}

std::string decodeCtcTokenIds(const std::vector<std::int64_t>& ids, const CtcVocabulary& vocabulary) {
    return textFromTokenIds(std::span<const std::int64_t>(ids), vocabulary);
}

std::string ctcGreedyDecode(const std::vector<std::vector<float>>& logProbs, const CtcVocabulary& vocabulary,
                            std::int64_t blankId) {
    std::int64_t previous = -1;
    std::vector<std::int64_t> ids;
    for (const auto& frame : logProbs) {
        if (frame.empty()) continue;
        std::int64_t best = 0;
        for (std::size_t v = 1; v < frame.size(); ++v) {
            if (frame[v] > frame[best]) best = static_cast<std::int64_t>(v);
        }
        if (best != blankId && best != previous) ids.push_back(best);
        previous = best;
    }
    return decodeCtcTokenIds(ids, vocabulary);
}

std::string ctcGreedyDecode(const platform::ml::MultiArray& logProbs, const CtcVocabulary& vocabulary,
                            std::int64_t blankId) {
    return ctcGreedyDecode(framesOf(logProbs), vocabulary, blankId);
}

std::string ctcBeamSearch(const std::vector<std::vector<float>>& logProbs, const CtcVocabulary& vocabulary,
                          const ARPALanguageModel* lm, std::int64_t beamWidth, float lmWeight, float wordBonus,
                          std::int64_t blankId, std::int64_t tokenCandidates) {
    if (logProbs.empty() || logProbs.front().empty()) return {};
    const auto vocabularySize = static_cast<std::int64_t>(logProbs.front().size());
    const std::string_view mark = ASRConstants::sentencePieceWordBoundary;
    const auto wordScore = [&](const std::string& word, const std::optional<std::string>& prev) {
        return wordBonus + lmWeight * lm->score(word, prev ? std::optional<std::string_view>(*prev) : std::nullopt);
    };

    std::vector<std::int64_t> candidates;
    for (std::int64_t id = 0; id < vocabularySize; ++id) {
        if (id != blankId) candidates.push_back(id);
    }
    std::vector<CtcBeam> beams{CtcBeam{{}, 0, negativeInfinity, 0, {}, std::nullopt}};
    for (const auto& frame : logProbs) {
        const auto frameSize = static_cast<std::int64_t>(frame.size());
        const float blank = blankId >= 0 && blankId < frameSize ? frame[blankId] : negativeInfinity;
        // Only the best few are tried: order just those, equal values by the lower id.
        const auto tried = std::min<std::size_t>(candidates.size(),
                                                 static_cast<std::size_t>(std::max<std::int64_t>(tokenCandidates, 0)));
        std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(tried), candidates.end(),
                          [&](std::int64_t a, std::int64_t b) { return frame[a] > frame[b] || (frame[a] == frame[b] && a < b); });

        BeamSet next;
        bool created = false;
        for (const CtcBeam& beam : beams) {
            CtcBeam& same = next.entry(beam.prefix, beam, created);
            same.pBlank = logAddExp(same.pBlank, blank + beam.totalAcoustic());
            for (std::size_t i = 0; i < tried; ++i) {
                const std::int64_t c = candidates[i];
                const float lp = frame[c];
                const auto found = vocabulary.find(c);
                const std::string piece = found == vocabulary.end() ? std::string() : found->second;

                float delta = 0;
                std::vector<std::string> newPieces = beam.wordPieces;
                std::optional<std::string> newPrev = beam.prevWord;
                if (lm != nullptr) {
                    if (piece.starts_with(mark)) {
                        const std::string word = joined(beam.wordPieces);
                        if (!word.empty()) {
                            delta = wordScore(word, beam.prevWord);
                            newPrev = word;
                        }
                        newPieces.clear();
                        if (piece.size() > mark.size()) newPieces.push_back(piece.substr(mark.size()));
                    } else {
                        newPieces.push_back(piece);
                    }
                }

                float q = beam.totalAcoustic() + lp;
                if (beam.lastToken() == c) {
                    CtcBeam& repeated = next.entry(beam.prefix, beam, created);
                    repeated.pNonBlank = logAddExp(repeated.pNonBlank, beam.pNonBlank + lp);
                    q = beam.pBlank + lp;
                }
                std::vector<std::int64_t> extended = beam.prefix;
                extended.push_back(c);
                CtcBeam& extension = next.entry(extended, beam, created);
                if (created) {
                    extension.lmScore = beam.lmScore + delta;
                    extension.wordPieces = std::move(newPieces);
                    extension.prevWord = std::move(newPrev);
                }
                extension.pNonBlank = logAddExp(extension.pNonBlank, q);
            }
        }
        std::vector<CtcBeam>& pool = next.beams();
        std::stable_sort(pool.begin(), pool.end(), [](const CtcBeam& a, const CtcBeam& b) { return a.total() > b.total(); });
        if (pool.size() > static_cast<std::size_t>(std::max<std::int64_t>(beamWidth, 0)))
            pool.resize(static_cast<std::size_t>(std::max<std::int64_t>(beamWidth, 0)));
        beams = std::move(pool);
    }

    if (lm != nullptr) {
        for (CtcBeam& beam : beams) {
            const std::string word = joined(beam.wordPieces);
            if (!word.empty()) beam.lmScore += wordScore(word, beam.prevWord);
        }
    }
    const CtcBeam* winner = nullptr;
    for (const CtcBeam& beam : beams) {
        if (winner == nullptr || beam.total() > winner->total()) winner = &beam;
    }
    return winner == nullptr ? std::string() : decodeCtcTokenIds(winner->prefix, vocabulary);
}

std::string ctcBeamSearch(const platform::ml::MultiArray& logProbs, const CtcVocabulary& vocabulary,
                          const ARPALanguageModel* lm, std::int64_t beamWidth, float lmWeight, float wordBonus,
                          std::int64_t blankId, std::int64_t tokenCandidates) {
    return ctcBeamSearch(framesOf(logProbs), vocabulary, lm, beamWidth, lmWeight, wordBonus, blankId, tokenCandidates);
}

}  // namespace kestrune::asr
