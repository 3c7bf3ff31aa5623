// The 80 ms encoder frame of the transducer models, in 64-bit sample counts for sample
// arithmetic, and the longest window the sliding-window encoder takes.
#pragma once

#include <cstdint>

#include "kestrune/shared/asr_constants.hpp"

namespace kestrune::asr {

inline constexpr std::int64_t encoderFrameSamples = ASRConstants::samplesPerEncoderFrame;
inline constexpr double encoderFrameSeconds = ASRConstants::secondsPerEncoderFrame;
inline constexpr std::int64_t modelWindowSamples = ASRConstants::maxModelSamples;

// Rounds a sample count down to a whole encoder frame.
inline std::int64_t floorToEncoderFrame(std::int64_t samples) {
    return samples / encoderFrameSamples * encoderFrameSamples;
}

}  // namespace kestrune::asr
