#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/app/tests/app_state_test_support.hpp"
#include "app/permissions/permissions_manager.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/paths/small_tmpfs.hpp"
#include "test_support/pulse/no_sound_server.hpp"
#include "test_support/pulse/pulse_daemon.hpp"
#include "test_support/pulse/silent_sound_server.hpp"

namespace quorvane::app {
namespace {

using Kind = AppState::Phase::Kind;
using test_support::qt::processEventsUntil;
using state_testing::ScopedEnvironment;
using state_testing::StateHarness;

// One way for a start to fail before anything records; what the state must say.
struct FailedStartCase {
    const char* name;
    // Prepares the harness; returns what must live while the start runs (none:
    // the case cannot be made here).
    std::function<std::shared_ptr<void>(StateHarness&)> arrange;
    // The microphone is asked of the real sound server, not of the harness.
    bool asksTheSoundServer;
    // The message's text after "Couldn't start recording: " begins with this.
    std::string reason;
    // The program's own capture of both tracks, instead of the harness's script.
    bool sessionCapture = false;
};

// A recordings folder's disk and a sound server to record from.
struct FullDisk {
    explicit FullDisk(std::size_t size) : disk(size) {}
    test_support::SmallTmpfs disk;
    std::optional<test_support::pulse::PulseDaemon> pulse;
};

// Points the recordings folder at a disk of `size` bytes filled up to `left` bytes.
std::shared_ptr<void> recordOnto(StateHarness& harness, std::size_t size, std::uintmax_t left) {
    auto full = std::make_shared<FullDisk>(size);
    if (!full->disk.mounted()) return nullptr;
    full->pulse.emplace(test_support::pulse::DaemonOptions{
        {{"qv_out", 48000, 2}}, {{"qv_mic", 44100, 2, test_support::pulse::SourceSpec::Kind::fed}}});
    const auto filler = full->disk.path() / "filler";
    {
        std::ofstream out(filler, std::ios::binary);
        const std::string block(4096, 'x');
        while (out.write(block.data(), block.size())) {
        }
    }
    if (left > 0) std::filesystem::resize_file(filler, std::filesystem::file_size(filler) - left);
    harness.preferences->set(storage::RecordingStore::recordingsFolderKey, full->disk.path().string());
    return full;
}

class AppStateFailedStart : public testing::TestWithParam<FailedStartCase> {};

TEST_P(AppStateFailedStart, SaysWhyInThePhaseAndLogsIt) {
    StateHarness harness;
    ScopedEnvironment testHost{"XCTestConfigurationFilePath", ""};
    const auto kept = GetParam().arrange(harness);
    if (!kept) GTEST_SKIP() << "no read-only tmpfs can be mounted here (root is needed)";
    auto environment = harness.environment();
    if (GetParam().sessionCapture) environment.makeCapture = &AppState::Environment::sessionCapture;
    if (GetParam().asksTheSoundServer) {
        environment.requestMic = [] { return permissions::PermissionsManager::requireMic(std::chrono::milliseconds(200)); };
    }
    test_support::AppLogLines log{"app"};
    AppState state(environment);
    state.toggle();
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::error; }));
    const std::string message = state.phase().message();
    const std::string prefix = std::string(AppState::couldNotStartText) + GetParam().reason;
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_EQ(log.countStartingWith("error: couldn't start recording: " + message.substr(AppState::couldNotStartText.size())), 1u)
        << test_support::joined(log.lines());
    EXPECT_TRUE(harness.recordingFolders().empty());
    EXPECT_EQ(harness.script->starts, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppStateFailedStart,
    testing::Values(
        FailedStartCase{"stalled",
                        [](StateHarness&) -> std::shared_ptr<void> {
                            return std::make_shared<test_support::pulse::SilentSoundServer>();
                        },
                        true, "The PulseAudio sound server didn't answer within 0.2 seconds."},
        FailedStartCase{"absent",
                        [](StateHarness&) -> std::shared_ptr<void> {
                            return std::make_shared<test_support::pulse::NoSoundServer>();
                        },
                        true, "The PulseAudio sound server couldn't be reached"},
        FailedStartCase{"read-only",
                        [](StateHarness& harness) -> std::shared_ptr<void> {
                            auto disk = std::make_shared<test_support::SmallTmpfs>(64 * 1024);
                            if (!disk->makeReadOnly()) return nullptr;
                            harness.preferences->set(storage::RecordingStore::recordingsFolderKey,
                                                     disk->path().string());
                            return disk;
                        },
                        false, "couldn't create folder "},
        FailedStartCase{"full",
                        [](StateHarness& harness) { return recordOnto(harness, 256 * 1024, 0); },
                        false, "No space left on device (writing system.caf) in ", true},
        // Room for both tracks' first files, not for the reserve a recording keeps.
        FailedStartCase{"nearly-full",
                        [](StateHarness& harness) { return recordOnto(harness, 1024 * 1024, 128 * 1024); },
                        false, "No space left on device (a recording needs 256 KB free) in ", true}),
    [](const testing::TestParamInfo<FailedStartCase>& info) {
        std::string name = info.param.name;
        std::erase(name, '-');
        return name;
    });

}  // namespace
}  // namespace quorvane::app
