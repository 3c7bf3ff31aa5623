#include "kestrune/tts/shared/audio_post_processor.hpp"

#include <cmath>

namespace kestrune::tts {
namespace {

constexpr float twoPi = 6.283185f;
// 2π · 6000 Hz as the chain writes it.
constexpr float deEssOmegaTimesRate = 37699.11f;

void shelf(std::vector<float>& samples, float w0, float reductionDb) {
    const float a = std::pow(10.0f, reductionDb / 40.0f);
    const float c = std::cos(w0);
    const float k = (std::sin(w0) / 1.414f) * 2.0f * std::sqrt(a);
    const float a0 = (a + 1) - (a - 1) * c + k;
    const float b0 = a * ((a + 1) + (a - 1) * c + k) / a0;
    const float b1 = -2 * a * ((a - 1) + (a + 1) * c) / a0;
    const float b2 = a * ((a + 1) + (a - 1) * c - k) / a0;
    const float a1 = 2 * ((a - 1) - (a + 1) * c) / a0;
    const float a2 = ((a + 1) - (a - 1) * c - k) / a0;
    float z1 = 0, z2 = 0;
    for (float& sample : samples) {
        const float x = sample;
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        sample = y;
    }
}

}  // namespace

void AudioPostProcessor::removeRumble(std::vector<float>& samples, float sampleRate, float cutoffHz) {
    if (samples.size() < 2) return;
    const float rc = 1.0f / (twoPi * cutoffHz);
    const float dt = 1.0f / sampleRate;
    const float alpha = rc / (rc + dt);
    // The first sample stays; the previous output starts at 0, not at that sample.
    float previousInput = samples[0];
    float previousOutput = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const float x = samples[i];
        const float y = alpha * (previousOutput + x - previousInput);
        samples[i] = y;
        previousInput = x;
        previousOutput = y;
    }
}

void AudioPostProcessor::smoothHighFrequencies(std::vector<float>& samples, float sampleRate, float cutoffHz) {
    if (samples.size() < 2) return;
    const float rc = 1.0f / (twoPi * cutoffHz);
    const float dt = 1.0f / sampleRate;
    const float alpha = dt / (dt + rc);
    float y = samples[0];
    for (std::size_t i = 1; i < samples.size(); ++i) {
        y = (1 - alpha) * y + alpha * samples[i];
        samples[i] = y;
    }
}

void AudioPostProcessor::deEss(std::vector<float>& samples, float sampleRate, float cutoffHz, float reductionDb) {
    if (samples.size() < 3) return;
    shelf(samples, twoPi * cutoffHz / sampleRate, reductionDb);
}

void AudioPostProcessor::applyTtsPostProcessing(std::vector<float>& samples, float sampleRate, float deEssAmount,
                                                bool smoothing) {
    removeRumble(samples, sampleRate, 80);
    // NaN fails this test too.
    if (deEssAmount < 0 && samples.size() >= 3) shelf(samples, deEssOmegaTimesRate / sampleRate, deEssAmount);
    if (smoothing) smoothHighFrequencies(samples, sampleRate, 10000);
}

}  // namespace kestrune::tts
