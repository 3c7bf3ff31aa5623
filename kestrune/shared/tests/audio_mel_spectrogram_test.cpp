#include "kestrune/shared/audio_mel_spectrogram.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace kestrune {
namespace {

constexpr float silentLog = -16.635532f;

using Mode = AudioMelSpectrogram::PaddingMode;

TEST(AudioMelSpectrogram, FlatFramesFollowTheCentrePaddingAndPadTo) {
    AudioMelSpectrogram mel;
    const std::vector<float> second(16000, 0.1f);
    const auto flat = mel.computeFlat(second);
    EXPECT_EQ(flat.melLength, 101);
    EXPECT_EQ(flat.numFrames, 101);
    EXPECT_EQ(flat.mel.size(), 12928u);

    AudioMelSpectrogram padded(16000, 128, 512, 160, 400, AudioMelSpectrogram::defaultPreemph, 16);
    const auto sixteen = padded.computeFlat(second);
    EXPECT_EQ(sixteen.melLength, 101);
    EXPECT_EQ(sixteen.numFrames, 112);
    for (std::int64_t m = 0; m < 128; ++m) {
        EXPECT_NE(sixteen.mel[std::size_t(m * 112 + 100)], 0.0f);
        for (std::int64_t t = 101; t < 112; ++t) ASSERT_EQ(sixteen.mel[std::size_t(m * 112 + t)], 0.0f) << m << "," << t;
    }
    const auto transposed = padded.computeFlatTransposed(second);
    EXPECT_EQ(transposed.numFrames, 112);
    for (std::size_t i = 101 * 128; i < transposed.mel.size(); ++i) ASSERT_EQ(transposed.mel[i], 0.0f);
    // The two flat layouts hold the same values.
    EXPECT_EQ(transposed.mel[5 * 128 + 7], sixteen.mel[7 * 112 + 5]);
}

TEST(AudioMelSpectrogram, SilenceSitsAtTheLogFloorInEveryBand) {
    AudioMelSpectrogram mel;
    const auto flat = mel.computeFlat(std::vector<float>(1600, 0.0f));
    for (float value : flat.mel) ASSERT_FLOAT_EQ(value, silentLog);
    const auto nested = mel.compute(std::vector<float>(400, 0.0f));
    ASSERT_EQ(nested.melLength, 1);
    EXPECT_FLOAT_EQ(nested.mel[0][127][0], silentLog);

    AudioMelSpectrogram clamped(16000, 128, 512, 160, 400, 0.97f, 1, 1e-5f,
                                AudioMelSpectrogram::LogFloorMode::clamped);
    EXPECT_FLOAT_EQ(clamped.computeFlat(std::vector<float>(400, 0.0f)).mel[0], std::log(1e-5f));
}

TEST(AudioMelSpectrogram, FrameCountsOfThePaddingModes) {
    struct Case {
        std::size_t samples;
        Mode mode;
        std::optional<std::int64_t> expected;
        std::int64_t melLength, numFrames;
    };
    AudioMelSpectrogram mel;
    for (const Case& c : {Case{48, Mode::center, std::nullopt, 2, 2}, Case{48, Mode::prePadded, std::nullopt, 0, 1},
                          Case{512, Mode::prePadded, std::nullopt, 1, 1}, Case{672, Mode::prePadded, std::nullopt, 2, 2},
                          Case{1000, Mode::center, 12, 12, 12}, Case{1000, Mode::center, 3, 3, 3},
                          Case{0, Mode::center, std::nullopt, 0, 1}}) {
        const auto result = mel.computeFlatTransposed(std::vector<float>(c.samples, 0.3f), 0, c.mode, c.expected);
        EXPECT_EQ(result.melLength, c.melLength) << c.samples;
        EXPECT_EQ(result.numFrames, c.numFrames) << c.samples;
        if (c.melLength == 0) {
            EXPECT_EQ(result.mel, std::vector<float>(128, 0.0f));
        }
    }
    EXPECT_EQ(mel.computeFlat({}).mel, std::vector<float>(128, 0.0f));
    EXPECT_EQ(mel.compute(std::vector<float>(240, 1.0f)).melLength, 0);
    EXPECT_EQ(mel.compute(std::vector<float>(399, 1.0f)).melLength, 1);
    EXPECT_EQ(mel.compute(std::vector<float>(560, 1.0f)).melLength, 2);
}

TEST(AudioMelSpectrogram, FramesForcedPastTheAudioSitAtTheFloor) {
    AudioMelSpectrogram mel;
    std::vector<float> audio(1000);
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = 0.5f * float(std::sin(0.3 * double(i)));
    const auto result = mel.computeFlatTransposed(audio, 0, Mode::center, 12);
    ASSERT_EQ(result.melLength, 12);
    EXPECT_GT(result.mel[7 * 128 + 10], silentLog + 1);  // still sees the last samples
    for (std::size_t i = 8 * 128; i < 12 * 128; ++i) ASSERT_FLOAT_EQ(result.mel[i], silentLog) << i;
}

TEST(AudioMelSpectrogram, WindowsAndTheLastSampleCarry) {
    const auto symmetric = AudioMelSpectrogram::createHannWindow(400, false);
    EXPECT_EQ(symmetric.front(), 0.0f);
    EXPECT_EQ(symmetric.back(), 0.0f);
    const auto periodic = AudioMelSpectrogram::createHannWindow(400, true);
    EXPECT_EQ(periodic.front(), 0.0f);
    EXPECT_GT(periodic.back(), 0.0f);
    EXPECT_TRUE(AudioMelSpectrogram::createHannWindow(0, false).empty());

    // Without padding and with a 1-sample hop, a chunk's frames only see its own (pre-emphasised)
    // samples: the first sample of the second chunk depends on the carried last sample.
    AudioMelSpectrogram mel(16000, 8, 16, 1, 16);
    std::vector<float> whole(64);
    for (std::size_t i = 0; i < whole.size(); ++i) whole[i] = float(std::cos(0.7 * double(i)));
    const std::span<const float> tail(whole.data() + 32, 32);
    const auto carried = mel.computeFlatTransposed(tail, whole[31], Mode::prePadded);
    const auto all = mel.computeFlatTransposed(whole, 0, Mode::prePadded);
    for (std::size_t i = 0; i < carried.mel.size(); ++i) EXPECT_FLOAT_EQ(carried.mel[i], all.mel[32 * 8 + i]) << i;
    // The window is 0 at its first position, so the carried sample shows in centred frames.
    EXPECT_NE(mel.computeFlatTransposed(tail, 0).mel, mel.computeFlatTransposed(tail, whole[31]).mel);
}

// A naive double-precision reference of the centred, pre-emphasised log-mel with a Slaney bank.
std::vector<double> referenceFrame(const std::vector<float>& audio, std::size_t t) {
    const int nFFT = 512, hop = 160, win = 400, nMels = 128, half = 256, offset = 56;
    std::vector<double> padded(audio.size() + 2 * half, 0.0);
    padded[half] = audio[0];
    for (std::size_t i = 1; i < audio.size(); ++i) padded[half + i] = audio[i] - 0.97 * audio[i - 1];
    std::vector<double> frame(nFFT, 0.0);
    for (int i = 0; i < win; ++i)
        frame[offset + i] = padded[t * hop + offset + i] * 0.5 * (1 - std::cos(2 * std::numbers::pi * i / (win - 1)));
    std::vector<double> power(nFFT / 2 + 1);
    for (int k = 0; k <= nFFT / 2; ++k) {
        std::complex<double> sum = 0;
        for (int n = 0; n < nFFT; ++n) sum += frame[n] * std::polar(1.0, -2 * std::numbers::pi * k * n / nFFT);
        power[k] = std::norm(sum);
    }
    auto hzToMel = [](double f) { return f < 1000 ? f * 3 / 200 : 15 + std::log(f / 1000) / (std::log(6.4) / 27); };
    auto melToHz = [](double m) { return m < 15 ? m * 200 / 3 : 1000 * std::exp((m - 15) * std::log(6.4) / 27); };
    std::vector<double> points(nMels + 2);
    for (int i = 0; i < nMels + 2; ++i) points[i] = melToHz(hzToMel(8000) * i / (nMels + 1));
    std::vector<double> logMel(nMels);
    for (int m = 0; m < nMels; ++m) {
        double sum = 0;
        for (int k = 0; k <= nFFT / 2; ++k) {
            const double f = 16000.0 * k / nFFT, l = points[m], c = points[m + 1], r = points[m + 2];
            const double rise = (f - l) / (c - l), fall = (r - f) / (r - c);
            sum += std::max(0.0, std::min(rise, fall)) * 2 / (r - l) * power[k];
        }
        logMel[m] = std::log(sum + std::pow(2.0, -24));
    }
    return logMel;
}

TEST(AudioMelSpectrogram, MatchesADoublePrecisionReferenceOnASine) {
    std::vector<float> audio(4000);
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 1000 * double(i) / 16000));
    AudioMelSpectrogram mel;
    const auto flat = mel.computeFlat(audio);
    for (std::size_t t : {std::size_t(0), std::size_t(5), std::size_t(20)}) {
        const std::vector<double> expected = referenceFrame(audio, t);
        for (std::size_t m = 0; m < expected.size(); ++m)
            ASSERT_NEAR(flat.mel[m * std::size_t(flat.numFrames) + t], expected[m], 0.01) << "frame " << t << " band " << m;
    }
}

}  // namespace
}  // namespace kestrune
