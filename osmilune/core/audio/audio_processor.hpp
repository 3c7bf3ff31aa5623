// The engine's audio front end: files to 16 kHz mono samples (in bounded pieces, mixed and
// resampled), energy measures, and (live_audio_processor) microphone capture.
#pragma once

#include "osmilune/core/audio/audio_input_options.hpp"
#include "osmilune/core/audio/audio_processing.hpp"
#include "platform/audio/audio_file.hpp"
#include "platform/audio/pcm_buffer.hpp"
#include "platform/audio/resampler.hpp"
#include "platform/ml/multi_array.hpp"

#include <cstdint>
#include <exception>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace osmilune {

class IncrementalFileStream;
class VoiceActivityDetector;
using ChannelMode = AudioInputOptions::ChannelMode;

// Energy of one captured buffer: relative energy, root mean square, largest and smallest
// magnitude.
struct AudioEnergy {
    float rel = 0;
    float avg = 0;
    float max = 0;
    float min = 0;
};

// The samples of one path of a multi-file load, or the error that path met.
struct AudioLoadResult {
    std::vector<float> samples;
    std::exception_ptr error;
    bool succeeded() const { return !error; }
};

// Raw 32-bit pixels, premultiplied alpha first, little-endian, `width` x 4 bytes per row.
struct WaveformImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// An input device: a sound-server source with at least one channel.
struct AudioDevice {
    AudioDeviceID id = 0;
    std::string name;
    bool operator==(const AudioDevice&) const = default;
};

// A running live input with its converter to 16 kHz mono.
struct LiveAudioEngine;

class AudioProcessor : public AudioProcessing {
public:
    // ---- Files. Public entries throw WhisperError (loadAudioFailed/audioProcessingFailed) or,
    // for a file FFmpeg cannot open, platform::audio::AudioFileError with FFmpeg's text. A range
    // kept whole of more than platform::audio::maxLoadedSeconds is refused (loadAudioFailed
    // naming the file) before room is made for it; the incremental loader has no such bound.

    // A time range (seconds) of the file at `path` as 16 kHz mono, read in pieces of at most
    // `maxReadFrameSize` frames of the file's own rate.
    static platform::audio::PcmBuffer loadAudio(const std::string& path, const ChannelMode& channelMode,
                                                std::optional<double> startTime = std::nullopt,
                                                std::optional<double> endTime = std::nullopt,
                                                std::optional<std::uint32_t> maxReadFrameSize = std::nullopt);
    // The same from an open file; moves the file's frame position.
    static platform::audio::PcmBuffer loadAudio(platform::audio::AudioFile& file, const ChannelMode& channelMode,
                                                std::optional<double> startTime = std::nullopt,
                                                std::optional<double> endTime = std::nullopt,
                                                std::optional<std::uint32_t> maxReadFrameSize = std::nullopt);
    // The samples as an array, converted 600 s at a time so memory stays bounded.
    static std::vector<float> loadAudioAsFloatArray(const std::string& path, const ChannelMode& channelMode,
                                                    std::optional<double> startTime = std::nullopt,
                                                    std::optional<double> endTime = std::nullopt);
    // Every file at once, one result per path in path order; a failing path spoils no other.
    static std::vector<AudioLoadResult> loadAudio(const std::vector<std::string>& paths,
                                                  const ChannelMode& channelMode);
    // The whole file, channels summed, on a thread of its own.
    static std::future<platform::audio::PcmBuffer> loadAudioAsync(const std::string& path);
    // Reads the file `chunkDurationSeconds` at a time on a thread of its own and hands out its
    // chunks as they become final (incremental_file_loader.hpp). Throws WhisperError at once
    // for a piece length that is not a positive finite number, `maxBufferedChunks` below 1 or
    // a missing file.
    static std::unique_ptr<IncrementalFileStream> loadFileIncrementally(
        const std::string& path, const ChannelMode& channelMode, double chunkDurationSeconds,
        std::int64_t maxBufferedChunks, std::int64_t maxChunkLength,
        std::shared_ptr<const VoiceActivityDetector> vad);

    // ---- Buffers.

    // One channel out of many by the channel mode; a buffer of one channel comes back as is.
    static platform::audio::PcmBuffer convertToMono(platform::audio::PcmBuffer buffer, const ChannelMode& mode);
    // Reads `frameCount` frames (absent: the file's length) from the file's position, mixing
    // and resampling each piece on its own; absent (after an error log) on failure.
    static std::optional<platform::audio::PcmBuffer> resampleAudio(platform::audio::AudioFile& file,
                                                                   double toSampleRate, std::uint32_t channelCount,
                                                                   const ChannelMode& channelMode,
                                                                   std::optional<std::uint32_t> frameCount,
                                                                   std::uint32_t maxReadFrameSize);
    static std::optional<platform::audio::PcmBuffer> resampleAudio(const platform::audio::PcmBuffer& buffer,
                                                                   double toSampleRate, std::uint32_t channelCount);
    // Converts one buffer as a whole stream into a buffer of the rounded output length.
    // Throws WhisperError.audioProcessingFailed.
    static platform::audio::PcmBuffer resampleBuffer(const platform::audio::PcmBuffer& buffer,
                                                     platform::audio::Resampler& converter);
    // The first channel's samples, copied `chunkSize` at a time; the buffer is zeroed after.
    static std::vector<float> convertBufferToArray(platform::audio::PcmBuffer& buffer, std::int64_t chunkSize);
    // Appends `frameCount` frames of the source's first channel from `startingFrame` after the
    // destination's frames, cut to the destination's free capacity. False when the formats
    // differ or the source holds too few frames.
    static bool appendContents(platform::audio::PcmBuffer& destination, const platform::audio::PcmBuffer& source,
                               std::int64_t startingFrame, std::uint32_t frameCount);

    // `length` samples from `startAt` as a Float32 array of shape [length], cut or filled
    // with zeros; absent (after an error log) for a start outside the samples or a length
    // below 1. `saveSegment` has no effect.
    static std::optional<platform::ml::MultiArray> padOrTrimAudio(const std::vector<float>& audio,
                                                                  std::int64_t startAt, std::int64_t length,
                                                                  bool saveSegment = false);

    // The sample bytes seen as a width x height bitmap; absent when the samples are too few.
    static std::optional<WaveformImage> createWaveformImage(const std::vector<float>& audio, double width,
                                                            double height);

    // ---- Energy.

    static float calculateAverageEnergy(const float* samples, std::size_t count);
    static float calculateAverageEnergy(const std::vector<float>& samples) {
        return calculateAverageEnergy(samples.data(), samples.size());
    }
    struct Energy {
        float avg = 0;
        float max = 0;
        float min = 0;
    };
    static Energy calculateEnergy(const std::vector<float>& samples);
    // 0 at the reference level (absent: -60 dBFS), 1 at full scale.
    static float calculateRelativeEnergy(const std::vector<float>& samples, std::optional<float> reference);
    // Voice among the energies covering the newest `nextBufferInSeconds`, leaving out the ten
    // most recent entries (but keeping at least ten).
    static bool isVoiceDetected(const std::vector<float>& energy, float nextBufferInSeconds, float silenceThreshold);
    // One flag per frame: root mean square above the threshold.
    static std::vector<bool> calculateVoiceActivityInChunks(const std::vector<float>& samples,
                                                            std::int64_t chunkCount,
                                                            std::int64_t frameLengthSamples,
                                                            std::int64_t frameOverlapSamples, float energyThreshold);
    // Voiced sample ranges under the default energy detector.
    static std::vector<std::pair<std::int64_t, std::int64_t>> calculateNonSilentChunks(
        const std::vector<float>& samples);
    // The record of a live buffer measured against the quietest of the last 20 records.
    static AudioEnergy liveEnergy(const std::vector<float>& samples, const std::vector<AudioEnergy>& history);

    // ---- Live microphone.

    // The sound server's recording sources; empty (after an error log) without a server.
    static std::vector<AudioDevice> getAudioDevices();
    // Linux asks no permission of its own: access counts as granted when a sound server is
    // reachable and offers at least one input.
    static bool requestRecordPermission();

    AudioProcessor();
    // Stops any recording; no callback runs after it returns.
    ~AudioProcessor() override;
    AudioProcessor(const AudioProcessor&) = delete;
    AudioProcessor& operator=(const AudioProcessor&) = delete;

    std::vector<float> audioSamples() const override;
    std::size_t audioSampleCount() const override;
    std::vector<AudioEnergy> audioEnergy() const;
    std::vector<float> relativeEnergy() const override;
    std::int64_t relativeEnergyWindow() const override;
    void setRelativeEnergyWindow(std::int64_t window) override;
    AudioBufferCallback audioBufferCallback() const;
    void setAudioBufferCallback(AudioBufferCallback callback);
    // Frames per buffer asked of the sound server (a request; buffers may differ).
    std::int64_t minBufferLength() const;
    void setMinBufferLength(std::int64_t frames);
    bool isInputSuppressed() const { return isInputSuppressed_; }
    // From the next captured buffer on, samples are replaced by zeros (or no longer).
    void setInputSuppressed(bool suppressed) { isInputSuppressed_ = suppressed; }
    void suppressInputIfNeeded(std::vector<float>& samples) const;
    bool isRecording() const { return static_cast<bool>(engine_); }

    // Empties the samples and energies and records from the device (absent: the default
    // input), replacing the callback. Throws platform::audio::AudioInputError when the sound
    // server or the device cannot be reached.
    void startRecordingLive(std::optional<AudioDeviceID> inputDeviceID, AudioBufferCallback callback) override;
    // The same, handing every buffer to the returned stream; a failed start ends the stream
    // with its error. Ending the stream stops the recording.
    std::shared_ptr<AudioSampleStream> startStreamingRecordingLive(std::optional<AudioDeviceID> inputDeviceID) override;
    void pauseRecording() override;
    void stopRecording() override;
    // Same device: restarts the paused recording (nothing when stopped). Another device:
    // records from it, appending to the samples. A given callback replaces the current one.
    void resumeRecordingLive(std::optional<AudioDeviceID> inputDeviceID, AudioBufferCallback callback) override;
    void purgeAudioSamples(std::int64_t keepingLast) override;

    std::optional<platform::ml::MultiArray> padOrTrim(const std::vector<float>& audio, std::int64_t startAt,
                                                      std::int64_t length) override {
        return padOrTrimAudio(audio, startAt, length);
    }

    // One captured buffer's 16 kHz mono samples: appended, measured, handed to the callback.
    void processBuffer(const std::vector<float>& samples);

private:
    std::unique_ptr<LiveAudioEngine> setupEngine(std::optional<AudioDeviceID> inputDeviceID);

    mutable std::mutex lock_;  // guards the fields below against the capture thread
    std::vector<float> audioSamples_;
    std::vector<AudioEnergy> audioEnergy_;
    std::int64_t relativeEnergyWindow_ = 20;
    AudioBufferCallback audioBufferCallback_;
    std::int64_t minBufferLength_ = 1600;
    std::atomic<bool> isInputSuppressed_{false};

    std::optional<AudioDeviceID> lastInputDevice_;
    std::unique_ptr<LiveAudioEngine> engine_;
    std::vector<std::weak_ptr<AudioSampleStream>> streams_;
};

}  // namespace osmilune
