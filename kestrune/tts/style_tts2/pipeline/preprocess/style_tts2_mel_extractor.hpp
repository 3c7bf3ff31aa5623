// The reference spectrogram StyleTTS2's style encoder expects: a centred, reflect-padded STFT
// (2048 points, a 1200-sample Hann window centred in the frame, hop 300), the power spectrum,
// 80 HTK bands computed for a 16 kHz scale (0 to 8000 Hz there) and (ln(eps + mel) − mean) / std.
// Band-major output: band b of frame t at b × frames + t.
//
//   StyleTTS2MelExtractor mel;
//   auto [values, frames] = mel.compute(reference24k);
//
// One object serves one computation at a time (it reuses its transform buffers).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "kestrune/shared/real_fft.hpp"
#include "kestrune/tts/style_tts2/style_tts2_constants.hpp"

namespace kestrune::tts {

class StyleTTS2MelExtractor {
public:
    StyleTTS2MelExtractor(int nFFT = StyleTTS2Constants::melNFFT, int winLength = StyleTTS2Constants::melWinLength,
                          int hopLength = StyleTTS2Constants::melHopLength, int nMels = StyleTTS2Constants::melNMels,
                          int filterSampleRate = StyleTTS2Constants::melFilterSampleRate,
                          float mean = StyleTTS2Constants::melLogMean, float std = StyleTTS2Constants::melLogStd,
                          float logEpsilon = StyleTTS2Constants::melLogEpsilon);

    // (values, frames); never fails.
    std::pair<std::vector<float>, std::int64_t> compute(std::span<const float> audio);

    const std::vector<float>& window() const { return window_; }
    const std::vector<float>& melFilterbankFlat() const { return melFilterbankFlat_; }
    int nFreqBins() const { return nFreqBins_; }

private:
    int nFFT_, winLength_, hopLength_, nMels_;
    float mean_, std_, logEps_;
    std::vector<float> window_;
    std::vector<float> melFilterbankFlat_;
    int nFreqBins_;
    std::unique_ptr<RealFft> fftSetup_;  // absent when no plan could be made: the spectrum stays zero
    RealFft::Buffers buffers_;
};

}  // namespace kestrune::tts
