// Settings of the greedy token-and-duration transducer decoder. Plain value; each model
// version sets its own blank id.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrune::asr {

struct TdtConfig {
    bool includeTokenDuration = true;  // carried; the greedy decoder does not read it
    std::int64_t maxSymbolsPerStep = 10;
    std::vector<std::int64_t> durationBins{0, 1, 2, 3, 4};  // frames to advance per duration class
    std::int64_t blankId = 8192;       // also the prediction network's start token
    std::int64_t boundarySearchFrames = 20;  // carried; the greedy decoder does not read it
    std::int64_t maxTokensPerChunk = 150;
    std::int64_t consecutiveBlankLimit = 5;

    static const TdtConfig& defaultConfig();
    bool operator==(const TdtConfig&) const = default;
};

// Frames to advance for a duration class; ASRError.processingFailed outside the bins.
struct TdtDurationMapping {
    TdtDurationMapping() = delete;
    static std::int64_t mapDurationBin(std::int64_t index, const std::vector<std::int64_t>& durationBins);
};

}  // namespace kestrune::asr
