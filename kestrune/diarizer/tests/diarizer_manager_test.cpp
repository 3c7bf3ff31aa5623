// The chunked online diarizer end to end on real compiled voice models.
#include <gtest/gtest.h>

#include "kestrune/diarizer/clustering/speaker_utilities.hpp"
#include "kestrune/diarizer/core/diarizer_manager.hpp"
#include "kestrune/diarizer/tests/voice_embedding_models.hpp"
#include "kestrune/diarizer/tests/voice_online_embedding_model.hpp"
#include "kestrune/diarizer/tests/voice_segmentation_model.hpp"
#include "kestrune/shared/diarizer_error.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::diarizer {
namespace {

using testing::voiceScript;

class OnlineDiarizer : public ::testing::Test {
protected:
    DiarizerModels models() {
        return {testing::voiceOnlineSegmentationModel(scratch.path()), testing::voiceOnlineEmbeddingModel(scratch.path()),
                1.5};
    }
    static void expectFailure(const std::function<void()>& action, DiarizerError::Kind kind, const std::string& text) {
        try {
            action();
            ADD_FAILURE() << text;
        } catch (const DiarizerError& error) {
            EXPECT_EQ(error.kind(), kind);
            EXPECT_EQ(error.errorDescription(), text);
        }
    }

    kestrune::testing::CapturedLog captured;
    platform::TemporaryFolder scratch;
};

TEST_F(OnlineDiarizer, NeedsModels) {
    DiarizerManager diarizer;
    EXPECT_FALSE(diarizer.isAvailable());
    const auto audio = voiceScript(2, {{0, 0, 2}});
    const std::string text = "Diarization system not initialized. Call initialize() first.";
    expectFailure([&] { diarizer.performCompleteDiarization(audio); }, DiarizerError::Kind::notInitialized, text);
    expectFailure([&] { diarizer.extractSpeakerEmbedding(audio); }, DiarizerError::Kind::notInitialized, text);
    diarizer.initialize(models());
    EXPECT_TRUE(diarizer.isAvailable());
    EXPECT_EQ(diarizer.speakerManager.speakerThreshold, 0.7f * 1.2f);
    diarizer.cleanup();
    expectFailure([&] { diarizer.performCompleteDiarization(audio); }, DiarizerError::Kind::notInitialized, text);
    const auto messages = captured.log().messages();
    EXPECT_EQ(std::vector<std::string>(messages.end() - 4, messages.end()),
              (std::vector<std::string>{"Initializing diarization system",
                                        "EmbeddingExtractor ready with ANE memory optimizer",
                                        "EmbeddingExtractor initialized with embedding model",
                                        "Diarization resources cleaned up"}));
}

TEST_F(OnlineDiarizer, FollowsVoicesAcrossChunksAndCalls) {
    DiarizerConfig config;
    config.debugMode = true;
    DiarizerManager diarizer(config);
    diarizer.initialize(models());
    const auto audio = voiceScript(30, {{0, 0, 4}, {1, 5, 9}, {0, 10, 14}, {2, 20, 26}});
    std::vector<double> progress;
    const auto result =
        diarizer.performCompleteDiarization(audio, 16000, 0, [&](double value) { progress.push_back(value); });
    EXPECT_EQ(progress, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0, 1.0}));

    struct Turn {
        std::string id;
        float start, end;
    };
    const std::vector<Turn> expected{{"1", 0, 4}, {"2", 5, 9}, {"1", 10, 14}, {"3", 20, 26}};
    ASSERT_EQ(result.segments.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(result.segments[i].speakerId, expected[i].id) << i;
        EXPECT_NEAR(result.segments[i].startTimeSeconds, expected[i].start, 0.1) << i;
        EXPECT_NEAR(result.segments[i].endTimeSeconds, expected[i].end, 0.1) << i;
    }
    ASSERT_TRUE(result.speakerDatabase);
    EXPECT_EQ(result.speakerDatabase->size(), 3u);
    ASSERT_TRUE(result.timings);
    EXPECT_EQ(result.timings->modelCompilationSeconds, 1.5);

    // A later block at 100 s: the same voice keeps its id, times are placed by atTime.
    const auto later = diarizer.performCompleteDiarization(voiceScript(5, {{0, 1, 4}}), 16000, 100);
    ASSERT_EQ(later.segments.size(), 1u);
    EXPECT_EQ(later.segments[0].speakerId, "1");
    EXPECT_NEAR(later.segments[0].startTimeSeconds, 101, 0.1);
    EXPECT_NEAR(later.segments[0].endTimeSeconds, 104, 0.1);
}

TEST_F(OnlineDiarizer, ChunksOfTwentyFiveSeconds) {
    DiarizerManager diarizer;
    diarizer.initialize(models());
    // The last chunk holds 5 s (zero-padded); its open segment ends at offset + 0.016875 x 589.
    const auto audio = voiceScript(25, {{1, 21, 25}});
    std::vector<double> progress;
    const auto result = diarizer.performCompleteDiarization(audio, 16000, 7, [&](double v) { progress.push_back(v); });
    EXPECT_EQ(progress, (std::vector<double>{0.4, 0.8, 1.0, 1.0}));
    ASSERT_EQ(result.segments.size(), 1u);
    EXPECT_NEAR(result.segments[0].startTimeSeconds, 28, 0.1);
    EXPECT_NEAR(result.segments[0].endTimeSeconds, 32, 0.1);
    EXPECT_FALSE(result.speakerDatabase);

    std::vector<double> empty;
    EXPECT_TRUE(diarizer.performCompleteDiarization({}, 16000, 0, [&](double v) { empty.push_back(v); }).segments.empty());
    EXPECT_EQ(empty, std::vector<double>{1.0});
}

TEST_F(OnlineDiarizer, RefusesChunksItCannotDiarize) {
    struct Case {
        float duration, overlap;
        std::string text;
    };
    const auto audio = voiceScript(12, {{0, 0, 4}});
    for (const auto& c : std::vector<Case>{
             {10.5f, 0, "Processing failed: Chunks of 176000 samples exceed the 160000 samples the segmentation model can diarize"},
             {5, 5, "Processing failed: Chunk overlap must be shorter than the chunk duration"},
         }) {
        DiarizerConfig config;
        config.chunkDuration = c.duration;
        config.chunkOverlap = c.overlap;
        DiarizerManager diarizer(config);
        diarizer.initialize(models());
        expectFailure([&] { diarizer.performCompleteDiarization(audio); }, DiarizerError::Kind::processingFailed, c.text);
    }
    // 10.4 s rounds to 10 s chunks: two of them for 12 s.
    DiarizerConfig config;
    config.chunkDuration = 10.4f;
    DiarizerManager diarizer(config);
    diarizer.initialize(models());
    std::vector<double> progress;
    diarizer.performCompleteDiarization(audio, 16000, 0, [&](double v) { progress.push_back(v); });
    EXPECT_EQ(progress.size(), 3u);
}

TEST_F(OnlineDiarizer, NeedsMoreThanTheMinimumActiveFrames) {
    // A lone voice-0 tone at 1 s: 3,200 samples sound in 10 frames of the model's grid, 3,480 in 11.
    struct Case {
        std::int64_t toneSamples;
        float activity;
        std::size_t segments;
    };
    for (const auto& c : std::vector<Case>{{3200, 10, 0}, {3480, 11, 1}}) {
        DiarizerConfig config;
        config.minSpeechDuration = 0.1f;
        DiarizerManager diarizer(config);
        diarizer.initialize(models());
        std::vector<float> audio(160000, 0.0f);
        const auto tone = testing::voiceTone(0, 0.5f, 16000, c.toneSamples);
        std::copy(tone.begin(), tone.end(), audio.begin() + 16000);

        const auto frames = diarizer.segmentationProcessor()
                                .getSegments(audio, *diarizer.segmentationModel(), 160000)
                                .segments.at(0);
        float activity = 0;
        for (const auto& frame : frames) activity += frame[0];
        ASSERT_EQ(activity, c.activity);

        const auto result = diarizer.performCompleteDiarization(audio);
        ASSERT_EQ(result.segments.size(), c.segments) << c.toneSamples;
        EXPECT_EQ(static_cast<std::size_t>(diarizer.speakerManager.speakerCount()), c.segments);
        if (c.segments == 0) continue;
        EXPECT_EQ(result.segments[0].speakerId, "1");
        EXPECT_NEAR(result.segments[0].durationSeconds(), 11 * DiarizerManager::frameStep, 1e-4);
    }
}

TEST_F(OnlineDiarizer, OverlappedSpeechCountsForBothButEmbedsNeither) {
    DiarizerManager diarizer;
    diarizer.initialize({testing::voiceOnlineSegmentationModel(scratch.path(), "PairSegmentation", true),
                         testing::voiceOnlineEmbeddingModel(scratch.path()), 0});
    // Voice 0 from 0 to 4 s and voice 1 from 3 to 7 s, sounding together from 3 to 4 s.
    auto audio = voiceScript(10, {{0, 0, 4}});
    const auto second = voiceScript(10, {{1, 3, 7}});
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] += second[i];

    const auto result = diarizer.performCompleteDiarization(audio);
    ASSERT_EQ(result.segments.size(), 2u);
    const std::vector<std::pair<float, float>> bounds{{0, 4}, {3, 7}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(result.segments[i].speakerId, std::to_string(i + 1));
        EXPECT_NEAR(result.segments[i].startTimeSeconds, bounds[i].first, 0.1) << i;
        EXPECT_NEAR(result.segments[i].endTimeSeconds, bounds[i].second, 0.1) << i;
        // Mixed frames in the mask would pull the embedding towards the other voice.
        EXPECT_LT(SpeakerUtilities::cosineDistance(result.segments[i].embedding,
                                                   testing::voiceEmbedding(static_cast<int>(i))),
                  1e-3f)
            << i;
    }
    // Both slots count the shared second: 4 s of frames each.
    EXPECT_NEAR(diarizer.speakerManager.getSpeaker("1")->duration, 4.0f, 0.1f);
    EXPECT_NEAR(diarizer.speakerManager.getSpeaker("2")->duration, 4.0f, 0.1f);
}

TEST_F(OnlineDiarizer, OverlappingChunksReportTheirSegmentsSeparately) {
    DiarizerConfig config;
    config.chunkOverlap = 2.0f;
    DiarizerManager diarizer(config);
    diarizer.initialize(models());
    // Chunks at 0, 8 and 16 s; the turn from 6 to 9.5 s lies in the first two.
    const auto audio = voiceScript(18, {{0, 6, 9.5}});
    std::vector<double> progress;
    const auto result = diarizer.performCompleteDiarization(audio, 16000, 0, [&](double v) { progress.push_back(v); });
    EXPECT_EQ(progress, (std::vector<double>{8.0 / 18, 16.0 / 18, 1.0, 1.0}));
    ASSERT_EQ(result.segments.size(), 2u);
    EXPECT_NEAR(result.segments[0].startTimeSeconds, 6, 0.1);
    EXPECT_NEAR(result.segments[1].startTimeSeconds, 8, 0.1);
    for (const auto& segment : result.segments) {
        EXPECT_EQ(segment.speakerId, "1");
        EXPECT_NEAR(segment.endTimeSeconds, 9.5, 0.1);
    }
}

TEST_F(OnlineDiarizer, KnownSpeakersKeepTheirIds) {
    DiarizerConfig config;
    config.debugMode = true;
    DiarizerManager diarizer(config);
    diarizer.initialize(models());
    auto alice = Speaker::make("alice", "Alice", testing::voiceEmbedding(1));
    diarizer.initializeKnownSpeakers({alice, Speaker::make("4", "Four", testing::voiceEmbedding(2))});
    const auto result = diarizer.performCompleteDiarization(voiceScript(10, {{1, 0, 3}, {0, 5, 8}}));
    ASSERT_EQ(result.segments.size(), 2u);
    EXPECT_EQ(result.segments[0].speakerId, "alice");
    EXPECT_EQ(result.segments[1].speakerId, "5");  // after the highest known number
    EXPECT_EQ(result.speakerDatabase->size(), 3u);
}

TEST_F(OnlineDiarizer, EmbedsAWholeBlock) {
    DiarizerManager diarizer;
    diarizer.initialize(models());
    const auto embedding = diarizer.extractSpeakerEmbedding(voiceScript(3, {{2, 0, 3}}));
    EXPECT_LT(SpeakerUtilities::cosineDistance(embedding, testing::voiceEmbedding(2)), 0.01f);
}

}  // namespace
}  // namespace kestrune::diarizer
