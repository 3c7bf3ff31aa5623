#include "osmilune/core/osmilune_config.hpp"

#include <gtest/gtest.h>

namespace osmilune {
namespace {

TEST(OsmiluneConfig, LoadPrewarmAndLoggingFollowTheFields) {
    struct Case {
        const char* name;
        std::optional<bool> load;
        std::optional<std::string> modelFolder;
        bool download;
        bool loads;
    };
    for (const Case& c : {Case{"folder, load absent", std::nullopt, "/models/m", false, true},
                          // The downloaded folder does not count: only the configured one.
                          Case{"no folder, load absent", std::nullopt, std::nullopt, true, false},
                          Case{"folder, load false", false, "/models/m", false, false},
                          Case{"no folder, load true", true, std::nullopt, false, true}}) {
        OsmiluneConfig config;
        config.load = c.load;
        config.modelFolder = c.modelFolder;
        config.download = c.download;
        EXPECT_EQ(config.shouldLoad(), c.loads) << c.name;
    }
    OsmiluneConfig config;
    EXPECT_FALSE(config.shouldPrewarm());
    config.prewarm = true;
    EXPECT_TRUE(config.shouldPrewarm());
    config.logLevel = tarvenic::Logging::LogLevel::debug;
    EXPECT_EQ(config.effectiveLogLevel(), tarvenic::Logging::LogLevel::none) << "not verbose logs nothing";
    config.verbose = true;
    EXPECT_EQ(config.effectiveLogLevel(), tarvenic::Logging::LogLevel::debug);

    config.audioInputConfig = AudioInputOptions{AudioInputOptions::ChannelMode::specificChannel(1),
                                                AudioInputOptions::AudioLoadingMode::incrementalMode()};
    EXPECT_EQ(config.audioInputConfig->audioLoadingMode.chunkDurationSeconds, 120.0);
    EXPECT_EQ(config.audioInputConfig->audioLoadingMode.maxBufferedChunks, 2);
    EXPECT_EQ(ModelComputeOptions{}.audioEncoderCompute, platform::ml::ComputeUnits::cpuAndNeuralEngine);
    EXPECT_EQ(ModelComputeOptions{}.melCompute, platform::ml::ComputeUnits::cpuAndGPU);
}

TEST(ChannelModeJson, OneKeyWithItsPayload) {
    using ChannelMode = AudioInputOptions::ChannelMode;
    struct Case { ChannelMode mode; const char* json; };
    for (const Case& c : {Case{ChannelMode::specificChannel(2), R"({"specificChannel":{"_0":2}})"},
                          Case{ChannelMode::sumChannels(std::vector<std::int64_t>{0, 1}), R"({"sumChannels":{"_0":[0,1]}})"},
                          Case{ChannelMode::sumChannels(), R"({"sumChannels":{}})"}}) {
        EXPECT_EQ(c.mode.toJson().dump(), c.json);
        EXPECT_EQ(ChannelMode::fromJson(Json::parse(c.json)), c.mode) << c.json;
        EXPECT_EQ(ChannelMode::fromJson(Json::parse(c.json)).hash(), c.mode.hash()) << c.json;
    }
    EXPECT_EQ(ChannelMode::fromJson(Json::parse(R"({"sumChannels":{"_0":null}, "other": 1})")), ChannelMode::sumChannels());
    for (const char* bad : {"{}", R"({"specificChannel":{"_0":1},"sumChannels":{}})"}) {
        try {
            ChannelMode::fromJson(Json::parse(bad));
            ADD_FAILURE() << bad;
        } catch (const JSONDecodingError& error) {
            EXPECT_EQ(std::string(error.what()), "Invalid number of keys found, expected one.") << bad;
        }
    }
    EXPECT_THROW(ChannelMode::fromJson(Json::parse(R"({"specificChannel":{}})")), JSONDecodingError);
    EXPECT_NE(ChannelMode::sumChannels(), ChannelMode::sumChannels(std::vector<std::int64_t>{}));
}

}  // namespace
}  // namespace osmilune
