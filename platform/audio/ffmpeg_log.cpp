#include "platform/audio/ffmpeg_log.hpp"

#include <memory>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

namespace platform::audio {
namespace {

std::mutex handlerLock;
std::shared_ptr<const FfmpegLogHandler> routed;

std::shared_ptr<const FfmpegLogHandler> currentHandler() {
    std::lock_guard guard(handlerLock);
    return routed;
}

// FFmpeg may hand over a line in pieces; each thread gathers its own until the line feed.
void takeMessage(void* context, int level, const char* format, va_list arguments) {
    if (level > av_log_get_level()) return;
    thread_local std::string pending;
    thread_local int printPrefix = 1;
    char piece[1024];
    const int length = av_log_format_line2(context, level, format, arguments, piece, sizeof piece, &printPrefix);
    pending += piece;
    // A longer message is cut, its line feed with it: it still ends its line.
    if (length >= int(sizeof piece)) pending += '\n';
    if (pending.empty() || pending.back() != '\n') return;
    pending.pop_back();
    const std::string line = std::move(pending);
    pending.clear();
    if (line.empty()) return;
    if (const auto handler = currentHandler(); handler && *handler) (*handler)(level <= AV_LOG_WARNING, line);
}

}  // namespace

void routeFfmpegLog(FfmpegLogHandler handler) {
    {
        std::lock_guard guard(handlerLock);
        routed = std::make_shared<const FfmpegLogHandler>(std::move(handler));
    }
    av_log_set_callback(takeMessage);
}

}  // namespace platform::audio
