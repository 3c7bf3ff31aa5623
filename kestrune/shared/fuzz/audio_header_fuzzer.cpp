// Reads arbitrary bytes as an audio file, through the platform's decoder and through the speech
// package's reader: whatever a header states, a file opens within the rate and channel bounds or
// fails with an error that names it, gives only finite samples, and never has room reserved for
// more frames than a reader can be asked to hold. A file that opens and is then cut to half its
// bytes is never read to a quiet end: the reader says it was cut.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

#include "kestrune/shared/audio_converter.hpp"
#include "platform/audio/audio_file.hpp"
#include "platform/audio/ffmpeg_log.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/fuzz/scratch_folder.hpp"

namespace {

using platform::audio::AudioFile;

// Decoding stops here: a tiny file of the largest silent FLAC blocks is real audio of hours.
constexpr std::int64_t framesRead = std::int64_t{1} << 20;
// The speech package's reader holds a whole file at 16 kHz: only files it can hold within the
// fuzzer's memory go through it.
constexpr double convertedFrames = double(std::int64_t{1} << 23);

void requireNamed(const std::string& message, const std::string& path) {
    if (message.rfind(path + ": ", 0) != 0) std::abort();
}

void requireFinite(const float* samples, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
        if (!std::isfinite(samples[i])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::audio::routeFfmpegLog({});
        return true;
    }();
    (void)quiet;
    static const std::string path = (test_support::fuzz::scratchFolder() / "input").string();
    platform::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data), size));

    double seconds = 0;
    try {
        AudioFile file(path);
        const auto format = file.format();
        if (format.sampleRate < AudioFile::minSampleRate || format.sampleRate > AudioFile::maxSampleRate) std::abort();
        if (format.channelCount < 1 || format.channelCount > AudioFile::maxChannels) std::abort();
        if (file.length() < 0) std::abort();
        seconds = double(file.length()) / format.sampleRate;
        platform::audio::PcmBuffer piece(format, 4096);
        std::int64_t total = 0;
        for (int errors = 0; total < framesRead && errors < 64;) {
            std::uint32_t got = 0;
            try {
                got = file.read(piece);
            } catch (const platform::audio::AudioFileError& error) {
                requireNamed(error.what(), path);
                ++errors;
                continue;  // the decoder goes on after a damaged packet
            }
            if (got == 0) break;
            for (std::uint32_t c = 0; c < format.channelCount; ++c) requireFinite(piece.channel(c), got);
            total += got;
        }
    } catch (const platform::audio::AudioFileError& error) {
        requireNamed(error.what(), path);
        return 0;
    }

    if (size >= 2) {
        try {
            AudioFile file(path);
            ::truncate(path.c_str(), off_t(size / 2));
            platform::audio::PcmBuffer piece(file.format(), 4096);
            std::int64_t total = 0;
            bool told = false;
            for (int errors = 0; !told && total < framesRead && errors < 64;) {
                try {
                    const std::uint32_t got = file.read(piece);
                    if (got == 0) std::abort();  // a quiet end of a file cut under its reader
                    total += got;
                } catch (const platform::audio::AudioFileChangedError& error) {
                    requireNamed(error.what(), path);
                    told = true;
                } catch (const platform::audio::AudioFileError& error) {
                    requireNamed(error.what(), path);
                    ++errors;
                }
            }
        } catch (const platform::audio::AudioFileError& error) {
            requireNamed(error.what(), path);
        }
        platform::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data), size));
    }

    if (seconds * 16000 > convertedFrames) return 0;
    try {
        const std::vector<float> samples = kestrune::AudioConverter().resampleAudioFile(path);
        requireFinite(samples.data(), std::uint32_t(samples.size()));
    } catch (const platform::audio::AudioFileError& error) {
        requireNamed(error.what(), path);
    } catch (const kestrune::AudioConverterError&) {
    }
    return 0;
}
