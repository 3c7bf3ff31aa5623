#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/storage/recording_meta.hpp"

namespace quorvane::postprocess::fixtures {

// Interleaved samples `frames` long; `sample(frame, channel)` gives each value.
std::vector<float> generate(std::int64_t frames, int channels, const std::function<float(std::int64_t, int)>& sample);
std::vector<float> sine(double frequency, double rate, std::int64_t frames, double amplitude = 0.5, int channels = 1);

// A CAF file as the capture writes it (16-bit) or with exact float samples.
enum class CafSamples { int16, float32 };
void writeCaf(const std::filesystem::path& path, const std::vector<float>& interleaved, int rate, int channels,
              CafSamples type = CafSamples::float32);

// An AAC m4a at the given rate and channel count.
void writeM4a(const std::filesystem::path& path, const std::vector<float>& interleaved, double rate, int channels);

// A recording document listing these segment files.
storage::RecordingMeta meta(std::vector<std::string> system, std::vector<std::string> mic, double micOffset = 0);

// Every sample of the file's first channel, decoded.
std::vector<float> decode(const std::filesystem::path& path);

}  // namespace quorvane::postprocess::fixtures
