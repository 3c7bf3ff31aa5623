#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/postprocess/limiter.hpp"

namespace quorvane::postprocess {
namespace {

TEST(Limiter, PassesSamplesUpToTheThresholdUnchanged) {
    std::vector<float> samples = {0.0f, 0.5f, -0.8912509f, 0.8912509f, 0.3f};
    const std::vector<float> original = samples;
    Limiter limiter;
    limiter.process(samples.data(), samples.size());
    EXPECT_EQ(samples, original);
    EXPECT_EQ(limiter.gain, 1.0f);
}

TEST(Limiter, APeakIsCutAtOnceAndTheGainRecoversExponentially) {
    std::vector<float> samples = {1.0f, 0.0f, 0.0f, 0.1f};
    Limiter limiter;
    limiter.process(samples.data(), 1);
    EXPECT_FLOAT_EQ(samples[0], 0.8912509f);
    EXPECT_FLOAT_EQ(limiter.gain, 0.8912509f);

    // The state carries into the next block: the distance to 1 shrinks by `release`.
    float distance = 1.0f - limiter.gain;
    limiter.process(samples.data() + 1, 3);
    EXPECT_NEAR(1.0f - limiter.gain, distance * 0.99979168f * 0.99979168f * 0.99979168f, 1e-7);
    EXPECT_FLOAT_EQ(samples[3], 0.1f * limiter.gain);
}

TEST(Limiter, LoudSignalNeverExceedsTheThreshold) {
    std::vector<float> samples(48000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(3.0 * std::sin(0.05 * static_cast<double>(i)));
    Limiter limiter;
    for (std::size_t start = 0; start < samples.size(); start += 16384)
        limiter.process(samples.data() + start, std::min<std::size_t>(16384, samples.size() - start));
    for (std::size_t i = 0; i < samples.size(); ++i) ASSERT_LE(std::fabs(samples[i]), 0.8912510f) << i;
}

}  // namespace
}  // namespace quorvane::postprocess
