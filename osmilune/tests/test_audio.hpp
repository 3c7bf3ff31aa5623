// Fixtures for the audio tests: a private temporary folder and generated signals.
#pragma once

#include "platform/audio/pcm_buffer.hpp"
#include "platform/audio/wav_file.hpp"
#include "platform/base/temporary_folder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace osmilune::testing_support {

class TemporaryFolder : public platform::TemporaryFolder {
public:
    TemporaryFolder() : platform::TemporaryFolder("osmilune_test.") {}
    std::string file(const std::string& name) const { return (path() / name).string(); }
};

inline std::vector<float> sine(double frequency, double rate, std::size_t frames, float amplitude = 0.5f) {
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * frequency * i / rate));
    return samples;
}

inline platform::audio::PcmBuffer buffer(double rate, const std::vector<std::vector<float>>& channels) {
    platform::audio::PcmBuffer result({rate, static_cast<std::uint32_t>(channels.size())},
                                      static_cast<std::uint32_t>(channels.at(0).size()));
    for (std::size_t c = 0; c < channels.size(); ++c)
        std::copy(channels[c].begin(), channels[c].end(), result.channel(static_cast<std::uint32_t>(c)));
    result.setFrameLength(static_cast<std::uint32_t>(channels[0].size()));
    return result;
}

inline void writeWav(const std::string& path, double rate, const std::vector<std::vector<float>>& channels,
                     platform::audio::WavSampleType type = platform::audio::WavSampleType::float32) {
    platform::audio::writeWavFile(path, buffer(rate, channels), type);
}

inline float rms(const float* samples, std::size_t count) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += samples[i] * samples[i];
    return count ? static_cast<float>(std::sqrt(sum / count)) : 0.0f;
}

}  // namespace osmilune::testing_support
