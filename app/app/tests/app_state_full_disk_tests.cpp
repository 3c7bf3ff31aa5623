#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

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

    state.toggle();
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::recording; }))
        << state.phase().message();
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

        state.toggle();
        ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::recording; }))
            << state.phase().message();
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

}  // namespace
}  // namespace quorvane::app
