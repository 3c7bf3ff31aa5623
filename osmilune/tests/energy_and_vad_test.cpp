#include "osmilune/core/audio/audio_processor.hpp"
#include "osmilune/core/audio/energy_vad.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace osmilune {
namespace {

// A constant signal has its magnitude as root mean square.
std::vector<float> level(float value, std::size_t count = 1600) { return std::vector<float>(count, value); }

struct RelativeCase { float rms; std::optional<float> reference; float expected; };

class RelativeEnergy : public ::testing::TestWithParam<RelativeCase> {};

TEST_P(RelativeEnergy, PlacesTheLevelBetweenReferenceAndFullScale) {
    const auto& c = GetParam();
    EXPECT_NEAR(AudioProcessor::calculateRelativeEnergy(level(c.rms), c.reference), c.expected, 1e-4)
        << "rms " << c.rms << " reference " << c.reference.value_or(-1);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RelativeEnergy,
    ::testing::Values(RelativeCase{0.0f, std::nullopt, 0}, RelativeCase{0.0f, 0.01f, 0},
                      RelativeCase{0.001f, std::nullopt, 0}, RelativeCase{0.1f, std::nullopt, 40.0f / 60.0f},
                      RelativeCase{1.0f, std::nullopt, 1}, RelativeCase{1.0f, 0.01f, 1}, RelativeCase{0.05f, 0.01f, (40.0f + 20 * std::log10(0.05f)) / 40.0f},
                      RelativeCase{0.1f, 0.01f, 0.5f}, RelativeCase{0.001f, 0.01f, 0},
                      // A reference at or below zero counts as 1e-8 (-160 dB).
                      RelativeCase{0.01f, 0.0f, 120.0f / 160.0f}, RelativeCase{0.01f, -3.0f, 120.0f / 160.0f}));

TEST(Energy, MeasuresRootMeanSquareAndMagnitudes) {
    auto energy = AudioProcessor::calculateEnergy({0.5f, -0.5f, 0.1f, -0.3f});
    EXPECT_FLOAT_EQ(energy.avg, std::sqrt((0.25f + 0.25f + 0.01f + 0.09f) / 4));
    EXPECT_FLOAT_EQ(energy.max, 0.5f);
    EXPECT_FLOAT_EQ(energy.min, 0.1f);
    EXPECT_EQ(AudioProcessor::calculateAverageEnergy(std::vector<float>{}), 0.0f);
}

TEST(LiveEnergy, FollowsTheQuietestOfTheLastTwentyBuffers) {
    std::vector<AudioEnergy> history;
    auto push = [&](float value) {
        history.push_back(AudioProcessor::liveEnergy(level(value), history));
        return history.back();
    };
    EXPECT_EQ(push(0.5f).rel, 0.0f) << "the first buffer has no reference";
    EXPECT_NEAR(push(0.05f).rel, 0.0f, 1e-6) << "quieter than the first";
    // Against 0.05 (-26 dB): 0.5 (-6 dB) gives 20/26.
    EXPECT_NEAR(push(0.5f).rel, (20 * std::log10(0.5f) - 20 * std::log10(0.05f)) / -(20 * std::log10(0.05f)), 1e-5);
    for (int i = 0; i < 20; ++i) push(0.2f);  // the quiet buffer leaves the window
    AudioEnergy last = push(0.2f);
    EXPECT_NEAR(last.rel, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(last.avg, 0.2f);
    EXPECT_FLOAT_EQ(last.max, 0.2f);
    EXPECT_FLOAT_EQ(last.min, 0.2f);
}

TEST(VoiceDetected, LooksAtTheNewAudioLessItsTenNewestEntries) {
    struct Case { int loudIndex; float seconds; bool expected; };
    // 30 entries of 0.1, one of 0.5; threshold 0.3.
    for (Case c : {Case{25, 3.0f, false}, Case{15, 3.0f, true}, Case{3, 3.0f, true}, Case{27, 0.5f, true},
                   Case{24, 0.5f, false}, Case{29, -1.0f, false}, Case{29, std::nanf(""), false},
                   Case{5, 1.0f, false}, Case{20, 1.0f, true}}) {
        std::vector<float> energy(30, 0.1f);
        energy[c.loudIndex] = 0.5f;
        EXPECT_EQ(AudioProcessor::isVoiceDetected(energy, c.seconds, 0.3f), c.expected)
            << "loud at " << c.loudIndex << ", " << c.seconds << " s";
    }
    EXPECT_FALSE(AudioProcessor::isVoiceDetected({0.3f, std::nanf("")}, 1.0f, 0.3f)) << "equal or NaN is no voice";
}

TEST(VoiceActivityInChunks, FramesStepAndOverlap) {
    // Frame energies: [0,1600) loud, [1600,3200) silent, [3200,4000) loud.
    std::vector<float> samples(4000, 0.0f);
    std::fill(samples.begin(), samples.begin() + 1600, 0.5f);
    std::fill(samples.begin() + 3200, samples.end(), 0.5f);
    EXPECT_EQ(AudioProcessor::calculateVoiceActivityInChunks(samples, 3, 1600, 0, 0.02f),
              (std::vector<bool>{true, false, true}));
    // With 400 samples of overlap the second frame reaches 3600 and hears the third's sound.
    EXPECT_EQ(AudioProcessor::calculateVoiceActivityInChunks(samples, 3, 1600, 400, 0.02f),
              (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(AudioProcessor::calculateVoiceActivityInChunks(samples, 0, 1600, 0, 0.02f).empty());
    // Frames past the end read nothing and count as silent.
    EXPECT_EQ(AudioProcessor::calculateVoiceActivityInChunks(samples, 4, 1600, 0, 0.02f).back(), false);
}

TEST(EnergyVad, DefaultGeometryAndThreshold) {
    EnergyVAD vad;
    EXPECT_EQ(vad.sampleRate(), 16000);
    EXPECT_EQ(vad.frameLengthSamples(), 1600);
    EXPECT_EQ(vad.frameOverlapSamples(), 0);
    EXPECT_EQ(vad.voiceActivity(level(0.5f, 16000)).size(), 10u);
    auto eleven = vad.voiceActivity(level(0.5f, 16001));
    ASSERT_EQ(eleven.size(), 11u);
    EXPECT_TRUE(eleven.back()) << "the one-sample last frame";
    EXPECT_TRUE(vad.voiceActivity({}).empty());

    EXPECT_EQ(vad.voiceActivity(level(0.02f)), std::vector<bool>{false}) << "equal to the threshold";
    EXPECT_EQ(vad.voiceActivity(level(0.0201f)), std::vector<bool>{true});
    EXPECT_FLOAT_EQ(vad.voiceActivityIndexToSeconds(5), 0.5f);
    EXPECT_EQ(vad.voiceActivityIndexToAudioSampleIndex(5), 8000);

    EnergyVAD seconds(16000, 0.1f, 0.025f, 0.01f);
    EXPECT_EQ(seconds.frameLengthSamples(), 1600);
    EXPECT_EQ(seconds.frameOverlapSamples(), 400);
    EXPECT_THROW(EnergyVAD(16000, std::int64_t{0}, std::int64_t{0}, 0.02f), std::invalid_argument);
    EXPECT_THROW(EnergyVAD(16000, std::numeric_limits<float>::infinity(), 0.0f, 0.02f), std::invalid_argument);
    EXPECT_THROW(vad.voiceActivityIndexToAudioSampleIndex(std::numeric_limits<std::int64_t>::max() / 100),
                 std::overflow_error);
}

TEST(EnergyVad, ActiveRangesUseTheFrameStep) {
    EnergyVAD vad;
    // unvoiced, voiced, voiced, unvoiced, voiced over 7,500 samples.
    std::vector<float> samples(7500, 0.0f);
    std::fill(samples.begin() + 1600, samples.begin() + 4800, 0.3f);
    std::fill(samples.begin() + 6400, samples.end(), 0.3f);
    EXPECT_EQ(vad.calculateActiveChunks(samples), (std::vector<IndexRange>{{1600, 4800}, {6400, 7500}}));
    EXPECT_EQ(AudioProcessor::calculateNonSilentChunks(samples), (std::vector<IndexRange>{{1600, 4800}, {6400, 7500}}));

    EnergyVAD overlapping(16000, std::int64_t{1600}, std::int64_t{400}, 0.02f);
    std::vector<float> early(3200, 0.0f);
    std::fill(early.begin(), early.begin() + 1600, 0.9f);
    // Frame 0 is measured over 0..1999, yet its range ends at its step.
    EXPECT_EQ(overlapping.calculateActiveChunks(early), (std::vector<IndexRange>{{0, 1600}}));
}

struct SilenceCase { std::vector<bool> flags; std::optional<IndexRange> expected; };

class LongestSilence : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(LongestSilence, PicksTheLongestEarliestRun) {
    EXPECT_EQ(EnergyVAD().findLongestSilence(GetParam().flags), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LongestSilence,
    ::testing::Values(SilenceCase{{}, std::nullopt}, SilenceCase{{true, true}, std::nullopt},
                      SilenceCase{{false, false, false}, IndexRange{0, 3}},
                      SilenceCase{{false, false, true, false, false}, IndexRange{0, 2}},
                      SilenceCase{{true, false, true, false, false, false, true}, IndexRange{3, 6}},
                      SilenceCase{{true, false, true, false, false}, IndexRange{3, 5}}));

}  // namespace
}  // namespace osmilune
