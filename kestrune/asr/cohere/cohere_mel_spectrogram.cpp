#include "kestrune/asr/cohere/cohere_mel_spectrogram.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

#include "kestrune/asr/cohere/cohere_asr_config.hpp"

namespace kestrune::asr {
namespace {

constexpr float twoPi = 6.2831855f;

float hertzToMel(float f) { return f < 1000.0f ? f / 66.666664f : 15.0f + std::log(f / 1000.0f) / 0.068751775f; }
float melToHertz(float m) { return m < 15.0f ? 66.666664f * m : 1000.0f * std::exp((m - 15.0f) * 0.068751775f); }

}  // namespace

CohereMelSpectrogram::CohereMelSpectrogram(Config config) : config_(config), nFFT_(1) {
    if (config.hopLength < 1)
        throw CohereAsrError::invalidInput("Mel hop length must be positive, got " + std::to_string(config.hopLength));
    if (config.winLength < 1)
        throw CohereAsrError::invalidInput("Mel window length must be positive, got " + std::to_string(config.winLength));
    if (config.nMels < 1) throw CohereAsrError::invalidInput("Mel bins must be positive, got " + std::to_string(config.nMels));
    while (nFFT_ < config.winLength) nFFT_ *= 2;

    std::vector<float> hann(std::size_t(config.winLength), 0.0f);
    if (config.winLength >= 2) {
        const float denominator = float(config.winLength - 1);
        for (std::size_t i = 0; i < hann.size(); ++i) hann[i] = 0.5f * (1.0f - std::cos(twoPi * float(i) / denominator));
    }
    window_.assign(std::size_t(nFFT_), 0.0f);
    std::copy(hann.begin(), hann.end(), window_.begin() + (nFFT_ - config.winLength) / 2);
    filterBank_ = slaneyMelFilter(config.sampleRate, nFFT_, config.nMels, config.fMin, config.fMax);
    // Each triangle covers a few bins; the energies sum only over them.
    for (const auto& row : filterBank_) {
        const auto first = std::find_if(row.begin(), row.end(), [](float w) { return w != 0.0f; });
        const auto last = std::find_if(row.rbegin(), row.rend(), [](float w) { return w != 0.0f; }).base();
        rowSupport_.emplace_back(std::size_t(first - row.begin()), std::size_t(std::max(first, last) - row.begin()));
    }
    fft_ = std::make_unique<RealFft>(nFFT_);
    if (!fft_->valid()) throw CohereAsrError::invalidInput("FFT setup failed for n=" + std::to_string(nFFT_));
}

std::vector<std::vector<float>> CohereMelSpectrogram::slaneyMelFilter(int sampleRate, std::int64_t nFFT, int nMels,
                                                                      float fMin, float fMax) {
    const std::size_t bins = std::size_t(nFFT / 2 + 1);
    std::vector<float> frequencies(bins);
    for (std::size_t k = 0; k < bins; ++k) frequencies[k] = float(k) * float(sampleRate) / float(nFFT);
    const float melLow = hertzToMel(fMin), melHigh = hertzToMel(fMax);
    const float step = (melHigh - melLow) / float(nMels + 1);
    std::vector<float> edges(std::size_t(nMels + 2));
    for (std::size_t i = 0; i < edges.size(); ++i) edges[i] = melToHertz(melLow + float(i) * step);

    std::vector<std::vector<float>> bank(std::size_t(nMels), std::vector<float>(bins, 0.0f));
    for (std::size_t r = 0; r < bank.size(); ++r) {
        const float lower = edges[r], centre = edges[r + 1], upper = edges[r + 2];
        const float area = 2.0f / std::max(upper - lower, 1e-10f);
        for (std::size_t k = 0; k < bins; ++k) {
            const float f = frequencies[k];
            if (f < lower || f > upper) continue;
            const float weight = f <= centre ? (f - lower) / std::max(centre - lower, 1e-10f)
                                             : (upper - f) / std::max(upper - centre, 1e-10f);
            bank[r][k] = weight * area;
        }
    }
    return bank;
}

std::int64_t CohereMelSpectrogram::validFrameCount(std::int64_t samples) const {
    return std::max<std::int64_t>(samples, 0) / config_.hopLength;
}

CohereMelSpectrogram::Output CohereMelSpectrogram::compute(std::span<const float> audio) const {
    const std::int64_t n = std::int64_t(audio.size()), hop = config_.hopLength, half = nFFT_ / 2;
    std::vector<float> padded(std::size_t(n + 2 * half), 0.0f);
    float* signal = padded.data() + half;
    if (config_.preemph != 0.0f && n >= 2) {
        signal[0] = audio[0];
        for (std::int64_t i = 1; i < n; ++i) signal[i] = audio[std::size_t(i)] - config_.preemph * audio[std::size_t(i - 1)];
    } else {
        std::copy(audio.begin(), audio.end(), signal);
    }

    const std::int64_t frames = (std::int64_t(padded.size()) - nFFT_) / hop + 1;
    const std::size_t bins = std::size_t(nFFT_ / 2 + 1);
    Output output;
    output.mel.assign(std::size_t(config_.nMels), std::vector<float>(std::size_t(frames), 0.0f));
    const auto buffers = fft_->makeBuffers();
    std::vector<float> power(bins);
    for (std::int64_t t = 0; t < frames; ++t) {
        const float* frame = padded.data() + t * hop;
        for (std::int64_t j = 0; j < nFFT_; ++j) buffers.input()[j] = frame[j] * window_[std::size_t(j)];
        fft_->forward(buffers);
        const std::complex<float>* spectrum = buffers.output();
        if (config_.magPower == 2.0f) {
            for (std::size_t k = 0; k < bins; ++k) power[k] = std::norm(spectrum[k]);
        } else {
            for (std::size_t k = 0; k < bins; ++k) power[k] = std::pow(std::abs(spectrum[k]), config_.magPower);
        }
        for (std::size_t r = 0; r < output.mel.size(); ++r) {
            float energy = 0.0f;
            const auto& weights = filterBank_[r];
            for (std::size_t k = rowSupport_[r].first; k < rowSupport_[r].second; ++k) energy += weights[k] * power[k];
            output.mel[r][std::size_t(t)] = std::log(config_.logZeroGuard + energy);
        }
    }

    const std::int64_t valid = validFrameCount(n);
    output.validFrames = valid;
    for (auto& row : output.mel) {
        if (valid >= 2) {
            // Double sums keep a constant row's mean exact, so it normalises to 0.
            double sum = 0.0;
            for (std::int64_t t = 0; t < valid; ++t) sum += row[std::size_t(t)];
            const float mean = float(sum / double(valid));
            double squares = 0.0;
            for (std::int64_t t = 0; t < valid; ++t) {
                const double d = double(row[std::size_t(t)] - mean);
                squares += d * d;
            }
            float deviation = float(std::sqrt(squares / double(valid - 1)));
            if (!std::isfinite(deviation)) deviation = 0.0f;
            for (std::int64_t t = 0; t < valid; ++t)
                row[std::size_t(t)] = (row[std::size_t(t)] - mean) / (deviation + config_.cmvnEpsilon);
        }
        std::fill(row.begin() + std::min<std::int64_t>(valid, frames), row.end(), 0.0f);
    }
    return output;
}

CohereMelSpectrogram::Fitted CohereMelSpectrogram::padOrTruncate(std::vector<std::vector<float>> mel,
                                                                 std::int64_t validFrames, std::int64_t fixedFrames) {
    if (mel.empty()) return {std::move(mel), 0};
    const auto frames = std::int64_t(mel.front().size());
    if (frames != fixedFrames)
        for (auto& row : mel) row.resize(std::size_t(fixedFrames), 0.0f);
    return {std::move(mel), std::min(validFrames, fixedFrames)};
}

}  // namespace kestrune::asr
