#pragma once

// FFmpeg's own messages ("skipping CAF chunk", "Packet corrupt", an encoder's
// statistics), which FFmpeg writes to standard error unless a program takes
// them. Once routed, each whole line goes to the program's handler instead,
// from whichever thread FFmpeg works on; messages more verbose than FFmpeg's
// level (info unless changed) are dropped, as FFmpeg itself does.
//
//   platform::audio::routeFfmpegLog([](bool warning, std::string_view line) { ... });

#include <functional>
#include <string_view>

namespace platform::audio {

// `warning` is true for warnings and for errors, false for information and
// debugging. The handler must not call FFmpeg. Replaces the handler routed
// before; an empty one sends the lines nowhere.
using FfmpegLogHandler = std::function<void(bool warning, std::string_view line)>;
void routeFfmpegLog(FfmpegLogHandler handler);

}  // namespace platform::audio
