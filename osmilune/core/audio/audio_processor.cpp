#include "osmilune/core/audio/audio_processor.hpp"

#include "osmilune/core/constants.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "platform/audio/loaded_duration.hpp"
#include "platform/base/number_description.hpp"
#include "tarvenic/core/concurrency_utilities.hpp"
#include "tarvenic/core/foundation_extensions.hpp"
#include "tarvenic/core/logging.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace osmilune {

using platform::audio::AudioFile;
using platform::audio::AudioFileError;
using platform::audio::AudioFormat;
using platform::audio::PcmBuffer;
using tarvenic::Logging;

namespace {

void requireExistingFile(const std::string& path) {
    if (!tarvenic::itemExists(path)) throw WhisperError::loadAudioFailed("Resource path does not exist " + path);
}

// Before room is made for `frames` of the file that are kept together.
void requireLoadable(const AudioFile& file, std::int64_t frames) {
    try {
        platform::audio::requireLoadableFrames(file, frames);
    } catch (const AudioFileError& error) {
        throw WhisperError::loadAudioFailed(std::string("Failed to read audio file: ") + error.what());
    }
}

// The mono mix of a buffer of two or more channels; absent when the buffer has fewer, in
// which case the buffer itself is the mix.
std::optional<PcmBuffer> mixToMono(const PcmBuffer& buffer, const ChannelMode& mode) {
    const std::uint32_t channels = buffer.format().channelCount;
    if (channels < 2) return std::nullopt;
    const std::uint32_t frames = buffer.frameLength();
    PcmBuffer mono({buffer.format().sampleRate, 1}, buffer.frameCapacity());
    mono.setFrameLength(frames);
    float* out = mono.channel(0);

    auto copyChannel = [&](std::uint32_t index) { std::memcpy(out, buffer.channel(index), frames * sizeof(float)); };
    if (mode.kind == ChannelMode::Kind::specificChannel) {
        bool valid = mode.channel >= 0 && mode.channel < static_cast<std::int64_t>(channels);
        copyChannel(valid ? static_cast<std::uint32_t>(mode.channel) : 0);
        return mono;
    }

    std::vector<std::uint32_t> selected;
    if (!mode.channels || mode.channels->empty()) {
        for (std::uint32_t c = 0; c < channels; ++c) selected.push_back(c);
    } else {
        for (std::int64_t index : *mode.channels)
            if (index >= 0 && index < static_cast<std::int64_t>(channels))
                selected.push_back(static_cast<std::uint32_t>(index));
        if (selected.empty()) {
            copyChannel(0);
            Logging::debug("No valid channel indices provided, defaulting to first channel");
            return mono;
        }
    }
    float peak = 0;
    for (std::uint32_t index : selected) {
        const float* samples = buffer.channel(index);
        for (std::uint32_t i = 0; i < frames; ++i) {
            peak = std::max(peak, std::abs(samples[i]));
            out[i] += samples[i];
        }
    }
    float mixedPeak = 0;
    for (std::uint32_t i = 0; i < frames; ++i) mixedPeak = std::max(mixedPeak, std::abs(out[i]));
    // The mix keeps the loudest selected channel's peak.
    const float scale = peak / std::max(mixedPeak, 0.0001f);
    for (std::uint32_t i = 0; i < frames; ++i) out[i] *= scale;
    return mono;
}

float roundHalfEven(double value) { return static_cast<float>(std::nearbyint(value)); }

}  // namespace

PcmBuffer AudioProcessor::loadAudio(const std::string& path, const ChannelMode& channelMode,
                                    std::optional<double> startTime, std::optional<double> endTime,
                                    std::optional<std::uint32_t> maxReadFrameSize) {
    requireExistingFile(path);
    AudioFile file(path);
    return loadAudio(file, channelMode, startTime, endTime, maxReadFrameSize);
}

PcmBuffer AudioProcessor::loadAudio(AudioFile& file, const ChannelMode& channelMode, std::optional<double> startTime,
                                    std::optional<double> endTime, std::optional<std::uint32_t> maxReadFrameSize) {
    const double rate = file.format().sampleRate;
    const std::uint32_t channels = file.format().channelCount;
    const std::int64_t length = file.length();
    if ((startTime && !std::isfinite(*startTime)) || (endTime && !std::isfinite(*endTime)))
        throw WhisperError::loadAudioFailed("Failed to read audio file: the time range is not finite");

    // Frame arithmetic in 64 bits, clamped to the file, so a reversed or outside range gives
    // an empty result instead of a wrapped count.
    const double startFrames = std::clamp(startTime.value_or(0.0) * rate, 0.0, static_cast<double>(length));
    const auto start = static_cast<std::int64_t>(startFrames);
    std::int64_t end = length;
    if (endTime) end = std::min<std::int64_t>(length, static_cast<std::int64_t>(std::clamp(
                                                           *endTime * rate, 0.0, static_cast<double>(length))));
    const std::int64_t count = std::max<std::int64_t>(end - start, 0);
    requireLoadable(file, count);
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw WhisperError::loadAudioFailed("Failed to read audio file: the range holds more than 4294967295 frames");
    const auto frames = static_cast<std::uint32_t>(count);
    file.setFramePosition(start);

    std::optional<PcmBuffer> result;
    if (rate == static_cast<double>(Constants::sampleRate) && channels == 1) {
        result.emplace(file.format(), frames);
        try {
            // A short read may leave its error for the next: asked for here, so a damaged range
            // is an error, not a shorter range.
            if (file.read(*result, frames) < frames) {
                PcmBuffer next(file.format(), 1);
                file.read(next, 1);
            }
        } catch (const AudioFileError& error) {
            throw WhisperError::loadAudioFailed(std::string("Failed to read audio file: ") + error.what());
        }
    } else {
        result = resampleAudio(file, Constants::sampleRate, 1, channelMode, frames,
                               maxReadFrameSize.value_or(Constants::defaultAudioReadFrameSize));
        // Why is logged where it happened; the error names the file.
        if (!result) throw WhisperError::loadAudioFailed("Failed to process audio buffer: " + file.path());
    }

    const double outRate = result->format().sampleRate;
    Logging::debug("Audio source details - Sample Rate: " + Logging::describe(rate) +
                   " Hz, Channel Count: " + std::to_string(channels) + ", Frame Length: " + std::to_string(length) +
                   ", Duration: " + Logging::describe(static_cast<double>(length) / rate) + "s");
    Logging::debug("Audio buffer details - Sample Rate: " + Logging::describe(outRate) +
                   " Hz, Channel Count: " + std::to_string(result->format().channelCount) +
                   ", Frame Length: " + std::to_string(result->frameLength()) +
                   ", Duration: " + Logging::describe(result->frameLength() / outRate) + "s");
    Logging::logCurrentMemoryUsage("After loadAudio function");
    return std::move(*result);
}

std::optional<PcmBuffer> AudioProcessor::resampleAudio(AudioFile& file, double toSampleRate,
                                                       std::uint32_t channelCount, const ChannelMode& channelMode,
                                                       std::optional<std::uint32_t> frameCount,
                                                       std::uint32_t maxReadFrameSize) {
    const double rate = file.format().sampleRate;
    const std::int64_t length = file.length();
    const std::int64_t first = file.framePosition();
    const double requested = frameCount ? *frameCount : static_cast<double>(length);
    const std::int64_t endPosition =
        std::min<std::int64_t>(first + static_cast<std::int64_t>(requested), length);
    if (!(toSampleRate > 0) || channelCount == 0) {
        Logging::error("Failed to create output audio format");
        return std::nullopt;
    }
    Logging::debug("Resampling " + platform::fixedText(requested / rate, 2) + " seconds of audio");

    const double capacity = std::trunc(requested / rate * toSampleRate);
    // A zero read size would never advance.
    if (maxReadFrameSize == 0 || capacity > std::numeric_limits<std::uint32_t>::max()) {
        Logging::error("Failed to create output buffer");
        return std::nullopt;
    }
    PcmBuffer output({toSampleRate, channelCount}, static_cast<std::uint32_t>(capacity));
    PcmBuffer piece(file.format(), maxReadFrameSize);

    while (file.framePosition() < endPosition) {
        const std::int64_t position = file.framePosition();
        const auto frames =
            static_cast<std::uint32_t>(std::min<std::int64_t>(endPosition - position, maxReadFrameSize));
        Logging::debug("Resampling " + platform::fixedText(position / rate, 2) + "s - " +
                       platform::fixedText((position + frames) / rate, 2) + "s");
        try {
            if (file.read(piece, frames) == 0) break;  // the stream ended before its stated length
        } catch (const AudioFileError& error) {
            Logging::error(std::string("Error reading audio file: ") + error.what());
            return std::nullopt;
        }
        std::optional<PcmBuffer> mixed = mixToMono(piece, channelMode);
        std::optional<PcmBuffer> resampled = resampleAudio(mixed ? *mixed : piece, toSampleRate, channelCount);
        if (!resampled) {
            Logging::error("Failed to resample audio chunk");
            return std::nullopt;
        }
        if (!appendContents(output, *resampled, 0, resampled->frameLength())) {
            Logging::error("Failed to append audio chunk");
            return std::nullopt;
        }
    }
    return output;
}

std::optional<PcmBuffer> AudioProcessor::resampleAudio(const PcmBuffer& buffer, double toSampleRate,
                                                       std::uint32_t channelCount) {
    if (!(toSampleRate > 0) || channelCount == 0) {
        Logging::error("Failed to create output audio format");
        return std::nullopt;
    }
    std::optional<platform::audio::Resampler> converter;
    try {
        converter.emplace(buffer.format().sampleRate, toSampleRate, channelCount);
    } catch (const platform::audio::ResamplerError&) {
        Logging::error("Failed to create audio converter");
        return std::nullopt;
    }
    try {
        return resampleBuffer(buffer, *converter);
    } catch (const WhisperError& error) {
        Logging::error(std::string("Failed to resample buffer: ") + error.what());
        return std::nullopt;
    }
}

PcmBuffer AudioProcessor::resampleBuffer(const PcmBuffer& buffer, platform::audio::Resampler& converter) {
    const double exact = converter.outputRate() * buffer.frameLength() / converter.inputRate();
    double capacity = exact;
    if (exact != std::trunc(exact)) {
        capacity = std::max<double>(roundHalfEven(exact), 1.0);
        Logging::debug("Rounding buffer frame capacity from " + Logging::describe(exact) + " to " +
                       Logging::describe(capacity) + " to better fit new sample rate");
    }
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        throw WhisperError::audioProcessingFailed("Failed to create converted buffer");
    PcmBuffer output({converter.outputRate(), converter.channelCount()}, static_cast<std::uint32_t>(capacity));

    // Input channels beyond the converter's are dropped; a narrower input repeats its last.
    std::vector<const float*> input;
    for (std::uint32_t c = 0; c < converter.channelCount(); ++c)
        input.push_back(buffer.channel(std::min(c, buffer.format().channelCount - 1)));
    std::vector<float*> out = output.channelPointers();
    try {
        // The buffer starts zeroed: should the filter deliver a frame short, the length still
        // is the rounded one the callers count on.
        converter.convertAll(input.data(), buffer.frameLength(), out.data(), output.frameCapacity());
        output.setFrameLength(output.frameCapacity());
    } catch (const platform::audio::ResamplerError& error) {
        throw WhisperError::audioProcessingFailed(std::string("Error converting audio: ") + error.what());
    }
    return output;
}

PcmBuffer AudioProcessor::convertToMono(PcmBuffer buffer, const ChannelMode& mode) {
    std::optional<PcmBuffer> mixed = mixToMono(buffer, mode);
    return mixed ? std::move(*mixed) : std::move(buffer);
}

std::vector<float> AudioProcessor::convertBufferToArray(PcmBuffer& buffer, std::int64_t chunkSize) {
    const std::size_t step = static_cast<std::size_t>(std::max<std::int64_t>(chunkSize, 1));
    const std::size_t frames = buffer.frameLength();
    std::vector<float> samples;
    samples.reserve(frames);
    float* source = buffer.channel(0);
    for (std::size_t offset = 0; offset < frames; offset += step) {
        std::size_t count = std::min(step, frames - offset);
        samples.insert(samples.end(), source + offset, source + offset + count);
        std::fill(source + offset, source + offset + count, 0.0f);
    }
    return samples;
}

bool AudioProcessor::appendContents(PcmBuffer& destination, const PcmBuffer& source, std::int64_t startingFrame,
                                    std::uint32_t frameCount) {
    if (destination.format() != source.format()) {
        Logging::debug("Format mismatch");
        return false;
    }
    if (startingFrame < 0 || startingFrame + static_cast<std::int64_t>(frameCount) > source.frameLength()) {
        Logging::error("Insufficient audio in buffer");
        return false;
    }
    std::uint32_t room = destination.frameCapacity() - destination.frameLength();
    if (room < frameCount) {
        Logging::debug("Insufficient space in buffer, reducing frame count to fit");
        frameCount = room;
    }
    std::memcpy(destination.channel(0) + destination.frameLength(), source.channel(0) + startingFrame,
                frameCount * sizeof(float));
    destination.setFrameLength(destination.frameLength() + frameCount);
    return true;
}

std::vector<float> AudioProcessor::loadAudioAsFloatArray(const std::string& path, const ChannelMode& channelMode,
                                                         std::optional<double> startTime,
                                                         std::optional<double> endTime) {
    requireExistingFile(path);
    AudioFile file(path);
    const double duration = static_cast<double>(file.length()) / file.format().sampleRate;
    double start = startTime.value_or(0.0);
    const double end = std::min(endTime.value_or(duration), duration);
    std::vector<float> samples;
    if (!(end > start)) return samples;
    // The pieces are kept together.
    requireLoadable(file, static_cast<std::int64_t>(std::min((end - std::max(start, 0.0)) * file.format().sampleRate,
                                                             static_cast<double>(file.length()))));
    double pieceEnd;
    do {
        pieceEnd = std::min(start + 600.0, end);
        PcmBuffer piece = loadAudio(file, channelMode, start, pieceEnd);
        std::vector<float> part = convertBufferToArray(piece, 1024);
        samples.insert(samples.end(), part.begin(), part.end());
        start = pieceEnd;
    } while (pieceEnd < end);
    return samples;
}

std::vector<AudioLoadResult> AudioProcessor::loadAudio(const std::vector<std::string>& paths,
                                                       const ChannelMode& channelMode) {
    // One thread per file would start hundreds for a long list: the files share a pool as
    // large as the processors.
    std::vector<AudioLoadResult> results(paths.size());
    tarvenic::ConcurrencyUtilities::concurrentForEach(
        paths.size(), static_cast<std::size_t>(tarvenic::ConcurrencyUtilities::activeProcessorCount()),
        [&](std::size_t i) {
            try {
                results[i].samples = loadAudioAsFloatArray(paths[i], channelMode, 0.0);
            } catch (...) {
                results[i].error = std::current_exception();
            }
        });
    return results;
}

std::future<PcmBuffer> AudioProcessor::loadAudioAsync(const std::string& path) {
    return std::async(std::launch::async, [path] {
        requireExistingFile(path);
        AudioFile file(path);
        return loadAudio(file, ChannelMode::sumChannels(), 0.0);
    });
}

std::optional<platform::ml::MultiArray> AudioProcessor::padOrTrimAudio(const std::vector<float>& audio,
                                                                      std::int64_t startAt, std::int64_t length,
                                                                      bool /*saveSegment*/) {
    const auto count = static_cast<std::int64_t>(audio.size());
    if (startAt < 0 || startAt >= count) {
        Logging::error("startIndex is outside the buffer size");
        return std::nullopt;
    }
    if (length < 1) {
        Logging::error("Failed to create the padded audio array of length " + std::to_string(length));
        return std::nullopt;
    }
    // Compared without adding, so a huge length cannot wrap the end index.
    const std::int64_t copied = std::min(length, count - startAt);
    platform::ml::MultiArray window({length}, platform::ml::MultiArrayDataType::Float32);
    float* data = window.data<float>();
    std::copy(audio.begin() + startAt, audio.begin() + startAt + copied, data);
    std::fill(data + copied, data + length, 0.0f);
    return window;
}

std::optional<WaveformImage> AudioProcessor::createWaveformImage(const std::vector<float>& audio, double width,
                                                                 double height) {
    if (!(width >= 1) || !(height >= 1) || width > 65536 || height > 65536) return std::nullopt;
    WaveformImage image{static_cast<int>(width), static_cast<int>(height), {}};
    const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (pixels > audio.size()) return std::nullopt;
    image.pixels.resize(pixels * 4);
    std::memcpy(image.pixels.data(), audio.data(), pixels * 4);
    return image;
}

// ---- Energy

float AudioProcessor::calculateAverageEnergy(const float* samples, std::size_t count) {
    if (count == 0) return 0;
    // Summed in double so long frames keep the exact level of a steady signal.
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}

AudioProcessor::Energy AudioProcessor::calculateEnergy(const std::vector<float>& samples) {
    Energy energy;
    energy.avg = calculateAverageEnergy(samples);
    if (samples.empty()) return energy;
    energy.min = std::abs(samples[0]);
    for (float sample : samples) {
        energy.max = std::max(energy.max, std::abs(sample));
        energy.min = std::min(energy.min, std::abs(sample));
    }
    return energy;
}

float AudioProcessor::calculateRelativeEnergy(const std::vector<float>& samples, std::optional<float> reference) {
    const float level = 20.0f * std::log10(calculateAverageEnergy(samples));
    const float floor = reference ? 20.0f * std::log10(std::max(*reference, 1e-8f)) : -60.0f;
    float relative = (level - floor) / (0.0f - floor);
    if (relative > 1) return 1;
    if (!(relative >= 0)) return 0;
    return relative;
}

bool AudioProcessor::isVoiceDetected(const std::vector<float>& energy, float nextBufferInSeconds,
                                     float silenceThreshold) {
    const float windows = nextBufferInSeconds / 0.1f;
    if (!std::isfinite(windows) || windows <= 0) return false;
    const std::size_t newest = std::min(static_cast<std::size_t>(windows), energy.size());
    const std::size_t kept = std::min(newest, std::max<std::size_t>(newest > 10 ? newest - 10 : 0, 10));
    auto first = energy.end() - static_cast<std::ptrdiff_t>(newest);
    return std::any_of(first, first + static_cast<std::ptrdiff_t>(kept),
                       [&](float value) { return value > silenceThreshold; });
}

std::vector<bool> AudioProcessor::calculateVoiceActivityInChunks(const std::vector<float>& samples,
                                                                 std::int64_t chunkCount,
                                                                 std::int64_t frameLengthSamples,
                                                                 std::int64_t frameOverlapSamples,
                                                                 float energyThreshold) {
    const auto total = static_cast<std::int64_t>(samples.size());
    std::vector<bool> flags;
    for (std::int64_t i = 0; i < chunkCount; ++i) {
        // Frames that start beyond the samples are empty and so unvoiced.
        const std::int64_t start = std::min(i * frameLengthSamples, total);
        const std::int64_t end = std::min(start + frameLengthSamples + frameOverlapSamples, total);
        float energy = end > start ? calculateAverageEnergy(samples.data() + start, static_cast<std::size_t>(end - start))
                                   : 0.0f;
        flags.push_back(energy > energyThreshold);
    }
    return flags;
}

AudioEnergy AudioProcessor::liveEnergy(const std::vector<float>& samples, const std::vector<AudioEnergy>& history) {
    float reference = std::numeric_limits<float>::infinity();
    const std::size_t first = history.size() > 20 ? history.size() - 20 : 0;
    for (std::size_t i = first; i < history.size(); ++i) reference = std::min(reference, history[i].avg);
    Energy energy = calculateEnergy(samples);
    return {calculateRelativeEnergy(samples, reference), energy.avg, energy.max, energy.min};
}

}  // namespace osmilune
