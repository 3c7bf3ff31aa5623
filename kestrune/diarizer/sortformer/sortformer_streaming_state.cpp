#include "kestrune/diarizer/sortformer/sortformer_streaming_state.hpp"

#include <cstdint>

namespace kestrune {

SortformerStreamingState::SortformerStreamingState(const SortformerConfig& config)
    : meanSilenceEmbedding(static_cast<std::size_t>(config.preEncoderDims), 0.0f) {
    const auto dims = std::int64_t{config.preEncoderDims};
    spkcache.reserve(static_cast<std::size_t>((std::int64_t{config.spkcacheLen} + config.spkcacheUpdatePeriod) * dims));
    fifo.reserve(static_cast<std::size_t>((std::int64_t{config.fifoLen} + config.chunkLen) * dims));
}

void SortformerStreamingState::cleanup() {
    spkcache = {};
    spkcacheLength = 0;
    spkcachePreds.reset();
    fifo = {};
    fifoLength = 0;
    fifoPreds.reset();
    meanSilenceEmbedding = {};
    silenceFrameCount = 0;
}

}  // namespace kestrune
