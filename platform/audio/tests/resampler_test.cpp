#include "platform/audio/resampler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace platform::audio {
namespace {

std::vector<float> sine(double frequency, double rate, std::size_t frames, double phase = 0) {
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * frequency * i / rate + phase));
    return samples;
}

// Signal-to-noise ratio in dB of `actual` against `expected`, skipping the filter's edges.
double snr(const std::vector<float>& actual, const std::vector<float>& expected, std::size_t frames) {
    double signal = 0, noise = 0;
    for (std::size_t i = 200; i + 200 < frames; ++i) {
        signal += expected[i] * expected[i];
        noise += (actual[i] - expected[i]) * (actual[i] - expected[i]);
    }
    return 10 * std::log10(signal / noise);
}

struct RateCase { double from; double to; std::size_t frames; std::size_t expected; };

class WholeBufferConversion : public testing::TestWithParam<RateCase> {};

TEST_P(WholeBufferConversion, KeepsLengthAndTone) {
    const RateCase c = GetParam();
    std::vector<float> input = sine(1000, c.from, c.frames);
    std::vector<float> output(c.expected + 50, 0.0f);
    Resampler resampler(c.from, c.to, 1);
    std::size_t made = resampler.convertAll(input.data(), input.size(), output.data(), c.expected);
    ASSERT_EQ(made, c.expected) << c.from << " -> " << c.to;
    EXPECT_GT(snr(output, sine(1000, c.to, c.expected), c.expected), 60.0) << c.from << " -> " << c.to;
    EXPECT_EQ(output[c.expected], 0.0f) << "wrote past the capacity";
}

INSTANTIATE_TEST_SUITE_P(Rates, WholeBufferConversion,
                         testing::Values(RateCase{48000, 16000, 48000, 16000}, RateCase{44100, 16000, 44100, 16000},
                                         RateCase{8000, 16000, 8000, 16000}, RateCase{22050, 16000, 2205, 1600}));

TEST(Resampler, StreamedPiecesJoinWithoutSeams) {
    std::vector<float> input = sine(440, 48000, 48000);
    Resampler resampler(48000, 16000, 1);
    std::vector<float> output(16000);
    std::size_t written = 0;
    for (std::size_t start = 0; start < input.size(); start += 4800) {
        const float* in = input.data() + start;
        float* out = output.data() + written;
        written += resampler.process(&in, 4800, &out, output.size() - written);
    }
    float* out = output.data() + written;
    written += resampler.flush(&out, output.size() - written);
    EXPECT_EQ(written, 16000u);
    EXPECT_GT(snr(output, sine(440, 16000, 16000), 16000), 60.0);
}

TEST(Resampler, ConvertsEveryChannelOnItsOwn) {
    std::vector<float> left = sine(500, 44100, 4410);
    std::vector<float> right = sine(500, 44100, 4410, std::numbers::pi);
    std::vector<float> outLeft(1600), outRight(1600);
    const float* in[] = {left.data(), right.data()};
    float* out[] = {outLeft.data(), outRight.data()};
    Resampler resampler(44100, 16000, 2);
    ASSERT_EQ(resampler.convertAll(in, 4410, out, 1600), 1600u);
    for (std::size_t i = 0; i < 1600; ++i) ASSERT_NEAR(outLeft[i], -outRight[i], 1e-5) << i;
}

TEST(Resampler, RefusesImpossibleRates) {
    EXPECT_THROW(Resampler(0, 16000, 1), ResamplerError);
    EXPECT_THROW(Resampler(16000, 16000, 0), ResamplerError);
}

}  // namespace
}  // namespace platform::audio
