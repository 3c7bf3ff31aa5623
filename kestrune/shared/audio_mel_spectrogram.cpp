#include "kestrune/shared/audio_mel_spectrogram.hpp"

#include "kestrune/shared/real_fft.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>

#include <fftw3.h>

namespace kestrune {

// A real-to-complex plan of length nFFT with its own input and output arrays.
struct AudioMelSpectrogram::Transform {
    std::int64_t length = 0;
    float* input = nullptr;
    fftwf_complex* output = nullptr;
    fftwf_plan plan = nullptr;

    explicit Transform(std::int64_t n) : length(n) {
        input = fftwf_alloc_real(std::size_t(n));
        output = fftwf_alloc_complex(std::size_t(n / 2 + 1));
        if (!input || !output) return;
        std::lock_guard guard(fftwPlannerLock());
        plan = fftwf_plan_dft_r2c_1d(int(n), input, output, FFTW_ESTIMATE);
    }
    ~Transform() {
        if (plan) {
            std::lock_guard guard(fftwPlannerLock());
            fftwf_destroy_plan(plan);
        }
        fftwf_free(input);
        fftwf_free(output);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
};

AudioMelSpectrogram::AudioMelSpectrogram(std::int64_t sampleRate, std::int64_t nMels, std::int64_t nFFT,
                                         std::int64_t hopLength, std::int64_t winLength, float preemph,
                                         std::int64_t padTo, float logFloor, LogFloorMode logFloorMode,
                                         bool windowPeriodic)
    : sampleRate_(sampleRate),
      nFFT_(nFFT),
      hopLength_(hopLength),
      winLength_(winLength),
      fMin_(0),
      fMax_(float(sampleRate) * 0.5f),
      preemph_(preemph),
      logFloor_(logFloor),
      logFloorMode_(logFloorMode),
      nMels_(nMels),
      padTo_(std::max<std::int64_t>(padTo, 1)),
      windowPeriodic_(windowPeriodic),
      hannWindow_(createHannWindow(winLength, windowPeriodic)),
      melFilterbank_(createMelFilterbank(nFFT, nMels, sampleRate, fMin_, fMax_)),
      powerSpec_(std::size_t(nFFT / 2 + 1), 0.0f),
      frame_(std::size_t(nFFT), 0.0f) {
    for (const auto& row : melFilterbank_) melFilterbankFlat_.insert(melFilterbankFlat_.end(), row.begin(), row.end());
    auto transform = std::make_unique<Transform>(nFFT);
    if (transform->plan) fftSetup_ = std::move(transform);
}

AudioMelSpectrogram::~AudioMelSpectrogram() = default;

std::vector<float> AudioMelSpectrogram::createHannWindow(std::int64_t length, bool periodic) {
    // Twice the single-precision pi (0x40C90FDA), one unit below the float nearest 2 pi.
    const float twoPi = std::bit_cast<float>(0x40C90FDAu);
    const float n = float(periodic ? length : length - 1);
    std::vector<float> window(std::size_t(std::max<std::int64_t>(length, 0)));
    for (std::size_t i = 0; i < window.size(); ++i) window[i] = (1.0f - std::cos(float(i) * twoPi / n)) * 0.5f;
    return window;
}

std::vector<std::vector<float>> AudioMelSpectrogram::createMelFilterbank(std::int64_t nFFT, std::int64_t nMels,
                                                                         std::int64_t sampleRate, float fMin,
                                                                         float fMax) {
    const float fSp = 200.0f / 3.0f;
    const float minLogHz = 1000.0f;
    const float minLogMel = minLogHz / fSp;
    const float logStep = std::log(6.4f) / 27.0f;
    auto hzToMel = [&](float f) { return f < minLogHz ? f / fSp : minLogMel + std::log(f / minLogHz) / logStep; };
    auto melToHz = [&](float m) { return m < minLogMel ? m * fSp : minLogHz * std::exp((m - minLogMel) * logStep); };

    const float melLo = hzToMel(fMin), melHi = hzToMel(fMax);
    std::vector<float> points(std::size_t(nMels + 2));
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = melToHz(melLo + ((melHi - melLo) * float(i)) / float(nMels + 1));

    const std::size_t bins = std::size_t(nFFT / 2 + 1);
    std::vector<float> frequencies(bins);
    for (std::size_t k = 0; k < bins; ++k) frequencies[k] = (float(sampleRate) * float(k)) / float(nFFT);

    std::vector<std::vector<float>> bank(std::size_t(nMels), std::vector<float>(bins, 0.0f));
    for (std::size_t m = 0; m < bank.size(); ++m) {
        const float l = points[m], c = points[m + 1], r = points[m + 2];
        const float enorm = 2.0f / (r - l);
        for (std::size_t k = 0; k < bins; ++k) {
            const float f = frequencies[k];
            if (l <= f && f < c)
                bank[m][k] = enorm * (f - l) / (c - l);
            else if (c <= f && f <= r)
                bank[m][k] = enorm * (r - f) / (r - c);
        }
    }
    return bank;
}

void AudioMelSpectrogram::powerSpectrum(const float* frame, float* power, Transform* scratch) const {
    const std::size_t bins = std::size_t(nFFT_ / 2 + 1);
    if (!fftSetup_ || !scratch) {
        std::fill_n(power, bins, 0.0f);
        return;
    }
    std::copy_n(frame, nFFT_, scratch->input);
    fftwf_execute_dft_r2c(fftSetup_->plan, scratch->input, scratch->output);
    for (std::size_t k = 0; k < bins; ++k) {
        const float re = scratch->output[k][0] * scratch->output[k][0];
        const float im = scratch->output[k][1] * scratch->output[k][1];
        power[k] = re + im;
    }
}

float AudioMelSpectrogram::logOf(float mel) const {
    if (logFloorMode_ == LogFloorMode::additive) return std::log(mel + logFloor_);
    return mel <= logFloor_ ? std::log(logFloor_) : std::log(mel);
}

AudioMelSpectrogram::NestedResult AudioMelSpectrogram::compute(std::span<const float> audio) const {
    const auto count = std::int64_t(audio.size());
    const std::int64_t frames = (count - winLength_) / hopLength_ + 1;
    NestedResult result;
    if (frames < 1) return result;
    result.melLength = frames;
    result.mel.assign(1, std::vector<std::vector<float>>(std::size_t(nMels_), std::vector<float>(std::size_t(frames))));

    std::unique_ptr<Transform> scratch = fftSetup_ ? std::make_unique<Transform>(nFFT_) : nullptr;
    std::vector<float> frame(static_cast<std::size_t>(nFFT_));
    std::vector<float> power(static_cast<std::size_t>(nFFT_ / 2 + 1));
    for (std::int64_t t = 0; t < frames; ++t) {
        std::fill(frame.begin(), frame.end(), 0.0f);
        for (std::int64_t i = 0; i < winLength_ && t * hopLength_ + i < count; ++i)
            frame[std::size_t(i)] = audio[std::size_t(t * hopLength_ + i)] * hannWindow_[std::size_t(i)];
        powerSpectrum(frame.data(), power.data(), scratch.get());
        for (std::int64_t m = 0; m < nMels_; ++m) {
            const auto& weights = melFilterbank_[std::size_t(m)];
            float sum = 0;
            for (std::size_t k = 0; k < power.size(); ++k) sum += weights[k] * power[k];
            result.mel[0][std::size_t(m)][std::size_t(t)] = logOf(sum);
        }
    }
    return result;
}

std::vector<float> AudioMelSpectrogram::paddedSignal(std::span<const float> audio, float lastAudioSample,
                                                     std::int64_t half) const {
    std::vector<float> padded(audio.size() + std::size_t(2 * half), 0.0f);
    float* out = padded.data() + half;
    if (preemph_ == 0) {
        std::copy(audio.begin(), audio.end(), out);
        return padded;
    }
    const float carried = preemph_ * lastAudioSample;
    out[0] = audio[0] - carried;
    const float negative = -preemph_;
    for (std::size_t i = 0; i + 1 < audio.size(); ++i) out[i + 1] = audio[i + 1] + audio[i] * negative;
    return padded;
}

template <class Index>
void AudioMelSpectrogram::flatFrames(const std::vector<float>& padded, std::int64_t frames, std::vector<float>& out,
                                     Index index) {
    const auto paddedLength = std::int64_t(padded.size());
    const std::int64_t offset = (nFFT_ - winLength_) / 2;
    const std::size_t bins = powerSpec_.size();
    for (std::int64_t t = 0; t < frames; ++t) {
        std::fill(frame_.begin(), frame_.end(), 0.0f);
        const std::int64_t s = t * hopLength_ + offset;
        const std::int64_t n = std::min(paddedLength - s, winLength_);
        for (std::int64_t i = 0; i < n; ++i)
            frame_[std::size_t(offset + i)] = padded[std::size_t(s + i)] * hannWindow_[std::size_t(i)];
        if (fftSetup_) powerSpectrum(frame_.data(), powerSpec_.data(), fftSetup_.get());
        for (std::int64_t m = 0; m < nMels_; ++m) {
            const float* weights = melFilterbankFlat_.data() + std::size_t(m) * bins;
            float sum = 0;
            for (std::size_t k = 0; k < bins; ++k) sum += weights[k] * powerSpec_[k];
            out[index(t, m)] = logOf(sum);
        }
    }
}

AudioMelSpectrogram::FlatResult AudioMelSpectrogram::computeFlat(std::span<const float> audio, float lastAudioSample) {
    const std::int64_t half = nFFT_ / 2;
    const std::int64_t frames = (std::int64_t(audio.size()) + 2 * half - winLength_) / hopLength_ + 1;
    if (frames < 1 || audio.empty()) return {std::vector<float>(std::size_t(nMels_), 0.0f), 0, 1};
    const std::vector<float> padded = paddedSignal(audio, lastAudioSample, half);
    const std::int64_t paddedFrames = ((frames - 1) / padTo_ + 1) * padTo_;
    std::vector<float> out(std::size_t(nMels_ * paddedFrames), 0.0f);
    flatFrames(padded, frames, out,
               [&](std::int64_t t, std::int64_t m) { return std::size_t(m * paddedFrames + t); });
    return {std::move(out), frames, paddedFrames};
}

AudioMelSpectrogram::FlatResult AudioMelSpectrogram::computeFlatTransposed(std::span<const float> audio,
                                                                           float lastAudioSample,
                                                                           PaddingMode paddingMode,
                                                                           std::optional<std::int64_t> expectedFrameCount) {
    const auto count = std::int64_t(audio.size());
    std::int64_t half = 0;
    std::int64_t frames = 0;
    if (paddingMode == PaddingMode::center) {
        half = nFFT_ / 2;
        frames = (count + 2 * half - winLength_) / hopLength_ + 1;
    } else {
        frames = std::max<std::int64_t>((count - nFFT_) / hopLength_ + 1, 0);
    }
    if (expectedFrameCount) frames = *expectedFrameCount;
    if (frames < 1 || audio.empty()) return {std::vector<float>(std::size_t(nMels_), 0.0f), 0, 1};
    const std::vector<float> padded = paddedSignal(audio, lastAudioSample, half);
    const std::int64_t paddedFrames = ((frames + padTo_ - 1) / padTo_) * padTo_;
    std::vector<float> out(std::size_t(paddedFrames * nMels_), 0.0f);
    flatFrames(padded, frames, out, [&](std::int64_t t, std::int64_t m) { return std::size_t(t * nMels_ + m); });
    return {std::move(out), frames, paddedFrames};
}

}  // namespace kestrune
