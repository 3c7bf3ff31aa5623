#include "app/postprocess/audio_exporter.hpp"

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/postprocess/export_error.hpp"
#include "app/postprocess/export_log.hpp"
#include "app/postprocess/export_plan.hpp"
#include "app/postprocess/limiter.hpp"
#include "app/postprocess/segment_reader.hpp"
#include "app/postprocess/track_renderer.hpp"
#include "platform/audio/aac_encoder.hpp"
#include "platform/audio/audio_file.hpp"

namespace quorvane::postprocess {

namespace fs = std::filesystem;
using diagnostics::publicValue;
using platform::audio::AacEncoder;
using platform::audio::AudioFormat;
using platform::audio::PcmBuffer;

namespace {

constexpr std::array<const char*, 3> outputNames = {"system.m4a", "mic.m4a", "mix.m4a"};

// Also notes the file as it is (size, identity, last modification), taken before it is opened: a
// file cut, replaced or written over after that is met by the renderer as changed, never as a
// shorter or another recording.
std::optional<double> fileDuration(const fs::path& folder, const std::string& file,
                                   std::map<std::string, MeasuredFile>& measuredFiles) {
    auto path = segmentPath(folder, file);
    if (!path) return std::nullopt;
    const auto measured = measureFile(*path);
    if (!measured) return std::nullopt;
    try {
        platform::audio::AudioFile audio(path->string());
        if (audio.length() <= 0) {
            requireMeasured(*path, *measured);
            return std::nullopt;
        }
        measuredFiles[file] = *measured;
        return static_cast<double>(audio.length()) / audio.format().sampleRate;
    } catch (const platform::audio::AudioFileError&) {
        // Unreadable as it is now, but not as it was: a file cut while it was measured.
        requireMeasured(*path, *measured);
        return std::nullopt;
    }
}

// Puts the finished file on disk before it replaces the earlier one.
void syncFile(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw fs::filesystem_error("couldn't open", path, std::error_code(errno, std::generic_category()));
    int result = ::fsync(fd);
    int error = errno;
    ::close(fd);
    if (result != 0) throw fs::filesystem_error("couldn't sync", path, std::error_code(error, std::generic_category()));
}

// Removes the temporary files on every way out of the export.
struct TemporaryFiles {
    std::array<fs::path, 3> paths;
    ~TemporaryFiles() {
        for (const auto& path : paths) {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    }
};

// One output's encoder on a thread of its own, fed limited blocks in order. At
// most `depth` blocks wait for it, so an hour of audio is never held at once.
class EncoderThread {
public:
    static constexpr std::size_t depth = 4;

    EncoderThread(const fs::path& path, const AudioFormat& format, std::uint32_t frames)
        : encoder_(path.string(), format, AudioExporter::bitRate) {
        for (std::size_t i = 0; i < depth + 1; ++i) free_.emplace_back(format, frames);
        thread_ = std::thread([this] { run(); });
    }
    ~EncoderThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    EncoderThread(const EncoderThread&) = delete;
    EncoderThread& operator=(const EncoderThread&) = delete;

    // An empty block to fill; waits while every block is queued. Throws what the encoder threw.
    PcmBuffer take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !free_.empty() || error_; });
        if (error_) std::rethrow_exception(error_);
        PcmBuffer block = std::move(free_.front());
        free_.pop_front();
        return block;
    }
    void push(PcmBuffer block) {
        {
            std::lock_guard lock(mutex_);
            queued_.push_back(std::move(block));
        }
        changed_.notify_all();
    }
    // Waits until every block is written and the file closed; throws what the encoder threw.
    void finish() {
        {
            std::lock_guard lock(mutex_);
            finishing_ = true;
        }
        changed_.notify_all();
        thread_.join();
        if (error_) std::rethrow_exception(error_);
    }

private:
    void run() {
        try {
            for (;;) {
                std::optional<PcmBuffer> block;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] { return !queued_.empty() || finishing_ || stopping_; });
                    if (stopping_) return;
                    if (queued_.empty()) break;
                    block.emplace(std::move(queued_.front()));
                    queued_.pop_front();
                }
                encoder_.write(*block);
                {
                    std::lock_guard lock(mutex_);
                    free_.push_back(std::move(*block));
                }
                changed_.notify_all();
            }
            encoder_.close();
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                error_ = std::current_exception();
            }
            changed_.notify_all();
        }
    }

    AacEncoder encoder_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<PcmBuffer> free_;
    std::deque<PcmBuffer> queued_;
    bool finishing_ = false;
    bool stopping_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace

AudioExporter::Summary AudioExporter::export_(const storage::RecordingMeta& meta, const fs::path& folder) {
    const auto start = std::chrono::steady_clock::now();
    std::map<std::string, MeasuredFile> measuredFiles;
    const ExportPlan plan = ExportPlan::make(
        meta, [&](const std::string& file) { return fileDuration(folder, file, measuredFiles); });
    if (plan.totalFrames < 1) throw ExportError(ExportError::Kind::noAudio);

    const AudioFormat format{ExportPlan::sampleRate, 1};
    TrackRenderer system(plan.system, folder, format, measuredFiles);
    TrackRenderer mic(plan.mic, folder, format, measuredFiles);
    std::array<Limiter, 3> limiters;

    TemporaryFiles temporary;
    for (std::size_t k = 0; k < outputNames.size(); ++k)
        temporary.paths[k] = folder / (std::string("partial-") + outputNames[k]);

    {
        // The tracks are read and limited here once; the three encoders run at
        // the same time, each on its own thread.
        std::array<std::unique_ptr<EncoderThread>, 3> encoders;
        for (std::size_t k = 0; k < encoders.size(); ++k)
            encoders[k] = std::make_unique<EncoderThread>(temporary.paths[k], format, blockFrames);

        std::int64_t p = 0;
        do {
            const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(plan.totalFrames - p, blockFrames));
            std::array<PcmBuffer, 3> blocks = {encoders[0]->take(), encoders[1]->take(), encoders[2]->take()};
            system.render(blocks[0].channel(0), n);
            mic.render(blocks[1].channel(0), n);
            // The mix is made from the unlimited tracks and limited as a whole.
            for (std::uint32_t i = 0; i < n; ++i)
                blocks[2].channel(0)[i] = blocks[0].channel(0)[i] + blocks[1].channel(0)[i];
            for (std::size_t k = 0; k < blocks.size(); ++k) {
                limiters[k].process(blocks[k].channel(0), n);
                blocks[k].setFrameLength(n);
                encoders[k]->push(std::move(blocks[k]));
            }
            p += n;
        } while (p < plan.totalFrames);

        for (auto& encoder : encoders) encoder->finish();
    }

    for (std::size_t k = 0; k < outputNames.size(); ++k) {
        syncFile(temporary.paths[k]);
        // One rename: a reader sees the earlier file or the new one, never neither.
        fs::rename(temporary.paths[k], folder / outputNames[k]);
    }

    Summary summary;
    summary.durationSec = static_cast<double>(plan.totalFrames) / ExportPlan::sampleRate;
    summary.elapsedSec = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    exportLog().notice(notice(folder.filename().string(), summary, plan.system.size(), plan.mic.size()));
    return summary;
}

diagnostics::LogMessage AudioExporter::notice(const std::string& folderName, const Summary& summary,
                                              std::size_t systemSegments, std::size_t micSegments) {
    using Format = diagnostics::LogMessage::FloatFormat;
    return {"exported ", publicValue(folderName), ": ", publicValue(summary.durationSec, Format::fixed(1)),
            " s of audio in ", publicValue(summary.elapsedSec, Format::fixed(1)), " s; system segments ",
            publicValue(systemSegments), ", mic segments ", publicValue(micSegments)};
}

}  // namespace quorvane::postprocess
