// The application's transcription road as the state wires it, on the test models: a job over a
// long recording, cancelled, moved to the Trash or cut short by quitting while its other side is
// diarized, stops the diarizer itself and ends as cancelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/app/tests/app_state_test_support.hpp"
#include "app/postprocess/tests/audio_fixtures.hpp"
#include "app/storage/recording_store.hpp"
#include "app/transcription/tests/transcription_test_support.hpp"
#include "app/transcription/whisper_model_store.hpp"
#include "kestrune/diarizer/tests/voice_embedding_models.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/file_io.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/ml/whisper_speech_models.hpp"

namespace quorvane::app {
namespace {

namespace fs = std::filesystem;
namespace speech = test_support::ml::whisper::speech;
using storage::RecordingMeta;
using storage::RecordingStore;
using test_support::qt::processEventsUntil;
using transcription::TranscriptionQueue;
using state_testing::ScopedEnvironment;
using state_testing::StateHarness;
using PhaseKind = TranscriptionQueue::Job::Phase::Kind;

class AppStateTranscription : public ::testing::Test {
protected:
    AppStateTranscription() {
        // The application's speech models: a voice activity that hears nobody (so Whisper has
        // nothing to do) and the speaker models; a ready Whisper model.
        const fs::path resources = harness.folder.path() / "Resources";
        transcription::testing_support::writeEnergyVoiceModel(resources, 0.0);
        transcription::testing_support::writeDiarizerResources(resources);
        const fs::path base = RecordingStore::defaultRoot() / "Models";
        const auto ids = speech::writeTokenizer(base / "models/openai/whisper-large-v3");
        const fs::path model = base / "models" / transcription::WhisperModelStore::repository /
                               transcription::WhisperModelStore::variant;
        speech::writeModelFolder(model, ids);
        std::ofstream(model / "config.json") << "{}";
        harness.preferences->set(transcription::WhisperModelStore::preparedForKey,
                                 transcription::WhisperModelStore::binaryKey("/proc/self/exe"));
        state.emplace(harness.environment());

        // Eight minutes on the other side: two voices, then silence (which the diarizer reads all the same).
        const fs::path folder = harness.recordings() / "long-call";
        platform::createPrivateDirectories(folder);
        RecordingMeta meta;
        meta.id = platform::Uuid::random();
        meta.title = "Long call";
        meta.status = RecordingMeta::Status::done;
        meta.write(folder);
        postprocess::fixtures::writeM4a(folder / "system.m4a",
                                        kestrune::diarizer::testing::voiceScript(480, {{0, 0, 10}, {1, 10, 20}}), 16000, 1);
        postprocess::fixtures::writeM4a(folder / "mic.m4a", std::vector<float>(16000, 0.0f), 16000, 1);
        state->library().reload();
        connection = QObject::connect(&state->transcription(), &TranscriptionQueue::jobsChanged, [this] {
            const auto& jobs = state->transcription().jobs();
            if (!jobs.empty()) phases.push_back(jobs.front().phase);
        });
    }

    // Queues a Whisper job of the recording and runs the event loop until its other side is
    // being diarized.
    void startAndWaitForTheDiarizer() {
        state->transcription().enqueue(state->library().entries().at(0), transcription::EngineKind::whisper);
        ASSERT_TRUE(processEventsUntil([&] {
            return std::any_of(phases.begin(), phases.end(), [](const auto& phase) {
                return phase.kind == PhaseKind::diarizing && phase.progress > 0;
            });
        }));
    }
    // Every file of the folder, hidden ones too, in name order.
    static std::vector<std::string> fileNames(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& file : fs::directory_iterator(folder)) names.push_back(file.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool diarizerFinished() {
        const auto messages = diarizerLog.log().messages();
        return std::any_of(messages.begin(), messages.end(),
                           [](const std::string& line) { return line.starts_with("Segmentation completed in "); });
    }

    StateHarness harness;
    ScopedEnvironment testHost{"XCTestConfigurationFilePath", ""};
    kestrune::testing::CapturedLog diarizerLog;
    std::optional<AppState> state;
    QMetaObject::Connection connection;
    std::vector<TranscriptionQueue::Job::Phase> phases;
    test_support::AppLogLines transcriptionLog{"transcription"};
};

TEST_F(AppStateTranscription, CancellingDuringDiarizationStopsTheDiarizerAndLeavesNoRecord) {
    startAndWaitForTheDiarizer();
    auto& queue = state->transcription();
    queue.cancel(queue.jobs().front());
    ASSERT_TRUE(processEventsUntil([&] { return !queue.isWorking(); }));

    EXPECT_FALSE(diarizerFinished());
    EXPECT_LT(phases.back().progress, 1.0);
    EXPECT_TRUE(std::none_of(phases.begin(), phases.end(), [](const auto& phase) {
        return phase.kind == PhaseKind::transcribing && phase.speaker == storage::Transcript::Speaker::me();
    }));
    const auto meta = RecordingStore::readMeta(state->library().entries().at(0).folder);
    EXPECT_FALSE(meta.transcripts) << "a cancelled job leaves no reference";
    for (const auto& line : transcriptionLog.messages()) {
        EXPECT_FALSE(line.starts_with("diarization failed")) << line;
        EXPECT_FALSE(line.starts_with("transcription failed")) << line;
    }
    EXPECT_TRUE(transcriptionLog.contains("notice: transcription cancelled: long-call"));
}

TEST_F(AppStateTranscription, QuittingDuringDiarizationReturnsOnceTheDiarizerStopped) {
    startAndWaitForTheDiarizer();
    QObject::disconnect(connection);
    const fs::path folder = state->library().entries().at(0).folder;
    state.reset();  // joins the job
    EXPECT_FALSE(diarizerFinished());
    EXPECT_FALSE(RecordingStore::readMeta(folder).transcripts);
}

// A quit cuts the job short: the folder is left with the files the user had (the room the job
// kept for its transcript goes with it), and the log tells which job the quit ended.
TEST_F(AppStateTranscription, QuittingDuringATranscriptionLeavesTheFolderAsItWasAndSaysSo) {
    startAndWaitForTheDiarizer();
    QObject::disconnect(connection);
    const fs::path folder = state->library().entries().at(0).folder;
    state.reset();
    EXPECT_EQ(fileNames(folder), (std::vector<std::string>{"meta.json", "mic.m4a", "system.m4a"}));
    EXPECT_TRUE(transcriptionLog.contains("notice: transcription stopped at quit: long-call"));
}

// The folder goes to the Trash with the job half done: the job stops there, as a cancelled one does,
// and leaves the trashed folder with the files the user had, the transcription's room for its
// transcript included in none of them.
TEST_F(AppStateTranscription, MovingTheRecordingToTheTrashCancelsItsJobAndLeavesTheTrashedFolderAsItWas) {
    startAndWaitForTheDiarizer();
    auto& queue = state->transcription();
    const auto entry = state->library().entries().at(0);
    queue.enqueue(entry, transcription::EngineKind::apple);  // waits behind the running one
    ASSERT_EQ(queue.jobs().size(), 2u);
    state->library().moveToTrash({entry.meta.id});
    ASSERT_TRUE(state->library().entries().empty());
    EXPECT_EQ(queue.jobs().size(), 1u) << "the waiting job leaves at once";
    ASSERT_TRUE(processEventsUntil([&] { return !queue.isWorking(); }));

    EXPECT_FALSE(diarizerFinished());
    EXPECT_FALSE(fs::exists(entry.folder)) << "nothing is made again where the folder was";
    const fs::path trashed = harness.folder.path() / "data" / "Trash" / "files" / entry.folder.filename();
    EXPECT_EQ(fileNames(trashed), (std::vector<std::string>{"meta.json", "mic.m4a", "system.m4a"}));
    EXPECT_FALSE(RecordingStore::readMeta(trashed).transcripts);
    for (const auto& line : transcriptionLog.messages()) {
        EXPECT_FALSE(line.starts_with("transcription failed")) << line;
        EXPECT_FALSE(line.starts_with("couldn't record")) << line;
    }
    EXPECT_TRUE(transcriptionLog.contains("notice: transcription cancelled: long-call"));
}

}  // namespace
}  // namespace quorvane::app
