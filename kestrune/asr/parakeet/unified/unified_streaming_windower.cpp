#include "kestrune/asr/parakeet/unified/unified_streaming_windower.hpp"

#include <algorithm>

namespace kestrune::asr {

std::optional<UnifiedStreamingWindower::Plan> UnifiedStreamingWindower::nextWindow(std::int64_t totalSamples,
                                                                                   bool isFinal) {
    if (finalFlushEmitted) return std::nullopt;
    // The first window must already hold its look-ahead.
    std::int64_t end = consumedSamples + config.chunkSamples() + (consumedSamples == 0 ? config.rightSamples() : 0);
    if (totalSamples < end) {
        if (!isFinal) return std::nullopt;
        end = totalSamples;
        // With nothing new, the flush window still decodes the previous window's look-ahead.
        if (consumedSamples >= totalSamples && (totalSamples < 1 || consumedSamples != totalSamples))
            return std::nullopt;
    }
    const bool isLast = isFinal && end >= totalSamples;
    if (isLast) finalFlushEmitted = true;
    std::int64_t start = std::max<std::int64_t>(end - config.windowSamples(), 0);
    start = (start + config.frameSamples - 1) / config.frameSamples * config.frameSamples;
    consumedSamples = end;
    return Plan{start, end, start / config.frameSamples, isLast ? 0 : config.rightFrames};
}

}  // namespace kestrune::asr
