// Configurable log-mel features, with the arithmetic the package's models were trained on:
// pre-emphasis, a centred STFT with zero padding, a Hann window shorter than the transform and
// centred in it, the power spectrum, a Slaney-scale area-normalised filterbank and a natural
// logarithm with a floor, all in 32-bit float.
//
//   kestrune::AudioMelSpectrogram mel;                     // 16 kHz, 128 bands, 512-point DFT
//   auto [values, melLength, numFrames] = mel.computeFlat(chunk, previousChunk.back());
//
// The flat forms write the object's work buffers: one object serves one computation at a
// time. compute() uses buffers of its own.
#pragma once

#include "kestrune/shared/asr_constants.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kestrune {

class AudioMelSpectrogram {
public:
    enum class PaddingMode { center, prePadded };
    enum class LogFloorMode { additive, clamped };

    static constexpr float defaultPreemph = 0.97f;

    struct NestedResult {
        std::vector<std::vector<std::vector<float>>> mel;  // [1][nMels][frames]
        std::int64_t melLength = 0;
    };
    struct FlatResult {
        std::vector<float> mel;
        std::int64_t melLength = 0;  // frames computed
        std::int64_t numFrames = 0;  // frames after padding to padTo
    };

    // Callers guarantee hopLength >= 1 and 1 <= winLength <= nFFT; padTo below 1 counts as 1.
    explicit AudioMelSpectrogram(std::int64_t sampleRate = ASRConstants::sampleRate, std::int64_t nMels = 128,
                                 std::int64_t nFFT = 512, std::int64_t hopLength = 160, std::int64_t winLength = 400,
                                 float preemph = defaultPreemph, std::int64_t padTo = 1,
                                 float logFloor = 5.9604645e-08f, LogFloorMode logFloorMode = LogFloorMode::additive,
                                 bool windowPeriodic = false);
    ~AudioMelSpectrogram();
    AudioMelSpectrogram(const AudioMelSpectrogram&) = delete;
    AudioMelSpectrogram& operator=(const AudioMelSpectrogram&) = delete;

    std::int64_t sampleRate() const { return sampleRate_; }
    std::int64_t nMels() const { return nMels_; }
    std::int64_t nFFT() const { return nFFT_; }
    std::int64_t hopLength() const { return hopLength_; }
    std::int64_t winLength() const { return winLength_; }
    std::int64_t padTo() const { return padTo_; }
    float preemph() const { return preemph_; }
    float logFloor() const { return logFloor_; }
    LogFloorMode logFloorMode() const { return logFloorMode_; }
    bool windowPeriodic() const { return windowPeriodic_; }
    const std::vector<float>& hannWindow() const { return hannWindow_; }
    const std::vector<std::vector<float>>& melFilterbank() const { return melFilterbank_; }

    // Window at the frame start; no pre-emphasis, no padding.
    NestedResult compute(std::span<const float> audio) const;
    // Mel-major (band m of frame t at m x numFrames + t), centre padding.
    FlatResult computeFlat(std::span<const float> audio, float lastAudioSample = 0);
    // Frame-major (band m of frame t at t x nMels + m). `expectedFrameCount` replaces the
    // computed frame count.
    FlatResult computeFlatTransposed(std::span<const float> audio, float lastAudioSample, PaddingMode paddingMode,
                                     std::optional<std::int64_t> expectedFrameCount = std::nullopt);
    FlatResult computeFlatTransposed(std::span<const float> audio, float lastAudioSample = 0) {
        return computeFlatTransposed(audio, lastAudioSample, PaddingMode::center);
    }

    static std::vector<float> createHannWindow(std::int64_t length, bool periodic);
    // nMels rows of nFFT / 2 + 1 weights.
    static std::vector<std::vector<float>> createMelFilterbank(std::int64_t nFFT, std::int64_t nMels,
                                                               std::int64_t sampleRate, float fMin, float fMax);

private:
    struct Transform;
    // The power of `frame` (nFFT samples) into `power` (nFFT / 2 + 1); zeros without a transform.
    void powerSpectrum(const float* frame, float* power, Transform* scratch) const;
    float logOf(float mel) const;
    // The pre-emphasised signal with `half` zeros on each side.
    std::vector<float> paddedSignal(std::span<const float> audio, float lastAudioSample, std::int64_t half) const;
    // Frames of `padded` into the log-mel values of band m of frame t at index(t, m).
    template <class Index>
    void flatFrames(const std::vector<float>& padded, std::int64_t frames, std::vector<float>& out, Index index);

    std::int64_t sampleRate_, nFFT_, hopLength_, winLength_;
    float fMin_, fMax_, preemph_, logFloor_;
    LogFloorMode logFloorMode_;
    std::int64_t nMels_, padTo_;
    bool windowPeriodic_;
    std::vector<float> hannWindow_;
    std::vector<std::vector<float>> melFilterbank_;
    std::vector<float> melFilterbankFlat_;
    std::unique_ptr<Transform> fftSetup_;  // absent when no plan could be made
    std::vector<float> powerSpec_;
    std::vector<float> frame_;
};

}  // namespace kestrune
