#include "platform/audio/loaded_duration.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace platform::audio {

void requireLoadableFrames(const AudioFile& file, std::int64_t frames, double maxSeconds) {
    const double seconds = static_cast<double>(frames) / file.format().sampleRate;
    if (seconds <= maxSeconds) return;
    char hours[32];
    std::snprintf(hours, sizeof hours, "%.2f", std::ceil(seconds / 36.0) / 100.0);  // just past 24 is not "24.00"
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", maxSeconds / 3600);
    throw AudioFileError(file.path() + ": its " + hours + " hours of audio are more than the " + limit +
                         " hours a file is loaded whole for");
}

void requireDecodedFrames(const AudioFile& file, std::int64_t decoded) {
    if (decoded > 0 || file.length() <= 0) return;
    throw AudioFileError(file.path() + ": none of the " + std::to_string(file.length()) +
                         " frames it states could be decoded");
}

void requireFiniteMix(const AudioFile& file, std::span<const float> samples) {
    if (std::all_of(samples.begin(), samples.end(), [](float s) { return std::isfinite(s); })) return;
    throw AudioFileError(file.path() + ": its samples are too large to mix or convert (they overflow to infinity)");
}

}  // namespace platform::audio
