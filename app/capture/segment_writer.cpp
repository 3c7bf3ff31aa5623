#include "app/capture/segment_writer.hpp"

#include "app/capture/capture_log.hpp"
#include "app/capture/core_audio_error.hpp"

namespace quorvane::capture {

using diagnostics::publicValue;

std::optional<int32_t> SegmentWriter::write(const float* interleaved, int64_t frames,
                                            platform::audio::AudioFormat format) noexcept {
    std::lock_guard lock(mutex_);
    if (state_.done) return std::nullopt;
    if (!state_.file) {
        // Once per segment: the file and its writer thread come with the first buffer.
        try {
            state_.file = AsyncSegmentFile::open(url_, format.sampleRate, static_cast<int>(format.channelCount));
            state_.format = format;
        } catch (const CoreAudioError& error) {
            captureLog().error({"mic segment file failed: ", publicValue(std::string(error.what()))});
            state_.done = true;
            return error.status() != 0 ? error.status() : -1;
        } catch (...) {
            state_.done = true;
            return -1;
        }
    }
    return state_.file->write(interleaved, frames);
}

void SegmentWriter::close() {
    std::lock_guard lock(mutex_);
    state_.done = true;
    if (state_.file) state_.file->dispose();
    state_.file.reset();
}

std::optional<platform::audio::AudioFormat> SegmentWriter::format() const {
    std::lock_guard lock(mutex_);
    return state_.format;
}

}  // namespace quorvane::capture
