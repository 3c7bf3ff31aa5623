// The two memories of the streaming diarizer: the compressed speaker cache and the FIFO of the
// newest frames, with their speaker probabilities and the running mean of silent embeddings.
// Flat arrays are frame-major.
#pragma once

#include <optional>
#include <vector>

#include "kestrune/shared/sortformer_config.hpp"

namespace kestrune {

struct SortformerStreamingState {
    std::vector<float> spkcache;
    int spkcacheLength = 0;
    std::optional<std::vector<float>> spkcachePreds;  // until the first compression needs them
    std::vector<float> fifo;                          // oldest frame first
    int fifoLength = 0;
    std::optional<std::vector<float>> fifoPreds;  // until the first chunk is added
    std::vector<float> meanSilenceEmbedding;
    int silenceFrameCount = 0;

    // The empty state, its buffers reserved at the largest sizes an update reaches.
    explicit SortformerStreamingState(const SortformerConfig& config);

    // Releases the buffers; the state must be re-created before its next update.
    void cleanup();
};

// What one update hands back: the chunk's finalized probabilities and those of its right
// context, which a later chunk revises.
struct StreamingUpdateResult {
    std::vector<float> confirmed;
    std::vector<float> tentative;
    int numSpeakers = 0;

    int confirmedFrameCount() const { return numSpeakers > 0 ? static_cast<int>(confirmed.size()) / numSpeakers : 0; }
    int tentativeFrameCount() const { return numSpeakers > 0 ? static_cast<int>(tentative.size()) / numSpeakers : 0; }
};

}  // namespace kestrune
