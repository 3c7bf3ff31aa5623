#include "kestrune/tts/supertonic3/pipeline/supertonic3_latent_sampler.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>

#include "kestrune/tts/supertonic3/supertonic3_error.hpp"

namespace kestrune::tts {

namespace {

// A duration that cannot size a latent is the duration predictor's failure.
int64_t waveLength(float duration, int64_t sampleRate) {
    return Supertonic3LatentSampler::sampleCount(duration, sampleRate, "duration_predictor");
}

int64_t frames(int64_t wave, int64_t frameSize) { return wave == 0 ? 0 : (wave + frameSize - 1) / frameSize; }

}  // namespace

int64_t Supertonic3LatentSampler::sampleCount(float seconds, int64_t sampleRate, const std::string& stage) {
    const float samples = seconds * static_cast<float>(sampleRate);
    if (!std::isfinite(samples) || samples >= 2147483648.0f) {
        std::ostringstream text;
        text << "unusable duration " << seconds;
        throw Supertonic3Error::inferenceFailed(stage, text.str());
    }
    return std::max<int64_t>(static_cast<int64_t>(samples), 0);
}

Supertonic3LatentSampler::UniformSource Supertonic3LatentSampler::systemUniformSource() {
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine] {
        // generate_canonical may round up to 1.0 in single precision.
        const float value = std::generate_canonical<float, 24>(*engine);
        return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
    };
}

Supertonic3LatentSampler::Sample Supertonic3LatentSampler::sampleNoisyLatent(const std::vector<float>& durations,
                                                                             int64_t sampleRate, int64_t baseChunkSize,
                                                                             int64_t chunkCompress, int64_t latentDim,
                                                                             const UniformSource& rng) {
    const int64_t frameSize = baseChunkSize * chunkCompress;
    std::vector<int64_t> lengths;
    for (const float duration : durations) lengths.push_back(frames(waveLength(duration, sampleRate), frameSize));
    const float longest = durations.empty() ? 0.0f : *std::max_element(durations.begin(), durations.end());

    Sample sample;
    sample.dims = {static_cast<int64_t>(durations.size()), latentDim * chunkCompress,
                   frames(waveLength(longest, sampleRate), frameSize)};
    const auto [bsz, channels, length] = sample.dims;
    sample.noisyLatent.assign(static_cast<size_t>(bsz * channels * length), 0.0f);
    constexpr float twoPi = 6.283185f;
    for (float& value : sample.noisyLatent) {
        const float u1 = std::max(rng(), 0.0001f);
        const float u2 = rng();
        value = std::cos(twoPi * u2) * std::sqrt(-2.0f * std::log(u1));
    }
    sample.latentMask = mask(lengths, length);
    for (int64_t b = 0; b < bsz; ++b) {
        const int64_t own = lengths[static_cast<size_t>(b)];
        if (own >= length) continue;
        for (int64_t c = 0; c < channels; ++c) {
            const auto row = sample.noisyLatent.begin() + (b * channels + c) * length;
            std::fill(row + own, row + length, 0.0f);
        }
    }
    return sample;
}

std::vector<float> Supertonic3LatentSampler::mask(const std::vector<int64_t>& lengths, int64_t maxLen) {
    const int64_t width = std::max<int64_t>(maxLen, 0);
    std::vector<float> values(lengths.size() * static_cast<size_t>(width), 0.0f);
    for (size_t i = 0; i < lengths.size(); ++i) {
        const int64_t ones = std::clamp<int64_t>(lengths[i], 0, width);
        std::fill_n(values.begin() + static_cast<std::ptrdiff_t>(i * static_cast<size_t>(width)), ones, 1.0f);
    }
    return values;
}

}  // namespace kestrune::tts
