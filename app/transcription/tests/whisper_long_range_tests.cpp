// The adapter over the real engine on one long speech range, which the engine cuts into chunks
// that it decodes at once: a stop reaches the engine itself, and a chunk whose model run fails
// fails the track and the job, named by its time range, instead of leaving a silent gap.
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "app/transcription/application_resources.hpp"
#include "app/transcription/cancellation_error.hpp"
#include "app/transcription/silero_vad.hpp"
#include "app/transcription/tests/transcription_test_support.hpp"
#include "app/transcription/transcription_error.hpp"
#include "app/transcription/transcription_queue.hpp"
#include "app/transcription/whisper_engine.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/ml/whisper_speech_models.hpp"

namespace quorvane::transcription {
namespace {

namespace speech = test_support::ml::whisper::speech;
using storage::RecordingMeta;
using storage::RecordingStore;

// `repeats` times the five words (4 s each, at most 1.4 s of silence between them, so the
// voice activity sees one range), from repeat `loudFrom` on at nearly twice the loudness.
std::vector<float> speakingTrack(int repeats, int loudFrom) {
    const auto words = speech::burstAudio();
    std::vector<float> track;
    for (int i = 0; i < repeats; ++i) {
        const float gain = i >= loudFrom ? 1.8f : 1.0f;
        for (const float sample : words) track.push_back(sample * gain);
    }
    return track;
}

// What the engine's calls gave back; it outlives the engine, which each track drops.
struct EngineCalls {
    std::vector<std::size_t> resultCounts;
    int detections = 0;
    int refusedDetections = 0;
};

// The engine as the adapter loads it, watched.
struct Watched : WhisperEngine::Runtime {
    std::unique_ptr<WhisperEngine::Runtime> engine;
    std::function<void()> beforeEachCall;
    std::shared_ptr<EngineCalls> calls;

    std::string detectLanguage(const std::vector<float>& audio, std::stop_token stop) override {
        if (beforeEachCall) beforeEachCall();
        try {
            auto language = engine->detectLanguage(audio, stop);
            ++calls->detections;
            return language;
        } catch (const CancellationError&) {
            ++calls->refusedDetections;
            throw;
        }
    }
    WhisperEngine::RangeTranscription transcribe(const std::vector<float>& audio,
                                                 const osmilune::DecodingOptions& options,
                                                 const std::function<std::optional<bool>()>& shouldContinue,
                                                 std::stop_token stop) override {
        if (beforeEachCall) beforeEachCall();
        auto transcription = engine->transcribe(audio, options, shouldContinue, stop);
        calls->resultCounts.push_back(transcription.results.size());
        return transcription;
    }
};

class WhisperLongRange : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new platform::TemporaryFolder("quorvane-whisper-range-");
        const auto ids = speech::writeTokenizer(base() / "models/openai/whisper-large-v3");
        speech::writeModelFolder(speakingFolder(), ids);
        speech::writeModelFolder(breakingFolder(), ids, speech::vocabulary, 0.75);
        testing_support::writeEnergyVoiceModel(resources());
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::filesystem::path base() { return folder_->path() / "base"; }
    static std::filesystem::path speakingFolder() { return base() / "speaking"; }
    // Its mel model fails on windows whose loudest sample reaches 0.75: the loud repeats.
    static std::filesystem::path breakingFolder() { return base() / "breaking"; }
    static std::filesystem::path resources() { return folder_->path() / "Resources"; }

    WhisperEngine engine(const std::filesystem::path& modelFolder, std::optional<std::string> language = "en") {
        const auto probabilities = [](std::span<const float> samples, std::stop_token stop) {
            return SileroVAD(ApplicationResources(resources())).probabilities(samples, stop);
        };
        return WhisperEngine(
            modelFolder, base(), std::move(language),
            [this](const std::filesystem::path& folder, const std::filesystem::path& downloadBase, bool prewarm) {
                auto runtime = std::make_unique<Watched>();
                runtime->engine = WhisperEngine::load(folder, downloadBase, prewarm);
                runtime->beforeEachCall = beforeEachCall;
                runtime->calls = calls;
                return runtime;
            },
            probabilities, preferences);
    }

    static inline platform::TemporaryFolder* folder_ = nullptr;
    platform::TemporaryFolder scratch;
    std::shared_ptr<platform::Preferences> preferences =
        std::make_shared<platform::Preferences>(scratch.path() / "preferences.json");
    std::function<void()> beforeEachCall;
    std::shared_ptr<EngineCalls> calls = std::make_shared<EngineCalls>();
    test_support::AppLogLines transcriptionLog{"transcription"};
};

// A stop that comes as the adapter hands a range to the engine reaches the engine: the
// detection refuses to run, and the decoding leaves out every chunk it had not done.
TEST_F(WhisperLongRange, AStopReachesTheEngineInsideTheRange) {
    for (const auto& language : {std::optional<std::string>("en"), std::optional<std::string>()}) {
        std::stop_source stop;
        beforeEachCall = [&] { stop.request_stop(); };
        std::vector<double> progress;
        auto whisper = engine(speakingFolder(), language);
        EXPECT_THROW(whisper.transcribe(speakingTrack(20, 20), [&](double p) { progress.push_back(p); },
                                        stop.get_token()),
                     CancellationError);
        if (language) {
            ASSERT_EQ(calls->resultCounts.size(), 1u);
            EXPECT_EQ(calls->resultCounts[0], 0u) << "chunks decoded after the stop";
        } else {
            EXPECT_EQ(calls->refusedDetections, 1);
            EXPECT_EQ(calls->detections, 0);
        }
        EXPECT_TRUE(progress.empty());
        for (const auto& line : transcriptionLog.messages()) EXPECT_FALSE(line.starts_with("whisper range ")) << line;
        calls = std::make_shared<EngineCalls>();
    }
}

// The loud second half breaks the model in the chunks that hold it: each is logged as an error
// with its place on the track, and the track fails naming the same time range.
TEST_F(WhisperLongRange, AChunkWhoseModelRunFailsFailsTheTrackNamingItsTimeRange) {
    const auto track = speakingTrack(10, 8);  // 40 s, loud from 32 s
    std::string failure;
    try {
        engine(breakingFolder()).transcribe(track, [](double) {});
    } catch (const TranscriptionError& error) {
        failure = error.what();
    }
    std::vector<std::string> chunkLines;
    for (const auto& [level, line] : transcriptionLog.entries()) {
        if (line.starts_with("whisper chunk ")) {
            EXPECT_EQ(level, diagnostics::LogLevel::error) << line;
            chunkLines.push_back(line);
        }
    }
    ASSERT_EQ(chunkLines.size(), 1u) << test_support::joined(transcriptionLog.messages());
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(chunkLines[0], parts,
                                 std::regex(R"(whisper chunk (\d+)s\+(\d+)s failed: .*index 1 is out of range.*)")))
        << chunkLines[0];
    const int start = std::stoi(parts[1]);
    const int length = std::stoi(parts[2]);
    EXPECT_LT(start, 32) << "the chunk holds the loud words";
    EXPECT_GE(start + length, 38);
    std::smatch named;
    ASSERT_TRUE(std::regex_match(failure, named, std::regex(R"(The speech from (\d+):(\d\d) to (\d+):(\d\d) couldn't be transcribed\.)")))
        << failure;
    EXPECT_EQ(std::stoi(named[1]) * 60 + std::stoi(named[2]), start);
    const int end = std::stoi(named[3]) * 60 + std::stoi(named[4]);
    EXPECT_TRUE(end == start + length || end == start + length + 1) << failure;

    // Quiet throughout, the same range transcribes without a word of failure.
    transcriptionLog.clear();
    EXPECT_FALSE(engine(breakingFolder()).transcribe(speakingTrack(10, 10), [](double) {}).empty());
    for (const auto& [level, line] : transcriptionLog.entries()) EXPECT_EQ(level, diagnostics::LogLevel::notice) << line;
}

// However the engine fails on a range (a chunk of a long one, a range of one window, the language
// detection), the track's error names the range by its times and holds none of the model's own
// words; those go to the log.
TEST_F(WhisperLongRange, AFailureNamesThePartOfTheTrackAndLeavesTheModelsWordsToTheLog) {
    struct Case {
        const char* name;
        int repeats;
        int loudFrom;
        std::optional<std::string> language;
        const char* range;  // as the user reads it
    };
    const Case cases[] = {
        {"a chunk of a long range", 10, 8, "en", nullptr},
        {"a range of one window", 5, 3, "en", "0:00 to 0:"},
        {"the language detection", 5, 0, std::nullopt, "0:00 to 0:"},
    };
    for (const auto& c : cases) {
        transcriptionLog.clear();
        std::string failure;
        try {
            engine(breakingFolder(), c.language).transcribe(speakingTrack(c.repeats, c.loudFrom), [](double) {});
        } catch (const std::exception& error) {
            failure = error.what();
            EXPECT_NE(dynamic_cast<const TranscriptionError*>(&error), nullptr) << c.name << ": " << failure;
        }
        EXPECT_TRUE(std::regex_match(failure, std::regex(R"(The speech from \d+:\d\d to \d+:\d\d couldn't be transcribed\.)")))
            << c.name << ": " << failure;
        if (c.range) {
            EXPECT_NE(failure.find(c.range), std::string::npos) << c.name << ": " << failure;
        }
        bool logged = false;
        for (const auto& [level, line] : transcriptionLog.entries()) {
            logged |= level == diagnostics::LogLevel::error && line.find("index 1 is out of range") != std::string::npos;
        }
        EXPECT_TRUE(logged) << c.name << ": " << test_support::joined(transcriptionLog.messages());
    }
}

// The job of such a track ends failed with that text in meta.json, and leaves no transcript.
TEST_F(WhisperLongRange, AJobThatLostASpeechRangeIsRecordedAsFailed) {
    test_support::qt::ensureApplication();
    RecordingStore::Entry entry;
    entry.folder = scratch.path() / "Recordings" / "lost-range";
    platform::createPrivateDirectories(entry.folder);
    entry.meta.id = platform::Uuid::random();
    entry.meta.status = RecordingMeta::Status::done;
    entry.meta.write(entry.folder);
    platform::writeFileAtomically(entry.folder / "mic.m4a", "");
    platform::writeFileAtomically(entry.folder / "system.m4a", "");

    TranscriptionQueue::Services services;
    services.isModelDownloaded = [] { return true; };
    services.waitUntilModelReady = [](std::stop_token) {};
    services.whisperLanguage = [] { return std::optional<std::string>("en"); };
    services.makeEngine = [this](const TranscriptionQueue::Job&) {
        return std::make_unique<WhisperEngine>(engine(breakingFolder()));
    };
    services.loadAudio = [](const std::filesystem::path&, std::stop_token) { return speakingTrack(10, 8); };
    services.diarize = [](std::span<const float>, const std::function<void(double)>&, std::stop_token) {
        return SpeakerDiarizer::Result{};
    };
    TranscriptionQueue queue(services);
    queue.enqueue(entry, EngineKind::whisper);
    ASSERT_TRUE(test_support::qt::processEventsUntil([&] { return !queue.isWorking(); }, std::chrono::seconds(120)));

    const auto meta = RecordingStore::readMeta(entry.folder);
    ASSERT_TRUE(meta.transcripts);
    ASSERT_EQ(meta.transcripts->size(), 1u);
    EXPECT_EQ(meta.transcripts->front().status, RecordingMeta::TranscriptRef::Status::failed);
    const auto error = meta.transcripts->front().error.value_or("");
    EXPECT_TRUE(std::regex_match(error, std::regex(R"(The other side's speech from 0:\d\d to 0:\d\d couldn't be transcribed\.)")))
        << error;
    for (const auto& item : std::filesystem::directory_iterator(entry.folder)) {
        EXPECT_FALSE(item.path().filename().string().starts_with("transcript-")) << item.path();
    }
    EXPECT_TRUE(transcriptionLog.contains("error: transcription failed for lost-range: " + error));
}

}  // namespace
}  // namespace quorvane::transcription
