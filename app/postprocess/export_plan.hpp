#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/storage/recording_meta.hpp"

namespace quorvane::postprocess {

// Where the segment files of both tracks play on one 48 kHz timeline, and how long
// the export is.
struct ExportPlan {
    static constexpr double sampleRate = 48000;

    struct Placement {
        std::string file;          // as listed in meta.json, relative to the recording folder
        std::int64_t startFrame = 0;
        friend bool operator==(const Placement&, const Placement&) = default;
    };

    std::vector<Placement> system;  // sorted by start frame
    std::vector<Placement> mic;
    std::int64_t totalFrames = 0;   // largest end frame over both tracks; 0 when nothing placed

    friend bool operator==(const ExportPlan&, const ExportPlan&) = default;

    // A file's duration in seconds, or nothing when the file can't be used.
    using FileDuration = std::function<std::optional<double>(const std::string& file)>;

    // Asks `fileDuration` once per listed name, system track first. Never fails. A
    // stated start (or microphone offset) that is negative, not finite, or later than
    // the recording's duration plus the length of all its files is logged and
    // ignored: the file then follows the one before it.
    static ExportPlan make(const storage::RecordingMeta& meta, const FileDuration& fileDuration);

    // Seconds to timeline frames, halves away from zero; negative and NaN become 0,
    // and no result exceeds 2^53 frames.
    static std::int64_t frames(double seconds);
};

}  // namespace quorvane::postprocess
