#include "kestrune/tts/lux_tts/pipeline/lux_tts_span_pass.hpp"

#include <algorithm>

#include "kestrune/shared/domain_error.hpp"

namespace kestrune::tts {

namespace {

void checkCancellation(const std::stop_token& stop) {
    if (stop.stop_requested()) throw CancellationError();
}

// The pass and the pauses its audio holds beyond the expected ones (negative when fewer).
std::pair<LuxTtsSpanPass, std::int64_t> run(const LuxTtsSpanPass::Pass& pass, std::uint64_t seed,
                                            std::int64_t expectedPauses) {
    LuxTtsSpanPass made;
    made.result = pass(seed);
    made.speech = LuxTtsContinuation::speechRuns(made.result.samples, made.result.sampleRate);
    const std::int64_t excess = LuxTtsContinuation::innerPauseCount(made.speech, made.result.sampleRate) - expectedPauses;
    return {std::move(made), excess};
}

std::string redrawLine(const std::string& label, std::int64_t residual, std::int64_t expected, int attempt) {
    return "LuxTTS " + label + ": " + std::to_string(residual) + " spurious pause(s) beyond the " +
           std::to_string(expected) + " the text allows; re-drawing (attempt " + std::to_string(attempt) + ")";
}

}  // namespace

LuxTtsSpanPass LuxTtsSpanPass::synthesize(const Pass& pass, std::uint64_t spanSeed, std::int64_t expectedPauses,
                                          int maxRedraws, const std::string& label, const AppLogger& logger,
                                          const std::stop_token& stop) {
    checkCancellation(stop);
    auto [best, excess] = run(pass, spanSeed, expectedPauses);
    if (excess <= 0) return best;
    best.residualPauses = static_cast<int>(excess);
    if (maxRedraws < 1) return best;

    int attempt = 1;
    logger.info(redrawLine(label, best.residualPauses, expectedPauses, attempt));
    while (true) {
        checkCancellation(stop);
        auto [candidate, candidateExcess] = run(pass, spanSeed + static_cast<std::uint64_t>(attempt), expectedPauses);
        const auto residual = static_cast<int>(std::max<std::int64_t>(0, candidateExcess));
        if (residual < best.residualPauses) {
            best = std::move(candidate);
            best.residualPauses = residual;
        }
        if (residual == 0 || attempt == maxRedraws) break;
        ++attempt;
        logger.info(redrawLine(label, best.residualPauses, expectedPauses, attempt));
    }
    if (best.residualPauses >= 1)
        logger.warning("LuxTTS " + label + ": " + std::to_string(best.residualPauses) + " spurious pause(s) remain after " +
                       std::to_string(attempt) + " re-draws; keeping the cleanest pass");
    best.redraws = attempt;
    return best;
}

}  // namespace kestrune::tts
