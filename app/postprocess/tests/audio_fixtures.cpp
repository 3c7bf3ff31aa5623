#include "app/postprocess/tests/audio_fixtures.hpp"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include <sndfile.h>

#include "platform/audio/aac_encoder.hpp"
#include "platform/audio/audio_file.hpp"

namespace quorvane::postprocess::fixtures {

std::vector<float> generate(std::int64_t frames, int channels, const std::function<float(std::int64_t, int)>& sample) {
    std::vector<float> samples(static_cast<std::size_t>(frames * channels));
    for (std::int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) samples[static_cast<std::size_t>(i * channels + c)] = sample(i, c);
    return samples;
}

std::vector<float> sine(double frequency, double rate, std::int64_t frames, double amplitude, int channels) {
    return generate(frames, channels, [&](std::int64_t i, int) {
        return static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    });
}

void writeCaf(const std::filesystem::path& path, const std::vector<float>& interleaved, int rate, int channels,
              CafSamples type) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_CAF | (type == CafSamples::int16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error(sf_strerror(nullptr));
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(file);
}

void writeM4a(const std::filesystem::path& path, const std::vector<float>& interleaved, double rate, int channels) {
    platform::audio::AacEncoder encoder(path.string(), {rate, static_cast<std::uint32_t>(channels)}, 64000);
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    platform::audio::PcmBuffer buffer({rate, static_cast<std::uint32_t>(channels)}, 4096);
    for (std::size_t start = 0; start < frames; start += 4096) {
        const std::size_t n = std::min<std::size_t>(4096, frames - start);
        for (int c = 0; c < channels; ++c)
            for (std::size_t i = 0; i < n; ++i) buffer.channel(c)[i] = interleaved[(start + i) * channels + c];
        buffer.setFrameLength(static_cast<std::uint32_t>(n));
        encoder.write(buffer);
    }
    encoder.close();
}

storage::RecordingMeta meta(std::vector<std::string> system, std::vector<std::string> mic, double micOffset) {
    storage::RecordingMeta value;
    value.title = "Call";
    value.micOffsetSeconds = micOffset;
    value.system.segments = std::move(system);
    value.mic.segments = std::move(mic);
    return value;
}

std::vector<float> decode(const std::filesystem::path& path) {
    platform::audio::AudioFile file(path.string());
    platform::audio::PcmBuffer buffer(file.format(), 65536);
    std::vector<float> samples;
    while (file.read(buffer) > 0) samples.insert(samples.end(), buffer.channel(0), buffer.channel(0) + buffer.frameLength());
    return samples;
}

}  // namespace quorvane::postprocess::fixtures
