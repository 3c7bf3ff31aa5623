// The audio processor's interface as the engine and the stream transcriber hold it, so a
// caller may put its own processor in place of the standard one.
#pragma once

#include "osmilune/core/audio/audio_sample_stream.hpp"
#include "platform/ml/multi_array.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace osmilune {

// A sound-server source index; absent means the default input.
using AudioDeviceID = std::uint32_t;
// Receives each captured buffer's 16 kHz mono samples, on the capture thread.
using AudioBufferCallback = std::function<void(const std::vector<float>&)>;

class AudioProcessing {
public:
    virtual ~AudioProcessing() = default;

    // Every 16 kHz mono sample captured since the last start, less what was purged.
    virtual std::vector<float> audioSamples() const = 0;
    virtual std::size_t audioSampleCount() const = 0;
    virtual void purgeAudioSamples(std::int64_t keepingLast) = 0;
    // The relative energy of each captured buffer, oldest first.
    virtual std::vector<float> relativeEnergy() const = 0;
    virtual std::int64_t relativeEnergyWindow() const = 0;
    virtual void setRelativeEnergyWindow(std::int64_t window) = 0;

    virtual void startRecordingLive(std::optional<AudioDeviceID> inputDeviceID, AudioBufferCallback callback) = 0;
    virtual std::shared_ptr<AudioSampleStream> startStreamingRecordingLive(
        std::optional<AudioDeviceID> inputDeviceID) = 0;
    virtual void pauseRecording() = 0;
    virtual void stopRecording() = 0;
    virtual void resumeRecordingLive(std::optional<AudioDeviceID> inputDeviceID, AudioBufferCallback callback) = 0;

    virtual std::optional<platform::ml::MultiArray> padOrTrim(const std::vector<float>& audio, std::int64_t startAt,
                                                              std::int64_t length) = 0;
};

}  // namespace osmilune
