// When the streaming Parakeet Unified recognizer has enough audio for its next encoder window and
// where that window lies. A window is up to leftFrames of decoded context, chunkFrames of new
// frames and rightFrames of look-ahead, which are encoded but decoded only by the next window; at
// the end of the stream one last window without look-ahead decodes the held-back frames. All
// positions are global: samples and frames since the last reset.
//
//   UnifiedStreamingWindower windower(config);
//   while (auto plan = windower.nextWindow(totalSamples, false)) process(*plan);
#pragma once

#include <cstdint>
#include <optional>

#include "kestrune/asr/parakeet/unified/unified_config.hpp"

namespace kestrune::asr {

struct UnifiedStreamingWindower {
    struct Plan {
        std::int64_t startSample = 0;  // a multiple of frameSamples
        std::int64_t endSample = 0;    // one past the last sample
        std::int64_t startFrame = 0;
        std::int64_t rightContextFrames = 0;  // look-ahead frames not to decode yet; 0 for the last window
        bool operator==(const Plan&) const = default;
    };

    explicit UnifiedStreamingWindower(UnifiedConfig config) : config(config) {}

    // The next window due with `totalSamples` received so far, or none.
    std::optional<Plan> nextWindow(std::int64_t totalSamples, bool isFinal);

    UnifiedConfig config;
    std::int64_t consumedSamples = 0;  // where the last window ended
    std::int64_t decodedFrames = 0;    // advanced by the recognizer
    bool finalFlushEmitted = false;
};

}  // namespace kestrune::asr
