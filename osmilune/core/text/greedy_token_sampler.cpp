#include "osmilune/core/text/greedy_token_sampler.hpp"

#include "platform/ml/shaped_tensor.hpp"
#include "tarvenic/core/ml_tensor_extensions.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <numeric>
#include <system_error>

namespace osmilune {

GreedyTokenSampler::GreedyTokenSampler(platform::ml::Float16 temperature, std::int64_t eotToken,
                                       DecodingOptions decodingOptions)
    : GreedyTokenSampler(temperature, eotToken, std::move(decodingOptions), &GreedyTokenSampler::systemRandomBits) {}

GreedyTokenSampler::GreedyTokenSampler(platform::ml::Float16 temperature, std::int64_t eotToken,
                                       DecodingOptions decodingOptions, RandomSource randomSource)
    : temperature(temperature),
      eotToken(eotToken),
      decodingOptions(std::move(decodingOptions)),
      randomSource_(std::move(randomSource)) {}

std::uint32_t GreedyTokenSampler::systemRandomBits() {
    std::uint32_t bits = 0;
    for (;;) {
        const ssize_t got = getrandom(&bits, sizeof bits, 0);
        if (got == static_cast<ssize_t>(sizeof bits)) return bits;
        if (got < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "getrandom");
    }
}

float GreedyTokenSampler::uniformDraw(std::uint32_t bits) {
    // 24 bits fit a float's mantissa exactly, so the result is below 1 and needs no redraw.
    return static_cast<float>(bits >> 8) * (1.0f / 16777216.0f);
}

SamplingResult GreedyTokenSampler::update(const std::vector<std::int64_t>& tokens,
                                          const platform::ml::MultiArray& logits, const std::vector<float>& logProbs) {
    const Choice choice = sample(logits);
    SamplingResult result{tokens, logProbs, choice.token == eotToken};
    result.tokens.push_back(choice.token);
    result.logProbs.push_back(choice.logProb);
    return result;
}

SamplingResult GreedyTokenSampler::finalize(const std::vector<std::int64_t>& tokens,
                                            const std::vector<float>& logProbs) {
    SamplingResult result{tokens, logProbs, true};
    if (tokens.empty() || tokens.back() != eotToken) {
        result.tokens.push_back(eotToken);
        result.logProbs.push_back(0.0f);
    }
    return result;
}

GreedyTokenSampler::Choice GreedyTokenSampler::sample(const platform::ml::MultiArray& logits) {
    std::vector<float> scaled = logits.toFloats();
    const auto vocabularySize = static_cast<std::int64_t>(scaled.size());
    if (vocabularySize == 0) return {eotToken, -std::numeric_limits<float>::infinity()};
    const bool greedy = (temperature.bits & 0x7fff) == 0;
    if (!greedy) {
        const float divisor = static_cast<float>(temperature);
        for (float& value : scaled) value /= divisor;
    }
    // The greedy token comes from the unscaled logits; with a positive temperature the order
    // is the same, so one arg-max serves both.
    const auto largest = std::max_element(scaled.begin(), scaled.end());
    const std::int64_t best = largest - scaled.begin();

    const float maximum = *largest;
    std::int64_t token = best;
    float logProb = -std::numeric_limits<float>::infinity();
    // k outside 1 ... V: no draw range below 1 (take the best), and no more candidates than tokens.
    const std::int64_t k = std::min(decodingOptions.topK, vocabularySize);
    if (!std::isfinite(maximum)) {
        // Everything masked (or an infinite logit): no probability to report.
    } else if (greedy || k <= 1) {
        // Softmax of the best token only: exp(0) over the sum.
        float sum = 0;
        for (float value : scaled) sum += std::exp(value - maximum);
        logProb = std::log(1.0f / sum);
    } else {
        // Softmax over the whole vocabulary; masked logits (minus infinity) get probability 0.
        std::vector<float>& probabilities = scaled;
        float sum = 0;
        for (float& value : probabilities) {
            value = std::exp(value - maximum);
            sum += value;
        }
        for (float& value : probabilities) value /= sum;
        std::vector<std::int64_t> order(static_cast<std::size_t>(vocabularySize));
        std::iota(order.begin(), order.end(), 0);
        std::partial_sort(order.begin(), order.begin() + k, order.end(), [&](std::int64_t a, std::int64_t b) {
            return probabilities[a] > probabilities[b] || (probabilities[a] == probabilities[b] && a < b);
        });
        float total = 0;
        for (std::int64_t j = 0; j < k; ++j) total += probabilities[order[j]];
        const float threshold = total * uniformDraw(randomSource_());
        // The first candidate whose running sum reaches the threshold; zero-probability
        // candidates add nothing, so one never wins while an unmasked one remains.
        std::int64_t chosen = 0;
        float running = 0;
        for (std::int64_t j = 0; j < k; ++j) {
            running += probabilities[order[j]];
            if (running >= threshold) {
                chosen = j;
                break;
            }
        }
        token = order[chosen];
        logProb = std::log(probabilities[token]);
    }
    // Handed back as model tensors are, through the scalar readers.
    const platform::ml::ShapedTensor tokenTensor(std::vector<std::int32_t>{static_cast<std::int32_t>(token)}, {1});
    const platform::ml::ShapedTensor logProbTensor(std::vector<float>{logProb}, {1});
    return {tarvenic::toIntArray(tokenTensor).front(), tarvenic::toFloatArray(logProbTensor).front()};
}

}  // namespace osmilune
