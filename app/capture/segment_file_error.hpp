#pragma once

#include <filesystem>

#include "app/capture/core_audio_error.hpp"
#include "app/capture/write_failure.hpp"

namespace quorvane::capture {

// A segment file that could not be made: handled as the captures handle a
// failed sound-server call, and naming the file, so that a start on a full
// disk can be told as the disk's failure.
class SegmentFileError : public CoreAudioError {
public:
    SegmentFileError(const std::filesystem::path& file, int32_t status)
        : CoreAudioError("sf_open", status), file_(file.filename().string()) {}

    // As a track's write failure would tell it: "No space left on device (writing system.caf)".
    WriteFailure failure() const { return {{}, file_, status()}; }

private:
    std::string file_;
};

}  // namespace quorvane::capture
