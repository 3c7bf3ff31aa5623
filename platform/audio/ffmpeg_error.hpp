#pragma once

namespace platform::audio {

// Throws AudioFileError carrying FFmpeg's text for a negative return code.
[[noreturn]] void throwFfmpegError(int error);

}  // namespace platform::audio
