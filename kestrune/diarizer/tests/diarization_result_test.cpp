// Result values: segment identity, timing totals, percentages, the bottleneck and the JSON form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kestrune/diarizer/offline/diarization_result.hpp"

namespace kestrune::diarizer {
namespace {

using Json = nlohmann::ordered_json;

TEST(TimedSpeakerSegment, EverySegmentHasItsOwnIdAndAnUnclampedDuration) {
    const TimedSpeakerSegment a("S1", {0.5f}, 1.0f, 2.5f, 0.9f);
    const TimedSpeakerSegment b("S1", {0.5f}, 1.0f, 2.5f, 0.9f);
    EXPECT_NE(a.id, b.id);
    EXPECT_FLOAT_EQ(a.durationSeconds(), 1.5f);
    EXPECT_FLOAT_EQ(TimedSpeakerSegment("S2", {}, 3.0f, 2.0f, 0).durationSeconds(), -1.0f);
}

TEST(PipelineTimings, TotalsPercentagesAndBottleneck) {
    const PipelineTimings timings(1, 1, 2, 2, 1, 1);
    EXPECT_EQ(timings.totalInferenceSeconds, 5);
    EXPECT_EQ(timings.totalProcessingSeconds, 8);
    EXPECT_EQ(timings.bottleneckStage(), "Segmentation");
    const std::map<std::string, double> expected{
        {"Model Compilation", 12.5}, {"Audio Loading", 12.5},     {"Segmentation", 25},
        {"Embedding Extraction", 25}, {"Speaker Clustering", 12.5}, {"Post Processing", 12.5}};
    EXPECT_EQ(timings.stagePercentages(), expected);
}

TEST(PipelineTimings, NothingToShareOrNoNumber) {
    struct Case {
        const char* name;
        PipelineTimings timings;
        const char* bottleneck;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"six zeros", PipelineTimings(0, 0, 0, 0, 0, 0), "Model Compilation"},
        {"negative total", PipelineTimings(-1, 0, 0, 0, 0, 0), "Audio Loading"},
        {"NaN first stage never loses", PipelineTimings(nan, 0, 3, 0, 0, 0), "Model Compilation"},
        {"NaN later stage never wins", PipelineTimings(1, nan, 0, 0, 0, 0), "Model Compilation"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.timings.stagePercentages().empty()) << c.name;
        EXPECT_EQ(c.timings.bottleneckStage(), c.bottleneck) << c.name;
    }
}

TEST(PipelineTimings, JsonKeepsFieldOrderAndStoredTotals) {
    const PipelineTimings timings(0.5, 0.25, 2, 3, 1, 0.125);
    const Json json = timings;
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"modelCompilationSeconds", "audioLoadingSeconds", "segmentationSeconds",
                                              "embeddingExtractionSeconds", "speakerClusteringSeconds",
                                              "postProcessingSeconds", "totalInferenceSeconds",
                                              "totalProcessingSeconds"}));
    EXPECT_EQ(Json::parse(json.dump()).get<PipelineTimings>(), timings);

    Json disagreeing = json;
    disagreeing["totalInferenceSeconds"] = 99.0;
    disagreeing["extra"] = "ignored";
    EXPECT_EQ(disagreeing.get<PipelineTimings>().totalInferenceSeconds, 99.0);

    Json missing = json;
    missing.erase("totalInferenceSeconds");
    EXPECT_THROW(missing.get<PipelineTimings>(), nlohmann::json::exception);
    Json wrongType = json;
    wrongType["segmentationSeconds"] = "2";
    EXPECT_THROW(wrongType.get<PipelineTimings>(), nlohmann::json::exception);
}

TEST(ChunkEmbedding, JsonRoundTripsAndRefusesMissingOrMistypedKeys) {
    const ChunkEmbedding chunk{"S2", 7, 1, 14.0, 24.0, {0.1f, -2.5f, 3e-8f}, {0.3, -1e-300, 12.0}};
    const Json json = chunk;
    EXPECT_EQ(json.dump().substr(0, 51), R"({"speakerId":"S2","chunkIndex":7,"speakerIndex":1,")");
    EXPECT_EQ(Json::parse(json.dump()).get<ChunkEmbedding>(), chunk);

    for (const char* key : {"speakerId", "chunkIndex", "rho128"}) {
        Json missing = json;
        missing.erase(key);
        EXPECT_THROW(missing.get<ChunkEmbedding>(), nlohmann::json::exception) << key;
    }
    Json fraction = json;
    fraction["chunkIndex"] = 1.5;
    EXPECT_THROW(fraction.get<ChunkEmbedding>(), nlohmann::json::exception);
    Json text = json;
    text["embedding256"] = Json::array({1, "2"});
    EXPECT_THROW(text.get<ChunkEmbedding>(), nlohmann::json::exception);
}

}  // namespace
}  // namespace kestrune::diarizer
