// A span of speech in seconds, with its sample positions at a given rate (each truncated).
#pragma once

#include <cstdint>

#include "kestrune/shared/asr_constants.hpp"
#include "platform/base/sample_count.hpp"

namespace kestrune {

struct VadSegment {
    double startTime = 0;
    double endTime = 0;

    double duration() const { return endTime - startTime; }
    std::int64_t startSample(double sampleRate = ASRConstants::sampleRate) const {
        return platform::sampleCount(startTime, sampleRate);
    }
    std::int64_t endSample(double sampleRate = ASRConstants::sampleRate) const {
        return platform::sampleCount(endTime, sampleRate);
    }
    // From the two truncated positions, not from the truncated duration.
    std::int64_t sampleCount(double sampleRate = ASRConstants::sampleRate) const {
        return endSample(sampleRate) - startSample(sampleRate);
    }

    bool operator==(const VadSegment&) const = default;
};

}  // namespace kestrune
