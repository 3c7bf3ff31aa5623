#include "app/postprocess/segment_reader.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>

#include <sys/stat.h>

#include "app/postprocess/export_log.hpp"
#include "app/postprocess/mono_mix.hpp"

namespace quorvane::postprocess {

using diagnostics::publicValue;
using platform::audio::AudioFormat;
using platform::audio::PcmBuffer;

std::optional<std::filesystem::path> segmentPath(const std::filesystem::path& folder, std::string_view file) {
    if (file.empty() || file == "." || file.find('/') != std::string_view::npos ||
        file.find("..") != std::string_view::npos || file.find('\0') != std::string_view::npos)
        return std::nullopt;
    return folder / file;
}

std::optional<MeasuredFile> measureFile(const std::filesystem::path& path) {
    struct stat facts {};
    if (::stat(path.c_str(), &facts) != 0) return std::nullopt;
    return MeasuredFile{std::uintmax_t(facts.st_size), facts.st_dev, facts.st_ino,
                        std::int64_t(facts.st_mtim.tv_sec) * 1'000'000'000 + facts.st_mtim.tv_nsec};
}

void requireMeasured(const std::filesystem::path& path, const MeasuredFile& measured) {
    const auto now = measureFile(path);
    using platform::audio::AudioFileChangedError;
    if (!now || now->bytes != measured.bytes)
        throw AudioFileChangedError(path.string() + ": it changed while it was exported, from " +
                                    std::to_string(measured.bytes) + " to " +
                                    (now ? std::to_string(now->bytes) + " bytes" : std::string("no file")));
    // The same size: another file renamed into its place, or the same file written over.
    if (now->device != measured.device || now->inode != measured.inode)
        throw AudioFileChangedError(path.string() + ": it was replaced while it was exported");
    if (now->modifiedNanoseconds != measured.modifiedNanoseconds)
        throw AudioFileChangedError(path.string() + ": it was rewritten while it was exported");
}

SegmentReader::SegmentReader(const std::filesystem::path& path, AudioFormat output)
    : path_(path),
      file_(path.string()),
      input_(file_.format(), blockFrames),
      mono_({file_.format().sampleRate, 1}, blockFrames),
      output_(output, blockFrames) {
    if (file_.format().sampleRate != output.sampleRate)
        converter_ = std::make_unique<platform::audio::Resampler>(file_.format().sampleRate, output.sampleRate, 1);
}

bool SegmentReader::readMono() {
    std::uint32_t frames = 0;
    try {
        frames = file_.read(input_, blockFrames);
    } catch (const platform::audio::AudioFileChangedError&) {
        throw;  // what follows the cut is not silence in the recording
    } catch (const platform::audio::AudioFileError& error) {
        if (file_.framePosition() < file_.length())
            exportLog().error({"export: read error at frame ", publicValue(file_.framePosition()), ": ",
                               publicValue(error)});
        mono_.setFrameLength(0);
        return false;
    }
    if (frames == 0 && file_.framePosition() < file_.length()) {
        // Normal after a crash: the file is shorter than its header says. Silence follows.
        exportLog().notice({"export: ", publicValue(path_.filename()), " ends at frame ",
                            publicValue(file_.framePosition()), " of ", publicValue(file_.length())});
    }
    averageChannels(input_, mono_.channel(0));
    mono_.setFrameLength(frames);
    return frames != 0;
}

void SegmentReader::takeConverted() {
    const auto frames = static_cast<std::uint32_t>(
        std::min<std::size_t>(blockFrames, converted_.size() - convertedStart_));
    std::copy_n(converted_.begin() + static_cast<std::ptrdiff_t>(convertedStart_), frames, output_.channel(0));
    output_.setFrameLength(frames);
    convertedStart_ += frames;
    if (convertedStart_ == converted_.size()) {
        converted_.clear();
        convertedStart_ = 0;
    }
}

void SegmentReader::refill() {
    offset = 0;
    output_.setFrameLength(0);
    if (finished) return;
    if (!converter_) {
        if (!readMono()) finished = true;
        std::copy_n(mono_.channel(0), mono_.frameLength(), output_.channel(0));
        output_.setFrameLength(mono_.frameLength());
        return;
    }
    try {
        while (converted_.size() == convertedStart_ && !inputEnded_) {
            const double ratio = converter_->outputRate() / converter_->inputRate();
            // Room for everything the filter may release in one step (it never drops frames).
            const auto room = static_cast<std::size_t>(std::ceil((mono_.frameCapacity() + 8192.0) * ratio)) + 8192;
            const std::size_t before = converted_.size();
            converted_.resize(before + room);
            float* out = converted_.data() + before;
            std::size_t made = 0;
            if (readMono()) {
                const float* in = mono_.channel(0);
                made = converter_->process(&in, mono_.frameLength(), &out, room);
            } else {
                made = converter_->flush(&out, room);
                inputEnded_ = true;
            }
            converted_.resize(before + made);
        }
    } catch (const platform::audio::ResamplerError& error) {
        exportLog().error({"export: resampling failed: ", publicValue(error)});
        output_.setFrameLength(0);
        finished = true;
        return;
    }
    takeConverted();
    if (converted_.empty() && inputEnded_ && output_.frameLength() == 0) finished = true;
}

}  // namespace quorvane::postprocess
