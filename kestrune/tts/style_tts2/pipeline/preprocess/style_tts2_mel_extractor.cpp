#include "kestrune/tts/style_tts2/pipeline/preprocess/style_tts2_mel_extractor.hpp"

#include <cmath>

#include "kestrune/tts/shared/reflect_pad.hpp"

namespace kestrune::tts {
namespace {

std::vector<float> hannWindowPadded(int winLength, int nFFT) {
    std::vector<float> window(static_cast<std::size_t>(nFFT), 0.0f);
    const int offset = (nFFT - winLength) / 2;
    for (int i = 0; i < winLength; ++i)
        window[offset + i] =
            0.5f * (1.0f - std::cos(6.283185f * static_cast<float>(i) / static_cast<float>(winLength)));
    return window;
}

// Single precision throughout, as the style encoder was trained with.
std::vector<float> htkMelFilterbank(int nMels, int nFFT, float sampleRate, float fMin, float fMax) {
    const int bins = nFFT / 2 + 1;
    const float melMin = 2595.0f * std::log10(1.0f + fMin / 700.0f);
    const float melMax = 2595.0f * std::log10(1.0f + fMax / 700.0f);
    std::vector<float> edges(static_cast<std::size_t>(nMels + 2));
    for (int i = 0; i < nMels + 2; ++i) {
        const float mel = melMin + (melMax - melMin) * static_cast<float>(i) / static_cast<float>(nMels + 1);
        edges[i] = (std::pow(10.0f, mel / 2595.0f) - 1.0f) * 700.0f;
    }
    std::vector<float> bank(static_cast<std::size_t>(nMels * bins), 0.0f);
    for (int m = 0; m < nMels; ++m) {
        const float left = edges[m], centre = edges[m + 1], right = edges[m + 2];
        for (int k = 0; k < bins; ++k) {
            const float f = static_cast<float>(k) * (sampleRate / static_cast<float>(nFFT));
            float weight = 0;
            if (f < left || f > right)
                weight = 0;
            else if (f <= centre)
                weight = centre - left > 0 ? (f - left) / (centre - left) : 0;
            else
                weight = right - centre > 0 ? (right - f) / (right - centre) : 0;
            bank[static_cast<std::size_t>(m * bins + k)] = weight > 0 ? weight : 0;
        }
    }
    return bank;
}

}  // namespace

StyleTTS2MelExtractor::StyleTTS2MelExtractor(int nFFT, int winLength, int hopLength, int nMels, int filterSampleRate,
                                             float mean, float std, float logEpsilon)
    : nFFT_(nFFT), winLength_(winLength), hopLength_(hopLength), nMels_(nMels), mean_(mean), std_(std),
      logEps_(logEpsilon), window_(hannWindowPadded(winLength, nFFT)),
      melFilterbankFlat_(htkMelFilterbank(nMels, nFFT, static_cast<float>(filterSampleRate), 0.0f,
                                          static_cast<float>(filterSampleRate) * 0.5f)),
      nFreqBins_(nFFT / 2 + 1), fftSetup_(std::make_unique<RealFft>(nFFT)) {
    if (fftSetup_->valid())
        buffers_ = fftSetup_->makeBuffers();
    else
        fftSetup_.reset();
}

std::pair<std::vector<float>, std::int64_t> StyleTTS2MelExtractor::compute(std::span<const float> audio) {
    const std::vector<float> padded = reflectPad(audio, nFFT_ / 2);
    if (padded.size() < static_cast<std::size_t>(nFFT_)) return {{}, 0};
    const auto frames = static_cast<std::int64_t>((padded.size() - nFFT_) / hopLength_ + 1);
    std::vector<float> mel(static_cast<std::size_t>(nMels_ * frames));
    std::vector<float> power(static_cast<std::size_t>(nFreqBins_), 0.0f);
    for (std::int64_t t = 0; t < frames; ++t) {
        if (fftSetup_) {
            const float* frame = padded.data() + t * hopLength_;
            float* input = buffers_.input();
            for (int i = 0; i < nFFT_; ++i) input[i] = frame[i] * window_[i];
            fftSetup_->forward(buffers_);
            for (int k = 0; k < nFreqBins_; ++k) power[k] = std::norm(buffers_.output()[k]);
        }
        for (int b = 0; b < nMels_; ++b) {
            const float* row = melFilterbankFlat_.data() + static_cast<std::size_t>(b) * nFreqBins_;
            float sum = 0;
            for (int k = 0; k < nFreqBins_; ++k) sum += row[k] * power[k];
            mel[static_cast<std::size_t>(b * frames + t)] = (std::log(logEps_ + sum) - mean_) / std_;
        }
    }
    return {std::move(mel), frames};
}

}  // namespace kestrune::tts
