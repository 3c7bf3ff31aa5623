#include "kestrune/tts/supertonic3/pipeline/supertonic3_latent_sampler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kestrune/tts/supertonic3/supertonic3_error.hpp"

namespace kestrune::tts {
namespace {

using namespace Supertonic3LatentSampler;

// Returns the given values in turn, then repeats the last.
UniformSource sequence(std::vector<float> values) {
    auto index = std::make_shared<size_t>(0);
    return [values, index] { return values[std::min((*index)++, values.size() - 1)]; };
}

TEST(Supertonic3LatentSampler, BoxMullerDrawsU1FirstAndClampsIt) {
    // One frame of one channel: 10 samples a second, 10 samples a frame.
    EXPECT_NEAR(sampleNoisyLatent({1.0f}, 10, 10, 1, 1, sequence({0.25f, 0.5f})).noisyLatent.at(0), -1.665109f, 1e-5f);
    EXPECT_NEAR(sampleNoisyLatent({1.0f}, 10, 10, 1, 1, sequence({0.0f, 0.0f})).noisyLatent.at(0), 4.291932f, 1e-4f);
    // Two channels of one frame, filled in order: value k uses draws 2k and 2k + 1.
    const auto sample = sampleNoisyLatent({2.0f}, 10, 10, 2, 1, sequence({0.5f, 0.0f, 0.25f, 0.5f}));
    EXPECT_EQ(sample.dims.channels, 2);
    EXPECT_EQ(sample.dims.length, 1);
    ASSERT_EQ(sample.noisyLatent.size(), 2u);
    EXPECT_NEAR(sample.noisyLatent[0], 1.177410f, 1e-5f);
    EXPECT_NEAR(sample.noisyLatent[1], -1.665109f, 1e-5f);
}

TEST(Supertonic3LatentSampler, SizesTheLatentFromTheLongestDuration) {
    const struct {
        float duration;
        int64_t frames;
    } cases[] = {{0.05f, 1}, {2.0f / 1.05f, 28}, {2.0f, 29}, {0.0f, 0}, {3072.0f / 44100.0f, 1}};
    for (const auto& c : cases) {
        const auto sample = sampleNoisyLatent({c.duration}, 44100, 512, 6, 24, sequence({0.5f}));
        EXPECT_EQ(sample.dims.length, c.frames) << c.duration;
        EXPECT_EQ(sample.dims.channels, 144);
        EXPECT_EQ(sample.noisyLatent.size(), static_cast<size_t>(144 * c.frames));
        EXPECT_EQ(sample.latentMask, std::vector<float>(static_cast<size_t>(c.frames), 1.0f));
    }
}

TEST(Supertonic3LatentSampler, ShorterItemsAreZeroedAndMaskedBeyondTheirLength) {
    // Frames of 10 samples at 10 Hz: 1.5 s is 2 frames, 3.5 s is 4.
    const auto sample = sampleNoisyLatent({1.5f, 3.5f}, 10, 10, 1, 2, sequence({0.25f, 0.5f}));
    EXPECT_EQ(sample.dims.bsz, 2);
    EXPECT_EQ(sample.dims.length, 4);
    EXPECT_EQ(sample.latentMask, (std::vector<float>{1, 1, 0, 0, 1, 1, 1, 1}));
    for (int64_t channel = 0; channel < 2; ++channel) {
        for (int64_t frame = 0; frame < 4; ++frame) {
            const float first = sample.noisyLatent[static_cast<size_t>(channel * 4 + frame)];
            const float second = sample.noisyLatent[static_cast<size_t>((2 + channel) * 4 + frame)];
            EXPECT_EQ(first == 0.0f, frame >= 2) << channel << ' ' << frame;
            EXPECT_NE(second, 0.0f);
        }
    }
}

TEST(Supertonic3LatentSampler, MaskRows) {
    EXPECT_EQ(mask({3, 5}, 4), (std::vector<float>{1, 1, 1, 0, 1, 1, 1, 1}));
    EXPECT_EQ(mask({0, -2}, 2), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_TRUE(mask({}, 3).empty());
}

TEST(Supertonic3LatentSampler, UnusableDurationsFail) {
    const struct {
        float duration;
        std::string description;
    } cases[] = {
        {std::numeric_limits<float>::infinity(), "Supertonic3 duration_predictor inference failed: unusable duration inf"},
        {std::nanf(""), "Supertonic3 duration_predictor inference failed: unusable duration nan"},
        {1.0e6f, "Supertonic3 duration_predictor inference failed: unusable duration 1e+06"},
    };
    for (const auto& c : cases) {
        try {
            sampleNoisyLatent({0.5f, c.duration}, 44100, 512, 6, 24, sequence({0.5f}));
            ADD_FAILURE() << c.description;
        } catch (const Supertonic3Error& error) {
            EXPECT_EQ(error.kind(), Supertonic3Error::Kind::inferenceFailed);
            EXPECT_EQ(error.errorDescription(), c.description);
        }
    }
}

TEST(Supertonic3LatentSampler, SystemSourceIsUniformAndUnseeded) {
    auto first = systemUniformSource();
    auto second = systemUniformSource();
    std::vector<float> a, b;
    for (int i = 0; i < 64; ++i) {
        a.push_back(first());
        b.push_back(second());
        EXPECT_GE(a.back(), 0.0f);
        EXPECT_LT(a.back(), 1.0f);
    }
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace kestrune::tts
