// Turns an audio file of any length, layout and rate into a disk-backed mono source at the
// rate the caller asks for: decoded, downmixed and resampled a block at a time into a private
// temporary raw file ("kestrune-streaming-<UUID>.raw" in $TMPDIR, else /tmp) that is then
// mapped. A long recording is never held decoded in memory. The caller calls `cleanup()` on the
// source when done; a failed call leaves no file behind.
//
//   auto [source, loadDuration] = kestrune::AudioSourceFactory().makeDiskBackedSource(path, 16000);
//   ...
//   source.cleanup();
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/audio_sample_source.hpp"

namespace kestrune {

class AudioSourceError : public std::exception {
public:
    enum class Kind { processingFailed };

    static AudioSourceError processingFailed(const std::string& message) {
        return AudioSourceError("Processing failed: " + message, message);
    }

    Kind kind() const { return Kind::processingFailed; }
    const std::string& message() const { return message_; }
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    AudioSourceError(std::string description, std::string message)
        : description_(std::move(description)), message_(std::move(message)) {}
    std::string description_;
    std::string message_;
};

class AudioSourceFactory {
public:
    struct Result {
        DiskBackedAudioSampleSource source;
        double loadDuration;  // seconds the whole load took
    };

    static constexpr std::uint32_t inputBlockFrames = 16384;

    // `targetSampleRate` is at least 1 Hz. Throws AudioSourceError only.
    Result makeDiskBackedSource(const std::filesystem::path& from, std::int64_t targetSampleRate) const;

    // "Failed to allocate input buffer (16384 frames)"; `kind` is "Input" or "Output".
    static AudioSourceError failedToAllocateBuffer(const std::string& kind, std::uint64_t requestedFrames);
    // Frames of the converted-block buffer: max(ceil(out x 16384 / in), 1024).
    static std::uint32_t outputBufferFrames(double inputRate, double outputRate);

private:
    static std::filesystem::path makeTemporaryURL();

    AppLogger logger_{"AudioSourceFactory"};
};

}  // namespace kestrune
