// One streaming step of the end-to-end diarizer's memories: the chunk's frames enter the FIFO,
// the oldest FIFO frames spill into the speaker cache, and a cache grown past its size is
// compressed back, keeping for every speaker its most telling frames plus silence slots.
#pragma once

#include <span>
#include <vector>

#include "kestrune/diarizer/sortformer/sortformer_error.hpp"
#include "kestrune/diarizer/sortformer/sortformer_streaming_state.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/sortformer_config.hpp"

namespace kestrune {

class SortformerStateUpdater {
public:
    explicit SortformerStateUpdater(const SortformerConfig& config);

    // `chunk`: the chunk's embeddings with `leftContext` and `rightContext` frames around it.
    // `preds`: the model's probabilities for the cache frames, the FIFO frames and the chunk's
    // frames, in that order. Throws SortformerError; on a short chunk or short predictions the
    // FIFO probabilities may already be refreshed, nothing else changes.
    StreamingUpdateResult streamingUpdate(SortformerStreamingState& state, std::span<const float> chunk,
                                          std::span<const float> preds, int leftContext, int rightContext) const;

    static std::vector<float> applySigmoid(std::span<const float> values);

    const SortformerConfig& config() const { return config_; }

private:
    void updateSilenceProfile(SortformerStreamingState& state, std::span<const float> embs,
                              std::span<const float> preds, int frameCount) const;
    void compressSpeakerCache(SortformerStreamingState& state) const;

    AppLogger logger_;
    SortformerConfig config_;
};

}  // namespace kestrune
