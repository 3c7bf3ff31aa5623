#include "osmilune/core/decoding_options.hpp"

#include <gtest/gtest.h>

namespace osmilune {
namespace {

TEST(DecodingOptions, DefaultRecordMatchesTheEngineDefaults) {
    const DecodingOptions options = DecodingOptions::make({});
    EXPECT_EQ(options.task, DecodingTask::transcribe);
    EXPECT_FALSE(options.language);
    EXPECT_EQ(options.temperature, 0.0f);
    EXPECT_EQ(options.temperatureIncrementOnFallback, 0.2f);
    EXPECT_EQ(options.temperatureFallbackCount, 5);
    EXPECT_EQ(options.sampleLength, 224);
    EXPECT_EQ(options.topK, 5);
    EXPECT_TRUE(options.usePrefillPrompt);
    EXPECT_FALSE(options.detectLanguage);
    EXPECT_FALSE(options.skipSpecialTokens || options.withoutTimestamps || options.wordTimestamps);
    EXPECT_FALSE(options.maxInitialTimestamp || options.maxWindowSeek || options.promptTokens || options.prefixTokens);
    EXPECT_TRUE(options.clipTimestamps.empty());
    EXPECT_EQ(options.windowClipTime, 1.0f);
    EXPECT_FALSE(options.suppressBlank);
    EXPECT_TRUE(options.suppressTokens.empty());
    EXPECT_EQ(options.compressionRatioThreshold, 2.4f);
    EXPECT_EQ(options.logProbThreshold, -1.0f);
    EXPECT_EQ(options.firstTokenLogProbThreshold, -1.5f);
    EXPECT_EQ(options.noSpeechThreshold, 0.6f);
    EXPECT_EQ(options.concurrentWorkerCount, 16);
    EXPECT_FALSE(options.chunkingStrategy);
    EXPECT_EQ(options, DecodingOptions{});
}

TEST(DecodingOptions, SubstitutesTheThreeDerivedArguments) {
    DecodingOptions noPrefill;
    noPrefill.usePrefillPrompt = false;
    EXPECT_TRUE(DecodingOptions::make({.values = noPrefill}).detectLanguage);
    EXPECT_FALSE(DecodingOptions::make({.values = {}}).detectLanguage);
    EXPECT_TRUE(DecodingOptions::make({.values = {}, .detectLanguage = true}).detectLanguage);
    EXPECT_EQ(DecodingOptions::make({.values = {}, .concurrentWorkerCount = 0}).concurrentWorkerCount, 0);
    EXPECT_EQ(DecodingOptions::make({.values = {}, .suppressTokens = std::vector<std::int64_t>{7}}).suppressTokens,
              (std::vector<std::int64_t>{7}));
}

TEST(DecodingOptions, JsonRoundTripKeepsAbsentFieldsAbsent) {
    DecodingOptions options;
    options.task = DecodingTask::translate;
    options.language = "de";
    options.promptTokens = std::vector<std::int64_t>{50361, 12};
    options.clipTimestamps = {1.5f, 3.25f};
    options.chunkingStrategy = ChunkingStrategy::vad;
    options.compressionRatioThreshold.reset();
    options.logProbThreshold.reset();
    options.firstTokenLogProbThreshold.reset();
    options.noSpeechThreshold.reset();

    Json json = options.toJson();
    EXPECT_EQ(json["task"], Json::parse(R"({"translate": {}})"));
    EXPECT_EQ(json["chunkingStrategy"], "vad");
    EXPECT_EQ(json["temperatureIncrementOnFallback"].dump(), "0.2");
    for (const char* key : {"compressionRatioThreshold", "logProbThreshold", "firstTokenLogProbThreshold",
                            "noSpeechThreshold", "maxInitialTimestamp", "maxWindowSeek", "prefixTokens"})
        EXPECT_FALSE(json.contains(key)) << key;
    EXPECT_EQ(json.size(), 27u - 7u);
    EXPECT_EQ(json.begin().key(), "verbose");

    DecodingOptions read = DecodingOptions::fromJson(Json::parse(json.dump()));
    EXPECT_EQ(read, options);
    EXPECT_FALSE(read.noSpeechThreshold) << "reading applies no defaults";
}

TEST(DecodingOptions, ReadingRejectsMissingKeysAndMalformedEnumerations) {
    const Json good = DecodingOptions{}.toJson();
    struct Case { const char* name; Json json; const char* message; };
    auto without = [&](const char* key) { Json copy = good; copy.erase(key); return copy; };
    auto with = [&](const char* key, Json value) { Json copy = good; copy[key] = value; return copy; };
    for (const Case& c : {
             Case{"no detectLanguage", without("detectLanguage"), "No value associated with key \"detectLanguage\""},
             Case{"both tasks", with("task", Json::parse(R"({"transcribe": {}, "translate": {}})")),
                  "Invalid number of keys found, expected one."},
             Case{"no task key", with("task", Json::object()), "Invalid number of keys found, expected one."},
             Case{"capital strategy", with("chunkingStrategy", "VAD"),
                  "Cannot initialize ChunkingStrategy from invalid String value VAD"},
             Case{"wrong type", with("topK", "five"), "Wrong type for key \"topK\""}}) {
        try {
            DecodingOptions::fromJson(c.json);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const JSONDecodingError& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.name;
        }
    }
    EXPECT_FALSE(DecodingOptions::fromJson(without("language")).language);
    EXPECT_EQ(DecodingOptions::fromJson(with("task", Json::parse(R"({"translate": {"x": 1}})"))).task,
              DecodingTask::translate);
    EXPECT_FALSE(chunkingStrategy("VAD"));
    EXPECT_EQ(chunkingStrategy("none"), ChunkingStrategy::none);
    EXPECT_EQ(description(DecodingTask::translate), "translate");
}

TEST(DecodingOptions, SeekClipsPairUpSampleIndexes) {
    struct Case { std::vector<float> times; std::vector<std::pair<std::int64_t, std::int64_t>> clips; };
    for (const Case& c : {Case{{}, {{0, 960000}}}, Case{{70}, {{1120000, 960000}}},
                          Case{{0, 10}, {{0, 160000}}}, Case{{0.00003f, 1.5f, 2}, {{0, 24000}, {32000, 960000}}}}) {
        DecodingOptions options;
        options.clipTimestamps = c.times;
        EXPECT_EQ(options.prepareSeekClips(960000), c.clips) << c.times.size() << " times";
    }
}

}  // namespace
}  // namespace osmilune
