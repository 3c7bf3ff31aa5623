#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>

#include "app/postprocess/audio_loader.hpp"
#include "app/storage/space_reserve.hpp"
#include "app/transcription/apple_engine.hpp"
#include "app/transcription/cancellation_error.hpp"
#include "platform/audio/aac_encoder.hpp"
#include "app/transcription/tests/transcription_test_support.hpp"
#include "app/transcription/transcription_error.hpp"
#include "app/transcription/transcription_queue.hpp"
#include "app/transcription/whisper_engine.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_reader.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/paths/small_tmpfs.hpp"
#include "test_support/qt/event_loop.hpp"

namespace quorvane::transcription {
namespace {

using storage::RecordingMeta;
using storage::RecordingStore;
using storage::Transcript;
using Job = TranscriptionQueue::Job;
using Phase = Job::Phase;
using Speaker = Transcript::Speaker;

using test_support::qt::ensureApplication;
using testing_support::pumpUntil;

// A gate a stand-in holds its thread at until the test opens it or the job is stopped.
class Gate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // False when the job was stopped before the gate opened.
    bool pass(std::stop_token stop) {
        // Registered before the lock is taken: a stop already requested runs it at once.
        std::stop_callback wake(stop, [this] {
            std::lock_guard inner(mutex_);
            changed_.notify_all();
        });
        std::unique_lock lock(mutex_);
        reached_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_ || stop.stop_requested(); });
        return open_;
    }
    bool reached() {
        std::lock_guard lock(mutex_);
        return reached_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool reached_ = false;
};

// The one transcript the meta.json of `folder` lists, or none (and a failure) when it lists another count.
std::optional<RecordingMeta::TranscriptRef> onlyTranscriptReference(const std::filesystem::path& folder) {
    const auto meta = RecordingStore::readMeta(folder);
    EXPECT_TRUE(meta.transcripts);
    if (!meta.transcripts) return std::nullopt;
    EXPECT_EQ(meta.transcripts->size(), 1u);
    if (meta.transcripts->size() != 1u) return std::nullopt;
    return meta.transcripts->front();
}

RawSegment phrase(double start, double end, std::vector<std::string> words, std::optional<std::string> language = {}) {
    RawSegment segment;
    segment.start = start;
    segment.end = end;
    segment.language = std::move(language);
    segment.words.emplace();
    const double step = (end - start) / static_cast<double>(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        segment.text += (i ? " " : "") + words[i];
        segment.words->push_back({(i ? " " : "") + words[i], start + step * static_cast<double>(i),
                                  start + step * static_cast<double>(i + 1)});
    }
    return segment;
}

// Stands in for both engines: answers each track (told apart by its sample
// count) with prepared segments, reports progress, may hold at a gate.
struct StandInEngine : TranscriptionEngine {
    std::string engineID;
    std::map<std::size_t, std::vector<RawSegment>> answers;  // by sample count
    std::shared_ptr<Gate> gate;
    std::optional<std::string> errorOnStop;  // answers a stop with its own error

    std::string id() const override { return engineID; }
    std::vector<RawSegment> transcribe(const std::vector<float>& samples, const std::function<void(double)>& progress,
                                       std::stop_token stop) override {
        progress(0.5);
        if (gate && !gate->pass(stop)) {
            if (errorOnStop) throw TranscriptionError(*errorOnStop);
            throw CancellationError();
        }
        progress(1.0);
        return answers[samples.size()];
    }
};

constexpr std::size_t systemSamples = 16000;
constexpr std::size_t micSamples = 8000;

class TranscriptionQueueTest : public testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        services.isModelDownloaded = [this] { return modelDownloaded; };
        services.waitUntilModelReady = [this](std::stop_token) {
            if (modelError) throw TranscriptionError(*modelError);
        };
        services.whisperLanguage = [this] { return whisperLanguage; };
        services.makeEngine = [this](const Job& job) {
            auto engine = std::make_unique<StandInEngine>();
            engine->engineID = std::string(engineID(job.engine));
            engine->answers = {{systemSamples, othersSegments}, {micSamples, meSegments}};
            engine->gate = engineGates.empty() ? nullptr : engineGates.front();
            if (!engineGates.empty()) engineGates.erase(engineGates.begin());
            engine->errorOnStop = engineErrorOnStop;
            return engine;
        };
        services.loadAudio = [](const std::filesystem::path& file, std::stop_token) {
            return std::vector<float>(file.filename() == "system.m4a" ? systemSamples : micSamples, 0.0f);
        };
        services.diarize = [this](std::span<const float>, const std::function<void(double)>& progress,
                                  std::stop_token stop) {
            progress(0.25);
            if (diarizerGate && !diarizerGate->pass(stop)) throw CancellationError();
            if (diarizerError) throw std::runtime_error(*diarizerError);
            if (diarizerMissing) throw SpeakerDiarizer::MissingModel(*diarizerMissing);
            return diarization;
        };
        services.reloadLibrary = [this] { ++reloads; };
        services.now = [] { return platform::Date(std::chrono::seconds(1'800'000'000)); };
    }

    // A finished recording with both compressed tracks (their content is the
    // stand-in loader's business).
    RecordingStore::Entry recording(const std::string& name, RecordingMeta::Status status = RecordingMeta::Status::done) {
        RecordingStore::Entry entry;
        entry.folder = root.path() / name;
        platform::createPrivateDirectories(entry.folder);
        entry.meta.id = platform::Uuid::random();
        entry.meta.title = name;
        entry.meta.status = status;
        entry.meta.write(entry.folder);
        platform::writeFileAtomically(entry.folder / "mic.m4a", "");
        platform::writeFileAtomically(entry.folder / "system.m4a", "");
        return entry;
    }

    static std::vector<std::filesystem::path> transcriptFiles(const std::filesystem::path& folder) {
        std::vector<std::filesystem::path> files;
        for (const auto& item : std::filesystem::directory_iterator(folder)) {
            if (item.path().filename().string().starts_with("transcript-")) files.push_back(item.path());
        }
        return files;
    }

    // The other side is one speaker with `voice`; the library knows one person, Ada, by `profile`.
    void oneSpeakerAndAda(const std::vector<float>& voice, const std::vector<float>& profile) {
        Transcript::Participant participant;
        participant.number = 1;
        participant.speechSec = 1.5;
        participant.embedding = voice;
        diarization.participants = {participant};
        diarization.turns = {{1, 0.4, 2.1}};
        services.voiceProfiles = [profile] {
            return std::vector<library::VoiceProfile>{{platform::Uuid::random(), "Ada", {profile}}};
        };
    }

    std::unique_ptr<TranscriptionQueue> makeQueue() {
        auto queue = std::make_unique<TranscriptionQueue>(services);
        QObject::connect(queue.get(), &TranscriptionQueue::jobsChanged, [this, raw = queue.get()] {
            if (!raw->jobs().empty()) phases.push_back(raw->jobs().front().phase);
        });
        return queue;
    }

    // Real engines run here; a machine busy with other tests can take a while.
    bool runToEnd(TranscriptionQueue& queue) {
        return test_support::qt::processEventsUntil([&] { return !queue.isWorking(); }, std::chrono::seconds(120));
    }

    // The transcript of one Whisper job over a new recording `name`, with its participants.
    std::optional<Transcript> whisperTranscriptWithParticipants(const std::string& name) {
        const auto entry = recording(name);
        auto queue = makeQueue();
        queue->enqueue(entry, EngineKind::whisper);
        EXPECT_TRUE(runToEnd(*queue));
        const auto meta = RecordingStore::readMeta(entry.folder);
        auto transcript = Transcript::read(entry.folder, meta.transcripts->front().id);
        EXPECT_TRUE(transcript.participants && transcript.participants->size() == 1u);
        if (!transcript.participants || transcript.participants->size() != 1u) return std::nullopt;
        return transcript;
    }

    platform::TemporaryFolder root;
    TranscriptionQueue::Services services;
    bool modelDownloaded = true;
    std::optional<std::string> modelError;
    std::optional<std::string> whisperLanguage = "en";
    std::vector<RawSegment> othersSegments = {phrase(0.5, 2.0, {"hello", "from", "the", "other", "side"})};
    std::vector<RawSegment> meSegments = {phrase(3.0, 4.0, {"and", "hello", "from", "me", "here"})};
    std::vector<std::shared_ptr<Gate>> engineGates;
    std::optional<std::string> engineErrorOnStop;
    std::shared_ptr<Gate> diarizerGate;
    std::optional<std::string> diarizerError;
    std::optional<std::string> diarizerMissing;
    SpeakerDiarizer::Result diarization;
    int reloads = 0;
    std::vector<Phase> phases;
    test_support::AppLogLines transcriptionLog{"transcription"};
};

TEST_F(TranscriptionQueueTest, ASystemEngineJobWritesTheTranscriptAndRecordsItAsDone) {
    const auto entry = recording("call");
    auto queue = makeQueue();
    const auto linesBefore = transcriptionLog.messages().size();

    queue->enqueue(entry, EngineKind::apple);
    ASSERT_EQ(queue->jobs().size(), 1u);
    EXPECT_EQ(queue->jobs(entry.meta.id).size(), 1u);
    EXPECT_FALSE(queue->jobs().front().language);
    ASSERT_TRUE(runToEnd(*queue));

    EXPECT_TRUE(queue->jobs().empty());
    const auto only = onlyTranscriptReference(entry.folder);
    ASSERT_TRUE(only);
    const auto& reference = *only;
    EXPECT_EQ(reference.status, RecordingMeta::TranscriptRef::Status::done);
    EXPECT_EQ(reference.engine, "apple-speechtranscriber");
    EXPECT_EQ(reference.locale, "en-US");
    EXPECT_FALSE(reference.error);
    EXPECT_EQ(reloads, 1);

    const auto transcript = Transcript::read(entry.folder, reference.id);
    EXPECT_EQ(transcript.engine, "apple-speechtranscriber");
    EXPECT_EQ(transcript.locale, "en-US");
    ASSERT_EQ(transcript.segments.size(), 2u);
    EXPECT_EQ(transcript.segments[0].speaker, Speaker::others());
    EXPECT_EQ(transcript.segments[1].speaker, Speaker::me());
    EXPECT_FALSE(transcript.participants);
    EXPECT_FALSE(transcript.turns);
    EXPECT_EQ(transcriptFiles(entry.folder).size(), 1u);

    // The other side first, its diarization between the two tracks.
    const std::vector<Phase> expected = {
        Phase::queued(),
        Phase::transcribing(Speaker::others(), 0), Phase::transcribing(Speaker::others(), 0.5),
        Phase::transcribing(Speaker::others(), 1), Phase::diarizing(0), Phase::diarizing(0.25),
        Phase::transcribing(Speaker::me(), 0), Phase::transcribing(Speaker::me(), 0.5),
        Phase::transcribing(Speaker::me(), 1)};
    EXPECT_EQ(phases, expected);

    const auto lines = transcriptionLog.messages();
    const std::vector<std::string> logged(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end());
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "transcription queued: call with apple (-)",
                          "transcribed call with apple-speechtranscriber in 0s: 2 of 2 segments kept, language en-US, 0 speakers"}));
}

TEST_F(TranscriptionQueueTest, AWhisperJobWithoutAModelRecordsTheStoresMessageAndWritesNoTranscript) {
    const auto entry = recording("no-model");
    auto queue = makeQueue();
    // The files still count as downloaded when the job is enqueued, but the model
    // is gone by the time the job waits for it. Set before enqueueing: the worker
    // may reach the wait at once.
    modelError = "Download the Whisper model in Settings first.";
    queue->enqueue(entry, EngineKind::whisper);
    ASSERT_EQ(queue->jobs().size(), 1u);
    EXPECT_EQ(queue->jobs().front().language, "en");
    ASSERT_TRUE(runToEnd(*queue));

    const auto only = onlyTranscriptReference(entry.folder);
    ASSERT_TRUE(only);
    const auto& reference = *only;
    EXPECT_EQ(reference.status, RecordingMeta::TranscriptRef::Status::failed);
    EXPECT_EQ(reference.engine, "osmilune:large-v3-v20240930_turbo_632MB");
    EXPECT_EQ(reference.error, "Download the Whisper model in Settings first.");
    EXPECT_FALSE(reference.locale);
    EXPECT_EQ(reference.createdAt, services.now());
    EXPECT_NE(reference.id, platform::Uuid());
    EXPECT_TRUE(transcriptFiles(entry.folder).empty());
    ASSERT_GE(phases.size(), 2u);
    EXPECT_EQ(phases[1], Phase::waitingForModel());

    const auto lines = transcriptionLog.messages();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "transcription queued: no-model with whisper (en)"), lines.end());
    EXPECT_EQ(lines.back(), "transcription failed for no-model: Download the Whisper model in Settings first.");
}

TEST_F(TranscriptionQueueTest, LogsAutomaticDetectionForAWhisperJobWithoutLanguage) {
    whisperLanguage.reset();
    const auto entry = recording("auto");
    auto queue = makeQueue();
    queue->enqueue(entry, EngineKind::whisper);
    EXPECT_EQ(transcriptionLog.messages().back(), "transcription queued: auto with whisper (auto)");
    ASSERT_TRUE(runToEnd(*queue));
}

struct CanRunCase {
    const char* name;
    RecordingMeta::Status status;
    const char* missingFile;  // nullptr: both present
    EngineKind engine;
    bool modelDownloaded;
    std::vector<std::pair<RecordingMeta::TranscriptRef::Status, std::optional<std::string>>> transcripts;
    bool expected;
};

class CanRun : public TranscriptionQueueTest, public testing::WithParamInterface<CanRunCase> {};

TEST_P(CanRun, FollowsStatusFilesModelAndLanguage) {
    const auto& row = GetParam();
    auto entry = recording(row.name, row.status);
    if (row.missingFile) std::filesystem::remove(entry.folder / row.missingFile);
    modelDownloaded = row.modelDownloaded;
    if (!row.transcripts.empty()) {
        entry.meta.transcripts.emplace();
        for (const auto& [status, locale] : row.transcripts) {
            RecordingMeta::TranscriptRef reference;
            reference.id = platform::Uuid::random();
            reference.status = status;
            reference.locale = locale;
            entry.meta.transcripts->push_back(reference);
        }
    }
    auto queue = makeQueue();
    EXPECT_EQ(queue->canRun(row.engine, entry), row.expected) << row.name;
}

using Ref = RecordingMeta::TranscriptRef::Status;
INSTANTIATE_TEST_SUITE_P(
    Rules, CanRun,
    testing::Values(
        CanRunCase{"done", RecordingMeta::Status::done, nullptr, EngineKind::whisper, true, {}, true},
        CanRunCase{"recording", RecordingMeta::Status::recording, nullptr, EngineKind::apple, true, {}, false},
        CanRunCase{"processing", RecordingMeta::Status::processing, nullptr, EngineKind::apple, true, {}, false},
        CanRunCase{"failed", RecordingMeta::Status::failed, nullptr, EngineKind::apple, true, {}, false},
        CanRunCase{"no-mic", RecordingMeta::Status::done, "mic.m4a", EngineKind::apple, true, {}, false},
        CanRunCase{"no-system", RecordingMeta::Status::done, "system.m4a", EngineKind::apple, true, {}, false},
        CanRunCase{"no-model", RecordingMeta::Status::done, nullptr, EngineKind::whisper, false, {}, false},
        CanRunCase{"no-model-apple", RecordingMeta::Status::done, nullptr, EngineKind::apple, false, {}, true},
        CanRunCase{"ru", RecordingMeta::Status::done, nullptr, EngineKind::apple, true, {{Ref::done, "ru"}}, false},
        CanRunCase{"ru-whisper", RecordingMeta::Status::done, nullptr, EngineKind::whisper, true, {{Ref::done, "ru"}}, true},
        CanRunCase{"ru-en", RecordingMeta::Status::done, nullptr, EngineKind::apple, true,
                   {{Ref::done, "ru"}, {Ref::done, "en_US"}}, true},
        CanRunCase{"en-GB", RecordingMeta::Status::done, nullptr, EngineKind::apple, true, {{Ref::done, "en-GB"}}, true},
        CanRunCase{"de-failed", RecordingMeta::Status::done, nullptr, EngineKind::apple, true, {{Ref::failed, "de"}}, true},
        CanRunCase{"no-locale", RecordingMeta::Status::done, nullptr, EngineKind::apple, true, {{Ref::done, std::nullopt}}, true}),
    [](const testing::TestParamInfo<CanRunCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST_F(TranscriptionQueueTest, AListedJobBlocksOnlyItsOwnEngine) {
    const auto gate = std::make_shared<Gate>();
    engineGates = {gate};
    const auto entry = recording("busy");
    auto queue = makeQueue();
    queue->enqueue(entry, EngineKind::whisper);
    EXPECT_FALSE(queue->canRun(EngineKind::whisper, entry));
    EXPECT_TRUE(queue->canRun(EngineKind::apple, entry));
    queue->enqueue(entry, EngineKind::whisper);
    EXPECT_EQ(queue->jobs().size(), 1u);
    gate->open();
    ASSERT_TRUE(runToEnd(*queue));
}

TEST_F(TranscriptionQueueTest, RunsJobsOneAfterAnotherAndCancelsAQueuedJobAtOnce) {
    const auto first = std::make_shared<Gate>();
    engineGates = {first};
    const auto a = recording("a");
    const auto b = recording("b");
    const auto c = recording("c");
    auto queue = makeQueue();
    queue->enqueue(a, EngineKind::apple);
    queue->enqueue(b, EngineKind::apple);
    queue->enqueue(c, EngineKind::apple);
    ASSERT_TRUE(pumpUntil([&] { return first->reached(); }));
    ASSERT_EQ(queue->jobs().size(), 3u);
    EXPECT_EQ(queue->jobs()[1].phase, Phase::queued());

    queue->cancel(queue->jobs()[2]);
    ASSERT_EQ(queue->jobs().size(), 2u);
    EXPECT_EQ(transcriptionLog.messages().back(), "transcription cancelled: c");
    EXPECT_EQ(queue->jobs()[1].phase, Phase::queued());

    first->open();
    ASSERT_TRUE(runToEnd(*queue));
    EXPECT_EQ(RecordingStore::readMeta(a.folder).transcripts->size(), 1u);
    EXPECT_EQ(RecordingStore::readMeta(b.folder).transcripts->size(), 1u);
    EXPECT_FALSE(RecordingStore::readMeta(c.folder).transcripts);

    // The worker ended with the list; a new job starts a new one.
    queue->enqueue(c, EngineKind::apple);
    EXPECT_TRUE(queue->isWorking());
    ASSERT_TRUE(runToEnd(*queue));
    EXPECT_EQ(RecordingStore::readMeta(c.folder).transcripts->size(), 1u);
}

TEST_F(TranscriptionQueueTest, CancellingTheRunningJobLeavesNoRecord) {
    diarizerGate = std::make_shared<Gate>();
    const auto entry = recording("stop");
    auto queue = makeQueue();
    queue->enqueue(entry, EngineKind::apple);
    ASSERT_TRUE(pumpUntil([&] { return diarizerGate->reached(); }));
    const auto job = queue->jobs().front();
    queue->cancel(job);
    EXPECT_EQ(queue->jobs().size(), 1u);  // leaves when its thread ends
    ASSERT_TRUE(runToEnd(*queue));

    EXPECT_TRUE(queue->jobs().empty());
    EXPECT_FALSE(RecordingStore::readMeta(entry.folder).transcripts);
    EXPECT_TRUE(transcriptFiles(entry.folder).empty());
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(transcriptionLog.messages().back(), "transcription cancelled: stop");

    // A job no longer listed: nothing changes, the line is still written.
    queue->cancel(job);
    EXPECT_EQ(transcriptionLog.messages().back(), "transcription cancelled: stop");
    EXPECT_TRUE(queue->jobs().empty());
}

TEST_F(TranscriptionQueueTest, AnEngineErrorAfterCancellationIsRecordedAsAFailure) {
    const auto gate = std::make_shared<Gate>();
    engineGates = {gate};
    engineErrorOnStop = "Can't allocate audio buffers.";
    const auto entry = recording("late");
    auto queue = makeQueue();
    queue->enqueue(entry, EngineKind::apple);
    ASSERT_TRUE(pumpUntil([&] { return gate->reached(); }));
    queue->cancel(queue->jobs().front());
    ASSERT_TRUE(runToEnd(*queue));
    const auto meta = RecordingStore::readMeta(entry.folder);
    ASSERT_TRUE(meta.transcripts);
    EXPECT_EQ(meta.transcripts->front().status, RecordingMeta::TranscriptRef::Status::failed);
    EXPECT_EQ(meta.transcripts->front().error, "Can't allocate audio buffers.");
    EXPECT_EQ(transcriptionLog.messages().back(), "transcription failed for late: Can't allocate audio buffers.");
}

TEST_F(TranscriptionQueueTest, AFailedDiarizationLeavesTheTranscriptWithoutSpeakers) {
    diarizerError = "the diarizer broke";
    const auto entry = recording("nodiar");
    auto queue = makeQueue();
    queue->enqueue(entry, EngineKind::whisper);
    ASSERT_TRUE(runToEnd(*queue));
    const auto lines = transcriptionLog.messages();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "diarization failed for nodiar: the diarizer broke"), lines.end());
    const auto meta = RecordingStore::readMeta(entry.folder);
    const auto transcript = Transcript::read(entry.folder, meta.transcripts->front().id);
    EXPECT_FALSE(transcript.participants);
    EXPECT_FALSE(transcript.turns);
    EXPECT_EQ(transcript.segments.front().speaker, Speaker::others());
}

// An installation without the speaker models transcribes without speakers and says so once, as
// a notice: it is how the program was installed, not a failure of each job.
TEST_F(TranscriptionQueueTest, MissingSpeakerModelsAreANoticeSaidOnce) {
    diarizerMissing = "The speaker model Segmentation is missing from the app.";
    auto queue = makeQueue();
    for (const char* name : {"first", "second"}) {
        const auto entry = recording(name);
        queue->enqueue(entry, EngineKind::whisper);
        ASSERT_TRUE(runToEnd(*queue));
        const auto meta = RecordingStore::readMeta(entry.folder);
        ASSERT_TRUE(meta.transcripts);
        EXPECT_EQ(meta.transcripts->front().status, RecordingMeta::TranscriptRef::Status::done) << name;
        EXPECT_FALSE(Transcript::read(entry.folder, meta.transcripts->front().id).participants) << name;
    }
    std::vector<std::string> told;
    for (const auto& [level, line] : transcriptionLog.entries()) {
        EXPECT_NE(level, diagnostics::LogLevel::error) << line;
        if (line.find("Segmentation") != std::string::npos) told.push_back(line);
    }
    EXPECT_EQ(told, std::vector<std::string>{
                        "transcripts are made without speakers: The speaker model Segmentation is missing from the app."});
}

TEST_F(TranscriptionQueueTest, SpeakersGetParticipantsTurnsAndNameSuggestions) {
    const std::vector<float> voice = {1, 0, 0};
    oneSpeakerAndAda(voice, voice);
    othersSegments[0].language = "en";
    meSegments[0].language = "en";
    const auto found = whisperTranscriptWithParticipants("speakers");
    ASSERT_TRUE(found);
    const Transcript& transcript = *found;
    ASSERT_TRUE(transcript.participants->front().suggestion);
    EXPECT_EQ(transcript.participants->front().suggestion->name, "Ada");
    EXPECT_EQ(transcript.turns, diarization.turns);
    EXPECT_EQ(transcript.segments.front().speaker, Speaker::participant(1));
    EXPECT_EQ(transcript.locale, "en");
    const auto lines = transcriptionLog.messages();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "voice profiles: 1, suggested: <private>"), lines.end());
    EXPECT_EQ(lines.back(),
              "transcribed speakers with osmilune:large-v3-v20240930_turbo_632MB in 0s: 2 of 2 segments kept, "
              "language en, 1 speakers");
}

// The threshold comes from the services (the state's preferences), not from a store of its own.
TEST_F(TranscriptionQueueTest, NameSuggestionsUseTheThresholdOfTheServices) {
    oneSpeakerAndAda({1, 0, 0}, {0.8f, 0.6f, 0});  // similarity 0.8
    const struct {
        double threshold;
        bool suggested;
    } rows[] = {{0.75, true}, {0.85, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.threshold);
        services.voiceThreshold = [&] { return row.threshold; };
        const auto transcript = whisperTranscriptWithParticipants(row.suggested ? "close" : "far");
        ASSERT_TRUE(transcript);
        EXPECT_EQ(transcript->participants->front().suggestion.has_value(), row.suggested);
    }
}

// An engine's or the diarizer's NaN used to make the transcript unwritable and
// lose the job's work.
TEST_F(TranscriptionQueueTest, ValuesThatAreNotFiniteStillGiveAWrittenTranscript) {
    osmilune::TranscriptionSegment whisper;
    whisper.start = 0.5f;
    whisper.end = 2.0f;
    whisper.text = " hello from the other side";
    whisper.avgLogprob = std::numeric_limits<float>::quiet_NaN();
    whisper.noSpeechProb = std::numeric_limits<float>::infinity();
    othersSegments = {*WhisperEngine::rawSegment(whisper, "en", 0)};
    diarization = SpeakerDiarizer::result({{"A", 0.4, 2.1}}, {{"A", {std::numeric_limits<float>::quiet_NaN(), 1.0f}}});
    const auto entry = recording("nan");
    auto queue = makeQueue();
    queue->enqueue(entry, EngineKind::whisper);
    ASSERT_TRUE(runToEnd(*queue));

    const auto meta = RecordingStore::readMeta(entry.folder);
    ASSERT_TRUE(meta.transcripts);
    ASSERT_EQ(meta.transcripts->front().status, RecordingMeta::TranscriptRef::Status::done);
    const auto transcript = Transcript::read(entry.folder, meta.transcripts->front().id);
    ASSERT_TRUE(transcript.participants);
    EXPECT_FALSE(transcript.participants->front().embedding);
    EXPECT_FALSE(transcript.segments.front().confidence);
}

TEST_F(TranscriptionQueueTest, TheJobsLanguageJoinsTheAllowedLanguages) {
    // A short phrase of the other side in German: kept only when the job asked for German.
    othersSegments = {phrase(0.5, 1.5, {"guten", "tag"}, "de")};
    meSegments = {};
    for (const auto& [language, dropped] : std::vector<std::pair<std::optional<std::string>, bool>>{
             {"de", false}, {std::nullopt, true}}) {
        whisperLanguage = language;
        const auto entry = recording(language.value_or("auto"));
        auto queue = makeQueue();
        queue->enqueue(entry, EngineKind::whisper);
        ASSERT_TRUE(runToEnd(*queue));
        const auto meta = RecordingStore::readMeta(entry.folder);
        const auto transcript = Transcript::read(entry.folder, meta.transcripts->front().id);
        ASSERT_EQ(transcript.segments.size(), 1u);
        EXPECT_EQ(transcript.segments[0].dropped.has_value(), dropped) << language.value_or("auto");
    }
}

TEST_F(TranscriptionQueueTest, TwoRunsAddTwoReferencesInRunOrder) {
    auto entry = recording("twice");
    auto queue = makeQueue();
    queue->enqueue(entry, EngineKind::apple);
    ASSERT_TRUE(runToEnd(*queue));
    queue->enqueue(entry, EngineKind::apple);
    ASSERT_TRUE(runToEnd(*queue));
    const auto meta = RecordingStore::readMeta(entry.folder);
    ASSERT_EQ(meta.transcripts->size(), 2u);
    EXPECT_NE(meta.transcripts->at(0).id, meta.transcripts->at(1).id);
    EXPECT_EQ(transcriptFiles(entry.folder).size(), 2u);
}

TEST_F(TranscriptionQueueTest, ANewerMetaJsonIsLeftAloneButTheTranscriptIsWritten) {
    const auto entry = recording("newer");
    auto json = platform::parseJson(platform::readFile(entry.folder / "meta.json"));
    json.set("version", platform::JsonValue(std::int64_t{2}));
    const std::string newer = platform::writeJson(json, RecordingMeta::encoder());
    platform::writeFileAtomically(entry.folder / "meta.json", newer);

    auto queue = makeQueue();
    queue->enqueue(entry, EngineKind::apple);
    ASSERT_TRUE(runToEnd(*queue));
    EXPECT_EQ(platform::readFile(entry.folder / "meta.json"), newer);
    EXPECT_EQ(transcriptFiles(entry.folder).size(), 1u);
    EXPECT_EQ(reloads, 0);
}

TEST_F(TranscriptionQueueTest, AnUnreadableMetaJsonIsLoggedNotSilentlyOrphaned) {
    const auto entry = recording("broken");
    platform::writeFileAtomically(entry.folder / "meta.json", "{ not json");
    auto queue = makeQueue();
    queue->enqueue(entry, EngineKind::apple);
    ASSERT_TRUE(runToEnd(*queue));
    EXPECT_EQ(platform::readFile(entry.folder / "meta.json"), "{ not json");
    EXPECT_EQ(transcriptFiles(entry.folder).size(), 1u);
    EXPECT_EQ(reloads, 0);
    const auto lines = transcriptionLog.messages();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("couldn't record the transcript of broken: ");
    }));
}

// A finished call in `folder` (made here) with empty tracks, for the runs on a small disk.
RecordingStore::Entry finishedCallIn(const std::filesystem::path& folder) {
    RecordingStore::Entry entry;
    entry.folder = folder;
    platform::createPrivateDirectories(entry.folder);
    entry.meta.id = platform::Uuid::random();
    entry.meta.title = "call";
    entry.meta.status = RecordingMeta::Status::done;
    entry.meta.write(entry.folder);
    platform::writeFileAtomically(entry.folder / "mic.m4a", "");
    platform::writeFileAtomically(entry.folder / "system.m4a", "");
    return entry;
}

// Writes `file` until its disk takes no more.
void fillUp(const std::filesystem::path& file) {
    std::ofstream filler(file, std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
}

// A disk filled while the job runs (a tmpfs): the room kept since its start takes the
// transcript and its reference; a transcript larger than that room fails, and meta.json
// says why. The room is given back either way.
TEST_F(TranscriptionQueueTest, ADiskFilledWhileTheJobRunsStillRecordsWhatBecameOfTheTranscript) {
    const struct {
        const char* name;
        std::size_t phrases;
        RecordingMeta::TranscriptRef::Status status;
    } cases[] = {
        {"small", 1, RecordingMeta::TranscriptRef::Status::done},
        {"larger than the room kept", 4000, RecordingMeta::TranscriptRef::Status::failed},
    };
    for (const auto& c : cases) {
        test_support::SmallTmpfs disk(1024 * 1024);
        if (!disk.mounted()) GTEST_SKIP() << disk.why();
        const auto entry = finishedCallIn(disk.path() / "call");
        othersSegments.clear();
        for (std::size_t i = 0; i < c.phrases; ++i) {
            const double start = static_cast<double>(i) * 2;
            othersSegments.push_back(phrase(start, start + 1.5, {"hello", "from", "the", "other", "side"}));
        }
        diarizerGate = std::make_shared<Gate>();
        auto queue = makeQueue();
        queue->enqueue(entry, EngineKind::apple);
        ASSERT_TRUE(pumpUntil([&] { return diarizerGate->reached(); })) << c.name;
        fillUp(disk.path() / "filler");
        diarizerGate->open();
        ASSERT_TRUE(runToEnd(*queue)) << c.name;

        const auto only = onlyTranscriptReference(entry.folder);
        ASSERT_TRUE(only) << c.name;
        EXPECT_EQ(only->status, c.status) << c.name << ": " << only->error.value_or("");
        if (c.status == RecordingMeta::TranscriptRef::Status::done) {
            EXPECT_EQ(Transcript::read(entry.folder, only->id).segments.size(), c.phrases + 1) << c.name;
        } else {
            EXPECT_TRUE(only->error && only->error->ends_with("No space left on device")) << c.name;
            EXPECT_TRUE(transcriptFiles(entry.folder).empty()) << c.name;
        }
        EXPECT_FALSE(std::filesystem::exists(entry.folder / storage::SpaceReserve::fileName)) << c.name;
    }
}

// A disk already full when the run starts, or with room for the transcript alone: the reference
// doesn't fit, so the queue keeps what became of the run for the view to tell, until a later run
// is recorded. A transcript that was written stays on disk for the next start to attach.
TEST_F(TranscriptionQueueTest, ARunThatMetaJsonCannotTakeIsKeptUntilALaterOneIsRecorded) {
    const struct {
        const char* name;
        bool roomForTheTranscript;
        RecordingMeta::TranscriptRef::Status status;
    } cases[] = {
        {"full", false, RecordingMeta::TranscriptRef::Status::failed},
        {"room for the transcript alone", true, RecordingMeta::TranscriptRef::Status::done},
    };
    for (const auto& c : cases) {
        test_support::SmallTmpfs disk(1024 * 1024);
        if (!disk.mounted()) GTEST_SKIP() << disk.why();
        const auto entry = finishedCallIn(disk.path() / "call");
        othersSegments = {phrase(0, 1.5, {"hello", "from", "the", "other", "side"})};
        // One page of the disk, given back once the rest is full.
        platform::writeFileAtomically(disk.path() / "spare", std::string(4096, 'x'));
        fillUp(disk.path() / "filler");
        if (c.roomForTheTranscript) std::filesystem::remove(disk.path() / "spare");
        auto queue = makeQueue();
        int told = 0;
        QObject::connect(queue.get(), &TranscriptionQueue::unrecordedChanged, [&] { ++told; });
        queue->enqueue(entry, EngineKind::apple);
        ASSERT_TRUE(runToEnd(*queue)) << c.name;

        EXPECT_FALSE(RecordingStore::readMeta(entry.folder).transcripts.has_value()) << c.name << ": meta.json as it was";
        const auto kept = queue->unrecorded(entry.meta.id);
        ASSERT_TRUE(kept.has_value()) << c.name;
        EXPECT_EQ(told, 1) << c.name;
        EXPECT_EQ(kept->reference.status, c.status) << c.name << ": " << kept->reference.error.value_or("");
        EXPECT_TRUE(kept->why.ends_with("meta.json: No space left on device")) << c.name << ": " << kept->why;
        if (c.status == RecordingMeta::TranscriptRef::Status::failed) {
            EXPECT_TRUE(kept->reference.error && kept->reference.error->ends_with("No space left on device"))
                << c.name << ": " << kept->reference.error.value_or("");
            EXPECT_TRUE(transcriptFiles(entry.folder).empty()) << c.name;
        } else {
            EXPECT_EQ(transcriptFiles(entry.folder),
                      std::vector<std::filesystem::path>{entry.folder / Transcript::fileName(kept->reference.id)})
                << c.name;
        }
        EXPECT_FALSE(queue->unrecorded(platform::Uuid::random()).has_value()) << c.name << ": another recording";

        std::filesystem::remove(disk.path() / "filler");
        queue->enqueue(entry, EngineKind::apple);
        ASSERT_TRUE(runToEnd(*queue)) << c.name;
        const auto recorded = RecordingStore::readMeta(entry.folder).transcripts;
        ASSERT_TRUE(recorded && recorded->size() == 1u) << c.name;
        EXPECT_EQ(recorded->front().status, RecordingMeta::TranscriptRef::Status::done) << c.name;
        EXPECT_FALSE(queue->unrecorded(entry.meta.id).has_value()) << c.name << ": the recorded run replaces it";
        EXPECT_EQ(told, 2) << c.name;
    }
}

// The recording's folder moved or renamed in the file manager while it is transcribed: the run's
// outcome can't reach its document, and is kept and told as a run whose meta.json couldn't take
// it, rather than vanishing ("Not transcribed yet." after a Transcribe that failed).
TEST_F(TranscriptionQueueTest, AFolderMovedWhileItIsTranscribedKeepsWhatBecameOfTheRun) {
    const auto entry = recording("call");
    const auto moved = root.path() / "renamed by hand";
    services.loadAudio = [&entry, moved](const std::filesystem::path& file, std::stop_token) {
        if (std::filesystem::exists(entry.folder)) std::filesystem::rename(entry.folder, moved);
        return std::vector<float>(file.filename() == "system.m4a" ? systemSamples : micSamples, 0.0f);
    };
    othersSegments = {phrase(0, 1.5, {"hello", "from", "the", "other", "side"})};
    auto queue = makeQueue();
    queue->enqueue(entry, EngineKind::apple);
    ASSERT_TRUE(runToEnd(*queue));

    const auto kept = queue->unrecorded(entry.meta.id);
    ASSERT_TRUE(kept.has_value()) << test_support::joined(transcriptionLog.lines());
    EXPECT_EQ(kept->why, "couldn't read " + (entry.folder / "meta.json").string() + ": No such file or directory");
    EXPECT_EQ(transcriptionLog.countStartingWith("error: couldn't record the transcript of call: couldn't read "), 1u)
        << test_support::joined(transcriptionLog.lines());
    EXPECT_FALSE(RecordingStore::readMeta(moved).transcripts.has_value()) << "the moved document as it was";
    EXPECT_FALSE(std::filesystem::exists(entry.folder)) << "nothing is made at the old place";
    EXPECT_FALSE(std::filesystem::exists(moved / storage::SpaceReserve::fileName))
        << "the room kept for the run is given back where the folder went";
    EXPECT_GE(reloads, 1) << "the library reads the folders again";
}

// Speech by espeak-ng in the given voice, written as a compressed track.
void speakInto(const std::filesystem::path& track, const std::string& voice, const std::string& text,
               double leadingSilence) {
    auto samples = std::vector<float>(static_cast<std::size_t>(leadingSilence * 16000), 0.0f);
    const auto speech = testing_support::espeakSpeech(text, voice, 140);
    samples.insert(samples.end(), speech.begin(), speech.end());
    samples.resize(samples.size() + 16000, 0.0f);

    platform::audio::AacEncoder encoder(track.string(), {16000, 1}, 64000);
    platform::audio::PcmBuffer buffer({16000, 1}, static_cast<std::uint32_t>(samples.size()));
    std::copy(samples.begin(), samples.end(), buffer.channel(0));
    buffer.setFrameLength(static_cast<std::uint32_t>(samples.size()));
    encoder.write(buffer);
    encoder.close();
}

TEST_F(TranscriptionQueueTest, TwoVoicesOnTheTwoTracksBecomeOneTranscriptWithTheSystemEngine) {
    const auto entry = recording("two-voices");
    speakInto(entry.folder / "system.m4a", "en-us+m3", "hello world", 0.5);
    speakInto(entry.folder / "mic.m4a", "en-us+f3", "hello there", 3.0);
    services.makeEngine = [](const Job&) { return std::make_unique<AppleEngine>(); };
    services.loadAudio = [](const std::filesystem::path& file, std::stop_token stop) {
        return postprocess::AudioLoader::load16k(file, stop);
    };
    auto queue = makeQueue();
    queue->enqueue(entry, EngineKind::apple);
    ASSERT_TRUE(runToEnd(*queue));

    const auto only = onlyTranscriptReference(entry.folder);
    ASSERT_TRUE(only);
    const auto& reference = *only;
    ASSERT_EQ(reference.status, RecordingMeta::TranscriptRef::Status::done) << reference.error.value_or("");
    EXPECT_EQ(reference.engine, "apple-speechtranscriber");
    EXPECT_TRUE(std::filesystem::exists(entry.folder / ("transcript-" + reference.id.toString() + ".json")));

    const auto transcript = Transcript::read(entry.folder, reference.id);
    const auto visible = transcript.visibleSegments();
    ASSERT_GE(visible.size(), 2u);
    // The other side speaks first, the microphone after its silence.
    EXPECT_EQ(visible.front().speaker, Speaker::others());
    EXPECT_EQ(visible.back().speaker, Speaker::me());
    EXPECT_GE(visible.back().start, 2.5);
    EXPECT_NE(visible.front().text.find("hello"), std::string::npos) << visible.front().text;
}

}  // namespace
}  // namespace quorvane::transcription
