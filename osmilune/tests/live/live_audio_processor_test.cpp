#include "osmilune/core/audio/audio_processor.hpp"
#include "platform/audio/live_input.hpp"
#include "test_support/pulse/no_sound_server.hpp"
#include "test_support/pulse/pulse_daemon.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace osmilune {
namespace {

using namespace test_support::pulse;

// Counts what the processor hands to its callback and lets the test wait for it.
class Buffers {
public:
    AudioBufferCallback callback() {
        return [this](const std::vector<float>& samples) {
            std::lock_guard guard(lock_);
            ++count_;
            total_ += samples.size();
            last_ = samples;
            arrived_.notify_all();
        };
    }
    // Waits, bounded by the audio clock, until `total` samples arrived in all.
    bool awaitTotal(std::size_t total) {
        std::unique_lock guard(lock_);
        return arrived_.wait_for(guard, std::chrono::seconds(20), [&] { return total_ >= total; });
    }
    std::size_t count() {
        std::lock_guard guard(lock_);
        return count_;
    }
    std::size_t total() {
        std::lock_guard guard(lock_);
        return total_;
    }
    std::vector<float> last() {
        std::lock_guard guard(lock_);
        return last_;
    }

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::size_t count_ = 0;
    std::size_t total_ = 0;
    std::vector<float> last_;
};

class LiveAudioProcessor : public ::testing::Test {
protected:
    PulseDaemon pulse_{DaemonOptions({{"qv_out"}}, {SourceSpec("qv_mic", 44100, 2, SourceSpec::Kind::fed),
                                                    SourceSpec("qv_quiet", 16000, 1)})};
};

TEST_F(LiveAudioProcessor, RecordsTheDefaultInputAs16kMonoWithAnEnergyPerBuffer) {
    auto tone = pulse_.playIntoSource("qv_mic", ToneOptions(300, 30, 44100, 2, 0.5));
    AudioProcessor processor;
    Buffers buffers;
    processor.startRecordingLive(std::nullopt, buffers.callback());
    ASSERT_TRUE(buffers.awaitTotal(3 * 16000));
    processor.pauseRecording();
    const std::vector<float> samples = processor.audioSamples();
    const auto energy = processor.audioEnergy();
    EXPECT_EQ(samples.size(), buffers.total()) << "a buffer was lost or doubled";
    EXPECT_EQ(energy.size(), buffers.count());
    EXPECT_EQ(processor.relativeEnergy().size(), energy.size());
    EXPECT_EQ(energy.front().rel, 0.0f) << "the first buffer has no reference";
    double sum = 0;
    for (std::size_t i = 2 * 16000; i < 3 * 16000; ++i) sum += samples[i] * samples[i];
    EXPECT_NEAR(std::sqrt(sum / 16000), 0.5 / std::sqrt(2.0), 0.05) << "not the tone at 16 kHz";

    // Resuming on the same device appends; starting again empties.
    processor.resumeRecordingLive(std::nullopt, nullptr);
    ASSERT_TRUE(buffers.awaitTotal(samples.size() + 1600)) << "the old callback stayed";
    EXPECT_GT(processor.audioSampleCount(), samples.size());
    processor.purgeAudioSamples(100);
    EXPECT_LE(processor.audioSampleCount(), 100u + 16000u);
    processor.stopRecording();
    processor.purgeAudioSamples(0);
    EXPECT_EQ(processor.audioSampleCount(), 0u);
    processor.purgeAudioSamples(5);
    EXPECT_EQ(processor.audioSampleCount(), 0u);
    processor.stopRecording();  // twice: nothing happens
    processor.resumeRecordingLive(std::nullopt, nullptr);
    EXPECT_FALSE(processor.isRecording()) << "a resume after a stop on the same device started recording";
}

TEST_F(LiveAudioProcessor, SuppressedInputRecordsSilence) {
    auto tone = pulse_.playIntoSource("qv_mic", ToneOptions(300, 30, 44100, 2, 0.5));
    AudioProcessor processor;
    processor.setInputSuppressed(true);
    Buffers buffers;
    processor.startRecordingLive(std::nullopt, buffers.callback());
    ASSERT_TRUE(buffers.awaitTotal(16000));
    processor.stopRecording();
    for (float sample : processor.audioSamples()) ASSERT_EQ(sample, 0.0f);
    for (const auto& energy : processor.audioEnergy()) ASSERT_EQ(energy.rel, 0.0f);
    for (float sample : buffers.last()) ASSERT_EQ(sample, 0.0f);
}

TEST_F(LiveAudioProcessor, ChosenDeviceAndStreamingRecording) {
    auto devices = AudioProcessor::getAudioDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_TRUE(AudioProcessor::requestRecordPermission());
    AudioProcessor processor;
    auto stream = processor.startStreamingRecordingLive(devices[1].id);  // 16 kHz, used as is
    std::size_t received = 0;
    while (received < 16000) {
        auto buffer = stream->next();
        ASSERT_TRUE(buffer);
        received += buffer->size();
    }
    EXPECT_TRUE(processor.isRecording());
    stream->cancel();
    EXPECT_FALSE(processor.isRecording()) << "ending the stream did not stop the recording";
    EXPECT_FALSE(processor.audioBufferCallback());
}

TEST(LiveAudioProcessorWithoutServer, ReportsTheFailedStart) {
    const test_support::pulse::NoSoundServer noServer;
    EXPECT_FALSE(AudioProcessor::requestRecordPermission());
    EXPECT_TRUE(AudioProcessor::getAudioDevices().empty());
    AudioProcessor processor;
    EXPECT_THROW(processor.startRecordingLive(std::nullopt, nullptr), platform::audio::AudioInputError);
    EXPECT_FALSE(processor.isRecording());
    auto stream = processor.startStreamingRecordingLive(std::nullopt);
    EXPECT_THROW(stream->next(), platform::audio::AudioInputError);
}

}  // namespace
}  // namespace osmilune
