#include "kestrune/tts/shared/audio_post_processor.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrune::tts {
namespace {

using P = AudioPostProcessor;

float rumbleAlpha(float sampleRate, float cutoff) {
    const float rc = 1.0f / (6.283185f * cutoff);
    const float dt = 1.0f / sampleRate;
    return rc / (rc + dt);
}

TEST(AudioPostProcessor, RumbleFilterAnswersAnImpulseAndKillsAConstant) {
    std::vector<float> impulse = {0.5f, 0, 0, 0};
    P::removeRumble(impulse, 24000, 80);
    const float alpha = rumbleAlpha(24000, 80);
    EXPECT_FLOAT_EQ(impulse[0], 0.5f);
    EXPECT_FLOAT_EQ(impulse[1], -alpha * 0.5f);
    EXPECT_FLOAT_EQ(impulse[2], -alpha * alpha * 0.5f);
    EXPECT_FLOAT_EQ(impulse[3], -alpha * alpha * alpha * 0.5f);

    std::vector<float> constant(5, 0.3f);
    P::removeRumble(constant, 24000, 80);
    EXPECT_EQ(constant, (std::vector<float>{0.3f, 0, 0, 0, 0}));
}

TEST(AudioPostProcessor, LowPassKeepsAConstantAndSmoothsAStep) {
    std::vector<float> constant(6, -0.25f);
    P::smoothHighFrequencies(constant, 24000, 10000);
    EXPECT_EQ(constant, std::vector<float>(6, -0.25f));

    std::vector<float> step = {0, 1, 1};
    P::smoothHighFrequencies(step, 24000, 1000);
    const float rc = 1.0f / (6.283185f * 1000), dt = 1.0f / 24000;
    const float alpha = dt / (dt + rc);
    EXPECT_FLOAT_EQ(step[1], alpha);
    EXPECT_FLOAT_EQ(step[2], (1 - alpha) * alpha + alpha);
}

TEST(AudioPostProcessor, DeEsserCutsHighsAndLeavesShortBuffersAlone) {
    std::vector<float> two = {0.9f, -0.9f};
    P::deEss(two, 24000, 6000, -12);
    EXPECT_EQ(two, (std::vector<float>{0.9f, -0.9f}));

    // Nyquist-rate alternation sits far above the corner: -12 dB leaves about a quarter.
    std::vector<float> alternating(400);
    for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 2 ? -1.0f : 1.0f;
    std::vector<float> cut = alternating;
    P::deEss(cut, 24000, 6000, -12);
    EXPECT_NEAR(std::abs(cut.back()), std::pow(10.0f, -12.0f / 20.0f), 0.01);
    std::vector<float> passed = alternating;
    P::deEss(passed, 24000, 6000, 0);
    for (std::size_t i = 0; i < passed.size(); ++i) EXPECT_NEAR(passed[i], alternating[i], 1e-5) << i;
}

TEST(AudioPostProcessor, ChainRunsOnlyTheStagesAskedFor) {
    std::vector<float> signal(64);
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = std::sin(0.7f * float(i)) + 0.2f;
    std::vector<float> rumbleOnly = signal;
    P::removeRumble(rumbleOnly, 24000, 80);
    for (float amount : {0.0f, 3.0f, std::nanf("")}) {
        std::vector<float> chained = signal;
        P::applyTtsPostProcessing(chained, 24000, amount, false);
        EXPECT_EQ(chained, rumbleOnly) << amount;
    }
    std::vector<float> full = signal;
    P::applyTtsPostProcessing(full, 24000, -6, true);
    std::vector<float> byHand = rumbleOnly;
    P::deEss(byHand, 24000, 6000, -6);
    P::smoothHighFrequencies(byHand, 24000, 10000);
    for (std::size_t i = 0; i < full.size(); ++i) EXPECT_NEAR(full[i], byHand[i], 1e-6) << i;

    for (std::vector<float> tiny : {std::vector<float>{}, std::vector<float>{0.4f}}) {
        const auto before = tiny;
        P::applyTtsPostProcessing(tiny, 24000, -6, true);
        EXPECT_EQ(tiny, before);
    }
}

}  // namespace
}  // namespace kestrune::tts
