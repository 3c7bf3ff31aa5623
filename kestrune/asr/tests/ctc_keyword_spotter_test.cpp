#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_keyword_spotter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "kestrune/asr/parakeet/sliding_window/ctc/ctc_decoder.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_tokenizer.hpp"
#include "kestrune/asr/shared/finite_scores.hpp"
#include "kestrune/asr/tests/ctc_test_models.hpp"
#include "kestrune/shared/asr_error.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
using LogProbs = CtcKeywordSpotter::LogProbs;

class CtcKeywordSpotterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new test_support::ml::TempDir();
        testing::writeCtcModels(folder_->path() / "main");
        testing::writeCtcModels(folder_->path() / "alternative", true);
    }
    static void TearDownTestSuite() { delete folder_; }

    static CtcModels models(const std::string& name = "main") {
        return CtcModels::loadDirect(folder_->path() / name, CtcModelVariant::ctc110m);
    }
    static CustomVocabularyContext vocabularyOf(std::vector<CustomVocabularyTerm> terms) {
        CustomVocabularyContext vocabulary;
        vocabulary.terms = std::move(terms);
        return vocabulary;
    }

    static test_support::ml::TempDir* folder_;
};
test_support::ml::TempDir* CtcKeywordSpotterTest::folder_ = nullptr;

TEST_F(CtcKeywordSpotterTest, SpotsATermInBandBuiltAudio) {
    const auto tokenizer = CtcTokenizer::load(folder_->path() / "main");
    const auto ids = tokenizer->encode("John Smith");
    ASSERT_EQ(ids, (std::vector<std::int64_t>{1, 2}));
    const auto vocabulary = vocabularyOf({CustomVocabularyTerm("John Smith", std::nullopt, std::nullopt, std::nullopt, ids)});
    // 1 s of silence, "▁john" for 0.5 s, 0.2 s of silence, "▁smith" for 0.5 s, 1 s of silence.
    const auto audio = testing::bandAudio({{0.0f, 10}, {0.2f, 5}, {0.0f, 2}, {0.4f, 5}, {0.0f, 10}});

    for (const std::string variant : {"main", "alternative"}) {
        SCOPED_TRACE(variant);
        const auto set = models(variant);
        const CtcKeywordSpotter spotter(set, testing::ctcBlank);
        const auto result = spotter.spotKeywordsWithLogProbs(audio, vocabulary, std::nullopt);
        EXPECT_EQ(result.totalFrames, 32);
        EXPECT_DOUBLE_EQ(result.frameDuration, 0.1);
        EXPECT_EQ(ctcGreedyDecode(result.logProbs, set.vocabulary, testing::ctcBlank), "john smith");
        // The alternative set's softmax output goes through the log-softmax once more, which
        // flattens it so that partial paths pass the threshold too: its text is what counts.
        if (variant == "alternative") continue;
        ASSERT_EQ(result.detections.size(), 1u);
        const auto& detection = result.detections.front();
        EXPECT_EQ(detection.term.text, "John Smith");
        // The path starts on a frame of the "john" band and ends after the last "smith" frame.
        EXPECT_GE(detection.startFrame, 10);
        EXPECT_LE(detection.startFrame, 14);
        EXPECT_EQ(detection.endFrame, 22);
        EXPECT_DOUBLE_EQ(detection.startTime, static_cast<double>(detection.startFrame) * 0.1);
        EXPECT_NEAR(detection.endTime, 2.2, 1e-12);
        EXPECT_GT(detection.score, -1.0f);
    }
}

TEST_F(CtcKeywordSpotterTest, FramesFollowTheAudioLength) {
    const auto set = models();
    const CtcKeywordSpotter spotter(set, testing::ctcBlank);
    const auto vocabulary = vocabularyOf({});
    struct Case {
        std::size_t samples;
        std::int64_t frames;
        std::int64_t passes;
    };
    for (const auto& c : {Case{100000, 63, 1}, Case{1, 1, 1}, Case{240000, 150, 1}, Case{240001, 151, 2}}) {
        SCOPED_TRACE(c.samples);
        const auto before = set.melSpectrogram->predictionCount();
        const auto result = spotter.spotKeywordsWithLogProbs(std::vector<float>(c.samples, 0.0f), vocabulary, std::nullopt);
        EXPECT_EQ(result.totalFrames, c.frames);
        EXPECT_EQ(static_cast<std::int64_t>(result.logProbs.size()), c.frames);
        EXPECT_EQ(set.melSpectrogram->predictionCount() - before, c.passes);
        if (c.passes == 1) {
            EXPECT_DOUBLE_EQ(result.frameDuration, double(c.samples) / double(c.frames) / 16000.0);
        }
    }
    const auto empty = spotter.spotKeywordsWithLogProbs({}, vocabulary, std::nullopt);
    EXPECT_TRUE(empty.logProbs.empty());
    EXPECT_EQ(empty.frameDuration, 0.0);

    // A term across the seam of two chunks is still found once.
    auto term = CustomVocabularyTerm("John Smith", std::nullopt, std::nullopt, std::nullopt, std::vector<std::int64_t>{1, 2});
    const auto long_ = testing::bandAudio({{0.0f, 135}, {0.2f, 5}, {0.0f, 2}, {0.4f, 5}, {0.0f, 20}});
    const auto result = spotter.spotKeywordsWithLogProbs(long_, vocabularyOf({term}), std::nullopt);
    ASSERT_EQ(result.detections.size(), 1u);
    EXPECT_GE(result.detections.front().startFrame, 135);
    EXPECT_LE(result.detections.front().startFrame, 139);
    EXPECT_EQ(result.detections.front().endFrame, 147);
    EXPECT_EQ(ctcGreedyDecode(result.logProbs, set.vocabulary, testing::ctcBlank), "john smith");
}

TEST_F(CtcKeywordSpotterTest, ChunkOverlapsAreAveragedAsProbabilities) {
    EXPECT_EQ(CtcKeywordSpotter::averageLogProbability(negativeInfinity, negativeInfinity), negativeInfinity);
    EXPECT_FLOAT_EQ(CtcKeywordSpotter::averageLogProbability(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(CtcKeywordSpotter::averageLogProbability(0, negativeInfinity), -0.6931472f);
    EXPECT_NEAR(CtcKeywordSpotter::averageLogProbability(std::log(0.2f), std::log(0.6f)), std::log(0.4f), 1e-6);
}

TEST_F(CtcKeywordSpotterTest, TermsThresholdsAndTokenChoice) {
    const CtcKeywordSpotter spotter(models(), 6);
    // Six frames, each giving one of the tokens 0 to 5 the log-probability `level`.
    const auto matrix = [](float level) {
        LogProbs rows(6, std::vector<float>(7, -1000.0f));
        for (std::size_t t = 0; t < 6; ++t) rows[t][t] = level;
        return rows;
    };
    const std::vector<std::int64_t> six = {0, 1, 2, 3, 4, 5};
    const auto sixTokens = vocabularyOf({CustomVocabularyTerm("sixes", std::nullopt, std::nullopt, std::nullopt, six)});
    // With minScore -10 a six-token term needs -10 - 1 x (6 - 3) = -13.
    EXPECT_EQ(spotter.spotKeywordsFromLogProbs(matrix(-13.0f), 0.08, sixTokens, -10.0f).detections.size(), 1u);
    EXPECT_TRUE(spotter.spotKeywordsFromLogProbs(matrix(-13.5f), 0.08, sixTokens, -10.0f).detections.empty());
    // Without a minimum every term needs -15.
    EXPECT_EQ(spotter.spotKeywordsFromLogProbs(matrix(-14.5f), 0.08, sixTokens, std::nullopt).detections.size(), 1u);
    EXPECT_TRUE(spotter.spotKeywordsFromLogProbs(matrix(-15.5f), 0.08, sixTokens, std::nullopt).detections.empty());

    const auto skipped = vocabularyOf({
        CustomVocabularyTerm("ab", std::nullopt, std::nullopt, std::nullopt, std::vector<std::int64_t>{0}),  // too short
        CustomVocabularyTerm("abc", std::nullopt, std::nullopt, std::vector<std::int64_t>{0}, std::vector<std::int64_t>{}),
        CustomVocabularyTerm("abcd"),
    });
    const auto result = spotter.spotKeywordsFromLogProbs(matrix(-1.0f), 0.08, skipped, std::nullopt);
    EXPECT_TRUE(result.detections.empty());
    EXPECT_EQ(result.totalFrames, 6);
    const auto fallback = vocabularyOf({CustomVocabularyTerm("abc", std::nullopt, std::nullopt, std::vector<std::int64_t>{0})});
    EXPECT_EQ(spotter.spotKeywordsFromLogProbs(matrix(-1.0f), 0.08, fallback, std::nullopt).detections.size(), 1u);
}

TEST_F(CtcKeywordSpotterTest, ConstrainedSpotting) {
    const CtcKeywordSpotter spotter(models(), 2);
    // Token 0 at frames 3 and 4, token 1 at frame 6; blank elsewhere.
    LogProbs rows(8, {-10.0f, -10.0f, 0.0f});
    rows[3] = rows[4] = {0.0f, -10.0f, -10.0f};
    rows[6] = {-10.0f, 0.0f, -10.0f};
    const auto match = spotter.ctcWordSpotConstrained(rows, {0, 1}, -5, 8);
    EXPECT_FLOAT_EQ(match.score, 0.0f);
    EXPECT_EQ(match.startFrame, 3);
    EXPECT_EQ(match.endFrame, 7);
    const auto inner = spotter.ctcWordSpotConstrained(rows, {0, 1}, 4, 8);
    EXPECT_EQ(inner.startFrame, 4);
    const auto empty = spotter.ctcWordSpotConstrained(rows, {0, 1}, 5, 5);
    EXPECT_EQ(empty.score, negativeInfinity);
    EXPECT_EQ(empty.startFrame, 5);
    EXPECT_EQ(spotter.ctcWordSpotConstrained(rows, {0, 1, 0}, 6, 8).score, negativeInfinity);  // fewer frames than tokens
}

TEST_F(CtcKeywordSpotterTest, OutputsItCannotRead) {
    using namespace test_support::ml;
    const auto folder = folder_->path() / "broken";
    fs::create_directories(folder);
    fs::copy(folder_->path() / "main", folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const auto writeEncoder = [&](const std::string& output, std::vector<std::int64_t> shape) {
        fs::remove_all(folder / "AudioEncoder.mlmodelc");
        ModelBuilder builder("AudioEncoder");
        auto& f = builder.function("main");
        f.input("melspectrogram_features", {"fp32", {1, 1, testing::ctcFrames}});
        f.op("slice_by_index", {{"x", var("melspectrogram_features")}, {"begin", i32s({0, 0, 0})}, {"end", i32s({1, 1, 2})}},
             {"fp32", {1, 1, 2}}, "first_two");
        f.op("reshape", {{"x", var("first_two")}, {"shape", i32s(shape)}}, {"fp32", shape}, output);
        f.output(output);
        builder.write(folder);
    };
    const auto errorOf = [&] {
        try {
            CtcKeywordSpotter(models("broken"), testing::ctcBlank).spotKeywordsWithLogProbs(std::vector<float>(1600, 0.1f), vocabularyOf({}), std::nullopt);
        } catch (const ASRError& error) {
            return std::string(error.what());
        }
        return std::string("(no error)");
    };
    writeEncoder("ctc_head_raw_output", {1, 2});
    EXPECT_EQ(errorOf(), "ASR processing failed: Unexpected CTC output rank: [1, 2]");
    writeEncoder("logits", {1, 1, 2});
    EXPECT_EQ(errorOf(), "ASR processing failed: Missing CTC head output from encoder model (expected "
                         "ctc_head_raw_output or ctc_head_output)");
}

TEST_F(CtcKeywordSpotterTest, LogSoftmaxOfRawLogits) {
    const auto rows = CtcKeywordSpotter::applyLogSoftmax({{0.0f, 0.0f}, {}, {2.0f, 0.0f}}, 0, 2.0f, 0.5f);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FLOAT_EQ(rows[0][0], -std::log(2.0f) - 0.5f);  // the blank's entry lowered after normalising
    EXPECT_FLOAT_EQ(rows[0][1], -std::log(2.0f));
    EXPECT_TRUE(rows[1].empty());
    EXPECT_FLOAT_EQ(rows[2][1] - (rows[2][0] + 0.5f), -1.0f);  // logits divided by the temperature
    // No bias: an out-of-range blank id changes nothing.
    EXPECT_FLOAT_EQ(CtcKeywordSpotter::applyLogSoftmax({{0.0f, 0.0f}}, 9, 1.0f, 0.0f)[0][1], -std::log(2.0f));
}

}  // namespace
}  // namespace kestrune::asr
