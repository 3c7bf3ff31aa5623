#include "kestrune/diarizer/sortformer/speaker_cache_selection.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrune {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kLn2 = 0.6931472f;

// score(t, s) = ln max(p, th) - ln max(1 - p, th) + ln 2 + sum over speakers of ln max(1 - p, th).
std::vector<float> logPredictionScores(std::span<const float> preds, int frames, int speakers, float threshold) {
    std::vector<float> scores(preds.size());
    std::vector<float> b(static_cast<std::size_t>(speakers));
    const float upper = 1.0f - threshold;
    for (int t = 0; t < frames; ++t) {
        const float* p = preds.data() + static_cast<std::size_t>(t) * speakers;
        float* out = scores.data() + static_cast<std::size_t>(t) * speakers;
        float sumB = 0.0f;
        for (int s = 0; s < speakers; ++s) {
            b[s] = std::log1p(-std::clamp(p[s], 0.0f, upper));
            sumB += b[s];
        }
        for (int s = 0; s < speakers; ++s) {
            const float a = std::log(std::clamp(p[s], threshold, std::numeric_limits<float>::max()));
            out[s] = a - b[s] + kLn2 + sumB;
        }
    }
    return scores;
}

void disableLowScores(std::span<const float> preds, std::vector<float>& scores, int frames, int speakers,
                      int minPos) {
    std::vector<int> posCount(static_cast<std::size_t>(speakers), 0);
    for (int t = 0; t < frames; ++t) {
        for (int s = 0; s < speakers; ++s) {
            const auto i = static_cast<std::size_t>(t) * speakers + s;
            if (preds[i] > 0.5f && scores[i] > 0.0f) ++posCount[s];
        }
    }
    for (int t = 0; t < frames; ++t) {
        for (int s = 0; s < speakers; ++s) {
            const auto i = static_cast<std::size_t>(t) * speakers + s;
            if (preds[i] <= 0.5f || (scores[i] <= 0.0f && posCount[s] >= minPos)) scores[i] = -kInf;
        }
    }
}

// Inserts `candidate` into `best` (at most k entries, best first) behind every entry that
// scores at least as high, so earlier candidates win ties.
template <class ScoreOf>
void insertRanked(std::vector<int>& best, std::size_t k, int candidate, ScoreOf scoreOf) {
    if (k == 0) return;
    const float score = scoreOf(candidate);
    if (best.size() >= k && !(scoreOf(best.back()) < score)) return;
    // `best` runs from high to low scores: the first entry scoring below the candidate.
    auto position = std::upper_bound(best.begin(), best.end(), score,
                                     [&](float value, int entry) { return scoreOf(entry) < value; });
    if (static_cast<std::size_t>(position - best.begin()) >= k) return;
    best.insert(position, candidate);
    if (best.size() > k) best.pop_back();
}

void boostTopK(std::vector<float>& scores, int frames, int speakers, int k, float addend) {
    std::vector<int> best;
    best.reserve(static_cast<std::size_t>(k) + 1);
    for (int s = 0; s < speakers; ++s) {
        best.clear();
        auto scoreOf = [&](int t) { return scores[static_cast<std::size_t>(t) * speakers + s]; };
        for (int t = 0; t < frames; ++t) {
            if (scoreOf(t) != -kInf) insertRanked(best, static_cast<std::size_t>(k), t, scoreOf);
        }
        for (int t : best) scores[static_cast<std::size_t>(t) * speakers + s] += addend;
    }
}

}  // namespace

SpeakerCacheSelection::Result SpeakerCacheSelection::compress(std::span<const float> embeddings,
                                                              std::span<const float> preds, int N,
                                                              std::span<const float> silenceEmbedding) const {
    const int S = speakers, D = dims, K = cacheLength;
    const int silence = std::max(0, silenceFramesPerSpeaker);
    const std::int64_t M = std::int64_t{N} + silence;

    auto scores = logPredictionScores(preds, N, S, predScoreThreshold);
    disableLowScores(preds, scores, N, S, minPos);
    if (!boostLatestOnlyWhenPositive || scoresBoostLatest > 0) {
        for (int t = K; t < N; ++t) {
            for (int s = 0; s < S; ++s) scores[static_cast<std::size_t>(t) * S + s] += scoresBoostLatest;
        }
    }
    if (N >= 1) {
        if (strongK >= 1) boostTopK(scores, N, S, std::min(N, strongK), 2.0f * kLn2);
        if (weakK >= 1) boostTopK(scores, N, S, std::min(N, weakK), kLn2);
    }
    scores.resize(static_cast<std::size_t>(M) * S, kInf);

    // Speaker-major flat indices j = s x M + t, best first, smaller index first on ties.
    const auto scoreAt = [&](int j) {
        return scores[static_cast<std::size_t>(j % M) * S + static_cast<std::size_t>(j / M)];
    };
    std::vector<int> selected;
    std::vector<int> indices;
    if (K >= 1) {
        selected.reserve(static_cast<std::size_t>(K) + 1);
        for (int j = 0; j < M * S; ++j) insertRanked(selected, static_cast<std::size_t>(K), j, scoreAt);
        indices.assign(static_cast<std::size_t>(K), maxIndex);
        for (std::size_t i = 0; i < selected.size(); ++i) {
            if (scoreAt(selected[i]) != -kInf) indices[i] = selected[i];
        }
        std::sort(indices.begin(), indices.end());
    }

    Result result{std::vector<float>(static_cast<std::size_t>(K) * D, 0.0f),
                  std::vector<float>(static_cast<std::size_t>(K) * S, 0.0f)};
    for (std::size_t i = 0; i < indices.size(); ++i) {
        float* slot = result.cache.data() + i * D;
        const int frame = indices[i] == maxIndex ? -1 : static_cast<int>(indices[i] % M);
        if (frame < 0 || frame >= M - silence) {
            std::copy_n(silenceEmbedding.begin(), std::min<std::size_t>(D, silenceEmbedding.size()), slot);
            continue;
        }
        std::copy_n(embeddings.begin() + static_cast<std::ptrdiff_t>(frame) * D, D, slot);
        std::copy_n(preds.begin() + static_cast<std::ptrdiff_t>(frame) * S, S, result.cachePreds.begin() + i * S);
    }
    return result;
}

}  // namespace kestrune
