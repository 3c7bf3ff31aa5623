#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/diagnostics/log_message.hpp"
#include "app/storage/recording_meta.hpp"

namespace quorvane::postprocess {

// Turns a stopped recording's segment files into "system.m4a", "mic.m4a" and their
// limited mix "mix.m4a" (AAC, 48 kHz mono, 64 kb/s), streaming block by block.
class AudioExporter {
public:
    struct Summary {
        double durationSec = 0;  // the plan's totalFrames / 48,000
        double elapsedSec = 0;   // monotonic time the export took
    };

    static constexpr std::int64_t bitRate = 64000;
    static constexpr std::uint32_t blockFrames = 16384;

    // Synchronous. Throws ExportError(noAudio) before creating anything when no segment
    // could be placed; platform::audio::AudioFileError or std::filesystem::filesystem_error
    // when an output can't be written or moved into place, or a segment file is cut, replaced
    // by one of another size or removed while it is exported (AudioFileChangedError names it). Each output replaces its
    // earlier file in one rename, only once it is complete; the "partial-" files never
    // outlive the call. Segment files and meta.json are only read.
    static Summary export_(const storage::RecordingMeta& meta, const std::filesystem::path& folder);

    // The notice logged after a successful export.
    static diagnostics::LogMessage notice(const std::string& folderName, const Summary& summary,
                                          std::size_t systemSegments, std::size_t micSegments);
};

}  // namespace quorvane::postprocess
