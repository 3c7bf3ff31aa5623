// One span of a long-text synthesis with its re-draws: the first pass with the span's seed and,
// while its audio holds more pauses than the span's text explains, further passes with the
// following seeds, keeping the pass with the fewest (the earlier one on ties).
//
//   auto kept = LuxTtsSpanPass::synthesize(
//       [&](std::uint64_t seed) { return synthesizer.synthesize(promptIds, span, prompt, 1.0f, seed); },
//       seed + 64 * i, expectedPauses, maxRedraws, "span 2/3", logger, stop);
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/lux_tts/lux_tts_constants.hpp"
#include "kestrune/tts/lux_tts/pipeline/lux_tts_continuation.hpp"

namespace kestrune::tts {

struct LuxTtsSpanPass {
    using Pass = std::function<LuxTtsSynthesisResult(std::uint64_t seed)>;

    LuxTtsSynthesisResult result;
    LuxTtsContinuation::SpeechRuns speech;
    int redraws = 0;
    int residualPauses = 0;  // pauses beyond the expected ones left in the kept audio

    // Passes get spanSeed, spanSeed + 1, ... (wrapping) and run at most 1 + max(maxRedraws, 0)
    // times. The pass's errors pass through; a stop request before any pass throws
    // CancellationError.
    static LuxTtsSpanPass synthesize(const Pass& pass, std::uint64_t spanSeed, std::int64_t expectedPauses,
                                     int maxRedraws, const std::string& label, const AppLogger& logger,
                                     const std::stop_token& stop = {});
};

}  // namespace kestrune::tts
