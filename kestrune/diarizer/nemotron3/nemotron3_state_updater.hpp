// After every Nemotron-3 model pass: the chunk's own 10 ms probabilities are cut out, its core
// frames join the FIFO, and an overflowing FIFO moves its oldest frames into the speaker cache,
// which is compressed (the shared speaker-cache selection, with the learned silence embedding in
// the silence slots) when it overflows in turn.
#pragma once

#include <span>
#include <vector>

#include "kestrune/diarizer/nemotron3/nemotron3_config.hpp"

namespace kestrune {

class Nemotron3StateUpdater {
public:
    Nemotron3StateUpdater(Nemotron3Config config, std::vector<float> silenceEmbedding);

    // `predictions` and `highResPredictions` in packed order (cache rows, FIFO rows, chunk rows);
    // `lc` and `rc` the context actually present, in encoder frames. Arrays shorter than that
    // layout are Nemotron3Error::invalidState, with the state unchanged.
    Nemotron3ChunkResult update(Nemotron3StreamingState& state, std::span<const float> chunkEmbeddings,
                                int chunkEncLength, std::span<const float> predictions,
                                std::span<const float> highResPredictions, int lc, int rc) const;

    const Nemotron3Config& config() const { return config_; }

private:
    Nemotron3Config config_;
    std::vector<float> silenceEmbedding_;
};

}  // namespace kestrune
