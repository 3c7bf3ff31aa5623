#include "app/capture/capture_error.hpp"
#include "app/capture/capture_session.hpp"
#include "app/capture/core_audio_error.hpp"
#include "app/capture/manual_clock.hpp"
#include "app/capture/tests/eventually.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/paths/small_tmpfs.hpp"
#include "test_support/pulse/pulse_daemon.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <sndfile.h>
#include <thread>

namespace quorvane::capture {
namespace {

using test_support::pulse::PulseDaemon;
using test_support::pulse::SourceSpec;
using test_support::pulse::ToneOptions;

class CaptureSessionTest : public testing::Test {
protected:

    PulseDaemon pulse{{{{"qv_out", 48000, 2}}, {{"qv_mic", 44100, 2, SourceSpec::Kind::fed}}}};
    platform::TemporaryFolder scratch{"quorvane-session-"};
    const std::filesystem::path folder = scratch.path();
    test_support::AppLogLines log{"capture"};
};

TEST_F(CaptureSessionTest, RecordsBothTracksAndDescribesThem) {
    auto other = pulse.playTone("qv_out", ToneOptions(440, 20));
    auto voice = pulse.playIntoSource("qv_mic", ToneOptions(300, 20, 44100, 2));
    auto* system = new SystemAudioCapture();
    auto* mic = new MicCapture();
    CaptureSession session(folder, std::unique_ptr<SystemAudioCapture>(system), std::unique_ptr<MicCapture>(mic));
    const auto began = std::chrono::steady_clock::now();
    const auto started = session.start();
    EXPECT_EQ(started.system, (storage::RecordingMeta::Track{48000, 1, {"system.caf"}, std::nullopt}));
    EXPECT_EQ(started.mic, (storage::RecordingMeta::Track{44100, 2, {"mic.caf"}, std::nullopt}));
    EXPECT_EQ(started.outputDeviceUID, "qv_out");
    EXPECT_TRUE(log.contains("notice: started: system <private> Hz \u00D7 1 ch, 4 B/frame, flags 9, output qv_out"))
        << test_support::joined(log.lines());

    ASSERT_TRUE(eventually([&] {
        return system->stats().snapshot().writtenFrames > 48000 && mic->stats().snapshot().writtenFrames > 44100;
    }));
    const auto checkpoint = session.snapshot(false);
    EXPECT_GT(checkpoint.durationSec, 1.0);

    const auto finished = session.stop();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_GE(finished.durationSec, checkpoint.durationSec);
    // A null sink renders a little ahead of real time, hence the slack.
    EXPECT_LE(finished.durationSec, elapsed + 0.5);
    EXPECT_LT(std::fabs(finished.micOffsetSeconds), 2.0);
    EXPECT_EQ(finished.system.segments, std::vector<std::string>{"system.caf"});
    EXPECT_EQ(finished.mic.segments, std::vector<std::string>{"mic.caf"});
    EXPECT_EQ(finished.mic.sampleRate, 44100);
    EXPECT_EQ(finished.mic.channels, 2);
    EXPECT_GT(finished.systemPeak, 0.3f);
    EXPECT_EQ(finished.systemSilentRebuilds, 0);
    EXPECT_EQ(finished.systemLostSec, 0);
    EXPECT_EQ(finished.micLostSec, 0);
    EXPECT_EQ(log.countStartingWith("notice: stopped: system callbacks "), 1u);
    EXPECT_EQ(pulse.clientRecordStreams(), 0);
    // A snapshot after stop gives the same tracks.
    EXPECT_EQ(session.snapshot(false).system, finished.system);
}

std::vector<std::string> fileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int64_t readableFrames(const std::filesystem::path& file) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound) return -1;
    sf_close(sound);
    return info.frames;
}

// Both tracks playing into a disk of half a megabyte, which fills within about two seconds.
struct FullDisk {
    explicit FullDisk(PulseDaemon& pulse)
        : other(pulse.playTone("qv_out", ToneOptions(440, 30))),
          voice(pulse.playIntoSource("qv_mic", ToneOptions(300, 30, 44100, 2))) {}
    test_support::SmallTmpfs disk{512 * 1024};
    test_support::pulse::Player other, voice;
    SystemAudioCapture* system = new SystemAudioCapture();
    MicCapture* mic = new MicCapture();
    CaptureSession session{disk.path(), std::unique_ptr<SystemAudioCapture>(system), std::unique_ptr<MicCapture>(mic)};
};

// Both tracks write into a disk that fills within about two seconds.
TEST_F(CaptureSessionTest, AFullDiskStopsEachTrackOnceAndKeepsWhatWasWritten) {
    FullDisk full(pulse);
    if (!full.disk.mounted()) GTEST_SKIP() << full.disk.why();
    auto& disk = full.disk;
    auto& session = full.session;
    std::mutex mutex;
    std::vector<WriteFailure> failures;
    session.setWriteFailureHandler([&](const WriteFailure& failure) {
        std::lock_guard lock(mutex);
        failures.push_back(failure);
    });
    session.start();

    const auto failed = [&] {
        std::lock_guard lock(mutex);
        return failures.size();
    };
    ASSERT_TRUE(eventually([&] { return failed() == 2; }, std::chrono::seconds(20))) << test_support::joined(log.lines());
    // Long enough for a capture that restarts every second to open new files.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> tracks;
        for (const auto& failure : failures) {
            tracks.push_back(failure.track);
            EXPECT_EQ(failure.status, -ENOSPC) << failure.description();
            EXPECT_EQ(failure.file, failure.track + ".caf");
        }
        std::sort(tracks.begin(), tracks.end());
        EXPECT_EQ(tracks, (std::vector<std::string>{"mic", "system"}));
    }
    EXPECT_EQ(fileNames(disk.path()), (std::vector<std::string>{"mic.caf", "system.caf"})) << "no new segment files";
    EXPECT_EQ(pulse.clientRecordStreams(), 0) << "both tracks stopped at their failure";
    EXPECT_TRUE(log.contains("error: mic track stopped: No space left on device (writing mic.caf)"))
        << test_support::joined(log.lines());
    EXPECT_EQ(log.countStartingWith("error: "), 2u) << test_support::joined(log.lines());
    EXPECT_EQ(log.countStartingWith("notice: mic restart"), 0u);
    EXPECT_EQ(log.countStartingWith("notice: system tap rebuild"), 0u);

    const auto finished = session.stop();
    ASSERT_TRUE(finished.systemWriteFailure && finished.micWriteFailure);
    EXPECT_EQ(finished.systemWriteFailure->description(), "No space left on device (writing system.caf)");
    EXPECT_EQ(*finished.writeFailure(), *finished.systemWriteFailure);
    EXPECT_GT(finished.durationSec, 0.5);
    for (const auto* track : {&finished.system, &finished.mic}) {
        ASSERT_EQ(track->segmentInfo->size(), 1u);
        const auto& segment = track->segmentInfo->front();
        EXPECT_GT(segment.durationSec, 0.2) << segment.file;
        // What reached the disk stays a readable sound file.
        EXPECT_GT(readableFrames(disk.path() / segment.file), segment.sampleRate / 5) << segment.file;
    }
}

// As the application does: the first track's failure stops the recording at
// once. The other track's writes, which failed too before its own check came,
// are named as well.
TEST_F(CaptureSessionTest, StoppedAtTheFirstFailureBothTracksSayTheirWritesFailed) {
    FullDisk full(pulse);
    if (!full.disk.mounted()) GTEST_SKIP() << full.disk.why();
    auto* system = full.system;
    auto* mic = full.mic;
    auto& session = full.session;
    std::atomic<int> told{0};
    session.setWriteFailureHandler([&](const WriteFailure&) { ++told; });
    session.start();
    ASSERT_TRUE(eventually([&] { return told > 0; }, std::chrono::seconds(20))) << test_support::joined(log.lines());
    ASSERT_TRUE(eventually([&] {
        return system->stats().snapshot().failedWrites > 0 && mic->stats().snapshot().failedWrites > 0;
    }, std::chrono::seconds(20)));
    const auto finished = session.stop();
    ASSERT_TRUE(finished.systemWriteFailure) << test_support::joined(log.lines());
    ASSERT_TRUE(finished.micWriteFailure) << test_support::joined(log.lines());
    EXPECT_EQ(finished.systemWriteFailure->description(), "No space left on device (writing system.caf)");
    EXPECT_EQ(finished.micWriteFailure->description(), "No space left on device (writing mic.caf)");
}

TEST_F(CaptureSessionTest, AMicrophoneFailureStopsTheSystemCaptureAgain) {
    pulse.pactl({"set-default-source", "qv_out.monitor"});
    ManualClock clock;  // the microphone's 0.5 s retry passes at once
    auto* system = new SystemAudioCapture();
    CaptureSession session(folder, std::unique_ptr<SystemAudioCapture>(system),
                           std::make_unique<MicCapture>(clock));
    EXPECT_THROW(session.start(), CaptureError);
    EXPECT_EQ(pulse.clientRecordStreams(), 0);
    EXPECT_EQ(system->segments().size(), 1u);
    EXPECT_EQ(log.countStartingWith("notice: started:"), 0u);
}

TEST_F(CaptureSessionTest, ASystemFailureLeavesTheMicrophoneUntouched) {
    auto* mic = new MicCapture();
    CaptureSession session(folder / "missing", std::make_unique<SystemAudioCapture>(),
                           std::unique_ptr<MicCapture>(mic));
    EXPECT_THROW(session.start(), CoreAudioError);
    EXPECT_TRUE(mic->segments().empty());
    EXPECT_EQ(pulse.clientRecordStreams(), 0);
}

}  // namespace
}  // namespace quorvane::capture
