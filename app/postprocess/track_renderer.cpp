#include "app/postprocess/track_renderer.hpp"

#include <algorithm>
#include <exception>
#include <limits>

#include "app/postprocess/export_log.hpp"
#include "platform/audio/audio_file.hpp"

namespace quorvane::postprocess {

using diagnostics::publicValue;

TrackRenderer::TrackRenderer(const std::vector<ExportPlan::Placement>& placements, std::filesystem::path folder,
                             platform::audio::AudioFormat format, std::map<std::string, MeasuredFile> measuredFiles)
    : pending_(placements.begin(), placements.end()),
      folder_(std::move(folder)),
      format_(format),
      measuredFiles_(std::move(measuredFiles)) {}

void TrackRenderer::render(float* destination, std::int64_t count) {
    std::int64_t written = 0;
    while (written < count) {
        if (!source_) {
            if (!pending_.empty() && position_ >= pending_.front().startFrame) {
                ExportPlan::Placement next = std::move(pending_.front());
                pending_.pop_front();
                openSegment(next);
                continue;
            }
            const std::int64_t gap = pending_.empty() ? std::numeric_limits<std::int64_t>::max()
                                                      : pending_.front().startFrame - position_;
            const std::int64_t zeros = std::min(gap, count - written);
            std::fill_n(destination + written, zeros, 0.0f);
            written += zeros;
            position_ += zeros;
            continue;
        }
        auto& output = source_->output();
        if (source_->offset >= output.frameLength()) {
            source_->refill();
            // Each block read from a file still as measured: nothing played came from a rewrite.
            if (sourceMeasured_) requireMeasured(sourcePath_, *sourceMeasured_);
            if (output.frameLength() == 0) source_.reset();
            continue;
        }
        const std::int64_t frames = std::min<std::int64_t>(output.frameLength() - source_->offset, count - written);
        std::copy_n(output.channel(0) + source_->offset, frames, destination + written);
        source_->offset += frames;
        written += frames;
        position_ += frames;
    }
}

void TrackRenderer::openSegment(const ExportPlan::Placement& placement) {
    std::unique_ptr<SegmentReader> reader;
    const auto path = segmentPath(folder_, placement.file);
    const auto measured = measuredFiles_.find(placement.file);
    try {
        if (!path) throw std::runtime_error("the name leads outside the recording folder");
        reader = std::make_unique<SegmentReader>(*path, format_);
        // Taken after the reader opened it: a cut from here on is the reader's to meet.
        if (measured != measuredFiles_.end()) requireMeasured(*path, measured->second);
    } catch (const platform::audio::AudioFileChangedError&) {
        throw;
    } catch (const std::exception& error) {
        // A file the plan measured that is gone or another now is no segment to skip.
        if (path && measured != measuredFiles_.end()) requireMeasured(*path, measured->second);
        exportLog().error({"export: skipping unreadable segment ", publicValue(placement.file), ": ",
                           publicValue(error)});
        return;
    }
    // Started late (the previous segment overlapped it): drop the frames already covered.
    std::int64_t skip = position_ - placement.startFrame;
    while (skip > 0) {
        auto& output = reader->output();
        if (reader->offset >= output.frameLength()) {
            reader->refill();
            if (output.frameLength() == 0) break;
        }
        const std::int64_t frames =
            std::min<std::int64_t>({skip, output.frameLength() - reader->offset, SegmentReader::blockFrames});
        reader->offset += frames;
        skip -= frames;
    }
    source_ = std::move(reader);
    sourcePath_ = *path;
    sourceMeasured_.reset();
    if (measured != measuredFiles_.end()) sourceMeasured_ = measured->second;
}

}  // namespace quorvane::postprocess
