// The Cohere encoder's front end: pre-emphasis, centre padding, a symmetric Hann window centred
// in a power-of-two FFT, a power of the DFT magnitudes, a Slaney mel filter bank, a guarded
// natural logarithm and a per-bin normalisation over the frames the audio really covers.
// Fixed after construction; compute() uses buffers of its own, so concurrent calls are safe.
//
//   kestrune::asr::CohereMelSpectrogram mel({16000, 400, 160, 128, 0, 8000, 0.97f, 2, 5.96e-8f, 1e-5f});
//   auto [rows, validFrames] = mel.compute(samples);
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "kestrune/shared/real_fft.hpp"

namespace kestrune::asr {

class CohereMelSpectrogram {
public:
    struct Config {
        int sampleRate;
        int winLength;
        int hopLength;  // must be positive
        int nMels;
        float fMin;
        float fMax;
        float preemph;  // 0 switches pre-emphasis off
        float magPower;
        float logZeroGuard;
        float cmvnEpsilon;
    };

    struct Output {
        std::vector<std::vector<float>> mel;  // nMels rows, one value per frame
        std::int64_t validFrames = 0;
    };

    struct Fitted {
        std::vector<std::vector<float>> mel;
        std::int64_t featureLength = 0;
    };

    // Throws CohereAsrError (invalid input) for a hop below 1, a window below 1 sample, fewer
    // than one mel bin, or an FFT that cannot be set up.
    explicit CohereMelSpectrogram(Config config);

    const Config& config() const { return config_; }
    std::int64_t nFFT() const { return nFFT_; }
    const std::vector<float>& paddedWindow() const { return window_; }
    const std::vector<std::vector<float>>& filterBank() const { return filterBank_; }

    Output compute(std::span<const float> audio) const;
    // Samples (a negative count as 0) divided by the hop, rounded down.
    std::int64_t validFrameCount(std::int64_t samples) const;

    // Every row cut to, or padded with zeros to, `fixedFrames` (by the first row's length);
    // featureLength = min(validFrames, fixedFrames).
    static Fitted padOrTruncate(std::vector<std::vector<float>> mel, std::int64_t validFrames, std::int64_t fixedFrames);

private:
    static std::vector<std::vector<float>> slaneyMelFilter(int sampleRate, std::int64_t nFFT, int nMels, float fMin,
                                                           float fMax);

    Config config_;
    std::int64_t nFFT_;
    std::vector<float> window_;
    std::vector<std::vector<float>> filterBank_;
    std::vector<std::pair<std::size_t, std::size_t>> rowSupport_;  // [first, last) non-zero bin of each row
    std::unique_ptr<RealFft> fft_;
};

}  // namespace kestrune::asr
