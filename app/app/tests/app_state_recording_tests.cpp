#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "app/app/tests/app_state_test_support.hpp"
#include "app/library/missing_audio.hpp"
#include "app/storage/recording_store.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"

namespace quorvane::app {
namespace {

namespace fs = std::filesystem;
using Kind = AppState::Phase::Kind;
using storage::RecordingMeta;
using storage::RecordingStore;
using test_support::qt::processEventsUntil;
using state_testing::ScopedEnvironment;
using state_testing::StateHarness;

// The recording flow under a test host: no hotkey, database or updater start.
class AppStateRecordingTest : public ::testing::Test {
protected:
    AppStateRecordingTest() { state.emplace(harness.environment()); }

    // Toggles from idle or error, then runs the event loop until the start has ended.
    void toggle() {
        int changes = 0;
        const auto counter = QObject::connect(&*state, &AppState::phaseChanged, [&] { ++changes; });
        state->toggle();
        // starting, then recording or error
        const bool settled = processEventsUntil([&] { return changes == 2; });
        QObject::disconnect(counter);
        ASSERT_TRUE(settled);
    }
    void startRecording() {
        toggle();
        ASSERT_EQ(state->phase().kind(), Kind::recording) << state->phase().message();
    }
    void stopRecording() {
        state->toggle();
        ASSERT_TRUE(processEventsUntil([&] {
            const auto kind = state->phase().kind();
            return kind == Kind::idle || kind == Kind::error;
        }));
    }
    // Moves the clock and waits until that many snapshots were taken and the
    // last one handled (the loop then waits for the clock again).
    void advanceToSnapshot(std::chrono::milliseconds by, int snapshots) {
        harness.clock->advance(by);
        ASSERT_TRUE(processEventsUntil(
            [&] { return harness.script->snapshots == snapshots && harness.clock->hasScheduledWork(); }));
    }
    RecordingMeta onDisk() const { return RecordingStore::readMeta(harness.recordingFolders().at(0)); }

    StateHarness harness;
    ScopedEnvironment testHost{"XCTestConfigurationFilePath", ""};
    std::optional<AppState> state;
};

TEST_F(AppStateRecordingTest, ARefusedMicrophoneEndsInItsErrorWithNothingMade) {
    harness.micGranted = false;
    toggle();
    EXPECT_EQ(state->phase(), AppState::Phase::error("Microphone access is off. Open Set Up… to turn it on."));
    EXPECT_TRUE(harness.recordingFolders().empty());
    EXPECT_TRUE(harness.reasons.empty());
    EXPECT_EQ(harness.script->starts, 0);
}

TEST_F(AppStateRecordingTest, AFailedStartStopsTheCaptureRemovesTheFolderAndEndsTheActivity) {
    // A folder where the document should go: meta.json cannot be written.
    harness.script->onStart = [](const fs::path& folder) { fs::create_directory(folder / "meta.json"); };
    toggle();
    EXPECT_EQ(state->phase().kind(), Kind::error);
    EXPECT_TRUE(state->phase().message().starts_with("Couldn't start recording: ")) << state->phase().message();
    EXPECT_GT(state->phase().message().size(), std::string("Couldn't start recording: ").size());
    EXPECT_EQ(harness.script->stops, 1);
    EXPECT_TRUE(harness.recordingFolders().empty());
    EXPECT_EQ(harness.reasons, std::vector<std::string>{"Recording a call"});
    EXPECT_TRUE(harness.activity.expired());
    EXPECT_FALSE(state->meta());

    // From the error, a new start works.
    harness.script->onStart = nullptr;
    startRecording();
}

TEST_F(AppStateRecordingTest, AFolderThatCannotBeMadeIsAFailedStartWithoutActivity) {
    // The recordings root is a file.
    fs::create_directories(harness.recordings().parent_path());
    std::ofstream(harness.recordings()) << "not a folder";
    toggle();
    EXPECT_TRUE(state->phase().message().starts_with("Couldn't start recording: ")) << state->phase().message();
    EXPECT_EQ(harness.script->starts, 0);
    EXPECT_TRUE(harness.activity.expired());
}

TEST_F(AppStateRecordingTest, TheDocumentIsCheckpointedEveryFiveSecondsWhileRecording) {
    startRecording();
    const auto first = onDisk();
    EXPECT_EQ(first.status, RecordingMeta::Status::recording);
    EXPECT_FALSE(first.durationSec);
    EXPECT_EQ(first.system.segments, std::vector<std::string>{"system.caf"});
    EXPECT_EQ(first.outputDeviceUID, "qv_out");
    EXPECT_EQ(AppState::Phase::recording(first.startedAt), state->phase());
    EXPECT_FALSE(harness.activity.expired());
    EXPECT_EQ(state->library().entries().size(), 1u);  // listed at once

    harness.script->snapshot.system = {48000, 1, {"system.caf", "system-002.caf"}, std::nullopt};
    harness.script->snapshot.micOffsetSeconds = 0.25;
    harness.clock->advance(std::chrono::milliseconds(4400));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(harness.script->snapshots, 0);
    advanceToSnapshot(std::chrono::milliseconds(1100), 1);
    auto checkpoint = onDisk();
    EXPECT_EQ(checkpoint.system.segments, (std::vector<std::string>{"system.caf", "system-002.caf"}));
    EXPECT_EQ(checkpoint.micOffsetSeconds, 0.25);
    EXPECT_EQ(checkpoint.status, RecordingMeta::Status::recording);
    EXPECT_FALSE(checkpoint.durationSec);
    EXPECT_EQ(checkpoint.id, first.id);

    advanceToSnapshot(std::chrono::seconds(5), 2);
    harness.script->finished.durationSec = 12;
    harness.script->finished.system = checkpoint.system;
    stopRecording();
    // The stop cancelled the loop: the clock brings no further snapshot.
    harness.clock->advance(std::chrono::seconds(30));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(harness.script->snapshots, 2);
}

TEST_F(AppStateRecordingTest, ASilentOtherSideRaisesTheWarningWithOneNotificationUntilDismissed) {
    startRecording();
    harness.script->snapshot.systemSilentRebuilds = 2;
    harness.script->snapshot.systemPeak = 0;
    advanceToSnapshot(std::chrono::seconds(5), 1);
    EXPECT_FALSE(state->noSystemAudioWarning());

    harness.script->snapshot.systemSilentRebuilds = 3;
    harness.script->snapshot.systemPeak = 0.01f;
    advanceToSnapshot(std::chrono::seconds(5), 2);
    EXPECT_FALSE(state->noSystemAudioWarning());

    harness.script->snapshot.systemPeak = 0;
    advanceToSnapshot(std::chrono::seconds(5), 3);
    EXPECT_TRUE(state->noSystemAudioWarning());
    ASSERT_TRUE(processEventsUntil([&] { return harness.notifications.notifications().size() == 1; }));
    advanceToSnapshot(std::chrono::seconds(5), 4);
    EXPECT_TRUE(state->noSystemAudioWarning());

    // Dismissed by the user: the next checkpoint that still hears nothing warns again.
    state->setNoSystemAudioWarning(false);
    advanceToSnapshot(std::chrono::seconds(5), 5);
    EXPECT_TRUE(state->noSystemAudioWarning());
    ASSERT_TRUE(processEventsUntil([&] { return harness.notifications.notifications().size() == 2; }));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(harness.notifications.notifications().size(), 2u);
}

TEST_F(AppStateRecordingTest, StopSetsTheWarningsOfTheFinishedRecordingAndHandsItToTheLibrary) {
    struct Case {
        double duration;
        float peak;
        double systemLost;
        double micLost;
        bool warning;
        std::optional<std::string> lost;
    };
    const Case cases[] = {
        {29.9, 0, 0, 0, false, std::nullopt},
        {30.0, 0, 4.9, 4.9, true, std::nullopt},
        {30.0, 0.2f, 12.4, 0, false, "12 seconds of the other side's audio"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        startRecording();
        state->setNoSystemAudioWarning(true);  // what checkpoints set is replaced
        const auto folder = *state->folder();
        harness.script->finished.durationSec = c.duration;
        harness.script->finished.systemPeak = c.peak;
        harness.script->finished.systemLostSec = c.systemLost;
        harness.script->finished.micLostSec = c.micLost;
        harness.script->finished.mic = {44100, 2, {"mic.caf", "mic-002.caf"}, std::nullopt};

        // When the phase turns idle the library already lists the recording.
        std::optional<bool> listedWhenIdle;
        std::optional<RecordingMeta> documentWhenIdle;
        const auto watch = QObject::connect(&*state, &AppState::phaseChanged, [&] {
            if (state->phase().kind() != Kind::idle) return;
            const auto id = RecordingStore::readMeta(folder).id;
            listedWhenIdle = state->library().processing().contains(id);
            documentWhenIdle = RecordingStore::readMeta(folder);
        });
        stopRecording();
        QObject::disconnect(watch);
        EXPECT_EQ(state->phase(), AppState::Phase::idle());
        EXPECT_EQ(listedWhenIdle, true);
        ASSERT_TRUE(documentWhenIdle);
        EXPECT_EQ(documentWhenIdle->status, RecordingMeta::Status::processing);
        EXPECT_EQ(documentWhenIdle->durationSec, c.duration);
        EXPECT_EQ(documentWhenIdle->mic.segments, (std::vector<std::string>{"mic.caf", "mic-002.caf"}));
        EXPECT_EQ(state->noSystemAudioWarning(), c.warning);
        EXPECT_EQ(state->lostAudioWarning(), c.lost);
        EXPECT_TRUE(harness.activity.expired());
        EXPECT_FALSE(state->meta());
        ASSERT_TRUE(processEventsUntil([&] { return state->library().processing().empty(); }));
    }
}

TEST_F(AppStateRecordingTest, AFinalDocumentThatCannotBeWrittenIsReportedAndNotProcessed) {
    startRecording();
    harness.script->onStop = [](const fs::path& folder) {
        fs::remove(folder / "meta.json");
        fs::create_directory(folder / "meta.json");
    };
    stopRecording();
    EXPECT_EQ(state->phase().kind(), Kind::error);
    EXPECT_TRUE(state->phase().message().starts_with("Recording saved, but meta.json couldn't be written: "))
        << state->phase().message();
    EXPECT_TRUE(state->library().processing().empty());
    EXPECT_TRUE(harness.activity.expired());
    EXPECT_FALSE(state->meta());
    EXPECT_FALSE(state->folder());
}

// The message the window and the tray show names every track the disk refused, as
// the document does, whether what was written is kept or there was nothing to keep.
TEST_F(AppStateRecordingTest, AStopAtAFullDiskNamesTheFailureOfEachTrack) {
    using capture::WriteFailure;
    const WriteFailure system{"system", "system-002.caf", -ENOSPC};
    const WriteFailure mic{"mic", "mic.caf", -EDQUOT};
    struct Case {
        std::optional<WriteFailure> system, mic;
        bool written;  // else no segment has a buffer: the recording is removed
        std::vector<std::string> named, unnamed;
        bool documentFits = true;  // else the disk has no room left for meta.json either
    };
    const Case cases[] = {
        {system, mic, true, {"(writing system-002.caf)", "(writing mic.caf)", "Disk quota exceeded"}, {}},
        {std::nullopt, mic, true, {"Disk quota exceeded (writing mic.caf)"}, {"system-002.caf"}},
        {system, mic, false, {"(writing system-002.caf)", "(writing mic.caf)"}, {}},
        {system, mic, true,
         {"(writing system-002.caf)", "(writing mic.caf)", AppState::keptText.data(), "meta.json couldn't be written"},
         {"Recording saved"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named.front());
        harness.script->finished = {};
        const auto segments = std::vector<RecordingMeta::Segment>(c.written ? 1 : 0, RecordingMeta::Segment{"part.caf", 0, 4});
        harness.script->finished.system = {48000, 1, {"system.caf"}, segments};
        harness.script->finished.mic = {44100, 2, {"mic.caf"}, segments};
        harness.script->finished.durationSec = c.written ? 4 : 0;
        harness.script->finished.systemWriteFailure = c.system;
        harness.script->finished.micWriteFailure = c.mic;
        harness.script->onStop = [&c](const fs::path& folder) {
            if (c.documentFits) return;
            fs::remove(folder / "meta.json");
            fs::create_directory(folder / "meta.json");
        };
        startRecording();
        const auto folder = *state->folder();
        stopRecording();
        ASSERT_EQ(state->phase().kind(), Kind::error);
        const std::string message = state->phase().message();
        EXPECT_TRUE(message.starts_with(AppState::writeFailedText)) << message;
        for (const auto& part : c.named) EXPECT_NE(message.find(part), std::string::npos) << message;
        for (const auto& part : c.unnamed) EXPECT_EQ(message.find(part), std::string::npos) << message;
        EXPECT_EQ(message.ends_with(AppState::keptText), c.written && c.documentFits) << message;
        if (c.written && c.documentFits) {
            const auto meta = RecordingStore::readMeta(folder);
            EXPECT_EQ(meta.micWriteError, mic.description());
            ASSERT_TRUE(processEventsUntil([&] { return state->library().processing().empty(); }));
        }
    }
}

TEST_F(AppStateRecordingTest, ARenameOfTheRunningRecordingSurvivesCheckpointsAndTheStop) {
    startRecording();
    state->library().reload();
    ASSERT_EQ(state->library().entries().size(), 1u);
    state->library().rename(state->library().entries()[0], "Board call");
    EXPECT_EQ(state->meta()->title, "Board call");
    advanceToSnapshot(std::chrono::seconds(5), 1);
    EXPECT_EQ(onDisk().title, "Board call");
    stopRecording();
    EXPECT_EQ(onDisk().title, "Board call");
}

TEST_F(AppStateRecordingTest, ToggleDoesNothingWhileStartingOrStopping) {
    // Two toggles in one turn start one recording.
    state->toggle();
    state->toggle();
    ASSERT_TRUE(processEventsUntil([&] { return state->phase().kind() == Kind::recording; }));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(harness.script->starts, 1);
    EXPECT_EQ(harness.recordingFolders().size(), 1u);
    state->toggle();
    state->toggle();
    ASSERT_TRUE(processEventsUntil([&] { return state->phase().kind() == Kind::idle; }));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(harness.script->stops, 1);
}

TEST_F(AppStateRecordingTest, APostponedRelaunchRunsRightAfterTheRecordingItsExportAndTheJobsEnd) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    state->library().setExporter([&](const RecordingMeta&, const fs::path&) {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
        return postprocess::AudioExporter::Summary{12, 0};
    });
    UpdateItem item;
    item.version = "300";
    item.displayVersion = "1.5";
    int relaunches = 0;
    EXPECT_FALSE(state->isBusy());

    startRecording();
    EXPECT_TRUE(state->isBusy());
    EXPECT_TRUE(state->updater().shouldPostponeRelaunch(item, [&] { ++relaunches; }));
    harness.script->finished.durationSec = 12;
    stopRecording();
    EXPECT_EQ(state->phase(), AppState::Phase::idle());
    EXPECT_TRUE(state->isBusy());  // exporting
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(relaunches, 0);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(processEventsUntil([&] { return relaunches == 1; }));
    EXPECT_FALSE(state->isBusy());

    // A listed transcription job is work too.
    const auto folder = harness.recordingFolders().at(0);
    std::ofstream(folder / "system.m4a") << "x";
    std::ofstream(folder / "mic.m4a") << "x";
    state->library().reload();
    ASSERT_EQ(state->library().entries().at(0).meta.status, RecordingMeta::Status::done);
    state->transcription().enqueue(state->library().entries().at(0), transcription::EngineKind::apple);
    ASSERT_EQ(state->transcription().jobs().size(), 1u);
    EXPECT_TRUE(state->isBusy());
    EXPECT_TRUE(state->updater().shouldPostponeRelaunch(item, [&] { ++relaunches; }));
    ASSERT_TRUE(processEventsUntil([&] { return relaunches == 2; }));
    EXPECT_TRUE(state->transcription().jobs().empty());
}

TEST(AppStateLostAudio, NamesEachTrackThatLostFiveSecondsOrMore) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale previous = icu::Locale::getDefault();
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    struct Case {
        double system;
        double mic;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {4.9, 4.9, std::nullopt},
        {5.0, 0, "5 seconds of the other side's audio"},
        {0, 60, "1 minute of your microphone"},
        {65, 7, "1 minute, 5 seconds of the other side's audio and 7 seconds of your microphone"},
        {12.4, 0, "12 seconds of the other side's audio"},
        {0, 59.5, "1 minute of your microphone"},
        {125, 0, "2 minutes, 5 seconds of the other side's audio"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppState::lostAudio(c.system, c.mic), c.text) << c.system << ", " << c.mic;
    }
    icu::Locale::setDefault(previous, status);
}

// A track's files with the seconds between them: gaps of half a second or more are what it misses.
TEST(AppStateMissingAudio, NamesTheSecondsBetweenEachTracksFiles) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale previous = icu::Locale::getDefault();
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    using Placement = std::vector<std::pair<double, double>>;  // start, length
    const auto track = [](const Placement& placement) {
        RecordingMeta::Track value{48000, 1, {}, std::vector<RecordingMeta::Segment>{}};
        for (size_t i = 0; i < placement.size(); ++i) {
            const std::string file = "system-00" + std::to_string(i + 1) + ".caf";
            value.segments.push_back(file);
            value.segmentInfo->push_back({file, placement[i].first, placement[i].second, 48000, 1});
        }
        return value;
    };
    struct Case {
        std::string name;
        Placement system;
        Placement mic;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"one file each", {{1.8, 30}}, {{1.9, 30}}, std::nullopt},
        {"a restart's own latency", {{0, 10}, {10.4, 5}}, {{0, 10}, {10.1, 5}}, std::nullopt},
        {"a server gone for two seconds", {{1.8, 1}, {5.1, 4}}, {{1.9, 1}, {4.7, 4}},
         "2 seconds of the other side's audio and 2 seconds of your microphone"},
        {"half a second", {{0, 10}, {10.5, 5}}, {{0, 15}}, "1 second of the other side's audio"},
        {"two gaps add up", {{0, 10}, {13, 5}, {80, 1}}, {{0, 80}}, "1 minute, 5 seconds of the other side's audio"},
        {"overlapping files", {{0, 10}, {9, 5}}, {{0, 10}, {12, 3}}, "2 seconds of your microphone"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppState::missingAudio(AppState::missingSeconds(track(c.system)), AppState::missingSeconds(track(c.mic))),
                  c.text)
            << c.name;
    }
    EXPECT_EQ(AppState::missingSeconds({48000, 1, {"system.caf"}, std::nullopt}), 0) << "placement not known";
    icu::Locale::setDefault(previous, status);
}

// A track of files named as the capture names them ("mic.caf", "mic-002.caf"), each placed at
// its start and length in seconds.
RecordingMeta::Track placedTrack(const std::string& name, const std::vector<std::pair<double, double>>& placement) {
    RecordingMeta::Track value{48000, 1, {}, std::vector<RecordingMeta::Segment>{}};
    for (size_t i = 0; i < placement.size(); ++i) {
        const std::string file = name + (i == 0 ? std::string(".caf") : "-00" + std::to_string(i + 1) + ".caf");
        value.segments.push_back(file);
        value.segmentInfo->push_back({file, placement[i].first, placement[i].second, 48000, 1});
    }
    return value;
}

// A track whose files end well before the other's stopped receiving and never came back (a
// microphone unplugged for good): its last seconds are missing too, and told as not back.
TEST(AppStateMissingAudio, NamesTheSecondsATrackEndsBeforeTheOther) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale previous = icu::Locale::getDefault();
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    using Placement = std::vector<std::pair<double, double>>;
    const auto track = placedTrack;
    const std::string_view back = AppState::missingAudioEndText;
    const std::string_view notBack = library::missingAtEndText;
    struct Case {
        std::string name;
        Placement system;
        Placement mic;
        std::optional<std::string> text;
        std::string_view end;
    };
    const Case cases[] = {
        {"both to the end", {{1.8, 60}}, {{1.9, 59.95}}, std::nullopt, back},
        {"a stop's own latency", {{0, 60}}, {{0.2, 58.5}}, std::nullopt, back},
        {"the microphone unplugged for good", {{0, 60}}, {{0, 20}}, "40 seconds of your microphone", notBack},
        {"the other side gone for good", {{0, 20}, {21, 9}}, {{0, 45}}, "16 seconds of the other side's audio", notBack},
        {"a gap, then gone for good", {{0, 90}}, {{0, 10}, {20, 40}}, "40 seconds of your microphone", notBack},
        {"unplugged and back", {{0, 60}}, {{0, 10}, {30, 30}}, "20 seconds of your microphone", back},
        {"nothing written on one track", {{0, 30}}, {}, "30 seconds of your microphone", notBack},
    };
    for (const auto& c : cases) {
        const auto system = track("system", c.system);
        const auto mic = track("mic", c.mic);
        EXPECT_EQ(library::missingAudio(library::missingSeconds(system, mic), library::missingSeconds(mic, system)), c.text)
            << c.name;
        EXPECT_EQ(library::missingAudioEnd(system, mic), c.end) << c.name;
        RecordingMeta meta;
        meta.system = system;
        meta.mic = mic;
        EXPECT_EQ(library::missingAudio(meta), c.text) << c.name << ": a past recording's pane";
    }
    const RecordingMeta::Track unplaced{48000, 1, {"mic.caf"}, std::nullopt};
    EXPECT_EQ(library::missingAtEnd(unplaced, track("system", {{0, 60}})), 0) << "placement not known";
    EXPECT_EQ(library::missingAtEnd(track("system", {{0, 60}}), unplaced), 0) << "placement not known";
    icu::Locale::setDefault(previous, status);
}

// A microphone unplugged while the call runs: told at the next checkpoint, not once it comes back,
// logged once however long it stays away; once it is back the gap is told as one that ended.
TEST_F(AppStateRecordingTest, ATrackThatStopsReceivingIsToldWhileItStaysAway) {
    test_support::AppLogLines log{"app"};
    const auto placed = placedTrack;
    startRecording();
    harness.script->snapshot.system = placed("system", {{0, 5}});
    harness.script->snapshot.mic = placed("mic", {{0, 5}});
    advanceToSnapshot(std::chrono::seconds(5), 1);
    EXPECT_EQ(state->missingAudioWarning(), std::nullopt);

    harness.script->snapshot.system = placed("system", {{0, 10}});  // the microphone went at 6 s
    harness.script->snapshot.mic = placed("mic", {{0, 6}});
    advanceToSnapshot(std::chrono::seconds(5), 2);
    EXPECT_EQ(state->missingAudioWarning(), "4 seconds of your microphone");
    EXPECT_EQ(state->missingAudioWarningEnd(), library::missingAtEndText);
    EXPECT_EQ(state->phase().kind(), Kind::recording) << "the call goes on";
    const std::string line = "error: recording: 4000 ms of your microphone missing after mic.caf: "
                             "the capture has received nothing since";
    EXPECT_TRUE(log.contains(line)) << test_support::joined(log.lines());

    harness.script->snapshot.system = placed("system", {{0, 15}});
    advanceToSnapshot(std::chrono::seconds(5), 3);
    EXPECT_EQ(state->missingAudioWarning(), "9 seconds of your microphone") << "the seconds go on";
    EXPECT_EQ(log.countStartingWith("error: recording: "), 1u) << "logged once: " << test_support::joined(log.lines());

    // Back in a new file at 16 s.
    harness.script->snapshot.system = placed("system", {{0, 20}});
    harness.script->snapshot.mic = placed("mic", {{0, 6}, {16, 4}});
    advanceToSnapshot(std::chrono::seconds(5), 4);
    EXPECT_EQ(state->missingAudioWarning(), "10 seconds of your microphone");
    EXPECT_EQ(state->missingAudioWarningEnd(), AppState::missingAudioEndText);
    EXPECT_EQ(log.countStartingWith("error: recording: 10000 ms of your microphone missing between mic.caf and mic-002.caf"),
              1u)
        << test_support::joined(log.lines());

    // Gone again, and still gone at Stop: told after it, as not back.
    harness.script->finished.durationSec = 40;
    harness.script->finished.system = placed("system", {{0, 40}});
    harness.script->finished.mic = placed("mic", {{0, 6}, {16, 9}});
    stopRecording();
    EXPECT_EQ(state->missingAudioWarning(), "25 seconds of your microphone");
    EXPECT_EQ(state->missingAudioWarningEnd(), library::missingAtEndText);
    EXPECT_EQ(log.countStartingWith("error: recording: 15000 ms of your microphone missing after mic-002.caf"), 1u)
        << test_support::joined(log.lines());
}

// A recordings folder another program's copy of the preferences names is taken as Settings
// takes one: at once when no recording runs, else once it has ended, so that a recording is
// never written outside the folder the library lists.
TEST_F(AppStateRecordingTest, AStoredRecordingsFolderIsTakenOnlyBetweenRecordings) {
    int changes = 0;
    QObject::connect(&state->library(), &library::Library::storeChanged, [&] { ++changes; });
    const fs::path elsewhere = harness.folder.path() / "Calls";
    harness.preferences->set(RecordingStore::recordingsFolderKey, elsewhere.string());
    state->adoptStoredRecordingsFolder();
    EXPECT_EQ(state->library().store().recordingsURL(), elsewhere);
    EXPECT_EQ(changes, 1);
    state->adoptStoredRecordingsFolder();
    EXPECT_EQ(changes, 1) << "the folder in use is not taken again";

    startRecording();
    harness.preferences->set(RecordingStore::recordingsFolderKey, harness.recordings().string());
    state->adoptStoredRecordingsFolder();
    EXPECT_EQ(state->library().store().recordingsURL(), elsewhere) << "not while recording";
    stopRecording();
    EXPECT_EQ(state->library().store().recordingsURL(), harness.recordings()) << "once the recording ended";
    EXPECT_EQ(changes, 2);
}

// A track that went on in a new file after a gap is told at the checkpoint, while the call
// runs, logged once, kept after Stop and cleared by the next Start.
TEST_F(AppStateRecordingTest, AGapBetweenATracksFilesIsToldWhileRecordingAndAfter) {
    test_support::AppLogLines log{"app"};
    startRecording();
    harness.script->snapshot.system = {48000, 1, {"system.caf", "system-002.caf"},
                                       std::vector<RecordingMeta::Segment>{{"system.caf", 0.5, 3, 48000, 1},
                                                                           {"system-002.caf", 6, 6, 48000, 1}}};
    advanceToSnapshot(std::chrono::seconds(5), 1);
    EXPECT_EQ(state->missingAudioWarning(), "3 seconds of the other side's audio");
    const std::string line =
        "error: recording: 2500 ms of the other side's audio missing between system.caf and system-002.caf: "
        "the capture received nothing and went on in a new file";
    EXPECT_TRUE(log.contains(line)) << test_support::joined(log.lines());
    advanceToSnapshot(std::chrono::seconds(5), 2);
    EXPECT_EQ(log.countStartingWith("error: recording: "), 1u) << "each gap is logged once";

    harness.script->finished.durationSec = 12;
    harness.script->finished.system = harness.script->snapshot.system;
    harness.script->finished.mic = {44100, 2, {"mic.caf", "mic-002.caf"},
                                    std::vector<RecordingMeta::Segment>{{"mic.caf", 0.5, 2, 44100, 2},
                                                                        {"mic-002.caf", 4, 8, 44100, 2}}};
    stopRecording();
    EXPECT_EQ(state->missingAudioWarning(), "3 seconds of the other side's audio and 2 seconds of your microphone");
    EXPECT_EQ(log.countStartingWith("error: recording: "), 2u) << test_support::joined(log.lines());
    EXPECT_EQ(AppState::missingSeconds(onDisk().mic), 1.5) << "the document keeps where the gap is";

    harness.script->snapshot = {};
    startRecording();
    EXPECT_EQ(state->missingAudioWarning(), std::nullopt);
}

// A stop before either track wrote a single buffer (the second click of a double click) leaves
// no failed empty recording behind; one that ran a while without any sound says so.
TEST_F(AppStateRecordingTest, AStopBeforeAnySoundLeavesNoRecordingBehind) {
    struct Case {
        std::chrono::seconds ran;
        AppState::Phase phase;
    };
    const Case cases[] = {
        {std::chrono::seconds(0), AppState::Phase::idle()},
        {std::chrono::seconds(90), AppState::Phase::error(std::string(AppState::nothingRecordedText))},
    };
    for (const auto& c : cases) {
        harness.script->finished = {};
        harness.script->finished.system = {48000, 1, {"system.caf"}, std::vector<RecordingMeta::Segment>{}};
        harness.script->finished.mic = {44100, 2, {"mic.caf"}, std::vector<RecordingMeta::Segment>{}};
        startRecording();
        ASSERT_EQ(harness.recordingFolders().size(), 1u);
        harness.clock->advance(c.ran);
        stopRecording();
        EXPECT_EQ(state->phase(), c.phase) << c.ran.count();
        EXPECT_TRUE(harness.recordingFolders().empty()) << c.ran.count();
        EXPECT_TRUE(state->library().entries().empty()) << c.ran.count();
        EXPECT_TRUE(state->library().processing().empty()) << c.ran.count();
        EXPECT_FALSE(state->holdsActivity());
    }
}

// The system's date set back or forward while a recording runs (by hand, by a time sync) moves
// neither how long the recording ran nor what its stop makes of that.
TEST_F(AppStateRecordingTest, TheDateSetWhileRecordingChangesNeitherTheRunningTimeNorTheStop) {
    struct Case {
        std::chrono::hours jump;
        std::chrono::seconds ran;
        AppState::Phase phase;
    };
    const Case cases[] = {
        {std::chrono::hours(1), std::chrono::seconds(1), AppState::Phase::idle()},
        {std::chrono::hours(-1), std::chrono::seconds(90),
         AppState::Phase::error(std::string(AppState::nothingRecordedText))},
    };
    for (const auto& c : cases) {
        harness.script->finished = {};
        harness.script->finished.system = {48000, 1, {"system.caf"}, std::vector<RecordingMeta::Segment>{}};
        harness.script->finished.mic = {44100, 2, {"mic.caf"}, std::vector<RecordingMeta::Segment>{}};
        startRecording();
        harness.clock->jump(c.jump);
        harness.clock->advance(c.ran);
        EXPECT_EQ(state->recordingSeconds(), static_cast<double>(c.ran.count())) << c.jump.count();
        stopRecording();
        EXPECT_EQ(state->phase(), c.phase) << c.jump.count();
    }
}

}  // namespace
}  // namespace quorvane::app
