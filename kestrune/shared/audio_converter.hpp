// The speech package's one way to mono 32-bit float samples at the models' rate (16 kHz unless
// told otherwise), from a PCM buffer of any layout, an audio file, a captured sample buffer or
// samples at another rate. One and two channels go through soxr at its best quality (two are
// averaged first); three or more take an own averaging and linear-interpolation path.
//
//   kestrune::AudioConverter converter;                        // 16 kHz mono
//   std::vector<float> samples = converter.resampleAudioFile("call.m4a");
//
// A converter holds only constants; concurrent calls on one converter do not interfere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/described_error.hpp"
#include "platform/audio/pcm_buffer.hpp"
#include "platform/audio/sample_buffer.hpp"

namespace kestrune {

enum class AudioConverterErrorKind {
    conversionFailed,
    sampleBufferCopyFailed,
    failedToCreateConverter,
    failedToCreateBuffer,
    sampleBufferFormatMissing,
    failedToCreateSourceFormat,
};

class AudioConverterError : public DescribedError<AudioConverterErrorKind> {
public:
    using Kind = AudioConverterErrorKind;

    // `underlying` is the underlying error's description, absent when there is none.
    static AudioConverterError conversionFailed(const std::optional<std::string>& underlying);
    static AudioConverterError sampleBufferCopyFailed(std::int32_t status);
    static AudioConverterError failedToCreateConverter();
    static AudioConverterError failedToCreateBuffer();
    static AudioConverterError sampleBufferFormatMissing();
    static AudioConverterError failedToCreateSourceFormat();

private:
    using DescribedError::DescribedError;
};

class AudioConverter {
public:
    // Absent target: 16 kHz mono.
    explicit AudioConverter(std::optional<platform::audio::AudioFormat> targetFormat = std::nullopt,
                            bool debug = false);
    // Mono at `sampleRate` Hz.
    explicit AudioConverter(double sampleRate, bool debug = false);

    const platform::audio::AudioFormat& targetFormat() const { return targetFormat_; }

    // Each returns mono samples at the target rate; each may throw AudioConverterError.
    std::vector<float> resampleBuffer(const platform::audio::PcmBuffer& buffer) const;
    std::vector<float> resample(std::span<const float> samples, double sampleRate) const;
    // Also throws the decoder's platform::audio::AudioFileError for a file that cannot be
    // opened, whose first read fails or that holds more audio than a file is loaded whole for
    // (platform::audio::maxLoadedSeconds), or that is cut short while it is read. A later read
    // error keeps what was read (with a warning).
    std::vector<float> resampleAudioFile(const std::filesystem::path& path) const;
    std::vector<float> resampleSampleBuffer(const platform::audio::SampleBuffer& sampleBuffer) const;

    // The sample buffer as a PCM buffer of its own rate and channel count.
    platform::audio::PcmBuffer extractAVAudioPCMBuffer(const platform::audio::SampleBuffer& sampleBuffer) const;

    // Mean of the channels of the first `frameLength` frames (added in channel order, then
    // multiplied by 1 / channel count, in float).
    static std::vector<float> downmix(const platform::audio::PcmBuffer& buffer);

private:
    bool isTargetFormat(const platform::audio::AudioFormat& format) const;
    std::vector<float> convertBuffer(const platform::audio::PcmBuffer& buffer,
                                     const platform::audio::AudioFormat& destination) const;
    std::vector<float> linearResample(const platform::audio::PcmBuffer& buffer,
                                      const platform::audio::AudioFormat& destination) const;
    std::vector<float> extractMonoFloat32(const platform::audio::PcmBuffer& buffer) const;
    std::vector<float> resampleWithAVAudio(std::span<const float> samples, double from, double to) const;

    AppLogger logger_{"AudioConverter"};
    platform::audio::AudioFormat targetFormat_;
    bool debug_;
};

// The WAV writer: 16-bit PCM mono with the 44-byte header, all integers little-endian.
struct AudioWAV {
    // With `normalize`, samples are first divided by their peak (when above 0). Each sample s
    // becomes 32767 when s >= 1 or NaN, else trunc(max(s, -1) * 32767). Throws AudioConverterError
    // for more samples than the header's 32-bit sizes can state (about 2^31), before reading any.
    static std::vector<std::uint8_t> data(std::span<const float> samples, double sampleRate, bool normalize);
};

}  // namespace kestrune
