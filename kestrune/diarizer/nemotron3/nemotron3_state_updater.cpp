#include "kestrune/diarizer/nemotron3/nemotron3_state_updater.hpp"

#include <algorithm>
#include <string>

#include "kestrune/diarizer/sortformer/speaker_cache_selection.hpp"

namespace kestrune {

Nemotron3StateUpdater::Nemotron3StateUpdater(Nemotron3Config config, std::vector<float> silenceEmbedding)
    : config_(std::move(config)), silenceEmbedding_(std::move(silenceEmbedding)) {}

Nemotron3ChunkResult Nemotron3StateUpdater::update(Nemotron3StreamingState& state,
                                                   std::span<const float> chunkEmbeddings, int chunkEncLength,
                                                   std::span<const float> predictions,
                                                   std::span<const float> highResPredictions, int lc, int rc) const {
    const std::size_t S = static_cast<std::size_t>(config_.numSpeakers), D = static_cast<std::size_t>(config_.preEncoderDims);
    const std::size_t U = static_cast<std::size_t>(config_.upsampleFactor);
    const int coreLen = std::max(0, std::min(std::max(chunkEncLength - lc, 0), config_.chunkEncFrames() - lc - rc));
    const auto c = static_cast<std::size_t>(state.spkcacheLength), f = static_cast<std::size_t>(state.fifoLength);
    const auto left = static_cast<std::size_t>(std::max(lc, 0)), core = static_cast<std::size_t>(coreLen);

    // A model that does not match the configuration would be read past its outputs.
    const auto need = [](std::size_t needed, std::size_t available, const char* what) {
        if (available < needed)
            throw Nemotron3Error::invalidState(std::string(what) + " hold " + std::to_string(available) +
                                               " values, the layout needs " + std::to_string(needed));
    };
    need((c + f + left + core) * S, predictions.size(), "predictions");
    need((c + f + left + core) * U * S, highResPredictions.size(), "10 ms predictions");
    need((left + core) * D, chunkEmbeddings.size(), "chunk embeddings");

    const auto cachePreds = predictions.subspan(0, c * S);
    const auto fifoPreds = predictions.subspan(c * S, f * S);
    const auto chunkPreds = predictions.subspan((c + f + left) * S, core * S);
    Nemotron3ChunkResult result{
        std::vector<float>(highResPredictions.begin() + static_cast<std::ptrdiff_t>((c + f + left) * U * S),
                           highResPredictions.begin() + static_cast<std::ptrdiff_t>((c + f + left + core) * U * S)),
        coreLen * config_.upsampleFactor, config_.numSpeakers};

    const std::size_t total = f + core;
    std::size_t pop = 0;
    if (total > static_cast<std::size_t>(config_.fifoLen))
        pop = std::min(std::max(total - static_cast<std::size_t>(config_.fifoLen),
                                static_cast<std::size_t>(std::max(config_.spkcacheUpdatePeriod, 0))),
                       total);
    // A chunk without core frames flushes the whole FIFO towards the cache.
    if (coreLen == 0) pop = f;

    // The FIFO's rows with the model's fresh predictions, then the chunk's core.
    std::vector<float> rows(state.fifo.begin(), state.fifo.begin() + static_cast<std::ptrdiff_t>(f * D));
    rows.insert(rows.end(), chunkEmbeddings.begin() + static_cast<std::ptrdiff_t>(left * D),
                chunkEmbeddings.begin() + static_cast<std::ptrdiff_t>((left + core) * D));
    std::vector<float> rowPreds(fifoPreds.begin(), fifoPreds.end());
    rowPreds.insert(rowPreds.end(), chunkPreds.begin(), chunkPreds.end());

    std::fill(state.fifo.begin(), state.fifo.end(), 0.0f);
    std::fill(state.fifoPreds.begin(), state.fifoPreds.end(), 0.0f);
    std::copy(rows.begin() + static_cast<std::ptrdiff_t>(pop * D), rows.end(), state.fifo.begin());
    std::copy(rowPreds.begin() + static_cast<std::ptrdiff_t>(pop * S), rowPreds.end(), state.fifoPreds.begin());
    state.fifoLength = static_cast<int>(total - pop);

    const auto K = static_cast<std::size_t>(config_.spkcacheLen);
    if (c + pop > K) {
        std::vector<float> embeddings(state.spkcache.begin(), state.spkcache.begin() + static_cast<std::ptrdiff_t>(c * D));
        embeddings.insert(embeddings.end(), rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(pop * D));
        // The first compression takes the model's view of the cache rows, later ones the kept one.
        std::vector<float> preds = state.spkcacheCompressed
                                       ? std::vector<float>(state.spkcachePreds.begin(),
                                                            state.spkcachePreds.begin() + static_cast<std::ptrdiff_t>(c * S))
                                       : std::vector<float>(cachePreds.begin(), cachePreds.end());
        preds.insert(preds.end(), rowPreds.begin(), rowPreds.begin() + static_cast<std::ptrdiff_t>(pop * S));

        const float perSpeaker = static_cast<float>(config_.spkcacheLen / config_.numSpeakers - config_.spkcacheSilFramesPerSpk);
        SpeakerCacheSelection selection;
        selection.speakers = config_.numSpeakers;
        selection.dims = config_.preEncoderDims;
        selection.cacheLength = config_.spkcacheLen;
        selection.silenceFramesPerSpeaker = config_.spkcacheSilFramesPerSpk;
        selection.maxIndex = config_.maxIndex;
        selection.predScoreThreshold = config_.predScoreThreshold;
        selection.scoresBoostLatest = config_.scoresBoostLatest;
        selection.boostLatestOnlyWhenPositive = true;
        selection.strongK = static_cast<int>(perSpeaker * config_.strongBoostRate);
        selection.weakK = static_cast<int>(perSpeaker * config_.weakBoostRate);
        selection.minPos = static_cast<int>(perSpeaker * config_.minPosScoresRate);
        auto compressed = selection.compress(embeddings, preds, static_cast<int>(c + pop), silenceEmbedding_);
        std::copy(compressed.cache.begin(), compressed.cache.end(), state.spkcache.begin());
        std::copy(compressed.cachePreds.begin(), compressed.cachePreds.end(), state.spkcachePreds.begin());
        state.spkcacheLength = config_.spkcacheLen;
        state.spkcacheCompressed = true;
    } else if (pop >= 1) {
        std::copy(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(pop * D),
                  state.spkcache.begin() + static_cast<std::ptrdiff_t>(c * D));
        std::copy(rowPreds.begin(), rowPreds.begin() + static_cast<std::ptrdiff_t>(pop * S),
                  state.spkcachePreds.begin() + static_cast<std::ptrdiff_t>(c * S));
        state.spkcacheLength = static_cast<int>(c + pop);
    }
    return result;
}

}  // namespace kestrune
