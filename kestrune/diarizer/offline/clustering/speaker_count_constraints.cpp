#include "kestrune/diarizer/offline/clustering/speaker_count_constraints.hpp"

#include <algorithm>
#include <string>

#include "kestrune/shared/app_logger.hpp"

namespace kestrune::diarizer {

namespace {

const AppLogger& speakerCountConstraintsLogger() {
    static const AppLogger value("SpeakerCountConstraints");
    return value;
}

}  // namespace

SpeakerCountConstraints SpeakerCountConstraints::resolve(std::int64_t numEmbeddings,
                                                         std::optional<std::int64_t> numSpeakers,
                                                         std::optional<std::int64_t> minSpeakers,
                                                         std::optional<std::int64_t> maxSpeakers) {
    std::int64_t lower = minSpeakers.value_or(1);
    std::int64_t upper = maxSpeakers.value_or(numEmbeddings);
    if (numSpeakers) lower = upper = *numSpeakers;
    lower = std::max<std::int64_t>(std::min(lower, numEmbeddings), 1);
    upper = std::max<std::int64_t>(std::min(upper, numEmbeddings), 1);
    if (upper < lower) {
        speakerCountConstraintsLogger().warning("minSpeakers (" + std::to_string(lower) + ") > maxSpeakers (" + std::to_string(upper) +
                         "); clamping minSpeakers to " + std::to_string(upper));
        lower = upper;
    }
    const std::optional<std::int64_t> exact = lower == upper ? std::optional(lower) : std::nullopt;
    speakerCountConstraintsLogger().debug("Resolved constraints: numSpeakers=" + (exact ? std::to_string(*exact) : std::string("nil")) +
                   ", min=" + std::to_string(lower) + ", max=" + std::to_string(upper));
    return {exact, lower, upper};
}

}  // namespace kestrune::diarizer
