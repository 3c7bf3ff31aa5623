#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <tuple>

#include "app/app/tests/app_state_test_support.hpp"
#include "app/storage/recording_store.hpp"
#include "app/storage/space_reserve.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/paths/small_tmpfs.hpp"
#include "test_support/pulse/pulse_daemon.hpp"

namespace quorvane::app {
namespace {

namespace fs = std::filesystem;
using Kind = AppState::Phase::Kind;
using storage::RecordingStore;
using test_support::qt::processEventsUntil;
using test_support::pulse::PulseDaemon;
using test_support::pulse::SourceSpec;
using test_support::pulse::ToneOptions;
using state_testing::ScopedEnvironment;
using state_testing::StateHarness;

// A call from a private sound server, a tone on each track, recorded by the real capture into
// the recordings folder `recordings`.
struct RecordedCall {
    explicit RecordedCall(const fs::path& recordings) {
        harness.preferences->set(storage::RecordingStore::recordingsFolderKey, recordings.string());
        auto environment = harness.environment();
        environment.makeCapture = &AppState::Environment::sessionCapture;
        state = std::make_unique<AppState>(environment);
    }

    // Presses Record; true once the call records.
    bool startsRecording() {
        state->toggle();
        return processEventsUntil([&] { return state->phase().kind() == Kind::recording; });
    }

    PulseDaemon pulse{{{{"qv_out", 48000, 2}}, {{"qv_mic", 44100, 2, SourceSpec::Kind::fed}}}};
    test_support::pulse::Player other = pulse.playTone("qv_out", ToneOptions(440, 60));
    test_support::pulse::Player voice = pulse.playIntoSource("qv_mic", ToneOptions(300, 60, 44100, 2));
    StateHarness harness;
    ScopedEnvironment testHost{"XCTestConfigurationFilePath", ""};
    test_support::AppLogLines log{"app"};
    std::unique_ptr<AppState> state;
};

// A recordings folder on a disk that the call fills after about three seconds.
TEST(AppStateFullDiskTest, AFullDiskStopsTheRecordingAtOnceAndItsDocumentSaysWhatEachTrackKept) {
    test_support::SmallTmpfs disk(1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    RecordedCall call(disk.path());
    auto& state = *call.state;
    auto& harness = call.harness;
    auto& log = call.log;

    ASSERT_TRUE(call.startsRecording()) << state.phase().message();
    const fs::path folder = *state.folder();
    EXPECT_TRUE(fs::exists(folder / storage::SpaceReserve::fileName));
    // Nobody presses Stop: the failure itself ends the call.
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::error; }, std::chrono::seconds(20)))
        << static_cast<int>(state.phase().kind());
    const std::string message = state.phase().message();
    EXPECT_EQ(message.rfind(std::string(AppState::writeFailedText) + "No space left on device (writing ", 0), 0u)
        << message;
    EXPECT_NE(message.find(" in " + folder.string() + "."), std::string::npos) << message;
    EXPECT_TRUE(message.ends_with(AppState::keptText)) << message;
    EXPECT_EQ(log.countStartingWith("error: recording stopped: the "), 1u) << test_support::joined(log.lines());
    EXPECT_EQ(harness.activity.lock(), nullptr) << "the activity ended with the call";
    EXPECT_FALSE(fs::exists(folder / storage::SpaceReserve::fileName));

    ASSERT_TRUE(processEventsUntil([&] { return state.library().processing().empty(); }, std::chrono::seconds(20)));
    const auto meta = RecordingStore::readMeta(folder);
    EXPECT_NE(meta.status, storage::RecordingMeta::Status::recording) << "the document is no longer a running call";
    EXPECT_TRUE(meta.systemWriteError || meta.micWriteError);
    if (meta.micWriteError) {
        EXPECT_EQ(*meta.micWriteError, "No space left on device (writing mic.caf)");
    }
    for (const auto* track : {&meta.system, &meta.mic}) {
        ASSERT_TRUE(track->segmentInfo);
        ASSERT_EQ(track->segmentInfo->size(), 1u);
        EXPECT_GT(track->segmentInfo->front().durationSec, 1.0) << "what was written is listed";
        EXPECT_TRUE(fs::exists(folder / track->segmentInfo->front().file));
    }
    EXPECT_GT(*meta.durationSec, 1.0);
}

// The recording's folder deleted while the call runs (its files go on taking audio that nothing
// can read back): the call stops at the next checkpoint, or at Stop if that comes first, and says
// the audio went with the folder, never that it was saved; nothing makes the folder again.
TEST(AppStateDeletedFolderTest, AFolderDeletedWhileRecordingStopsTheCallAndSaysTheAudioWentWithIt) {
    for (const bool pressStop : {false, true}) {
        platform::TemporaryFolder data;
        RecordedCall call(data.path() / "Recordings");
        auto& state = *call.state;
        auto& harness = call.harness;
        auto& log = call.log;

        ASSERT_TRUE(call.startsRecording()) << state.phase().message();
        const fs::path folder = *state.folder();
        ASSERT_TRUE(processEventsUntil([&] {
            return fs::exists(folder / "system.caf") && fs::file_size(folder / "system.caf") > 4096;
        })) << "audio reaches the folder";
        fs::remove_all(data.path() / "Recordings");
        if (pressStop) {
            state.toggle();
        } else {
            harness.clock->advance(AppState::checkpointInterval);
        }
        ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::error; }, std::chrono::seconds(20)))
            << pressStop << ": " << static_cast<int>(state.phase().kind());

        EXPECT_EQ(state.phase().message(), std::string(AppState::folderDeletedText) + folder.string() +
                                               std::string(AppState::folderDeletedEndText))
            << pressStop;
        EXPECT_EQ(harness.activity.lock(), nullptr) << pressStop;
        EXPECT_FALSE(fs::exists(folder)) << pressStop;
        if (!pressStop) {
            EXPECT_EQ(log.countStartingWith("error: recording stopped: its folder "), 1u)
                << test_support::joined(log.lines());
        }
    }
}

// The recordings folder moved while the call runs, a link left in its place. Across disks a move
// copies the folder and deletes the original, whose open files go on taking audio that nothing can
// read back: the call stops at the next checkpoint, or at Stop, and says the folder no longer holds
// what follows; the copy keeps its document. On the same disk the folder itself moves, its files
// with it, and the call goes on.
TEST(AppStateDeletedFolderTest, ARecordingsFolderMovedWhileRecordingStopsTheCallUnlessItsFilesMovedToo) {
    struct Case {
        const char* name;
        bool copied;  // else renamed on the same disk
        bool pressStop;
    };
    const Case cases[] = {
        {"copied, checkpoint", true, false},
        {"copied, Stop", true, true},
        {"renamed", false, true},
    };
    for (const auto& c : cases) {
        platform::TemporaryFolder data;
        const fs::path recordings = data.path() / "Recordings";
        const fs::path moved = data.path() / "Moved";
        RecordedCall call(recordings);
        auto& state = *call.state;
        ASSERT_TRUE(call.startsRecording()) << c.name << ": " << state.phase().message();
        const fs::path folder = *state.folder();
        ASSERT_TRUE(processEventsUntil([&] {
            return fs::exists(folder / "system.caf") && fs::file_size(folder / "system.caf") > 4096;
        })) << c.name;
        if (c.copied) {
            fs::copy(recordings, moved, fs::copy_options::recursive);
            fs::remove_all(recordings);
        } else {
            fs::rename(recordings, moved);
        }
        fs::create_directory_symlink(moved, recordings);

        if (!c.pressStop) call.harness.clock->advance(AppState::checkpointInterval);
        if (c.copied && !c.pressStop) {
            EXPECT_TRUE(processEventsUntil([&] { return state.phase().kind() != Kind::recording; },
                                           std::chrono::seconds(20)))
                << c.name << ": the call ran on past the checkpoint";
        }
        if (state.phase().kind() == Kind::recording) state.toggle();
        ASSERT_TRUE(processEventsUntil([&] {
            return state.phase().kind() != Kind::recording && state.phase().kind() != Kind::stopping &&
                   state.library().processing().empty();
        }, std::chrono::seconds(20))) << c.name;

        const auto meta = RecordingStore::readMeta(folder);
        EXPECT_NE(meta.status, storage::RecordingMeta::Status::recording) << c.name;
        EXPECT_EQ(call.harness.activity.lock(), nullptr) << c.name;
        if (c.copied) {
            EXPECT_EQ(state.phase().kind(), Kind::error) << c.name;
            EXPECT_EQ(state.phase().message(), std::string(AppState::folderDeletedText) + folder.string() +
                                                   std::string(AppState::folderReplacedEndText))
                << c.name;
            EXPECT_EQ(call.log.countStartingWith("error: recording stopped: its folder "), 1u)
                << c.name << ": " << test_support::joined(call.log.lines());
        } else {
            EXPECT_EQ(state.phase().kind(), Kind::idle) << c.name << ": " << state.phase().message();
            EXPECT_EQ(meta.status, storage::RecordingMeta::Status::done) << c.name;
            EXPECT_TRUE(fs::exists(folder / "mix.m4a")) << c.name;
        }
    }
}

// The sound server killed and started again on its socket while the call runs: the call goes on
// in new files for both tracks, and at Stop every file is listed and the mix made of them all.
TEST(AppStateSoundServerTest, ARestartedSoundServerKeepsTheCallGoingInNewFiles) {
    platform::TemporaryFolder data;
    RecordedCall call(data.path() / "Recordings");
    auto& state = *call.state;
    ASSERT_TRUE(call.startsRecording()) << state.phase().message();
    const fs::path folder = *state.folder();
    const auto holds = [&](const char* file) { return fs::exists(folder / file) && fs::file_size(folder / file) > 100000; };
    ASSERT_TRUE(processEventsUntil([&] { return holds("system.caf") && holds("mic.caf"); })) << "audio reaches the folder";

    call.pulse.restart();
    call.other = call.pulse.playTone("qv_out", ToneOptions(440, 60));
    call.voice = call.pulse.playIntoSource("qv_mic", ToneOptions(300, 60, 44100, 2));
    ASSERT_TRUE(processEventsUntil([&] { return holds("system-002.caf") && holds("mic-002.caf"); },
                                   std::chrono::seconds(20)));
    EXPECT_EQ(state.phase().kind(), Kind::recording);
    const auto linesWith = [&](const std::string& text) {
        const auto lines = call.log.lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with("error: recording: ") && line.find(text) != std::string::npos;
        });
    };
    // The seconds the server was gone are told at the next checkpoint, while the call runs.
    call.harness.clock->advance(AppState::checkpointInterval);
    ASSERT_TRUE(processEventsUntil([&] { return state.missingAudioWarning().has_value(); }))
        << test_support::joined(call.log.lines());
    const std::string told = *state.missingAudioWarning();
    EXPECT_TRUE(told.find(" of the other side's audio and ") != std::string::npos && told.ends_with(" of your microphone"))
        << told;
    for (const auto& [first, second] : {std::pair{"system.caf", "system-002.caf"}, std::pair{"mic.caf", "mic-002.caf"}}) {
        EXPECT_EQ(linesWith(std::string(" missing between ") + first + " and " + second + ":"), 1)
            << test_support::joined(call.log.lines());
    }
    state.toggle();
    ASSERT_TRUE(processEventsUntil([&] {
        return state.phase().kind() == Kind::idle && state.library().processing().empty();
    }, std::chrono::seconds(20))) << state.phase().message();

    const auto meta = RecordingStore::readMeta(folder);
    EXPECT_EQ(meta.status, storage::RecordingMeta::Status::done);
    for (const auto& [track, first, second] : {std::tuple{&meta.system, "system.caf", "system-002.caf"},
                                               std::tuple{&meta.mic, "mic.caf", "mic-002.caf"}}) {
        ASSERT_TRUE(track->segmentInfo);
        ASSERT_EQ(track->segmentInfo->size(), 2u) << first;
        EXPECT_EQ(track->segmentInfo->at(0).file, first);
        EXPECT_EQ(track->segmentInfo->at(1).file, second);
        EXPECT_GT(track->segmentInfo->at(1).startSec, track->segmentInfo->at(0).startSec);
        EXPECT_GE(AppState::missingSeconds(*track), 0.5) << first << ": the document keeps where the gap is";
    }
    EXPECT_EQ(state.missingAudioWarning(), told) << "still told after Stop";
    for (const auto* first : {"system.caf", "mic.caf"}) {
        EXPECT_EQ(linesWith(std::string(" missing between ") + first), 1) << "logged once";
    }
    EXPECT_TRUE(fs::exists(folder / "mix.m4a"));
    EXPECT_EQ(state.lostAudioWarning(), std::nullopt) << "no frame the server delivered went unwritten";
}

}  // namespace
}  // namespace quorvane::app
