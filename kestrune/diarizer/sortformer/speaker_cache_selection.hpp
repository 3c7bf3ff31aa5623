// The speaker-cache compression that the end-to-end diarizers share: log-probability scores per
// frame and speaker, low scores disabled, the newest frames and each speaker's best frames
// boosted, and the top slots chosen speaker-major so the cache comes out grouped by speaker,
// every speaker's frames in time order followed by its silence slots.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kestrune {

struct SpeakerCacheSelection {
    int speakers = 0;                 // S
    int dims = 0;                     // D, values per embedding row
    int cacheLength = 0;              // K, slots out
    int silenceFramesPerSpeaker = 0;  // slots each speaker keeps for the silence embedding
    int maxIndex = 99999;             // marker of a slot that receives no frame
    float predScoreThreshold = 0.25f;
    float scoresBoostLatest = 0.05f;  // for the frames from K on
    bool boostLatestOnlyWhenPositive = false;
    int strongK = 0, weakK = 0, minPos = 0;  // quotas per speaker

    struct Result {
        std::vector<float> cache;       // K x D
        std::vector<float> cachePreds;  // K x S
    };

    // N frames of embeddings (N x D) and probabilities (N x S) into K slots; slots without a
    // frame hold `silenceEmbedding` (its first D values) and zero probabilities.
    Result compress(std::span<const float> embeddings, std::span<const float> preds, int frames,
                    std::span<const float> silenceEmbedding) const;
};

}  // namespace kestrune
