#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "platform/audio/audio_file.hpp"
#include "platform/audio/pcm_buffer.hpp"
#include "platform/audio/resampler.hpp"

namespace quorvane::postprocess {

// The path of a segment named in meta.json, or nothing when the name could reach outside
// the recording folder (a path separator or ".."): such a name is never opened.
std::optional<std::filesystem::path> segmentPath(const std::filesystem::path& folder, std::string_view file);

// A segment file as the export measured it: its size, and what tells a file rewritten in place
// or replaced by another of the same size (its identity and last modification).
struct MeasuredFile {
    std::uintmax_t bytes = 0;
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t modifiedNanoseconds = 0;
};

// The file as it is now, or nothing when it can't be examined.
std::optional<MeasuredFile> measureFile(const std::filesystem::path& path);

// Throws platform::audio::AudioFileChangedError "<path>: it changed while it was exported, from
// <measured> to <now> bytes" (or "to no file"), "<path>: it was replaced while it was exported"
// or "<path>: it was rewritten while it was exported" unless the file is still as measured.
void requireMeasured(const std::filesystem::path& path, const MeasuredFile& measured);

// One segment file read as mono blocks of at most 8,192 frames in the output format:
// channels averaged, other rates converted at the resampler's highest quality.
class SegmentReader {
public:
    static constexpr std::uint32_t blockFrames = 8192;

    // Throws platform::audio::AudioFileError when the file can't be opened, and
    // ResamplerError when its rate differs and can't be converted (the segment is then
    // skipped rather than played at the wrong speed).
    SegmentReader(const std::filesystem::path& path, platform::audio::AudioFormat output);

    // Replaces `output()` with the next block and sets `offset` to 0; an empty block means
    // the segment is over (`finished`).
    void refill();
    // Reads the next block of the file into the mono buffer; false at the end or on a
    // read error (logged unless at the file's end). Throws platform::audio::AudioFileChangedError
    // when the file was cut since it was opened (so does `refill`).
    bool readMono();

    platform::audio::PcmBuffer& output() { return output_; }
    bool hasConverter() const { return converter_ != nullptr; }

    std::int64_t offset = 0;  // frames of output() already consumed
    bool finished = false;

private:
    void takeConverted();

    std::filesystem::path path_;
    platform::audio::AudioFile file_;
    platform::audio::PcmBuffer input_;
    platform::audio::PcmBuffer mono_;
    platform::audio::PcmBuffer output_;
    std::unique_ptr<platform::audio::Resampler> converter_;
    std::vector<float> converted_;  // resampled frames not yet handed out
    std::size_t convertedStart_ = 0;
    bool inputEnded_ = false;
};

}  // namespace quorvane::postprocess
