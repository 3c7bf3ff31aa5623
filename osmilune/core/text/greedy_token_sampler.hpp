// The engine's sampler: the most probable token at temperature 0, otherwise a random draw
// among the `topK` most probable tokens of the temperature-scaled distribution.
//
//   GreedyTokenSampler sampler(platform::ml::Float16(0.0f), specialTokens.endToken, options);
//   SamplingResult next = sampler.update(tokens, logits, logProbs);
//
// The reported log probability is ln of the chosen token's probability over the whole
// vocabulary (not renormalised over the top k). One sampler serves one decoding attempt on
// one thread.
#pragma once

#include "osmilune/core/decoding_options.hpp"
#include "osmilune/core/text/token_sampling.hpp"
#include "platform/ml/float16.hpp"

#include <cstdint>
#include <functional>

namespace osmilune {

class GreedyTokenSampler : public TokenSampling {
public:
    // 32 random bits per call; the sampler uses 24 of them for one uniform draw.
    using RandomSource = std::function<std::uint32_t()>;

    // Draws from the system's secure random source.
    GreedyTokenSampler(platform::ml::Float16 temperature, std::int64_t eotToken, DecodingOptions decodingOptions);
    GreedyTokenSampler(platform::ml::Float16 temperature, std::int64_t eotToken, DecodingOptions decodingOptions,
                       RandomSource randomSource);

    SamplingResult update(const std::vector<std::int64_t>& tokens, const platform::ml::MultiArray& logits,
                          const std::vector<float>& logProbs) override;
    SamplingResult finalize(const std::vector<std::int64_t>& tokens, const std::vector<float>& logProbs) override;

    platform::ml::Float16 temperature;  // 0 (also -0) is greedy; anything else samples
    std::int64_t eotToken;
    DecodingOptions decodingOptions;  // only `topK` is read

    // Uniform in [0, 1) from the top 24 of the 32 bits.
    static float uniformDraw(std::uint32_t bits);
    // 32 bits from getrandom(2).
    static std::uint32_t systemRandomBits();

private:
    struct Choice {
        std::int64_t token;
        float logProb;
    };
    Choice sample(const platform::ml::MultiArray& logits);

    RandomSource randomSource_;
};

}  // namespace osmilune
