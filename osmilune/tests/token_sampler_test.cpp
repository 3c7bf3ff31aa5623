#include "osmilune/core/text/greedy_token_sampler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace osmilune {
namespace {

using platform::ml::Float16;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

constexpr std::int64_t eot = 5;
constexpr float masked = -std::numeric_limits<float>::infinity();

MultiArray logits(const std::vector<float>& values) {
    MultiArray array({1, 1, static_cast<std::int64_t>(values.size())}, MultiArrayDataType::Float16);
    array.assign(values);
    return array;
}

float logSoftmax(const std::vector<float>& values, std::size_t index, float scale = 1.0f) {
    double sum = 0;
    for (float v : values) sum += std::exp(double(v) * scale);
    return static_cast<float>(double(values[index]) * scale - std::log(sum));
}

// Bits whose 24-bit draw is exactly u (u a multiple of 2^-24).
std::uint32_t bitsFor(double u) { return static_cast<std::uint32_t>(u * 16777216.0) << 8; }

GreedyTokenSampler sampler(float temperature, std::int64_t topK, std::uint32_t bits = 0) {
    DecodingOptions options;
    options.topK = topK;
    return GreedyTokenSampler(Float16(temperature), eot, options, [bits] { return bits; });
}

TEST(GreedyTokenSampler, TemperatureZeroTakesTheLargestLogitWithItsSoftmaxLogProbability) {
    const std::vector<float> values{1.0f, 2.0f, 3.0f, 0.5f, -1.0f, 0.0f};
    for (float zero : {0.0f, -0.0f}) {
        auto s = sampler(zero, 5, bitsFor(0.999));
        const auto result = s.update({50, 7}, logits(values), {0.0f, -0.5f});
        EXPECT_EQ(result.tokens, (std::vector<std::int64_t>{50, 7, 2}));
        ASSERT_EQ(result.logProbs.size(), 3u);
        EXPECT_EQ(result.logProbs[1], -0.5f);
        EXPECT_NEAR(result.logProbs[2], logSoftmax(values, 2), 1e-5);
        EXPECT_FALSE(result.completed);
    }
}

TEST(GreedyTokenSampler, TopOneAtTemperatureOneReportsTheFullSoftmaxProbability) {
    const std::vector<float> values{1.0f, 2.0f, 4.0f, 0.5f};
    auto s = sampler(1.0f, 1, bitsFor(0.999));
    const auto result = s.update({}, logits(values), {});
    EXPECT_EQ(result.tokens, std::vector<std::int64_t>{2});
    EXPECT_NEAR(result.logProbs[0], logSoftmax(values, 2), 1e-5);
    EXPECT_LT(result.logProbs[0], -0.01f) << "not renormalised over the top k";
}

TEST(GreedyTokenSampler, HalfTemperatureSharpensTheDistributionTheLogProbabilityComesFrom) {
    const std::vector<float> values{1.0f, 2.0f, 3.0f, 0.5f};
    // Running sums of the sharpened top 4 (tokens 2, 1, 0, 3): 0.862, 0.978, 0.994, 1.
    struct Case {
        double draw;
        std::int64_t token;
    };
    for (const Case& c : {Case{0.0, 2}, Case{0.5, 2}, Case{0.9, 1}, Case{0.99, 0}, Case{0.9999, 3}}) {
        auto s = sampler(0.5f, 4, bitsFor(c.draw));
        const auto result = s.update({}, logits(values), {});
        EXPECT_EQ(result.tokens.back(), c.token) << "draw " << c.draw;
        EXPECT_NEAR(result.logProbs.back(), logSoftmax(values, c.token, 2.0f), 1e-4) << "draw " << c.draw;
    }
}

TEST(GreedyTokenSampler, NeverDrawsAMaskedTokenWhileOneIsUnmasked) {
    const std::vector<float> values{masked, masked, masked, 1.5f, masked, masked};
    for (double draw : {0.0, 0.5, 0.99999994}) {
        for (std::int64_t k : {6, 100}) {
            auto s = sampler(1.0f, k, bitsFor(draw));
            const auto result = s.update({}, logits(values), {});
            EXPECT_EQ(result.tokens.back(), 3) << "draw " << draw << ", k " << k;
            EXPECT_EQ(result.logProbs.back(), 0.0f);
        }
    }
}

TEST(GreedyTokenSampler, TopKOutsideTheVocabularyNeitherCrashesNorDrawsFromNothing) {
    const std::vector<float> values{0.0f, 2.0f, 1.0f};
    for (std::int64_t k : {0, -3, 1}) {
        auto s = sampler(1.0f, k, bitsFor(0.999));
        EXPECT_EQ(s.update({}, logits(values), {}).tokens.back(), 1) << "k " << k;
    }
    auto wide = sampler(1.0f, 1000, bitsFor(0.99999994));
    EXPECT_EQ(wide.update({}, logits(values), {}).tokens.back(), 0) << "the least probable is the last candidate";
}

TEST(GreedyTokenSampler, EqualProbabilitiesResolveToTheLowerIdFirst) {
    const std::vector<float> values{masked, 1.0f, masked, 1.0f};
    auto first = sampler(1.0f, 2, bitsFor(0.25));
    EXPECT_EQ(first.update({}, logits(values), {}).tokens.back(), 1);
    auto second = sampler(1.0f, 2, bitsFor(0.75));
    EXPECT_EQ(second.update({}, logits(values), {}).tokens.back(), 3);
}

TEST(GreedyTokenSampler, CompletesOnTheEndTokenAndKeepsAppendingAfterIt) {
    std::vector<float> values(8, 0.0f);
    values[eot] = 4.0f;
    auto s = sampler(0.0f, 5);
    const auto first = s.update({50}, logits(values), {0.0f});
    EXPECT_TRUE(first.completed);
    values[eot] = 0.0f;
    values[3] = 4.0f;
    const auto after = s.update(first.tokens, logits(values), first.logProbs);
    EXPECT_EQ(after.tokens, (std::vector<std::int64_t>{50, eot, 3}));
    EXPECT_FALSE(after.completed);
}

TEST(GreedyTokenSampler, FinalizeClosesTheSequenceOnce) {
    struct Case {
        std::vector<std::int64_t> tokens;
        std::vector<float> logProbs;
        std::vector<std::int64_t> expectedTokens;
        std::vector<float> expectedLogProbs;
    };
    auto s = sampler(0.0f, 5);
    for (const Case& c : {Case{{50, 1, 2}, {0.0f, -0.1f, -0.2f}, {50, 1, 2, eot}, {0.0f, -0.1f, -0.2f, 0.0f}},
                          Case{{50, 1, eot}, {0.0f, -0.1f, -0.3f}, {50, 1, eot}, {0.0f, -0.1f, -0.3f}},
                          Case{{}, {}, {eot}, {0.0f}}}) {
        const auto result = s.finalize(c.tokens, c.logProbs);
        EXPECT_EQ(result.tokens, c.expectedTokens) << c.tokens.size() << " tokens";
        EXPECT_EQ(result.logProbs, c.expectedLogProbs) << c.tokens.size() << " tokens";
        EXPECT_TRUE(result.completed);
    }
}

TEST(GreedyTokenSampler, UniformDrawUsesTwentyFourBitsBelowOne) {
    EXPECT_EQ(GreedyTokenSampler::uniformDraw(0), 0.0f);
    EXPECT_EQ(GreedyTokenSampler::uniformDraw(0xFFFFFFFFu), 1.0f - 1.0f / 16777216.0f);
    EXPECT_EQ(GreedyTokenSampler::uniformDraw(0x800000FFu), 0.5f);
}

}  // namespace
}  // namespace osmilune
