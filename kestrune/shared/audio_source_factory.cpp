#include "kestrune/shared/audio_source_factory.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "platform/audio/audio_file.hpp"
#include "platform/audio/resampler.hpp"
#include "platform/base/file_descriptor.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/number_description.hpp"
#include "platform/base/uuid.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune {

using platform::audio::AudioFormat;
using platform::audio::PcmBuffer;

namespace {

std::string describeFormat(const AudioFormat& format) {
    return platform::numberDescription(format.sampleRate) + " Hz, " + std::to_string(format.channelCount) +
           " ch, 32-bit float, non-interleaved";
}

// Removes the temporary file unless the source that owns it was handed out.
class TemporaryFileGuard {
public:
    explicit TemporaryFileGuard(std::filesystem::path path) : path_(std::move(path)) {}
    ~TemporaryFileGuard() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
        }
    }
    void release() { path_.clear(); }

private:
    std::filesystem::path path_;
};

void writeSamples(int fd, const std::filesystem::path& path, const float* samples, std::size_t count) {
    if (count == 0) return;
    if (!platform::writeAll(fd, std::string_view(reinterpret_cast<const char*>(samples), count * sizeof(float))))
        throw platform::FileError("write", path, platform::lastError());
}

// Decodes, downmixes and resamples the whole file into `fd`; returns the samples written.
std::int64_t streamConvert(platform::audio::AudioFile& file, double outputRate, int fd,
                           const std::filesystem::path& path) {
    const AudioFormat input = file.format();
    PcmBuffer inputBuffer(input, AudioSourceFactory::inputBlockFrames);

    const double cap = std::ceil(outputRate * AudioSourceFactory::inputBlockFrames / input.sampleRate);
    if (!(cap > -1) || !(cap < 4294967296.0))
        throw AudioSourceFactory::failedToAllocateBuffer("Output", std::uint64_t(std::max(cap, 0.0)));
    std::vector<float> output(AudioSourceFactory::outputBufferFrames(input.sampleRate, outputRate));

    std::optional<platform::audio::Resampler> resampler;
    if (input.sampleRate != outputRate) resampler.emplace(input.sampleRate, outputRate, 1);

    std::int64_t total = 0;
    std::int64_t consumed = 0;
    const std::int64_t length = file.length();
    while (true) {
        const std::int64_t remaining = std::max<std::int64_t>(length - file.framePosition(), 0);
        const auto k = std::uint32_t(std::min<std::int64_t>(AudioSourceFactory::inputBlockFrames, remaining));
        std::uint32_t frames = 0;
        if (k > 0) {
            try {
                frames = file.read(inputBuffer, k);
            } catch (const platform::audio::AudioFileError& error) {
                throw AudioSourceError::processingFailed(std::string("Failed while reading audio: ") + error.what());
            }
        }
        if (frames == 0) break;
        const std::vector<float> mono = AudioConverter::downmix(inputBuffer);
        consumed += frames;
        if (!resampler) {
            writeSamples(fd, path, mono.data(), mono.size());
            total += std::int64_t(mono.size());
            continue;
        }
        try {
            const float* in = mono.data();
            float* out = output.data();
            const std::size_t made = resampler->process(&in, mono.size(), &out, output.size());
            writeSamples(fd, path, output.data(), made);
            total += std::int64_t(made);
        } catch (const platform::audio::ResamplerError& error) {
            throw AudioSourceError::processingFailed(std::string("Audio conversion failed: ") + error.what());
        }
    }
    if (resampler) {
        // What the filter still holds: the rest of the expected length, with room to spare.
        const auto expected = std::int64_t(std::ceil(double(consumed) * outputRate / input.sampleRate));
        std::vector<float> tail(std::size_t(std::max<std::int64_t>(expected - total, 0)) + output.size());
        try {
            float* out = tail.data();
            const std::size_t made = resampler->flush(&out, tail.size());
            writeSamples(fd, path, tail.data(), made);
            total += std::int64_t(made);
        } catch (const platform::audio::ResamplerError& error) {
            throw AudioSourceError::processingFailed(std::string("Audio conversion failed: ") + error.what());
        }
    }
    return total;
}

}  // namespace

AudioSourceError AudioSourceFactory::failedToAllocateBuffer(const std::string& kind, std::uint64_t requestedFrames) {
    const std::string lower = platform::unicode::asciiLowercased(kind);
    return AudioSourceError::processingFailed("Failed to allocate " + lower + " buffer (" +
                                              std::to_string(requestedFrames) + " frames)");
}

std::uint32_t AudioSourceFactory::outputBufferFrames(double inputRate, double outputRate) {
    const double cap = std::ceil(outputRate * inputBlockFrames / inputRate);
    return std::max<std::uint32_t>(std::uint32_t(cap), 1024);
}

std::filesystem::path AudioSourceFactory::makeTemporaryURL() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) folder = "/tmp";
    return folder / ("kestrune-streaming-" + platform::Uuid::random().toString() + ".raw");
}

AudioSourceFactory::Result AudioSourceFactory::makeDiskBackedSource(const std::filesystem::path& from,
                                                                    std::int64_t targetSampleRate) const {
    const auto start = std::chrono::steady_clock::now();
    std::optional<TemporaryFileGuard> guard;
    try {
        platform::audio::AudioFile file(from.string());
        const AudioFormat input = file.format();
        const AudioFormat output{double(targetSampleRate), 1};

        const std::filesystem::path temporary = makeTemporaryURL();
        // Exclusive and private: the file holds decoded call audio in a shared folder.
        platform::FileDescriptor handle(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (handle.get() < 0)
            throw AudioSourceError::processingFailed("Failed to create temporary audio buffer at " + temporary.string());
        guard.emplace(temporary);

        if (!(input.sampleRate > 0) || input.channelCount == 0 || !(output.sampleRate > 0))
            throw AudioSourceError::processingFailed("Unsupported audio format " + describeFormat(input) +
                                                     "; failed to create converter");
        logger_.debug("Streaming conversion " + platform::numberDescription(input.sampleRate) + "Hz×" +
                      std::to_string(input.channelCount) + "ch → " + platform::numberDescription(output.sampleRate) +
                      "Hz×" + std::to_string(output.channelCount) + "ch");

        std::int64_t total = 0;
        try {
            total = streamConvert(file, output.sampleRate, handle.get(), temporary);
        } catch (const std::exception& error) {
            logger_.error(std::string("Streaming conversion failed before file mapping: ") + error.what());
            throw;
        }

        if (::fsync(handle.get()) != 0) throw platform::FileError("synchronise", temporary, platform::lastError());
        if (!handle.close()) throw platform::FileError("close", temporary, platform::lastError());

        struct stat info {};
        if (::stat(temporary.c_str(), &info) != 0)
            throw platform::FileError("read attributes of", temporary, platform::lastError());
        logger_.debug("Streaming audio temp file size=" + std::to_string(info.st_size) + " bytes");
        logger_.debug("Streaming audio total samples=" + std::to_string(total));

        DiskBackedAudioSampleSource source(temporary);
        if (source.sampleCount() != total) {
            logger_.warning("Mapped sample count mismatch (reported=" + std::to_string(source.sampleCount()) +
                            ", tracked=" + std::to_string(total) + "); continuing");
        }
        guard->release();
        const double loadDuration = secondsSince(start);
        return {std::move(source), loadDuration};
    } catch (const AudioSourceError&) {
        throw;
    } catch (const std::exception& error) {
        const std::string message = std::string("Streaming audio source creation failed: ") + error.what();
        logger_.error(message);
        throw AudioSourceError::processingFailed(message);
    }
}

}  // namespace kestrune
