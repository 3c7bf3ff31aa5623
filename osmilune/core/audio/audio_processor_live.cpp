// The audio processor's live microphone road: device list, recording, energies.
#include "osmilune/core/audio/audio_processor.hpp"

#include "osmilune/core/constants.hpp"
#include "platform/audio/live_input.hpp"
#include "platform/base/locked_field.hpp"
#include "tarvenic/core/logging.hpp"

#include <algorithm>
#include <cmath>

namespace osmilune {

using tarvenic::Logging;

struct LiveAudioEngine {
    std::unique_ptr<platform::audio::LiveInput> input;
};

std::vector<AudioDevice> AudioProcessor::getAudioDevices() {
    std::vector<AudioDevice> devices;
    try {
        for (const auto& device : platform::audio::listInputDevices())
            if (device.channelCount > 0) devices.push_back({device.id, device.name});
    } catch (const platform::audio::AudioInputError& error) {
        Logging::error(std::string("Error: Unable to get the audio device IDs. ") + error.what());
    }
    return devices;
}

bool AudioProcessor::requestRecordPermission() {
    try {
        return !platform::audio::listInputDevices().empty();
    } catch (const platform::audio::AudioInputError&) {
        return false;
    }
}

AudioProcessor::AudioProcessor() = default;

AudioProcessor::~AudioProcessor() {
    stopRecording();
    // Streams outliving the processor must not reach back into it.
    for (auto& weak : streams_)
        if (auto stream = weak.lock()) stream->setTerminationHandler(nullptr);
}

std::vector<float> AudioProcessor::audioSamples() const { return platform::lockedCopy(lock_, audioSamples_); }

std::size_t AudioProcessor::audioSampleCount() const {
    std::lock_guard guard(lock_);
    return audioSamples_.size();
}

std::vector<AudioEnergy> AudioProcessor::audioEnergy() const { return platform::lockedCopy(lock_, audioEnergy_); }

std::vector<float> AudioProcessor::relativeEnergy() const {
    std::lock_guard guard(lock_);
    std::vector<float> relative;
    relative.reserve(audioEnergy_.size());
    for (const auto& energy : audioEnergy_) relative.push_back(energy.rel);
    return relative;
}

std::int64_t AudioProcessor::relativeEnergyWindow() const { return platform::lockedCopy(lock_, relativeEnergyWindow_); }

void AudioProcessor::setRelativeEnergyWindow(std::int64_t window) { platform::lockedStore(lock_, relativeEnergyWindow_, window); }

AudioBufferCallback AudioProcessor::audioBufferCallback() const { return platform::lockedCopy(lock_, audioBufferCallback_); }

void AudioProcessor::setAudioBufferCallback(AudioBufferCallback callback) {
    platform::lockedStore(lock_, audioBufferCallback_, std::move(callback));
}

std::int64_t AudioProcessor::minBufferLength() const { return platform::lockedCopy(lock_, minBufferLength_); }

void AudioProcessor::setMinBufferLength(std::int64_t frames) { platform::lockedStore(lock_, minBufferLength_, frames); }

void AudioProcessor::suppressInputIfNeeded(std::vector<float>& samples) const {
    if (isInputSuppressed_) std::fill(samples.begin(), samples.end(), 0.0f);
}

void AudioProcessor::processBuffer(const std::vector<float>& samples) {
    AudioBufferCallback callback;
    AudioEnergy energy;
    std::size_t total;
    std::int64_t every;
    {
        std::lock_guard guard(lock_);
        audioSamples_.insert(audioSamples_.end(), samples.begin(), samples.end());
        energy = liveEnergy(samples, audioEnergy_);
        audioEnergy_.push_back(energy);
        callback = audioBufferCallback_;
        total = audioSamples_.size();
        every = minBufferLength_ > 0 && relativeEnergyWindow_ > 0 ? minBufferLength_ * relativeEnergyWindow_ : 0;
    }
    if (callback) callback(samples);
    if (every > 0 && total % static_cast<std::size_t>(every) == 0)
        Logging::debug("Current audio size: " + std::to_string(total) + " samples, most recent buffer: " +
                       std::to_string(samples.size()) + " samples, most recent energy: (" +
                       Logging::describe(energy.rel) + ", " + Logging::describe(energy.avg) + ", " +
                       Logging::describe(energy.max) + ", " + Logging::describe(energy.min) + ")");
}

std::unique_ptr<LiveAudioEngine> AudioProcessor::setupEngine(std::optional<AudioDeviceID> inputDeviceID) {
    // One converter per engine, kept across buffers so the filter runs without seams.
    std::shared_ptr<platform::audio::Resampler> converter;
    std::int64_t requested = minBufferLength();
    const auto frames = static_cast<std::uint32_t>(std::clamp<std::int64_t>(requested, 0, 1 << 24));
    auto engine = std::make_unique<LiveAudioEngine>();
    engine->input = std::make_unique<platform::audio::LiveInput>(
        inputDeviceID, frames, [this, converter](const platform::audio::PcmBuffer& buffer) mutable {
            constexpr double modelRate = static_cast<double>(Constants::sampleRate);
            const float* first = buffer.channel(0);
            std::vector<float> samples;
            if (buffer.format().sampleRate == modelRate) {
                samples.assign(first, first + buffer.frameLength());
            } else {
                try {
                    if (!converter)
                        converter =
                            std::make_shared<platform::audio::Resampler>(buffer.format().sampleRate, modelRate, 1);
                    samples.resize(static_cast<std::size_t>(
                        std::ceil(buffer.frameLength() * modelRate / buffer.format().sampleRate)) + 64);
                    float* out = samples.data();
                    samples.resize(converter->process(&first, buffer.frameLength(), &out, samples.size()));
                } catch (const platform::audio::ResamplerError& error) {
                    Logging::error(std::string("Failed to resample buffer: ") + error.what());
                    return;
                }
            }
            suppressInputIfNeeded(samples);
            processBuffer(samples);
        });
    return engine;
}

void AudioProcessor::startRecordingLive(std::optional<AudioDeviceID> inputDeviceID, AudioBufferCallback callback) {
    {
        std::lock_guard guard(lock_);
        audioSamples_.clear();
        audioEnergy_.clear();
    }
    // A running engine is stopped first rather than left recording.
    engine_.reset();
    engine_ = setupEngine(inputDeviceID);
    setAudioBufferCallback(std::move(callback));
    lastInputDevice_ = inputDeviceID;
}

std::shared_ptr<AudioSampleStream> AudioProcessor::startStreamingRecordingLive(
    std::optional<AudioDeviceID> inputDeviceID) {
    auto stream = std::make_shared<AudioSampleStream>();
    stream->setTerminationHandler([this] {
        setAudioBufferCallback(nullptr);
        stopRecording();
    });
    streams_.push_back(stream);
    std::weak_ptr<AudioSampleStream> weak = stream;
    try {
        startRecordingLive(inputDeviceID, [weak](const std::vector<float>& samples) {
            if (auto target = weak.lock()) target->yield(samples);
        });
    } catch (...) {
        stream->finish(std::current_exception());
    }
    return stream;
}

void AudioProcessor::pauseRecording() {
    if (engine_) engine_->input->pause();
}

void AudioProcessor::resumeRecordingLive(std::optional<AudioDeviceID> inputDeviceID, AudioBufferCallback callback) {
    if (inputDeviceID == lastInputDevice_) {
        if (engine_) engine_->input->resume();
    } else {
        engine_.reset();
        engine_ = setupEngine(inputDeviceID);
        lastInputDevice_ = inputDeviceID;
    }
    if (callback) setAudioBufferCallback(std::move(callback));
}

void AudioProcessor::stopRecording() { engine_.reset(); }

void AudioProcessor::purgeAudioSamples(std::int64_t keepingLast) {
    std::lock_guard guard(lock_);
    const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(keepingLast, 0));
    if (audioSamples_.size() > keep)
        audioSamples_.erase(audioSamples_.begin(),
                            audioSamples_.begin() + static_cast<std::ptrdiff_t>(audioSamples_.size() - keep));
}

}  // namespace osmilune
