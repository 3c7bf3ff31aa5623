#pragma once

#include "app/capture/async_segment_file.hpp"
#include "platform/audio/pcm_buffer.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvane::capture {

// One microphone segment file, created when its first buffer arrives, at that
// buffer's rate and channel count (no resampling, no mix-down).
class SegmentWriter {
public:
    explicit SegmentWriter(std::filesystem::path url) : url_(std::move(url)) {}

    // Called on the audio thread. nullopt once done (nothing written, nothing to
    // count); else the write's status: 0, or the failure code. A file that could not
    // be created makes the writer done.
    std::optional<int32_t> write(const float* interleaved, int64_t frames,
                                 platform::audio::AudioFormat format) noexcept;
    // Marks the writer done and closes its file.
    void close();
    // The format of the buffers written; nullopt until the first one.
    std::optional<platform::audio::AudioFormat> format() const;
    const std::filesystem::path& url() const { return url_; }

private:
    struct State {
        std::unique_ptr<AsyncSegmentFile> file;
        std::optional<platform::audio::AudioFormat> format;
        bool done = false;
    };

    std::filesystem::path url_;
    mutable std::mutex mutex_;
    State state_;
};

}  // namespace quorvane::capture
