// The Parakeet Unified encoder inputs of one fixed-size window: log-mel features normalized per
// bin over the valid frames only (frames after them are zero), and the valid frame count. The
// window always has its full length, zero-padded; `validCount` says how much of it is audio.
// Copies share the front end, whose work buffers make one extractor serve one caller at a time.
//
//   UnifiedMelExtractor extractor(makeTransducerMelFrontEnd(128), 107520);   // 673 frames
//   auto [mel, length] = extractor.features(window, 17920);                 // length 112
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "kestrune/shared/audio_mel_spectrogram.hpp"
#include "platform/ml/multi_array.hpp"

namespace kestrune::asr {

struct UnifiedMelExtractor {
    struct Features {
        platform::ml::MultiArray mel;     // Float32 [1, nMels, totalFrames]
        platform::ml::MultiArray length;  // Int32 [1]
    };

    UnifiedMelExtractor(std::shared_ptr<AudioMelSpectrogram> mel, std::int64_t windowSamples);

    // `window` holds windowSamples samples.
    Features features(std::span<const float> window, std::int64_t validCount) const;

    std::shared_ptr<AudioMelSpectrogram> mel;
    std::int64_t nMels;
    std::int64_t hopLength;
    std::int64_t windowSamples;
    std::int64_t totalFrames;
};

}  // namespace kestrune::asr
