#include "platform/audio/loaded_duration.hpp"

#include <cmath>
#include <cstdio>
#include <string>

namespace platform::audio {

void requireLoadableFrames(const AudioFile& file, std::int64_t frames) {
    const double seconds = static_cast<double>(frames) / file.format().sampleRate;
    if (seconds <= maxLoadedSeconds) return;
    char hours[32];
    std::snprintf(hours, sizeof hours, "%.2f", std::ceil(seconds / 36.0) / 100.0);  // just past 24 is not "24.00"
    throw AudioFileError(file.path() + ": its " + hours + " hours of audio are more than the " +
                         std::to_string(static_cast<int>(maxLoadedSeconds / 3600)) + " hours a file is loaded whole for");
}

}  // namespace platform::audio
