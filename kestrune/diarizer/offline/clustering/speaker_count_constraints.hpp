// Speaker-count settings resolved into consistent bounds for a number of embeddings.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrune::diarizer {

struct SpeakerCountConstraints {
    std::optional<std::int64_t> numSpeakers;  // set whenever the bounds coincide
    std::int64_t minSpeakers = 1;
    std::int64_t maxSpeakers = 1;

    // An exact count overrides both bounds; bounds are limited to [1, numEmbeddings], and a
    // minimum above the maximum is lowered to it with a warning.
    static SpeakerCountConstraints resolve(std::int64_t numEmbeddings, std::optional<std::int64_t> numSpeakers,
                                           std::optional<std::int64_t> minSpeakers,
                                           std::optional<std::int64_t> maxSpeakers);

    bool operator==(const SpeakerCountConstraints&) const = default;
};

}  // namespace kestrune::diarizer
