// The state's one preferences store reaches the services it builds: what the
// environment hands in is what the queue and the library read and write, never
// the process's standard store.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/app/tests/app_state_test_support.hpp"
#include "app/postprocess/tests/audio_fixtures.hpp"
#include "app/storage/recording_store.hpp"
#include "app/transcription/whisper_language.hpp"
#include "platform/base/file_io.hpp"

namespace quorvane::app {
namespace {

namespace fs = std::filesystem;
using state_testing::StateHarness;
using storage::RecordingMeta;
using storage::RecordingStore;

// A finished call of `ageHours`, with its raw segments and complete compressed files.
fs::path addFinishedCall(const StateHarness& harness, const std::string& name, int ageHours) {
    const fs::path folder = harness.recordings() / name;
    platform::createPrivateDirectories(folder);
    RecordingMeta meta;
    meta.id = platform::Uuid::random();
    meta.title = "Call";
    meta.startedAt = platform::wholeSeconds(platform::Date::clock::now() - std::chrono::hours(ageHours));
    meta.status = RecordingMeta::Status::done;
    meta.system = {48000, 1, {"system.caf"}, std::nullopt};
    meta.mic = {48000, 1, {"mic.caf"}, std::nullopt};
    meta.write(folder);
    for (const char* raw : {"system.caf", "mic.caf"}) std::ofstream(folder / raw) << "raw";
    const auto audio = postprocess::fixtures::sine(440, 48000, 4800);
    for (const char* file : {"system.m4a", "mic.m4a", "mix.m4a"}) {
        postprocess::fixtures::writeM4a(folder / file, audio, 48000, 1);
    }
    return folder;
}

TEST(AppStatePreferences, TheQueueTakesTheWhisperLanguageFromTheInjectedStore) {
    StateHarness harness;
    harness.preferences->set(transcription::WhisperLanguage::enabledKey, "en,de");
    harness.preferences->set(transcription::WhisperLanguage::languageKey, "de");
    addFinishedCall(harness, "call", 1);
    AppState state(harness.environment());
    // Present is enough for the queue to take a Whisper job.
    const fs::path model = state.models().modelFolder();
    for (const char* name : {"AudioEncoder.mlmodelc", "TextDecoder.mlmodelc", "MelSpectrogram.mlmodelc"}) {
        fs::create_directories(model / name);
    }
    std::ofstream(model / "config.json") << "{}";

    auto& queue = state.transcription();
    queue.enqueue(state.library().entries().at(0), transcription::EngineKind::whisper);
    ASSERT_EQ(queue.jobs().size(), 1u);
    EXPECT_EQ(queue.jobs()[0].language, "de");
    queue.cancel(queue.jobs()[0]);
}

TEST(AppStatePreferences, TheLibraryKeepsRawTracksForTheInjectedRetentionAndStoresItsFolderThere) {
    StateHarness harness;
    harness.preferences->set(library::Library::retentionDaysKey, 0);
    const fs::path call = addFinishedCall(harness, "call", 1);
    AppState state(harness.environment());

    state.library().deleteExpiredRawFiles(platform::Date::clock::now());
    EXPECT_TRUE(RecordingStore::segmentFiles("system", call).empty());
    EXPECT_TRUE(RecordingStore::segmentFiles("mic", call).empty());
    EXPECT_TRUE(fs::exists(call / "mix.m4a"));

    const fs::path elsewhere = harness.folder.path() / "Calls";
    state.library().setRecordingsFolder(elsewhere);
    EXPECT_EQ(harness.preferences->string(RecordingStore::recordingsFolderKey), elsewhere.string());
    EXPECT_EQ(state.library().store().recordingsURL(), elsewhere);
}

}  // namespace
}  // namespace quorvane::app
