// The Cohere recognizer's fixed values and its log-mel front end.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "kestrune/asr/cohere/cohere_mel_spectrogram.hpp"
#include "kestrune/asr/cohere/cohere_pipeline.hpp"

namespace kestrune::asr {
namespace {

using CohereLanguage = CohereAsrConfig::Language;

CohereMelSpectrogram::Config melConfig(int winLength = 400, float preemph = 0.97f) {
    return {16000, winLength, 160, 128, 0.0f, 8000.0f, preemph, 2.0f, 5.9604645e-08f, 1e-5f};
}

std::vector<float> noise(std::size_t count) {
    std::vector<float> samples(count);
    std::uint32_t state = 12345;
    for (auto& sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample = float(state >> 8) / float(1 << 24) - 0.5f;
    }
    return samples;
}

TEST(CohereConfigTest, LanguagesAndPrompts) {
    EXPECT_EQ(CohereAsrConfig::language("zh"), CohereLanguage::chinese);
    EXPECT_EQ(CohereAsrConfig::language("ko"), CohereLanguage::korean);
    for (const char* raw : {"EN", "eng", ""}) EXPECT_EQ(CohereAsrConfig::language(raw), std::nullopt) << raw;
    EXPECT_EQ(CohereAsrConfig::promptSequence(CohereLanguage::chinese), (std::array<int, 10>{13764, 7, 4, 16, 50, 50, 5, 9, 11, 13}));
    for (const auto language : CohereAsrConfig::allLanguages) {
        EXPECT_EQ(CohereAsrConfig::language(CohereAsrConfig::rawValue(language)), language);
        const auto prompt = CohereAsrConfig::promptSequence(language);
        EXPECT_EQ(prompt[4], CohereAsrConfig::tokenId(language));
        EXPECT_EQ(prompt[5], CohereAsrConfig::tokenId(language));
    }
    EXPECT_EQ(CohereAsrConfig::englishName(CohereLanguage::greek), "Greek");
    EXPECT_EQ(CohereAsrConfig::chunkHopSeconds, 30.0f);
    EXPECT_STREQ(CohereAsrError::invalidInput("Audio too short to extract mel features").what(),
                 "Invalid input: Audio too short to extract mel features");
}

TEST(CohereMelTest, FftSizeAndSymmetricWindow) {
    for (const auto& [window, size] : std::vector<std::pair<int, std::int64_t>>{{1, 1}, {257, 512}, {400, 512}, {512, 512}, {513, 1024}})
        EXPECT_EQ(CohereMelSpectrogram(melConfig(window)).nFFT(), size) << window;
    const CohereMelSpectrogram mel(melConfig(401));
    const auto& padded = mel.paddedWindow();
    ASSERT_EQ(padded.size(), 512u);
    // 401 points centred at offset 55: zero at both ends of the window, 1 at its middle.
    EXPECT_EQ(padded[54], 0.0f);
    EXPECT_EQ(padded[55], 0.0f);
    EXPECT_FLOAT_EQ(padded[55 + 200], 1.0f);
    EXPECT_NEAR(padded[455], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(padded[55 + 100], padded[55 + 300]);
    EXPECT_THROW(CohereMelSpectrogram(CohereMelSpectrogram::Config{16000, 400, 0, 128, 0, 8000, 0.97f, 2, 1e-6f, 1e-5f}),
                 CohereAsrError);
}

TEST(CohereMelTest, FrameCountsValidFramesAndFitting) {
    const CohereMelSpectrogram mel(melConfig());
    struct Case {
        std::size_t samples;
        std::int64_t frames, valid, featureLength;
    };
    for (const auto& c : std::vector<Case>{{0, 1, 0, 0}, {159, 1, 0, 0}, {160, 2, 1, 1}, {320, 3, 2, 2},
                                           {16000, 101, 100, 100}, {560000, 3501, 3500, 3500}, {600000, 3751, 3750, 3500}}) {
        auto output = mel.compute(noise(c.samples));
        ASSERT_EQ(output.mel.size(), 128u);
        EXPECT_EQ(std::int64_t(output.mel[7].size()), c.frames) << c.samples;
        EXPECT_EQ(output.validFrames, c.valid) << c.samples;
        EXPECT_EQ(mel.validFrameCount(std::int64_t(c.samples)), c.valid);
        for (const auto& row : output.mel)
            for (auto t = std::size_t(c.valid); t < row.size(); ++t) ASSERT_EQ(row[t], 0.0f) << c.samples;
        const auto fitted = CohereMelSpectrogram::padOrTruncate(output.mel, output.validFrames, 3500);
        EXPECT_EQ(fitted.featureLength, c.featureLength) << c.samples;
        EXPECT_EQ(fitted.mel[127].size(), 3500u);
        if (c.frames <= 3500) {
            EXPECT_EQ(fitted.mel[3][std::size_t(c.frames) - 1], output.mel[3][std::size_t(c.frames) - 1]);
        }
    }
    EXPECT_EQ(mel.validFrameCount(-5), 0);
    EXPECT_EQ(CohereMelSpectrogram::padOrTruncate({}, 10, 3500).featureLength, 0);
}

TEST(CohereMelTest, ValidFramesAreNormalisedPerBin) {
    const CohereMelSpectrogram mel(melConfig());
    const auto output = mel.compute(noise(16000));
    for (const std::size_t row : {0u, 60u, 127u}) {
        double sum = 0, squares = 0;
        for (std::size_t t = 0; t < 100; ++t) sum += output.mel[row][t];
        for (std::size_t t = 0; t < 100; ++t) squares += std::pow(output.mel[row][t] - sum / 100, 2);
        EXPECT_NEAR(sum / 100, 0.0, 1e-5) << row;
        EXPECT_NEAR(std::sqrt(squares / 99), 1.0, 1e-3) << row;  // divided by V - 1
    }
    // Silence: every row is constant over the valid frames and normalises to exactly 0.
    const auto silent = mel.compute(std::vector<float>(320, 0.0f));
    for (const auto& row : silent.mel) EXPECT_EQ(row, std::vector<float>(3, 0.0f));
}

TEST(CohereMelTest, SingleValidFrameKeepsTheRawLogMelOfThePlainDft) {
    // 160 samples: frame 0 covers 256 padding zeros and the pre-emphasised samples.
    const auto samples = noise(160);
    for (const float preemph : {0.97f, 0.0f}) {
        const CohereMelSpectrogram mel(melConfig(400, preemph));
        std::vector<double> padded(160 + 512, 0.0);
        for (std::size_t i = 0; i < 160; ++i) padded[256 + i] = samples[i] - (i > 0 ? preemph * samples[i - 1] : 0.0f);
        std::vector<double> power(257);
        for (std::size_t k = 0; k < 257; ++k) {
            std::complex<double> sum = 0;
            for (std::size_t j = 0; j < 512; ++j)
                sum += padded[j] * double(mel.paddedWindow()[j]) * std::polar(1.0, -2.0 * std::numbers::pi * double(j * k) / 512.0);
            power[k] = std::norm(sum);
        }
        const auto output = mel.compute(samples);
        for (const std::size_t row : {2u, 40u, 100u}) {
            double energy = 0;
            for (std::size_t k = 0; k < 257; ++k) energy += double(mel.filterBank()[row][k]) * power[k];
            EXPECT_NEAR(output.mel[row][0], std::log(5.9604645e-08 + energy), 1e-3) << preemph << " row " << row;
        }
    }
}

TEST(CohereMelTest, SlaneyFilterBankTrianglesHaveUnitArea) {
    // Area normalisation: each triangle's integral over hertz is 1, so the weights summed
    // over the bins times the bin width come close to 1 where bins are dense enough.
    const CohereMelSpectrogram mel(melConfig());
    const double binWidth = 16000.0 / 512.0;
    for (const std::size_t row : {60u, 100u, 127u}) {
        double area = 0;
        for (const float weight : mel.filterBank()[row]) {
            ASSERT_GE(weight, 0.0f);
            area += weight * binWidth;
        }
        EXPECT_NEAR(area, 1.0, 0.05) << row;
    }
}

}  // namespace
}  // namespace kestrune::asr
