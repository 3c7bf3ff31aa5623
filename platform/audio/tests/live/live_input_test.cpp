#include "platform/audio/live_input.hpp"
#include "test_support/pulse/pulse_daemon.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace platform::audio {
namespace {

using test_support::pulse::DaemonOptions;
using test_support::pulse::PulseDaemon;
using test_support::pulse::SourceSpec;
using test_support::pulse::ToneOptions;

// Collects what a LiveInput delivers and lets the test wait for an amount of it.
class Collector {
public:
    LiveInput::Handler handler() {
        return [this](const PcmBuffer& buffer) {
            std::lock_guard guard(lock_);
            format_ = buffer.format();
            first_.insert(first_.end(), buffer.channel(0), buffer.channel(0) + buffer.frameLength());
            arrived_.notify_all();
        };
    }
    // Waits (on the audio clock of the server, bounded) until `frames` frames came in.
    std::vector<float> await(std::size_t frames) {
        std::unique_lock guard(lock_);
        arrived_.wait_for(guard, std::chrono::seconds(20), [&] { return first_.size() >= frames; });
        return first_;
    }
    AudioFormat format() {
        std::lock_guard guard(lock_);
        return format_;
    }

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<float> first_;
    AudioFormat format_;
};

TEST(LiveInput, ListsRecordingSourcesAndRecordsTheDefaultOne) {
    PulseDaemon pulse(DaemonOptions({{"qv_out"}}, {SourceSpec("qv_mic", 44100, 2, SourceSpec::Kind::fed),
                                                   SourceSpec("qv_spare", 16000, 1)}));
    auto devices = listInputDevices();
    ASSERT_EQ(devices.size(), 2u) << "monitors are not inputs";
    EXPECT_EQ(devices[0].channelCount, 2u);
    EXPECT_EQ(devices[0].sampleRate, 44100);
    EXPECT_EQ(devices[1].channelCount, 1u);
    EXPECT_EQ(devices[1].sampleRate, 16000);

    auto tone = pulse.playIntoSource("qv_mic", ToneOptions(300, 30, 44100, 2, 0.5));
    Collector collector;
    LiveInput input(std::nullopt, 4410, collector.handler());
    EXPECT_EQ(input.format(), (AudioFormat{44100, 2}));
    // Skip the first second, which may still be silence while the player starts.
    auto samples = collector.await(3 * 44100);
    ASSERT_GE(samples.size(), 3u * 44100);
    double sum = 0;
    for (std::size_t i = 2 * 44100; i < 3 * 44100; ++i) sum += samples[i] * samples[i];
    EXPECT_NEAR(std::sqrt(sum / 44100), 0.5 / std::sqrt(2.0), 0.05);
    EXPECT_EQ(collector.format(), (AudioFormat{44100, 2}));

    input.pause();
    input.resume();
    EXPECT_GE(collector.await(samples.size() + 4410).size(), samples.size() + 4410) << "nothing after resume";
}

TEST(LiveInput, RecordsAChosenSourceAndRefusesUnknownOnes) {
    PulseDaemon pulse(DaemonOptions({{"qv_out"}}, {SourceSpec("qv_mic", 44100, 2, SourceSpec::Kind::fed),
                                                   SourceSpec("qv_spare", 16000, 1)}));
    auto devices = listInputDevices();
    ASSERT_EQ(devices.size(), 2u);
    Collector collector;
    LiveInput spare(devices[1].id, 1600, collector.handler());
    EXPECT_EQ(spare.format(), (AudioFormat{16000, 1}));
    auto silence = collector.await(1600);
    ASSERT_GE(silence.size(), 1600u);
    EXPECT_EQ(silence[100], 0.0f);

    try {
        LiveInput missing(999999, 1600, {});
        ADD_FAILURE() << "recorded from a source that does not exist";
    } catch (const AudioInputError& error) {
        EXPECT_EQ(std::string(error.what()), "No such entity");
    }
}

TEST(LiveInput, ReportsAnUnreachableServer) {
    const char* previous = std::getenv("PULSE_SERVER");
    std::string saved = previous ? previous : "";
    setenv("PULSE_SERVER", "unix:/nonexistent/quorvane-test-socket", 1);
    EXPECT_THROW(listInputDevices(), AudioInputError);
    EXPECT_THROW(LiveInput(std::nullopt, 1600, {}), AudioInputError);
    if (previous)
        setenv("PULSE_SERVER", saved.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace platform::audio
