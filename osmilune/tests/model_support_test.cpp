#include "osmilune/core/constants.hpp"
#include "osmilune/core/model_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace osmilune {
namespace {

struct DeviceCase { const char* device; const char* expectedDefault; std::size_t supported; };

class BuiltInTable : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(BuiltInTable, MatchesTheLongestIdentifierPrefix) {
    ModelSupport support = ModelSupportConfig::fallback().modelSupport(GetParam().device);
    EXPECT_EQ(support.defaultModel, GetParam().expectedDefault) << GetParam().device;
    EXPECT_EQ(support.supported.size(), GetParam().supported) << GetParam().device;
    EXPECT_EQ(support.disabled.size(), GetParam().supported == 22 ? 0u : 22 - GetParam().supported)
        << GetParam().device;
}

INSTANTIATE_TEST_SUITE_P(
    Devices, BuiltInTable,
    ::testing::Values(DeviceCase{"iPad13,10", "openai_whisper-large-v3-v20240930_626MB", 13},  // not iPad13,1
                      DeviceCase{"iPad13,1", "openai_whisper-base", 6},
                      DeviceCase{"iPad15,7", "openai_whisper-base", 14},
                      DeviceCase{"iPad15,3", "openai_whisper-large-v3-v20240930", 22},
                      DeviceCase{"Mac14,2", "openai_whisper-large-v3-v20240930", 22},
                      DeviceCase{"MacBookPro18,3", "openai_whisper-large-v3-v20240930_626MB", 13},
                      DeviceCase{"iPhone11,8", "openai_whisper-tiny", 4},
                      DeviceCase{"", "openai_whisper-base", 22},
                      DeviceCase{"Standard PC (Q35 + ICH9, 2009)", "openai_whisper-base", 22}));

TEST(ModelSupportConfig, KnownModelsAreTheTwentyTwoInFirstSeenOrder) {
    const auto& known = Constants::knownModels();
    ASSERT_EQ(known.size(), 22u);
    EXPECT_EQ(known.front(), "openai_whisper-base");
    EXPECT_EQ(known[13], "openai_whisper-large-v3-v20240930_turbo_632MB");
    EXPECT_EQ(known[14], "openai_whisper-large-v2");
    EXPECT_EQ(known.back(), "openai_whisper-large-v3-v20240930_turbo");
    EXPECT_EQ(ModelSupportConfig::fallback().defaultSupport().models.supported, known);
}

TEST(ModelSupportConfig, RemoteTableMergesWithTheBuiltInOne) {
    Json remote = Json::parse(R"({"name": "osmilune-coreml", "version": "1.0", "ignored": true,
        "device_support": [{"identifiers": ["Mac14"], "models": {"default": "m", "supported": ["m"]}}]})");
    ModelSupportConfig config = ModelSupportConfig::fromJson(remote);
    const auto& entries = config.deviceSupports();
    ASSERT_EQ(entries.size(), 6u);  // the remote entry, then built-in 1, 2, 3, 5, 6
    EXPECT_EQ(entries[0].identifiers, std::vector<std::string>{"Mac14"});
    EXPECT_FALSE(entries[0].chips);
    EXPECT_EQ(entries[0].models.defaultModel, "m");
    ASSERT_EQ(entries[0].models.supported.size(), 23u);
    EXPECT_EQ(entries[0].models.supported[0], "m");
    EXPECT_EQ(entries[0].models.supported[1], "openai_whisper-tiny");
    EXPECT_EQ(entries[1].chips, "A12, A13, S9, S10");
    EXPECT_EQ(entries[3].chips, "M1");
    EXPECT_EQ(entries[4].chips, "A14");
    EXPECT_EQ(config.knownModels().size(), 23u);
    EXPECT_TRUE(entries[0].models.disabled.empty());
    EXPECT_EQ(entries[1].models.disabled.size(), 19u);
    EXPECT_EQ(config.modelSupport("Mac14,7").defaultModel, "m");

    // A table named after another repository stays as read.
    remote["name"] = "someone-else/models";
    EXPECT_EQ(ModelSupportConfig::fromJson(remote).deviceSupports().size(), 1u);

    Json written = config.toJson();
    EXPECT_EQ(written["name"], "osmilune-coreml");
    EXPECT_FALSE(written["device_support"][0].contains("chips"));
    EXPECT_FALSE(written["device_support"][0]["models"].contains("disabled"));
}

TEST(ModelSupportConfig, EmptyAndRepeatedIdentifiers) {
    ModelSupport a{"a", {"a"}, {}};
    ModelSupport b{"b", {"b"}, {}};
    ModelSupport c{"c", {"c"}, {}};
    ModelSupportConfig config("private", "1", {{std::nullopt, {""}, a}, {std::nullopt, {"Mac"}, b},
                                               {std::nullopt, {"Mac"}, c}}, false);
    EXPECT_EQ(config.modelSupport("Linux").defaultModel, "a");
    EXPECT_EQ(config.modelSupport("Mac14").defaultModel, "b");
}

TEST(ModelSupportConfig, ReadingNamesTheMissingKey) {
    try {
        ModelSupportConfig::fromJson(Json::parse(R"({"name": "x", "device_support": []})"));
        ADD_FAILURE();
    } catch (const JSONDecodingError& error) {
        EXPECT_EQ(std::string(error.what()), "No value associated with key \"version\"");
    }
    EXPECT_THROW(ModelSupportConfig::fromJson(Json::parse(
                     R"({"name": "x", "version": "1", "device_support": [{"identifiers": ["a"], "models": {"default": "d"}}]})")),
                 JSONDecodingError);
}

TEST(ModelSupport, EqualityCoversDisabled) {
    ModelSupport one{"d", {"a"}, {}};
    ModelSupport two{"d", {"a"}, {"b"}};
    EXPECT_NE(one, two);
    EXPECT_EQ(description(ModelVariant::largev2), "large-v2");
    EXPECT_FALSE(isMultilingual(ModelVariant::mediumEn));
    EXPECT_TRUE(isMultilingual(ModelVariant::largev3));
}

TEST(Constants, LanguagesAndPunctuation) {
    EXPECT_EQ(Constants::languages().size(), 112u);
    EXPECT_EQ(Constants::languageCodes().size(), 100u);
    EXPECT_EQ(Constants::languages().at("burmese"), "my");
    EXPECT_EQ(Constants::languages().at("myanmar"), "my");
    EXPECT_EQ(Constants::languages().at("haitian creole"), "ht");
    EXPECT_EQ(Constants::languages().at("hawaiian"), "haw");
    for (std::string_view set : {Constants::defaultPrependPunctuations, Constants::defaultAppendPunctuations}) {
        EXPECT_NE(set.find('"'), std::string_view::npos);
        EXPECT_NE(set.find('\''), std::string_view::npos);
    }
    EXPECT_EQ(Constants::trimmingSpecialTokenCharacters("<|en|>"), "en");
    EXPECT_EQ(Constants::trimmingSpecialTokenCharacters("<|0.00|>"), "0.00");
}

}  // namespace
}  // namespace osmilune
