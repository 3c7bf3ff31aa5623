#include "platform/audio/ffmpeg_error.hpp"

#include "platform/audio/audio_file_error.hpp"

extern "C" {
#include <libavutil/error.h>
}

namespace platform::audio {

std::string ffmpegErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

void throwFfmpegError(int error) { throw AudioFileError(ffmpegErrorText(error)); }

}  // namespace platform::audio
