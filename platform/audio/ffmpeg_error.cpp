#include "platform/audio/ffmpeg_error.hpp"

#include "platform/audio/audio_file.hpp"

extern "C" {
#include <libavutil/error.h>
}

namespace platform::audio {

void throwFfmpegError(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    throw AudioFileError(text);
}

}  // namespace platform::audio
