#include "kestrune/diarizer/sortformer/sortformer_state_updater.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "kestrune/diarizer/sortformer/speaker_cache_selection.hpp"

namespace kestrune {

namespace {

std::string counts(std::int64_t needed, std::size_t available) {
    return std::to_string(needed) + " > " + std::to_string(available);
}

// A quota share of `per`, truncated toward zero.
int quota(float rate, int per) {
    const float product = rate * static_cast<float>(per);
    if (!std::isfinite(product) || product >= 2147483648.0f || product <= -2147483649.0f) {
        throw SortformerError::invalidState("speaker cache quota out of range");
    }
    return static_cast<int>(product);
}

}  // namespace

SortformerStateUpdater::SortformerStateUpdater(const SortformerConfig& config)
    : logger_("SortformerStateUpdater"), config_(config) {}

std::vector<float> SortformerStateUpdater::applySigmoid(std::span<const float> values) {
    std::vector<float> out(values.size());
    std::transform(values.begin(), values.end(), out.begin(), [](float x) { return 1.0f / (1.0f + std::exp(-x)); });
    return out;
}

StreamingUpdateResult SortformerStateUpdater::streamingUpdate(SortformerStreamingState& state,
                                                              std::span<const float> chunk,
                                                              std::span<const float> preds, int leftContext,
                                                              int rightContext) const {
    const std::int64_t S = config_.numSpeakers;
    const std::int64_t D = config_.preEncoderDims;
    if (D <= 0 || S <= 0) throw SortformerError::invalidState("the configuration has no embedding or speaker width");
    if (leftContext < 0 || rightContext < 0) throw SortformerError::invalidState("negative chunk context");
    if (state.meanSilenceEmbedding.size() != static_cast<std::size_t>(D)) {
        throw SortformerError::invalidState("the streaming state has no silence profile; create a new state");
    }
    const std::int64_t n = static_cast<std::int64_t>(chunk.size()) / D - leftContext - rightContext;
    if (n < 0) throw SortformerError::invalidState("the chunk is shorter than its contexts");
    const std::int64_t L0 = state.spkcacheLength;
    const std::int64_t F0 = state.fifoLength;

    if (F0 >= 1) {
        const std::int64_t needed = (L0 + F0) * S;
        if (static_cast<std::int64_t>(preds.size()) < needed) {
            throw SortformerError::insufficientPredsLength(
                "Not enough predictions for FIFO in streaming update: " + counts(needed, preds.size()));
        }
        state.fifoPreds.emplace(preds.begin() + L0 * S, preds.begin() + needed);
    }

    const std::int64_t chunkNeeded = (leftContext + n) * D;
    if (static_cast<std::int64_t>(chunk.size()) < chunkNeeded) {
        throw SortformerError::insufficientChunkLength("Not enough chunk embeddings for streaming update: " +
                                                       counts(chunkNeeded, chunk.size()));
    }
    const auto chunkEmbs = chunk.subspan(static_cast<std::size_t>(leftContext * D), static_cast<std::size_t>(n * D));

    const std::int64_t b = L0 + F0 + leftContext;
    const std::int64_t available = static_cast<std::int64_t>(preds.size());
    if (available < (b + n + rightContext) * S) {
        if (available < (b + n) * S) {
            throw SortformerError::insufficientPredsLength(
                "Not enough predictions for chunk in streaming update: " + counts((b + n) * S, preds.size()));
        }
        throw SortformerError::insufficientPredsLength(
            "Not enough predictions for tentative predictions in streaming update: " +
            counts((b + n + rightContext) * S, preds.size()));
    }
    StreamingUpdateResult result{std::vector<float>(preds.begin() + b * S, preds.begin() + (b + n) * S),
                                 std::vector<float>(preds.begin() + (b + n) * S,
                                                    preds.begin() + (b + n + rightContext) * S),
                                 config_.numSpeakers};

    state.fifo.insert(state.fifo.end(), chunkEmbs.begin(), chunkEmbs.end());
    state.fifoLength = static_cast<int>(F0 + n);
    if (state.fifoPreds) {
        state.fifoPreds->insert(state.fifoPreds->end(), result.confirmed.begin(), result.confirmed.end());
    } else {
        state.fifoPreds = result.confirmed;
    }

    if (state.fifoLength > config_.fifoLen) {
        if (!state.fifoPreds) {
            logger_.error(
                "FIFO predictions are nil immediately after updating them during streaming update. THIS SHOULD "
                "NEVER HAPPEN!");
            return result;
        }
        const int popOut =
            std::min(state.fifoLength, std::max(state.fifoLength - config_.fifoLen, config_.spkcacheUpdatePeriod));
        auto& fifoPreds = *state.fifoPreds;
        const auto embEnd = state.fifo.begin() + popOut * D;
        const auto predEnd = fifoPreds.begin() + popOut * S;
        updateSilenceProfile(state, std::span<const float>(state.fifo.data(), static_cast<std::size_t>(popOut * D)),
                             std::span<const float>(fifoPreds.data(), static_cast<std::size_t>(popOut * S)), popOut);

        state.spkcache.insert(state.spkcache.end(), state.fifo.begin(), embEnd);
        state.spkcacheLength += popOut;
        std::vector<float> popped(fifoPreds.begin(), predEnd);
        state.fifo.erase(state.fifo.begin(), embEnd);
        fifoPreds.erase(fifoPreds.begin(), predEnd);
        state.fifoLength -= popOut;
        if (state.spkcachePreds) {
            state.spkcachePreds->insert(state.spkcachePreds->end(), popped.begin(), popped.end());
        }
        if (state.spkcacheLength > config_.spkcacheLen) {
            if (!state.spkcachePreds) {
                // The model's probabilities of the cache frames it was sent, then the popped ones.
                std::vector<float> cachePreds(preds.begin(), preds.begin() + L0 * S);
                cachePreds.insert(cachePreds.end(), popped.begin(), popped.end());
                state.spkcachePreds = std::move(cachePreds);
            }
            compressSpeakerCache(state);
        }
    }
    return result;
}

void SortformerStateUpdater::updateSilenceProfile(SortformerStreamingState& state, std::span<const float> embs,
                                                  std::span<const float> preds, int frameCount) const {
    const auto S = static_cast<std::size_t>(config_.numSpeakers);
    const auto D = state.meanSilenceEmbedding.size();
    for (std::size_t t = 0; t < static_cast<std::size_t>(frameCount); ++t) {
        float sum = 0.0f;
        for (std::size_t s = 0; s < S && t * S + s < preds.size(); ++s) sum += preds[t * S + s];
        if (!(sum < config_.silenceThreshold)) continue;
        const auto c = static_cast<float>(state.silenceFrameCount);
        for (std::size_t d = 0; d < D && t * D + d < embs.size(); ++d) {
            state.meanSilenceEmbedding[d] = (state.meanSilenceEmbedding[d] * c + embs[t * D + d]) / (c + 1.0f);
        }
        ++state.silenceFrameCount;
    }
}

void SortformerStateUpdater::compressSpeakerCache(SortformerStreamingState& state) const {
    if (!state.spkcachePreds) return;
    const int S = config_.numSpeakers;
    const int D = config_.preEncoderDims;
    const int K = config_.spkcacheLen;
    const int N = state.spkcacheLength;
    const int silence = std::max(0, config_.spkcacheSilFramesPerSpk);
    const auto& preds = *state.spkcachePreds;
    if (preds.size() != static_cast<std::size_t>(N) * S) {
        throw SortformerError::invalidState("speaker cache probabilities do not match the cache length");
    }
    const std::int64_t M = std::int64_t{N} + silence;
    if (M * S >= config_.maxIndex) throw SortformerError::invalidState("speaker cache too large to compress");

    const int per = K / S - config_.spkcacheSilFramesPerSpk;
    SpeakerCacheSelection selection;
    selection.speakers = S;
    selection.dims = D;
    selection.cacheLength = K;
    selection.silenceFramesPerSpeaker = silence;
    selection.maxIndex = config_.maxIndex;
    selection.predScoreThreshold = config_.predScoreThreshold;
    selection.scoresBoostLatest = config_.scoresBoostLatest;
    selection.strongK = quota(config_.strongBoostRate, per);
    selection.weakK = quota(config_.weakBoostRate, per);
    selection.minPos = quota(config_.minPosScoresRate, per);
    auto [cache, cachePreds] = selection.compress(state.spkcache, preds, N, state.meanSilenceEmbedding);
    state.spkcache = std::move(cache);
    state.spkcacheLength = K;
    state.spkcachePreds = std::move(cachePreds);
}

}  // namespace kestrune
