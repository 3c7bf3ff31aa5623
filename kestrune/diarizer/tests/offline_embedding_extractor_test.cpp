// The embedding extractor and its loop on real compiled test models: filter bank of voice
// energies, weighted-mean embedding, linear PLDA map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "kestrune/diarizer/offline/embeddings_export.hpp"
#include "kestrune/diarizer/offline/extraction/offline_embedding_extractor.hpp"
#include "kestrune/diarizer/offline/extraction/weight_interpolation.hpp"
#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "kestrune/diarizer/tests/segmentation_fixture.hpp"
#include "kestrune/diarizer/tests/voice_embedding_models.hpp"
#include "kestrune/diarizer/tests/voice_segmentation_model.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/json_value.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::diarizer {
namespace {

using namespace testing;
using Mask = std::vector<std::vector<float>>;  // frames x 3

// A window of `frames` frames where speaker s is active on [first, end) of each range.
Mask window(std::int64_t frames, const std::vector<std::tuple<int, std::int64_t, std::int64_t>>& active) {
    Mask mask(static_cast<std::size_t>(frames), std::vector<float>(3, 0.0f));
    for (const auto& [speaker, first, end] : active) {
        for (auto f = first; f < end; ++f) mask[static_cast<std::size_t>(f)][static_cast<std::size_t>(speaker)] = 1.0f;
    }
    return mask;
}

using testing::segmentationOf;

bool contains(const std::vector<std::string>& messages, const std::string& prefix) {
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
}

class OfflineEmbeddingExtractorTest : public ::testing::Test {
protected:
    struct Models {
        std::shared_ptr<platform::ml::Model> fbank, embedding, plda;
    };

    Models models(FbankModelOptions fbankOptions = {}, EmbeddingModelOptions embeddingOptions = {}) {
        const auto n = std::to_string(++count);
        fbankOptions.name += n;
        embeddingOptions.name += n;
        return {voiceFbankModel(scratch.path(), fbankOptions), voiceEmbeddingModel(scratch.path(), embeddingOptions),
                voicePldaRhoModel(scratch.path(), "PldaRho" + n)};
    }

    OfflineEmbeddingExtractor extractor(const Models& m, OfflineDiarizerConfig config = {}) {
        return OfflineEmbeddingExtractor(m.fbank, m.embedding, PLDATransform(m.plda, std::vector<double>(128, 1.0)), config);
    }

    std::vector<std::string> messages() { return log.log().messages(); }

    platform::TemporaryFolder scratch{"kestrune-embedding-"};
    kestrune::testing::CapturedLog log;
    int count = 0;
};

TEST_F(OfflineEmbeddingExtractorTest, ConstructionDerivesShapesAndLimitsFromTheModels) {
    const auto m = models({}, {.weightFrames = 589});
    const auto e = extractor(m);
    EXPECT_EQ(e.fbankInputShape(), (std::vector<std::int64_t>{1, 1, 160000}));
    EXPECT_EQ(e.weightFrameCount(), 589);
    EXPECT_EQ(e.modelBatchLimit(), 32);
    EXPECT_TRUE(contains(messages(),
                         "Offline embedding configured with FBANK input audio[1\u00d71\u00d7160000] \u2192 fbank_features; "
                         "embedding consumes fbank_features + weights[1\u00d7589] (frames=589), maxBatch=32, output=embedding"));

    for (const auto& [batchSize, limit] : std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 1}, {7, 7}, {64, 32}}) {
        OfflineDiarizerConfig config;
        config.embedding.batchSize = batchSize;
        EXPECT_EQ(extractor(m, config).modelBatchLimit(), limit) << batchSize;
    }

    const auto wide = models({.audioSamples = 200000});
    const auto w = extractor(wide);
    EXPECT_EQ(w.audioSampleCount(), 160000) << "a model never gets more than one window";
    EXPECT_EQ(w.fbankInputShape(), (std::vector<std::int64_t>{1, 1, 200000}));
    const std::vector<float> ones(200000, 1.0f);
    const auto filled = w.prepareFbankInput(ones.data(), 200000).toFloats();
    EXPECT_EQ(std::count(filled.begin(), filled.end(), 1.0f), 160000);
    EXPECT_EQ(filled[159999], 1.0f);
    EXPECT_EQ(filled[160000], 0.0f);
}

TEST_F(OfflineEmbeddingExtractorTest, ModelsWithoutTheirFeaturesAreRefused) {
    const auto m = models({}, {.hasWeights = false});
    try {
        extractor(m);
        FAIL() << "built";
    } catch (const OfflineDiarizationError& error) {
        EXPECT_EQ(error.kind(), OfflineDiarizationError::Kind::processingFailed);
        EXPECT_STREQ(error.what(), "Processing failed: Embedding model missing `weights` multiarray input");
    }
    const auto entries = log.log().entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().message, "Embedding model missing `weights` multiarray input");
    EXPECT_EQ(entries.back().type, SystemLog::Type::error);

    const auto good = models();
    EXPECT_THROW(OfflineEmbeddingExtractor(good.embedding, good.embedding, PLDATransform(good.plda, {}), {}),
                 OfflineDiarizationError)
        << "an embedding model has no audio input";
}

TEST_F(OfflineEmbeddingExtractorTest, ShapeFunctionsFallBackWhereTheModelLeavesSizesOpen) {
    using C = platform::ml::MultiArrayConstraint;
    const auto constraint = [](std::vector<std::int64_t> shape) { C c; c.shape = std::move(shape); return c; };
    const struct {
        std::vector<std::int64_t> shape;
        std::int64_t count;
    } cases[] = {{{1, 589}, 589}, {{1, 0}, 1}, {{0, -1}, 77}, {{-1}, 77}, {{}, 77}};
    for (const auto& c : cases) {
        const auto value = constraint(c.shape);
        EXPECT_EQ(OfflineEmbeddingExtractor::resolveElementCount(&value, 77), c.count);
    }
    EXPECT_EQ(OfflineEmbeddingExtractor::resolveElementCount(nullptr, 77), 77);

    EXPECT_EQ(OfflineEmbeddingExtractor::sanitizedShape(std::vector<std::int64_t>{-1, 0, 5}, {1, 9}),
              (std::vector<std::int64_t>{1, 9, 5}));
    EXPECT_EQ(OfflineEmbeddingExtractor::sanitizedShape(std::vector<std::int64_t>{}, {0, 3}), (std::vector<std::int64_t>{1, 3}));
    C ranged;
    ranged.shapeRange = {{1, 32}, {0, -1}, {160000, 160000}};
    EXPECT_EQ(OfflineEmbeddingExtractor::dimensionHint(&ranged), 3);
    EXPECT_EQ(OfflineEmbeddingExtractor::sanitizedShape(&ranged, {1, 1, 7}), (std::vector<std::int64_t>{1, 1, 160000}));
    C enumerated = constraint({1, 1, 5});
    enumerated.enumeratedShapes = {{1, 400}};
    EXPECT_EQ(OfflineEmbeddingExtractor::dimensionHint(&enumerated), 2);
    EXPECT_EQ(OfflineEmbeddingExtractor::sanitizedShape(&enumerated, {1, 1}), (std::vector<std::int64_t>{1, 400}));
}

TEST_F(OfflineEmbeddingExtractorTest, InterpolationAlignsSampleCentres) {
    const WeightInterpolation::InterpolationCoefficients up(2, 4);
    const auto values = up.interpolate({2.0f, 6.0f});
    ASSERT_EQ(values.size(), 4u);
    EXPECT_FLOAT_EQ(values[0], 2.0f);
    EXPECT_FLOAT_EQ(values[1], 3.0f);
    EXPECT_FLOAT_EQ(values[2], 5.0f);
    EXPECT_FLOAT_EQ(values[3], 6.0f);
    EXPECT_EQ(up.maxSourceIndex, 1);
    const std::vector<float> input{0.5f, 1.0f, 0.0f, 3.0f};
    EXPECT_EQ(WeightInterpolation::InterpolationCoefficients(4, 4).interpolate(input), input);
    EXPECT_TRUE(up.interpolate({}).empty());
}

TEST_F(OfflineEmbeddingExtractorTest, EmbedSpanLaysTheSpanAtTheStartOfOneWindow) {
    const auto m = models({}, {.weightFrames = 589});
    const auto e = extractor(m);
    // Voice 0 for 2.5 s, then voice 1: the weight count decides how much of voice 1 is heard.
    auto samples = voiceTone(0, 0.5f, 0, 40000);
    const auto rest = voiceTone(1, 0.5f, 40000, 400000);
    samples.insert(samples.end(), rest.begin(), rest.end());
    const ArrayAudioSampleSource source(samples);

    const auto embedded = e.embedSpan(source, 0.0, 5.0);
    const auto expected = [&](std::size_t ones) {
        std::vector<float> window(160000, 0.0f);
        std::copy_n(samples.begin(), 80000, window.begin());
        std::vector<float> weights(589, 0.0f);
        std::fill_n(weights.begin(), ones, 1.0f);
        return e.runEmbeddingModel(e.runFbankModel(e.prepareFbankInput(window.data(), 80000)), e.prepareWeightsInput(weights));
    };
    EXPECT_EQ(embedded, expected(295)) << "294.5 weight frames round away from zero";
    EXPECT_NE(embedded, expected(294));

    const ArrayAudioSampleSource tenSeconds(std::vector<float>(160000, 0.1f));
    try {
        e.embedSpan(tenSeconds, 12.0, 13.0);
        FAIL() << "embedded";
    } catch (const OfflineDiarizationError& error) {
        EXPECT_STREQ(error.what(), "Processing failed: embedSpan: empty span [12.0s, 13.0s)");
    }
    EXPECT_THROW(e.embedSpan(tenSeconds, 3.0, 3.0), OfflineDiarizationError);
    EXPECT_EQ(e.embedSpan(tenSeconds, 1.0, 1.0001).size(), 256u) << "a few samples still set one weight frame";
}

TEST_F(OfflineEmbeddingExtractorTest, OverlapExclusionAndTheTwentyPercentRule) {
    const auto m = models();
    const std::vector<float> audio(480000, 0.0f);
    // Speaker 0 active in 130 frames, 40 of them shared with speaker 1.
    const auto shared = segmentationOf({window(500, {{0, 0, 130}, {1, 90, 300}})}, 0.02);

    const auto excluded = extractor(m).extractEmbeddings(audio, shared);
    ASSERT_EQ(excluded.size(), 1u);
    EXPECT_EQ(excluded[0].speakerIndex, 1);
    EXPECT_EQ(excluded[0].frameWeights[100], 0.0f) << "the shared frames are left out";

    OfflineDiarizerConfig withOverlap;
    withOverlap.embedding.excludeOverlap = false;
    const auto included = extractor(m, withOverlap).extractEmbeddings(audio, shared);
    ASSERT_EQ(included.size(), 2u);
    EXPECT_EQ(included[0].speakerIndex, 0);
    EXPECT_EQ(included[0].frameWeights[100], 1.0f);
    EXPECT_EQ(included[0].embedding256.size(), 256u);
    EXPECT_EQ(included[0].rho128.size(), 128u);
}

TEST_F(OfflineEmbeddingExtractorTest, SpansAndCountsOfAcceptedMasks) {
    const auto m = models();
    const std::vector<float> audio(480000, 0.0f);
    const auto output = segmentationOf({window(400, {{0, 10, 100}}), window(400, {})}, 0.02, {4.0, 6.0});
    const auto embeddings = extractor(m).extractEmbeddings(audio, output);
    ASSERT_EQ(embeddings.size(), 1u);
    EXPECT_EQ(embeddings[0].chunkIndex, 0);
    EXPECT_EQ(embeddings[0].startFrame, 10);
    EXPECT_EQ(embeddings[0].endFrame, 99);
    EXPECT_DOUBLE_EQ(embeddings[0].startTime, 4.2);
    EXPECT_DOUBLE_EQ(embeddings[0].endTime, 6.0);
    EXPECT_TRUE(contains(messages(), "Embedding masks generated: 1 (meanActiveFrames=90.00, fallbackMasks=0, emptyMasks=5)"))
        << "two silent speakers of the first window and three of the second";
    EXPECT_TRUE(contains(messages(), "Embedding timings: fbankTotal="));
}

TEST_F(OfflineEmbeddingExtractorTest, ProjectionBatchesFollowTheAcceptedMasks) {
    const auto m = models();
    const std::vector<float> audio(16000 * 80, 0.0f);
    for (const std::int64_t windows : {32, 33}) {
        log.log();
        const auto before = m.plda->predictionCount();
        std::vector<Mask> masks(static_cast<std::size_t>(windows), window(100, {{0, 0, 100}}));
        const auto embeddings = extractor(m).extractEmbeddings(audio, segmentationOf(masks, 0.1));
        ASSERT_EQ(embeddings.size(), static_cast<std::size_t>(windows));
        for (std::int64_t i = 0; i < windows; ++i) EXPECT_EQ(embeddings[static_cast<std::size_t>(i)].chunkIndex, i);
        // Each projection is a warm-up and one batch.
        EXPECT_EQ(m.plda->predictionCount() - before, windows == 32 ? 2 : 4) << windows;
        const std::string batches = windows == 32 ? "batches(fbank=1, plda=1)" : "batches(fbank=2, plda=2)";
        const auto all = messages();
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const std::string& s) { return s.find(batches) != std::string::npos; }))
            << windows;
    }
}

TEST_F(OfflineEmbeddingExtractorTest, EmptyAndFailedStreams) {
    const auto m = models();
    const ArrayAudioSampleSource source(std::vector<float>(160000, 0.0f));
    auto [empty, emptyEnd] = AsyncThrowingStream<SegmentationChunk>::make();
    emptyEnd.finish();
    EXPECT_TRUE(extractor(m).extractEmbeddings(source, empty).empty());
    EXPECT_TRUE(contains(messages(), "Embedding extractor produced no valid speaker masks"));
    EXPECT_FALSE(contains(messages(), "Embedding timings"));
    EXPECT_EQ(m.fbank->predictionCount(), 1) << "the warm-up still runs";
    EXPECT_EQ(m.embedding->predictionCount(), 1);

    auto [failed, failedEnd] = AsyncThrowingStream<SegmentationChunk>::make();
    SegmentationChunk chunk{0, 0.0, 0.1, {}, window(100, {{0, 0, 100}})};
    failedEnd.yield(chunk);
    failedEnd.finish(std::make_exception_ptr(OfflineDiarizationError::noSpeechDetected()));
    EXPECT_THROW(extractor(m).extractEmbeddings(source, failed), OfflineDiarizationError);

    std::stop_source stop;
    stop.request_stop();
    auto [stopped, stoppedEnd] = AsyncThrowingStream<SegmentationChunk>::make();
    stoppedEnd.yield(chunk);
    stoppedEnd.finish();
    EXPECT_THROW(extractor(m).extractEmbeddings(source, stopped, stop.get_token()), CancellationError);
}

TEST_F(OfflineEmbeddingExtractorTest, MaskSimilarityReusesASlotWithinOneFilterBankBatch) {
    const auto m = models();
    OfflineDiarizerConfig config;
    config.embedding.batchSize = 2;
    config.embedding.skipStrategy = OfflineDiarizerConfig::EmbeddingSkipStrategy::maskSimilarity(0.9f);
    const std::vector<float> audio(16000 * 20, 0.0f);
    const auto same = window(100, {{0, 0, 100}});
    const auto embeddings = extractor(m, config).extractEmbeddings(audio, segmentationOf({same, same, same}, 0.1));
    ASSERT_EQ(embeddings.size(), 3u);
    EXPECT_EQ(m.embedding->predictionCount(), 3) << "warm-up, first window, third window (next batch)";
    for (const auto& e : embeddings) EXPECT_EQ(e.rho128.size(), 128u);
    const auto all = messages();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const std::string& s) {
        return s.rfind("Embedding timings", 0) == 0 && s.ends_with(", skipped=1/3");
    }));
}

TEST_F(OfflineEmbeddingExtractorTest, VoicesGiveTheirOwnEmbeddings) {
    const auto m = models();
    auto audio = voiceTone(2, 0.5f, 0, 160000);
    const auto e = extractor(m);
    const auto embeddings = e.extractEmbeddings(audio, segmentationOf({window(625, {{0, 0, 625}})}, 0.016));
    ASSERT_EQ(embeddings.size(), 1u);
    const auto expected = voiceEmbedding(2);
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_NEAR(embeddings[0].embedding256[i], expected[i], 1e-3) << i;
    double norm = 0;
    for (const double v : embeddings[0].rho128) norm += v * v;
    EXPECT_NEAR(std::sqrt(norm), 30.0, 1.0);
}

class EmbeddingsExportTest : public ::testing::Test {
protected:
    static TimedEmbedding embedding(std::int64_t chunk) {
        return {chunk, 1, 2, 3, {}, 0.25 + static_cast<double>(chunk), 1.0 / 3.0, {0.1f, -2.5f}, {1e-7, 2.0}};
    }
    std::string read(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    platform::TemporaryFolder scratch{"kestrune-export-"};
    kestrune::testing::CapturedLog log;
    AppLogger logger{"OfflineDiarizer"};
};

TEST_F(EmbeddingsExportTest, WritesOneCompactObjectPerEmbedding) {
    const auto path = (scratch.path() / "embeddings.json").string();
    exportEmbeddings({embedding(0), embedding(1)}, {1, -2, 7}, path, logger);
    EXPECT_EQ(read(path),
              "[{\"chunkIndex\":0,\"speakerIndex\":1,\"startFrame\":2,\"endFrame\":3,\"startTime\":0.25,"
              "\"endTime\":0.3333333333333333,\"embedding256\":[0.1,-2.5],\"rho128\":[1e-07,2],\"cluster\":1},"
              "{\"chunkIndex\":1,\"speakerIndex\":1,\"startFrame\":2,\"endFrame\":3,\"startTime\":1.25,"
              "\"endTime\":0.3333333333333333,\"embedding256\":[0.1,-2.5],\"rho128\":[1e-07,2],\"cluster\":-2}]");
    EXPECT_EQ(log.log().messages().back(), "Exported 2 embeddings to " + path);

    exportEmbeddings({embedding(0), embedding(1), embedding(2)}, {1, -2}, path, logger);
    EXPECT_TRUE(read(path).ends_with("\"cluster\":-1}]"));

    exportEmbeddings({}, {}, path, logger);
    EXPECT_EQ(read(path), "[]");
    EXPECT_EQ(log.log().messages().back(), "Exported 0 embeddings to " + path);
}

TEST_F(EmbeddingsExportTest, FailuresLeaveTheEarlierFile) {
    const auto path = (scratch.path() / "embeddings.json").string();
    exportEmbeddings({}, {}, path, logger);
    auto broken = embedding(0);
    broken.embedding256[1] = std::nanf("");
    EXPECT_THROW(exportEmbeddings({broken}, {0}, path, logger), platform::JsonError);
    EXPECT_EQ(read(path), "[]");
    EXPECT_ANY_THROW(exportEmbeddings({}, {}, (scratch.path() / "missing" / "e.json").string(), logger));
}

}  // namespace
}  // namespace kestrune::diarizer
