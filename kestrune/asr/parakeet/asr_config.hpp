// Settings of the transducer recognizer. Plain value; only the worker count and the least seam
// gap are clamped when it is built.
#pragma once

#include <cstdint>
#include <optional>

#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_config.hpp"

namespace kestrune::asr {

struct ASRConfig {
    std::int64_t sampleRate = 16000;
    TdtConfig tdtConfig;
    std::int64_t encoderHiddenSize = 1024;
    std::int64_t parallelChunkConcurrency = 4;  // at least 1
    bool streamingEnabled = true;
    std::int64_t streamingThreshold = 480000;  // samples; longer files are read piece by piece
    std::optional<bool> melChunkContextOverride;
    bool dualDecodeArbitration = false;
    bool seamGapRepair = true;
    double seamGapRepairMinGapSeconds = 1.5;  // at least 0.5

    ASRConfig() = default;
    ASRConfig(std::int64_t sampleRate, TdtConfig tdtConfig, std::int64_t encoderHiddenSize,
              std::int64_t parallelChunkConcurrency, bool streamingEnabled, std::int64_t streamingThreshold,
              std::optional<bool> melChunkContextOverride, bool dualDecodeArbitration, bool seamGapRepair,
              double seamGapRepairMinGapSeconds);

    static const ASRConfig& defaultConfig();
    bool melChunkContext() const { return melChunkContextOverride.value_or(true); }
};

// The decoder of the models with a 1,024-entry vocabulary: its configuration's blank id is 1024.
struct TdtDecoderV2 {
    ASRConfig config;
    explicit TdtDecoderV2(const ASRConfig& config);
};

}  // namespace kestrune::asr
