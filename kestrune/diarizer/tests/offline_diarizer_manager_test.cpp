// The diarizer's two steps on the voice test models: preparation on two threads with progress,
// clustering into speakers, and the three ways in.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <thread>

#include "kestrune/diarizer/offline/extraction/plda_transform.hpp"
#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "kestrune/diarizer/offline/offline_diarizer_manager.hpp"
#include "kestrune/diarizer/tests/voice_embedding_models.hpp"
#include "kestrune/diarizer/tests/voice_segmentation_model.hpp"
#include "kestrune/shared/async_throwing_stream.hpp"
#include "kestrune/shared/audio_source_factory.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/audio/wav_file.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::diarizer {
namespace {

namespace fs = std::filesystem;
using namespace testing;

struct Progress {
    std::mutex lock;
    std::vector<std::pair<int, int>> calls;
    std::vector<std::thread::id> threads;
    OfflineDiarizerManager::ProgressCallback callback() {
        return [this](int done, int total) {
            std::lock_guard guard(lock);
            calls.emplace_back(done, total);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

class OfflineDiarizerManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = new platform::TemporaryFolder("kestrune-manager-");
        models = new OfflineDiarizerModels(voiceDiarizerModels(scratch->path()));
    }
    static void TearDownTestSuite() {
        delete models;
        delete scratch;
    }

    std::unique_ptr<OfflineDiarizerManager> manager(OfflineDiarizerConfig config = {}) {
        auto result = std::make_unique<OfflineDiarizerManager>(config);
        result->initialize(*models);
        return result;
    }

    bool logged(const std::string& prefix) {
        const auto messages = log.log().messages();
        return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) { return m.starts_with(prefix); });
    }

    // Each scripted turn is matched by one segment of one speaker, both ends within 0.1 s; the
    // speakers of the turns, in turn order.
public:
    static std::vector<std::string> matchTurns(const DiarizationResult& result, const std::vector<VoiceTurn>& turns) {
        std::vector<std::string> speakers;
        for (const auto& turn : turns) {
            const auto found = std::find_if(result.segments.begin(), result.segments.end(), [&](const TimedSpeakerSegment& s) {
                return std::abs(s.startTimeSeconds - turn.start) <= 0.1 && std::abs(s.endTimeSeconds - turn.end) <= 0.1;
            });
            if (found == result.segments.end()) {
                ADD_FAILURE() << "no segment for the turn " << turn.start << " - " << turn.end;
                speakers.emplace_back();
            } else {
                speakers.push_back(found->speakerId);
            }
        }
        return speakers;
    }

protected:
    static inline platform::TemporaryFolder* scratch = nullptr;
    static inline OfflineDiarizerModels* models = nullptr;
    kestrune::testing::CapturedLog log;
};

TEST_F(OfflineDiarizerManagerTest, ProgressCountsWindowsInOrderFromTheSegmentationThread) {
    const struct {
        std::size_t samples;
        std::vector<std::pair<int, int>> first;
        std::size_t calls;
    } cases[] = {{32000, {{1, 1}}, 1}, {32001, {{1, 2}, {2, 2}}, 2}, {960000, {{1, 30}, {2, 30}}, 30}};
    for (const auto& c : cases) {
        Progress progress;
        const auto prepared = manager()->prepare(std::vector<float>(c.samples, 0.0f), progress.callback());
        ASSERT_EQ(progress.calls.size(), c.calls) << c.samples;
        EXPECT_TRUE(std::equal(c.first.begin(), c.first.end(), progress.calls.begin())) << c.samples;
        EXPECT_EQ(progress.calls.back(), std::make_pair(static_cast<int>(c.calls), static_cast<int>(c.calls)));
        for (const auto id : progress.threads) EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_EQ(prepared.embeddingCount(), 0) << "silence has no speakers";
        EXPECT_EQ(prepared.segmentation.numChunks, static_cast<std::int64_t>(c.calls));
    }
    EXPECT_TRUE(logged("Segmentation completed in "));
    EXPECT_TRUE(logged("Embedding extraction produced 0 vectors in "));
}

TEST_F(OfflineDiarizerManagerTest, NothingToDiarizeOrABadConfigurationFailsFirst) {
    Progress progress;
    try {
        manager()->process(std::vector<float>{}, progress.callback());
        FAIL() << "diarized";
    } catch (const OfflineDiarizationError& error) {
        EXPECT_EQ(error.kind(), OfflineDiarizationError::Kind::noSpeechDetected);
        EXPECT_STREQ(error.what(), "No speech detected in audio");
    }
    EXPECT_TRUE(progress.calls.empty());

    OfflineDiarizerConfig bad;
    bad.embedding.batchSize = 0;
    const auto before = models->segmentationModel->predictionCount();
    EXPECT_THROW(manager(bad)->process(std::vector<float>(32000, 0.0f), progress.callback()), OfflineDiarizationError);
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_EQ(models->segmentationModel->predictionCount(), before);

    try {
        OfflineDiarizerManager(OfflineDiarizerConfig{}).cluster(PreparedDiarization{});
        FAIL() << "clustered";
    } catch (const OfflineDiarizationError& error) {
        EXPECT_STREQ(error.what(), "Model not loaded: offline-diarizer");
    }
}

TEST_F(OfflineDiarizerManagerTest, AnEmbeddingFailureEndsPreparationWithItsOwnError) {
    auto broken = *models;
    broken.embeddingModel = voiceEmbeddingModel(scratch->path(), {.weightFrames = 600, .featureFrames = 600, .name = "Refusing"});
    OfflineDiarizerManager diarizer;
    diarizer.initialize(broken);
    Progress progress;
    const auto audio = voiceScript(60, {{0, 0, 60}});
    EXPECT_THROW(
        {
            try {
                diarizer.prepare(audio, progress.callback());
            } catch (const CancellationError&) {
                FAIL() << "the failure came back as a cancellation";
            }
        },
        std::exception);
    EXPECT_LE(progress.calls.size(), 30u);

    // The stream answers a finished stream, so the segmentation stage stops handing chunks over.
    auto [stream, continuation] = AsyncThrowingStream<int>::make();
    EXPECT_EQ(continuation.yield(1), AsyncThrowingStream<int>::Continuation::YieldResult::enqueued);
    continuation.finish();
    EXPECT_EQ(continuation.yield(2), AsyncThrowingStream<int>::Continuation::YieldResult::terminated);
    EXPECT_EQ(stream.next(), 1);
    EXPECT_EQ(stream.next(), std::nullopt);
}

TEST_F(OfflineDiarizerManagerTest, TheCallersStopEndsBothWorkers) {
    std::stop_source stop;
    stop.request_stop();
    Progress progress;
    EXPECT_THROW(manager()->prepare(voiceScript(20, {{0, 0, 20}}), progress.callback(), stop.get_token()), CancellationError);
    EXPECT_TRUE(progress.calls.empty());
}

// Silence, into whose last seconds (past the first batch of windows) a voice is written once the
// first window is segmented: the diarizer hears it only when it reads the caller's samples in
// place, not a copy made at the start.
TEST_F(OfflineDiarizerManagerTest, TheSampleEntryPointReadsTheCallersSamplesInPlace) {
    std::vector<float> audio(160 * 16000, 0.0f);
    const auto voice = voiceScript(8, {{0, 0, 8}});
    std::atomic<bool> written = false;
    const auto result = manager()->process(std::span<const float>(audio), [&](int done, int) {
        if (done == 1 && !written.exchange(true)) std::copy(voice.begin(), voice.end(), audio.end() - voice.size());
    });
    ASSERT_TRUE(written);

    ASSERT_FALSE(result.segments.empty());
    for (const auto& segment : result.segments) EXPECT_GE(segment.startTimeSeconds, 151.9);
}

TEST_F(OfflineDiarizerManagerTest, ClusteringHandBuiltEmbeddings) {
    OfflineDiarizerConfig config;
    config.exposeChunkEmbeddings = true;
    const auto diarizer = manager(config);
    PreparedDiarization prepared;
    prepared.segmentation.numChunks = 1;
    prepared.segmentation.numFrames = 100;
    prepared.segmentation.frameDuration = 0.1;
    prepared.segmentation.chunkOffsets = {0.0};
    prepared.segmentation.speakerWeights = {std::vector<std::vector<float>>(100, {1.0f, 0.0f, 0.0f})};
    prepared.segmentation.logProbs = {std::vector<std::vector<float>>(100, std::vector<float>(7, 0.0f))};
    TimedEmbedding one{0, 0, 0, 99, std::vector<float>(100, 1.0f), 0.0, 10.0, voiceEmbedding(1), std::vector<double>(128, 0.5)};
    prepared.timedEmbeddings = {one};
    prepared.audioLoadingSeconds = 0.75;
    prepared.segmentationSeconds = 2;
    prepared.embeddingExtractionSeconds = 3;
    prepared.prepareWallSeconds = 1;

    const auto result = diarizer->cluster(prepared);
    ASSERT_FALSE(result.segments.empty());
    EXPECT_EQ(result.segments[0].speakerId, "S1");
    const auto& centroid = result.speakerDatabase->at("S1");
    for (std::size_t i = 0; i < centroid.size(); ++i) ASSERT_NEAR(centroid[i], one.embedding256[i], 1e-6);
    ASSERT_TRUE(result.chunkEmbeddings);
    ASSERT_EQ(result.chunkEmbeddings->size(), 1u);
    EXPECT_EQ(result.chunkEmbeddings->front().speakerId, "S1");
    const auto& t = *result.timings;
    EXPECT_EQ(t.audioLoadingSeconds, 0.75);
    EXPECT_EQ(t.postProcessingSeconds, 0) << "the overlapping stages outlast the wall time";
    EXPECT_DOUBLE_EQ(t.totalInferenceSeconds, t.segmentationSeconds + t.embeddingExtractionSeconds + t.speakerClusteringSeconds);
    EXPECT_DOUBLE_EQ(t.totalProcessingSeconds, t.modelCompilationSeconds + t.audioLoadingSeconds + t.totalInferenceSeconds +
                                                   t.postProcessingSeconds);

    auto nan = one;
    nan.embedding256[3] = std::nanf("");
    prepared.timedEmbeddings = {nan, nan, nan, nan};
    diarizer->cluster(prepared);
    EXPECT_TRUE(logged("Clustering will use 4/4 embeddings (NaN filtered)"));

    prepared.timedEmbeddings.clear();
    EXPECT_THROW(diarizer->cluster(prepared), OfflineDiarizationError);

    // Three local speakers of one window, two voices: one of them cannot be placed.
    const PLDATransform plda(models->pldaRhoModel, models->pldaPsi);
    for (const int voice : {0, 1, 0}) {
        auto e = one;
        e.speakerIndex = static_cast<std::int64_t>(prepared.timedEmbeddings.size());
        e.embedding256 = voiceEmbedding(voice);
        e.rho128 = plda.transform(e.embedding256);
        prepared.timedEmbeddings.push_back(e);
    }
    const auto crowded = diarizer->cluster(prepared);
    std::vector<std::string> ids;
    for (const auto& chunk : crowded.chunkEmbeddings.value()) ids.push_back(chunk.speakerId);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"S-1", "S1", "S2"}));
}

// Speakers, turn by turn, of a scripted recording; the segments sorted, apart and at least 1 s.
std::vector<std::string> checkedSpeakers(const DiarizationResult& result, const std::vector<VoiceTurn>& turns) {
    for (std::size_t i = 0; i < result.segments.size(); ++i) {
        const auto& s = result.segments[i];
        EXPECT_GE(s.durationSeconds(), 1.0f) << i;
        if (i > 0) {
            EXPECT_GE(s.startTimeSeconds, result.segments[i - 1].endTimeSeconds) << i;
        }
    }
    std::set<std::string> ids;
    for (const auto& s : result.segments) ids.insert(s.speakerId);
    std::set<std::string> keys;
    for (const auto& [id, embedding] : result.speakerDatabase.value()) keys.insert(id);
    EXPECT_EQ(keys, ids);
    return OfflineDiarizerManagerTest::matchTurns(result, turns);
}

TEST_F(OfflineDiarizerManagerTest, ScriptedVoicesBecomeOneSpeakerEach) {
    const std::vector<VoiceTurn> three{{0, 0, 12}, {1, 12, 24}, {0, 24, 30}, {2, 30, 40}};
    const auto samples = voiceScript(45, three);
    const auto result = manager()->process(samples);
    const auto speakers = checkedSpeakers(result, three);
    EXPECT_EQ(std::set<std::string>(speakers.begin(), speakers.end()).size(), 3u);
    EXPECT_EQ(speakers[0], speakers[2]);
    EXPECT_EQ(result.speakerDatabase->size(), 3u);

    const std::vector<VoiceTurn> two{{0, 0, 10}, {1, 10, 22}, {0, 22, 30}};
    const auto pair = checkedSpeakers(manager()->process(voiceScript(30, two)), two);
    EXPECT_EQ(pair[0], pair[2]);
    EXPECT_NE(pair[0], pair[1]);

    // The same recording as a file.
    platform::TemporaryFolder temporary("kestrune-manager-tmp-");
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    setenv("TMPDIR", temporary.path().c_str(), 1);
    platform::audio::PcmBuffer buffer({16000, 1}, static_cast<std::uint32_t>(samples.size()));
    std::copy(samples.begin(), samples.end(), buffer.channel(0));
    buffer.setFrameLength(static_cast<std::uint32_t>(samples.size()));
    const auto wav = scratch->path() / "three-voices.wav";
    platform::audio::writeWavFile(wav.string(), buffer, platform::audio::WavSampleType::float32);

    const auto fromFile = manager()->process(wav);
    EXPECT_EQ(checkedSpeakers(fromFile, three), speakers);
    EXPECT_GT(fromFile.timings->audioLoadingSeconds, 0);
    EXPECT_THROW(manager()->process(scratch->path() / "missing.wav"), AudioSourceError);
    OfflineDiarizerConfig bad;
    bad.embedding.batchSize = 0;
    EXPECT_THROW(manager(bad)->process(wav), OfflineDiarizationError);
    EXPECT_TRUE(fs::is_empty(temporary.path())) << "no temporary sample file is left";
    previous ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR");
}

}  // namespace
}  // namespace kestrune::diarizer
