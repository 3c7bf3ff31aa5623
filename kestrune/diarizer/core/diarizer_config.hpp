// The online diarizer's settings; a plain value, nothing validated. Durations are seconds.
#pragma once

#include <cstdint>

namespace kestrune::diarizer {

struct DiarizerConfig {
    float clusteringThreshold = 0.7f;
    float minSpeechDuration = 1.0f;
    float minEmbeddingUpdateDuration = 2.0f;
    float minSilenceGap = 0.5f;
    std::int64_t numClusters = -1;  // -1: let the diarizer decide
    float minActiveFramesCount = 10.0f;
    bool debugMode = false;
    float chunkDuration = 10.0f;
    float chunkOverlap = 0.0f;

    static DiarizerConfig defaultConfig() { return {}; }
};

}  // namespace kestrune::diarizer
