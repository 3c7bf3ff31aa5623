#include "kestrune/shared/audio_converter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kestrune/shared/asr_constants.hpp"
#include "platform/audio/audio_file.hpp"
#include "platform/audio/loaded_duration.hpp"
#include "platform/audio/resampler.hpp"
#include "platform/audio/wav_header.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune {

using platform::audio::AudioFormat;
using platform::audio::PcmBuffer;

AudioConverterError AudioConverterError::conversionFailed(const std::optional<std::string>& underlying) {
    return {Kind::conversionFailed, "Audio conversion failed: " + underlying.value_or("Unknown error")};
}
AudioConverterError AudioConverterError::sampleBufferCopyFailed(std::int32_t status) {
    return {Kind::sampleBufferCopyFailed,
            "Failed to copy samples from CMSampleBuffer (status: " + std::to_string(status) + ")"};
}
AudioConverterError AudioConverterError::failedToCreateConverter() {
    return {Kind::failedToCreateConverter, "Failed to create audio converter"};
}
AudioConverterError AudioConverterError::failedToCreateBuffer() {
    return {Kind::failedToCreateBuffer, "Failed to create conversion buffer"};
}
AudioConverterError AudioConverterError::sampleBufferFormatMissing() {
    return {Kind::sampleBufferFormatMissing, "Sample buffer is missing a valid audio format description."};
}
AudioConverterError AudioConverterError::failedToCreateSourceFormat() {
    return {Kind::failedToCreateSourceFormat, "Failed to create a source audio format description for CMSampleBuffer."};
}

namespace {

constexpr double maxFrames = double(std::numeric_limits<std::uint32_t>::max());

// A mono float format at `rate`, or failedToCreateSourceFormat when none can stand for it.
AudioFormat monoFormat(double rate) {
    if (!(rate > 0) || !std::isfinite(rate)) throw AudioConverterError::failedToCreateSourceFormat();
    return {rate, 1};
}

PcmBuffer monoBuffer(std::span<const float> samples, double rate) {
    if (double(samples.size()) > maxFrames) throw AudioConverterError::failedToCreateBuffer();
    PcmBuffer buffer(monoFormat(rate), std::uint32_t(samples.size()));
    std::copy(samples.begin(), samples.end(), buffer.channel(0));
    buffer.setFrameLength(std::uint32_t(samples.size()));
    return buffer;
}

std::vector<float> firstChannel(const PcmBuffer& buffer) {
    if (buffer.format().channelCount == 0 || buffer.frameLength() == 0) return {};
    return {buffer.channel(0), buffer.channel(0) + buffer.frameLength()};
}

}  // namespace

AudioConverter::AudioConverter(std::optional<AudioFormat> targetFormat, bool debug)
    : targetFormat_(targetFormat.value_or(AudioFormat{ASRConstants::sampleRate, 1})), debug_(debug) {}

AudioConverter::AudioConverter(double sampleRate, bool debug) : targetFormat_{sampleRate, 1}, debug_(debug) {}

bool AudioConverter::isTargetFormat(const AudioFormat& format) const { return format == targetFormat_; }

std::vector<float> AudioConverter::downmix(const PcmBuffer& buffer) {
    const std::uint32_t channels = buffer.format().channelCount;
    const std::uint32_t n = buffer.frameLength();
    if (channels == 0) throw AudioConverterError::failedToCreateBuffer();
    if (channels == 1) return firstChannel(buffer);
    std::vector<float> mono(n, 0.0f);
    for (std::uint32_t c = 0; c < channels; ++c) {
        const float* samples = buffer.channel(c);
        for (std::uint32_t i = 0; i < n; ++i) mono[i] += samples[i];
    }
    const float scale = 1.0f / float(channels);
    for (float& sample : mono) sample *= scale;
    return mono;
}

std::vector<float> AudioConverter::resampleBuffer(const PcmBuffer& buffer) const {
    if (isTargetFormat(buffer.format())) return firstChannel(buffer);
    return convertBuffer(buffer, targetFormat_);
}

std::vector<float> AudioConverter::resample(std::span<const float> samples, double sampleRate) const {
    if (samples.empty()) return {};
    if (sampleRate == targetFormat_.sampleRate) return {samples.begin(), samples.end()};
    return resampleWithAVAudio(samples, sampleRate, targetFormat_.sampleRate);
}

std::vector<float> AudioConverter::resampleWithAVAudio(std::span<const float> samples, double from, double to) const {
    const PcmBuffer buffer = monoBuffer(samples, from);
    return convertBuffer(buffer, monoFormat(to));
}

std::vector<float> AudioConverter::convertBuffer(const PcmBuffer& buffer, const AudioFormat& destination) const {
    if (buffer.format().channelCount >= 3) return linearResample(buffer, destination);
    if (buffer.format().channelCount == 0) throw AudioConverterError::failedToCreateBuffer();

    const double ratio = destination.sampleRate / buffer.format().sampleRate;
    const double estimate = std::ceil(double(buffer.frameLength()) * ratio);
    if (!(estimate > -1) || !(estimate < maxFrames + 1)) throw AudioConverterError::failedToCreateBuffer();

    std::vector<float> mono = downmix(buffer);
    std::vector<float> result;
    if (buffer.format().sampleRate == destination.sampleRate) {
        result = std::move(mono);
    } else if (!mono.empty()) {
        std::optional<platform::audio::Resampler> resampler;
        try {
            resampler.emplace(buffer.format().sampleRate, destination.sampleRate, 1);
        } catch (const platform::audio::ResamplerError&) {
            throw AudioConverterError::failedToCreateConverter();
        }
        // Room for the filter's delay, which the flush at the end of the stream releases.
        result.resize(std::size_t(estimate) + 4096);
        try {
            result.resize(resampler->convertAll(mono.data(), mono.size(), result.data(), result.size()));
        } catch (const platform::audio::ResamplerError& error) {
            throw AudioConverterError::conversionFailed(error.what());
        }
    }
    if (debug_) {
        logger_.debug("Audio conversion: " + std::to_string(buffer.frameLength()) + " samples → " +
                      std::to_string(result.size()) + " samples, ratio: " +
                      platform::numberDescription(double(result.size()) / double(buffer.frameLength())));
    }
    return result;
}

std::vector<float> AudioConverter::linearResample(const PcmBuffer& buffer, const AudioFormat& destination) const {
    const std::vector<float> mono = downmix(buffer);
    const double inputRate = buffer.format().sampleRate;
    if (inputRate == destination.sampleRate) return mono;

    const double ratio = inputRate / destination.sampleRate;
    const std::size_t n = mono.size();
    const auto m = std::size_t(double(n) / ratio);
    std::vector<float> out(m, 0.0f);
    for (std::size_t i = 0; i < m; ++i) {
        const double position = double(i) * ratio;
        const auto index = std::size_t(position);
        if (index + 1 < n) {
            const float fraction = float(position - double(index));
            out[i] = mono[index] * (1 - fraction) + mono[index + 1] * fraction;
        } else if (index < n) {
            out[i] = mono[index];
        }
    }
    if (debug_) {
        logger_.debug("Manual resampling: " + std::to_string(buffer.format().channelCount) + " channels → mono, " +
                      platform::numberDescription(inputRate) + "Hz → " +
                      platform::numberDescription(destination.sampleRate) + "Hz");
    }
    return out;
}

std::vector<float> AudioConverter::extractMonoFloat32(const PcmBuffer& buffer) const {
    if (buffer.frameLength() == 0) return {};
    return downmix(buffer);
}

std::vector<float> AudioConverter::resampleAudioFile(const std::filesystem::path& path) const {
    platform::audio::AudioFile file(path.string());
    const AudioFormat format = file.format();
    const std::int64_t length = file.length();
    platform::audio::requireLoadableFrames(file, length);
    const auto chunk = std::max<std::int64_t>(std::int64_t(format.sampleRate), 4096);

    std::vector<float> collected;
    collected.reserve(std::size_t(std::max<std::int64_t>(length, 0)));
    while (file.framePosition() < length) {
        const auto n = std::uint32_t(std::min(length - file.framePosition(), chunk));
        PcmBuffer piece(format, n);
        try {
            if (file.read(piece, n) == 0) break;
        } catch (const platform::audio::AudioFileChangedError&) {
            throw;  // what was read is part of a file that is no longer there
        } catch (const platform::audio::AudioFileError& error) {
            if (collected.empty()) throw;
            // Keep what was read, as if the file ended here, but say so: a damaged file must
            // not pass for a shorter one without a trace.
            logger_.warning("Reading " + path.string() + " failed after " + std::to_string(collected.size()) +
                            " frames (" + error.what() + "); keeping the frames read");
            break;
        }
        const std::vector<float> mono = extractMonoFloat32(piece);
        collected.insert(collected.end(), mono.begin(), mono.end());
    }
    platform::audio::requireDecodedFrames(file, file.framePosition());
    if (collected.empty()) return {};
    if (format.sampleRate != targetFormat_.sampleRate)
        collected = resampleWithAVAudio(collected, format.sampleRate, targetFormat_.sampleRate);
    platform::audio::requireFiniteMix(file, collected);
    return collected;
}

PcmBuffer AudioConverter::extractAVAudioPCMBuffer(const platform::audio::SampleBuffer& sampleBuffer) const {
    const auto& description = sampleBuffer.formatDescription();
    if (!description) throw AudioConverterError::sampleBufferFormatMissing();
    const std::optional<AudioFormat> format = description->format();
    if (!format) throw AudioConverterError::failedToCreateSourceFormat();
    const std::int64_t n = sampleBuffer.numSamples();
    if (n > std::numeric_limits<std::int32_t>::max()) throw AudioConverterError::failedToCreateBuffer();
    PcmBuffer buffer(*format, std::uint32_t(n));
    buffer.setFrameLength(std::uint32_t(n));
    if (n == 0) return buffer;
    if (const int status = sampleBuffer.copyPcmData(0, n, buffer); status != 0)
        throw AudioConverterError::sampleBufferCopyFailed(status);
    return buffer;
}

std::vector<float> AudioConverter::resampleSampleBuffer(const platform::audio::SampleBuffer& sampleBuffer) const {
    return convertBuffer(extractAVAudioPCMBuffer(sampleBuffer), targetFormat_);
}

std::vector<std::uint8_t> AudioWAV::data(std::span<const float> samples, double sampleRate, bool normalize) {
    std::vector<std::uint8_t> bytes;
    const std::uint64_t dataBytes = std::uint64_t(samples.size()) * 2;
    try {
        platform::audio::appendWavHeader(bytes, {.formatCode = 1, .channels = 1, .sampleRate = std::uint32_t(sampleRate),
                                                 .bitsPerSample = 16},
                                         dataBytes);
    } catch (const platform::audio::WavSizeError& error) {
        throw AudioConverterError::conversionFailed(std::to_string(samples.size()) + " samples of 16-bit audio: " +
                                                    error.what());
    }
    bytes.reserve(44 + std::size_t(dataBytes));
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    for (float s : samples) {
        if (normalize && peak > 0) s /= peak;
        const std::int16_t value =
            (s >= 1 || std::isnan(s)) ? std::int16_t(32767) : std::int16_t(std::max(s, -1.0f) * 32767.0f);
        platform::audio::appendLittleEndian16(bytes, std::uint16_t(value));
    }
    return bytes;
}

}  // namespace kestrune
