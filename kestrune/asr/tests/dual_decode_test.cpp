#include <gtest/gtest.h>

#include <limits>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/chunk_processor.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_hypothesis.hpp"
#include "kestrune/asr/tests/audio_inputs.hpp"
#include "kestrune/asr/tests/tone_models.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::asr {
namespace {

namespace tdt = test_support::ml::tdt;
using tdt::ToneModelSet;
using Choice = ChunkProcessor::ProbeChoice;
using Statistics = ChunkProcessor::ProbeStatistics;

constexpr float noTokens = -std::numeric_limits<float>::infinity();

Statistics probe(std::int64_t nA, float confA, std::int64_t nB, float confB, std::int64_t nC, float confC, float agree) {
    Statistics s;
    s.countA = nA;
    s.countB = nB;
    s.countC = nC;
    s.confidenceA = confA;
    s.confidenceB = confB;
    s.confidenceC = confC;
    s.ratioB = static_cast<float>(nB) / static_cast<float>(nA);
    s.ratioC = static_cast<float>(nC) / static_cast<float>(nA);
    s.agreementC = agree;
    return s;
}

TEST(DualDecodeTest, ProbeDecision) {
    const struct {
        const char* name;
        Statistics statistics;
        Choice choice;
    } cases[] = {
        {"B more confident in its window", probe(20, 0.80f, 15, 0.86f, 21, 0.80f, 1.0f), Choice::b},
        {"C longer, agreeing and as confident", probe(20, 0.80f, 15, 0.86f, 24, 0.82f, 0.8f), Choice::c},
        {"C outside the confidence band", probe(20, 0.80f, 20, 0.86f, 24, 0.84f, 0.8f), Choice::a},
        {"C agreeing too little", probe(20, 0.80f, 20, 0.86f, 24, 0.82f, 0.7f), Choice::a},
        {"B/A exactly 0.6", probe(5, 0.80f, 3, 0.90f, 5, 0.80f, 1.0f), Choice::b},
        {"B/A exactly 0.9", probe(10, 0.80f, 9, 0.90f, 10, 0.80f, 1.0f), Choice::b},
        {"B/A 0.55", probe(20, 0.80f, 11, 0.90f, 20, 0.80f, 1.0f), Choice::a},
        {"B/A 0.95", probe(20, 0.80f, 19, 0.90f, 20, 0.80f, 1.0f), Choice::a},
        {"B not confident enough", probe(20, 0.80f, 15, 0.8005f, 20, 0.80f, 1.0f), Choice::a},
    };
    for (const auto& c : cases) EXPECT_EQ(ChunkProcessor::chooseLayout(c.statistics), c.choice) << c.name;

    const Statistics empty{0, 0, 0, noTokens, noTokens, noTokens, 1.0f, 1.0f, 1.0f};
    EXPECT_EQ(ChunkProcessor::chooseLayout(empty), Choice::a);
    EXPECT_EQ(ChunkProcessor::probeLine(empty, Choice::a),
              "[dual-decode probe] A=(n=0, conf=-inf) B=(n=0, conf=-inf) C=(n=0, conf=-inf) B/A=1.0 C/A=1.0 "
              "C-agree=1.0 -> A");
    EXPECT_EQ(ChunkProcessor::probeLine(probe(20, 0.8f, 15, 0.86f, 21, 0.8437f, 0.75f), Choice::b),
              "[dual-decode probe] A=(n=20, conf=0.8) B=(n=15, conf=0.86) C=(n=21, conf=0.8437) B/A=0.75 C/A=1.05 "
              "C-agree=0.75 -> B");
}

TEST(DualDecodeTest, HypothesisTuples) {
    TdtHypothesis hypothesis;
    hypothesis.ySequence = {5, 6, 7};
    hypothesis.timestamps = {1, 2, 3};
    hypothesis.tokenConfidences = {0.9f, 0.8f, 0.7f};
    EXPECT_EQ(tokenTuples(hypothesis, 10), (TokenTuples{{5, 1, 0.9f, 0}, {6, 2, 0.8f, 0}, {7, 3, 0.7f, 0}}));
    EXPECT_EQ(tokenTuples(hypothesis, 0), TokenTuples());
    hypothesis.tokenDurations = {1, 2, 3};
    EXPECT_EQ(tokenTuples(hypothesis, 10)->back(), (TokenTuple{7, 3, 0.7f, 3}));
    hypothesis.timestamps = {1, 2};
    EXPECT_FALSE(tokenTuples(hypothesis, 10));
}

TEST(DualDecodeTest, ChunkWindows) {
    const auto manager = AsrManager::make(ASRConfig(), testing::loadToneModels(ToneModelSet::v3));
    const auto alpha = tdt::toneClass("\u2581alpha"), bravo = tdt::toneClass("\u2581bravo");
    const auto decode = [&](const std::vector<float>& samples, std::int64_t start, std::int64_t speechEnd) {
        ChunkProcessor::ChunkDecode chunk;
        chunk.chunkStart = start;
        chunk.chunkSamples = 239360;
        chunk.speechEndSamples = speechEnd;
        std::vector<std::pair<std::int64_t, std::int64_t>> decoded;
        for (const auto& token : testing::processorOver(samples).decodeOneChunk(chunk, *manager))
            decoded.emplace_back(token.token, token.timestamp);
        return decoded;
    };

    // Speech ends at 150,000: a tone after it is not read.
    std::vector<float> short_(200000, 0.0f);
    tdt::addTone(short_, alpha, 100 * 1280, 5120);
    tdt::addTone(short_, bravo, 152000, 5120);
    EXPECT_EQ(decode(short_, 0, 150000), (std::vector<std::pair<std::int64_t, std::int64_t>>{
                                             {tdt::tokenId(ToneModelSet::v3, alpha), 100}}));

    // The last chunk from 829,440 is filled back to 661,760; what it decodes before 829,440 is
    // held back but still fed to the decoder, which then does not repeat the same tone. Its
    // window ends at 901,120.
    for (const auto& [coreTone, expected] : {std::pair{alpha, false}, std::pair{bravo, true}}) {
        std::vector<float> long_(1000000, 0.0f);
        tdt::addTone(long_, alpha, 700000, 5120);
        tdt::addTone(long_, coreTone, 657 * 1280, 5120);
        tdt::addTone(long_, tdt::toneClass("\u2581echo"), 902400, 5120);
        const auto decoded = decode(long_, 829440, 900000);
        if (expected) {
            EXPECT_EQ(decoded, (std::vector<std::pair<std::int64_t, std::int64_t>>{
                                   {tdt::tokenId(ToneModelSet::v3, bravo), 657}}));
        } else {
            EXPECT_TRUE(decoded.empty());
        }
    }
}

TEST(DualDecodeTest, OneChunkDecisionNeedsNoProbe) {
    kestrune::testing::CapturedLog captured;
    const auto models = testing::loadToneModels(ToneModelSet::v3);
    const auto manager = AsrManager::make(ASRConfig(), models);
    const auto before = models.preprocessor->predictionCount();
    std::vector<double> progress;
    const auto result = testing::processorOver(std::vector<float>(200000, 0.0f))
                            .processWithDualDecodeArbitration(*manager, {manager}, 2, 240000, AsrModelVersion::v3,
                                                              std::chrono::steady_clock::now(),
                                                              [&](double value) { progress.push_back(value); }, std::nullopt);
    EXPECT_EQ(models.preprocessor->predictionCount() - before, 1);
    EXPECT_EQ(progress, std::vector<double>{1.0});
    EXPECT_EQ(captured.log().messages().back(),
              "[dual-decode probe] A=(n=0, conf=-inf) B=(n=0, conf=-inf) C=(n=0, conf=-inf) B/A=1.0 C/A=1.0 "
              "C-agree=1.0 -> A");
    EXPECT_EQ(result.text, "");
    EXPECT_FLOAT_EQ(result.confidence, 0.1f);
    EXPECT_DOUBLE_EQ(result.duration, 12.5);
    EXPECT_EQ(result.tokenTimings, std::vector<TokenTiming>());
}

TEST(DualDecodeTest, FortySecondsOfToneScript) {
    const auto manager = AsrManager::make(ASRConfig(), testing::loadToneModels(ToneModelSet::v3));
    std::vector<std::string> pieces;
    std::string expected;
    for (int i = 0; i < 35; ++i) {
        pieces.push_back(tdt::tonePieces()[std::size_t(3 + (i * 7) % 20)]);
        expected += (expected.empty() ? "" : " ") + pieces.back().substr(3);  // without the word mark
    }
    tdt::ScriptTiming timing;
    timing.gapSeconds = 0.8;
    const auto script = tdt::speak(ToneModelSet::v3, pieces, timing);
    ASSERT_GT(script.samples.size(), 640000u);

    std::vector<double> progress;
    const auto result = testing::processorOver(script.samples)
                            .processWithDualDecodeArbitration(*manager, {manager}, 2, 240000, AsrModelVersion::v3,
                                                              std::chrono::steady_clock::now(),
                                                              [&](double value) { progress.push_back(value); }, std::nullopt);

    EXPECT_EQ(result.text, expected);
    ASSERT_TRUE(result.tokenTimings);
    ASSERT_EQ(result.tokenTimings->size(), pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_NEAR((*result.tokenTimings)[i].startTime, script.startSeconds[i], 0.08);
        if (i > 0) {
            EXPECT_LE((*result.tokenTimings)[i - 1].startTime, (*result.tokenTimings)[i].startTime);
        }
    }
    EXPECT_GT(result.confidence, 0.9f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

}  // namespace
}  // namespace kestrune::asr
