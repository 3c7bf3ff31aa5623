// Log-mel frames of a 24 kHz prompt, the features the flow-matching decoder is conditioned on:
// a centred, reflect-padded STFT (1024 points, hop 256, periodic Hann), the magnitude spectrum,
// 100 HTK mel bands without area normalisation and ln(max(x, 1e-7)).
//
//   LuxTtsMelExtractor mel;
//   auto frames = mel.extract(prompt);   // frames[t][band]
//
// One object serves one extraction at a time (it reuses its transform buffers).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "kestrune/shared/real_fft.hpp"

namespace kestrune::tts {

class LuxTtsMelExtractor {
public:
    LuxTtsMelExtractor();

    // The frames extract() returns for that many samples (from 128 samples on).
    static std::int64_t frameCount(std::int64_t sampleCount) { return (sampleCount + 128) / 256; }

    // Empty below 128 samples.
    std::vector<std::vector<float>> extract(std::span<const float> audio);

    const std::vector<float>& hannWindow() const { return hannWindow_; }
    // 100 rows of 513 weights, one row per band.
    const std::vector<float>& melFilterbankFlat() const { return melFilterbankFlat_; }

private:
    std::vector<float> hannWindow_;
    std::vector<float> melFilterbankFlat_;
    std::unique_ptr<RealFft> fftSetup_;
    RealFft::Buffers buffers_;
};

}  // namespace kestrune::tts
