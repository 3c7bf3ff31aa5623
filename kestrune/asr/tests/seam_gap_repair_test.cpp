#include <gtest/gtest.h>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/chunk_processor.hpp"
#include "kestrune/asr/tests/audio_inputs.hpp"
#include "kestrune/asr/tests/tone_models.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::asr {
namespace {

namespace tdt = test_support::ml::tdt;
using tdt::ToneModelSet;

constexpr std::int64_t frame = 1280;

std::int64_t id(const std::string& piece) { return tdt::tokenId(ToneModelSet::v2, tdt::toneClass(piece)); }

TEST(SeamGapRepairTest, AdaptiveSpeechLevel) {
    struct Case {
        std::vector<float> frameLevels;  // one constant frame each
        float threshold;
    };
    const Case cases[] = {
        {{0, 0}, 0.008f},
        {{0.01f, 0.01f, 0.01f}, 0.003f},
        {{0.0001f}, 0.0005f},
        {{0.05f, 0.05f}, 0.008f},
        // The 75th percentile, not the loudest frame; silent frames do not count.
        {{0, 0.001f, 0.002f, 0.003f, 0.01f, 0.02f}, 0.003f},
    };
    for (const auto& c : cases) {
        std::vector<float> samples;
        for (const float level : c.frameLevels) samples.insert(samples.end(), frame, level);
        samples.insert(samples.end(), 1000, 1.0f);  // a partial frame is ignored
        EXPECT_FLOAT_EQ(testing::processorOver(samples).adaptiveSpeechRmsThreshold(), c.threshold);
    }
}

TEST(SeamGapRepairTest, AGapNeedsHalfASecondOfSpeechLikeAudio) {
    const auto models = testing::loadToneModels(ToneModelSet::v2);
    const auto manager = AsrManager::make(ASRConfig(), models);
    const TokenTuples tokens = {{id("\u2581alpha"), 10, 0.9f, 1}, {id("\u2581bravo"), 40, 0.9f, 1}};
    for (const auto& [loudFrames, attempted] : {std::pair{6, false}, std::pair{7, true}}) {
        SCOPED_TRACE(loudFrames);
        std::vector<float> samples(48000, 0.0f);
        std::fill(samples.begin() + 20 * frame, samples.begin() + (20 + loudFrames) * frame, 0.1f);
        const auto processor = testing::processorOver(samples);
        EXPECT_NEAR(processor.speechLikeSeconds(11 * frame, 40 * frame, 0.008f), loudFrames * 0.08, 1e-9);
        const auto before = models.preprocessor->predictionCount();
        processor.repairSeamGaps(tokens, *manager, 2, 240000, 1.5, 0.008f, std::nullopt, manager->vocabulary(), std::nullopt);
        EXPECT_EQ(models.preprocessor->predictionCount() > before, attempted);
    }
}

TEST(SeamGapRepairTest, AGapOfAtLeastTheMinimumIsAttempted) {
    const auto models = testing::loadToneModels(ToneModelSet::v2);
    const auto manager = AsrManager::make(ASRConfig(), models);
    std::vector<float> samples(64000, 0.1f);  // loud throughout
    const auto processor = testing::processorOver(samples);
    // 1.5 s is 18 frames; a token of duration 0 still ends one frame after its start.
    for (const auto& [next, attempted] : {std::pair{28, false}, std::pair{29, true}}) {
        SCOPED_TRACE(next);
        const TokenTuples tokens = {{id("\u2581alpha"), 10, 0.9f, 0}, {id("\u2581bravo"), next, 0.9f, 1}};
        const auto before = models.preprocessor->predictionCount();
        processor.repairSeamGaps(tokens, *manager, 2, 240000, 1.5, 0.008f, std::nullopt, manager->vocabulary(), std::nullopt);
        EXPECT_EQ(models.preprocessor->predictionCount() > before, attempted);
    }
}

TEST(SeamGapRepairTest, RecoversAWordLostAtASeam) {
    kestrune::testing::CapturedLog captured;
    const auto manager = AsrManager::make(ASRConfig(), testing::loadToneModels(ToneModelSet::v2));
    const auto script = tdt::speak(ToneModelSet::v2, {"\u2581alpha", "\u2581bravo", "\u2581charlie", "\u2581delta"});
    const auto processor = testing::processorOver(script.samples);
    // Each tone comes out at its first whole frame: 6, 12, 18, 24.
    TokenTuples merged;
    for (std::size_t i = 0; i < script.tokenIds.size(); ++i)
        merged.push_back({script.tokenIds[i], 6 + 6 * std::int64_t(i), 0.9f, 1});
    TokenTuples lost = merged;
    lost.erase(lost.begin() + 2);

    const auto vocabulary = manager->vocabulary();
    const auto repaired = processor.repairSeamGaps(lost, *manager, 2, 240000, 0.5, processor.adaptiveSpeechRmsThreshold(),
                                                   ChunkProcessor::spliceSafeTokenIds(vocabulary), vocabulary, std::nullopt);

    ASSERT_EQ(repaired.size(), 4u);
    EXPECT_EQ(repaired[2].token, merged[2].token);
    EXPECT_EQ(repaired[2].timestamp, 18);
    EXPECT_EQ(captured.log().messages().back(), "Seam-gap repair: recovered 1 tokens in 1.04s\u20131.92s gap");
    // Nothing to repair in a complete list.
    EXPECT_EQ(processor.repairSeamGaps(merged, *manager, 2, 240000, 0.5, 0.003f, std::nullopt, vocabulary, std::nullopt),
              merged);
}

TEST(SeamGapRepairTest, ARecoveredRepeatOfTheLeftAnchorIsDropped) {
    const auto manager = AsrManager::make(ASRConfig(), testing::loadToneModels(ToneModelSet::v2));
    const auto vocabulary = manager->vocabulary();
    const std::int64_t alpha = id("\u2581alpha"), bravo = id("\u2581bravo"), echo = id("\u2581echo");
    const TokenTuples tokens = {{alpha, 10, 0.9f, 1}, {echo, 40, 0.9f, 1}};
    // A tone of the anchor's word 6 or 7 frames after it, then another word, inside the gap.
    for (const auto& [repeatFrame, kept] : {std::pair{16, false}, std::pair{17, true}}) {
        SCOPED_TRACE(repeatFrame);
        std::vector<float> samples(64000, 0.0f);
        tdt::addTone(samples, tdt::toneClass("\u2581alpha"), repeatFrame * frame, 4 * frame);
        tdt::addTone(samples, tdt::toneClass("\u2581bravo"), (repeatFrame + 6) * frame, 4 * frame);
        const auto repaired = testing::processorOver(samples).repairSeamGaps(tokens, *manager, 2, 240000, 1.5, 0.008f, std::nullopt,
                                                                    vocabulary, std::nullopt);
        std::vector<std::int64_t> ids;
        for (const auto& token : repaired) ids.push_back(token.token);
        EXPECT_EQ(ids, kept ? (std::vector<std::int64_t>{alpha, alpha, bravo, echo})
                            : (std::vector<std::int64_t>{alpha, bravo, echo}));
    }
}

}  // namespace
}  // namespace kestrune::asr
