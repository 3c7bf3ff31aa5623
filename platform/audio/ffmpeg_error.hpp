#pragma once

#include <string>

namespace platform::audio {

// FFmpeg's text for a negative return code ("Invalid data found when processing input").
std::string ffmpegErrorText(int error);

// Throws AudioFileError carrying FFmpeg's text for a negative return code.
[[noreturn]] void throwFfmpegError(int error);

}  // namespace platform::audio
