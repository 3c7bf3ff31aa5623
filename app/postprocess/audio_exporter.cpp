#include "app/postprocess/audio_exporter.hpp"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <system_error>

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

std::optional<double> fileDuration(const fs::path& folder, const std::string& file) {
    auto path = segmentPath(folder, file);
    if (!path) return std::nullopt;
    try {
        platform::audio::AudioFile audio(path->string());
        if (audio.length() <= 0) return std::nullopt;
        return static_cast<double>(audio.length()) / audio.format().sampleRate;
    } catch (const platform::audio::AudioFileError&) {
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

}  // namespace

AudioExporter::Summary AudioExporter::export_(const storage::RecordingMeta& meta, const fs::path& folder) {
    const auto start = std::chrono::steady_clock::now();
    const ExportPlan plan =
        ExportPlan::make(meta, [&folder](const std::string& file) { return fileDuration(folder, file); });
    if (plan.totalFrames < 1) throw ExportError(ExportError::Kind::noAudio);

    const AudioFormat format{ExportPlan::sampleRate, 1};
    TrackRenderer system(plan.system, folder, format);
    TrackRenderer mic(plan.mic, folder, format);
    std::array<Limiter, 3> limiters;
    std::array<PcmBuffer, 3> buffers = {PcmBuffer(format, blockFrames), PcmBuffer(format, blockFrames),
                                        PcmBuffer(format, blockFrames)};

    TemporaryFiles temporary;
    for (std::size_t k = 0; k < outputNames.size(); ++k)
        temporary.paths[k] = folder / (std::string("partial-") + outputNames[k]);

    {
        std::array<std::unique_ptr<AacEncoder>, 3> files;
        for (std::size_t k = 0; k < files.size(); ++k)
            files[k] = std::make_unique<AacEncoder>(temporary.paths[k].string(), format, bitRate);

        std::int64_t p = 0;
        do {
            const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(plan.totalFrames - p, blockFrames));
            system.render(buffers[0].channel(0), n);
            mic.render(buffers[1].channel(0), n);
            // The mix is made from the unlimited tracks and limited as a whole.
            for (std::uint32_t i = 0; i < n; ++i)
                buffers[2].channel(0)[i] = buffers[0].channel(0)[i] + buffers[1].channel(0)[i];
            for (std::size_t k = 0; k < files.size(); ++k) {
                limiters[k].process(buffers[k].channel(0), n);
                buffers[k].setFrameLength(n);
                files[k]->write(buffers[k]);
            }
            p += n;
        } while (p < plan.totalFrames);

        for (auto& file : files) file->close();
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
