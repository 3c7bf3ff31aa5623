#include "kestrune/tts/lux_tts/pipeline/lux_tts_mel_extractor.hpp"

#include <algorithm>
#include <cmath>

#include "kestrune/tts/lux_tts/lux_tts_constants.hpp"
#include "kestrune/tts/shared/reflect_pad.hpp"

namespace kestrune::tts {
namespace {

constexpr int bins = LuxTtsConstants::nFFT / 2 + 1;

std::vector<float> periodicHannWindow(int length) {
    std::vector<float> window(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        window[i] = 0.5f * (1.0f - std::cos(6.283185f * static_cast<float>(i) / static_cast<float>(length)));
    return window;
}

std::vector<float> htkMelFilterbank(int nFFT, int nMels, int sampleRate) {
    const double fMax = sampleRate / 2.0;
    const double melMax = 2595.0 * std::log10(1.0 + fMax / 700.0);
    std::vector<double> edges(static_cast<std::size_t>(nMels + 2));
    for (int i = 0; i < nMels + 2; ++i)
        edges[i] = 700.0 * (std::pow(10.0, melMax * i / (nMels + 1) / 2595.0) - 1.0);
    const int binCount = nFFT / 2 + 1;
    std::vector<float> bank(static_cast<std::size_t>(nMels * binCount));
    for (int m = 0; m < nMels; ++m)
        for (int k = 0; k < binCount; ++k) {
            const double frequency = fMax * k / (nFFT / 2);
            const double lower = (frequency - edges[m]) / (edges[m + 1] - edges[m]);
            const double upper = (edges[m + 2] - frequency) / (edges[m + 2] - edges[m + 1]);
            bank[static_cast<std::size_t>(m * binCount + k)] = static_cast<float>(std::max(0.0, std::min(lower, upper)));
        }
    return bank;
}

struct SharedTables {
    std::vector<float> window = periodicHannWindow(LuxTtsConstants::nFFT);
    std::vector<float> filterbank =
        htkMelFilterbank(LuxTtsConstants::nFFT, LuxTtsConstants::nMels, LuxTtsConstants::melSampleRate);
};

const SharedTables& sharedTables() {
    static const SharedTables tables;
    return tables;
}

}  // namespace

LuxTtsMelExtractor::LuxTtsMelExtractor()
    : hannWindow_(sharedTables().window),
      melFilterbankFlat_(sharedTables().filterbank),
      fftSetup_(std::make_unique<RealFft>(LuxTtsConstants::nFFT)) {
    if (fftSetup_->valid())
        buffers_ = fftSetup_->makeBuffers();
    else
        fftSetup_.reset();
}

std::vector<std::vector<float>> LuxTtsMelExtractor::extract(std::span<const float> audio) {
    const auto n = static_cast<std::int64_t>(audio.size());
    constexpr std::int64_t nFFT = LuxTtsConstants::nFFT, half = nFFT / 2, hop = LuxTtsConstants::hopLength;
    if (n == 0 || n + 128 < 256 || !fftSetup_) return {};
    const std::int64_t frames = frameCount(n);

    const std::vector<float> padded = reflectPad(audio, half);

    std::vector<std::vector<float>> result;
    result.reserve(static_cast<std::size_t>(frames));
    std::vector<float> magnitude(bins);
    float* input = buffers_.input();
    const std::complex<float>* spectrum = buffers_.output();
    for (std::int64_t t = 0; t < frames; ++t) {
        const float* frame = padded.data() + t * hop;
        for (std::int64_t i = 0; i < nFFT; ++i) input[i] = frame[i] * hannWindow_[i];
        fftSetup_->forward(buffers_);
        for (int k = 0; k < bins; ++k) magnitude[k] = std::abs(spectrum[k]);
        std::vector<float> mel(LuxTtsConstants::nMels);
        for (int m = 0; m < LuxTtsConstants::nMels; ++m) {
            const float* row = melFilterbankFlat_.data() + static_cast<std::size_t>(m) * bins;
            float energy = 0;
            for (int k = 0; k < bins; ++k) energy += row[k] * magnitude[k];
            mel[m] = std::log(std::max(energy, LuxTtsConstants::logMelFloor));
        }
        result.push_back(std::move(mel));
    }
    return result;
}

}  // namespace kestrune::tts
