#include "kestrune/asr/parakeet/unified/unified_mel_extractor.hpp"

#include <algorithm>
#include <cmath>

#include "kestrune/asr/shared/transducer_mel_front_end.hpp"

namespace kestrune::asr {

UnifiedMelExtractor::UnifiedMelExtractor(std::shared_ptr<AudioMelSpectrogram> front, std::int64_t windowSamples)
    : mel(std::move(front)),
      nMels(mel->nMels()),
      hopLength(transducerMelHopLength),
      windowSamples(windowSamples),
      totalFrames(windowSamples / transducerMelHopLength + 1) {}

UnifiedMelExtractor::Features UnifiedMelExtractor::features(std::span<const float> window,
                                                            std::int64_t validCount) const {
    // Pre-emphasis starts fresh in every window.
    auto flat = mel->computeFlatTransposed(window, 0.0f, AudioMelSpectrogram::PaddingMode::center, totalFrames).mel;
    flat.resize(size_t(totalFrames * nMels), 0.0f);
    const std::int64_t validFrames = std::clamp<std::int64_t>(validCount / hopLength, 0, totalFrames);
    if (validFrames < 1) {
        std::fill(flat.begin(), flat.end(), 0.0f);
    } else {
        const float count = float(validFrames);
        const float divisor = validFrames > 1 ? float(validFrames - 1) : 1.0f;
        for (std::int64_t m = 0; m < nMels; ++m) {
            float sum = 0;
            for (std::int64_t t = 0; t < validFrames; ++t) sum += flat[size_t(t * nMels + m)];
            const float mean = sum / count;
            float squares = 0;
            for (std::int64_t t = 0; t < validFrames; ++t) {
                const float d = flat[size_t(t * nMels + m)] - mean;
                squares += d * d;
            }
            // The constant goes on the deviation, not on the variance.
            const float std = std::sqrt(squares / divisor) + 1e-5f;
            for (std::int64_t t = 0; t < validFrames; ++t) {
                float& x = flat[size_t(t * nMels + m)];
                x = (x - mean) / std;
            }
            for (std::int64_t t = validFrames; t < totalFrames; ++t) flat[size_t(t * nMels + m)] = 0.0f;
        }
    }
    platform::ml::MultiArray length({1}, platform::ml::MultiArrayDataType::Int32);
    length.data<std::int32_t>()[0] = std::int32_t(validFrames);
    return {bandMajorMel(flat, nMels, totalFrames), std::move(length)};
}

}  // namespace kestrune::asr
