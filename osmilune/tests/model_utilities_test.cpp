// The engine's model questions: device support, variant detection, tokenizer places and
// loading (against a model hub on 127.0.0.1), and the model folder list.
#include "osmilune/core/model_utilities.hpp"

#include "osmilune/core/model_support.hpp"
#include "osmilune/core/text/whisper_tokenizer_wrapper.hpp"
#include "test_support/hub/log_lines.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "tarvenic/hub/hub_client_error.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/hub/fake_model_hub.hpp"
#include "tarvenic/core/logging.hpp"
#include "test_support/ml/whisper_speech_models.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace osmilune {
namespace {

namespace fs = std::filesystem;
using tarvenic::hub::testing_support::NetworkMonitorOff;
using tarvenic::hub::testing_support::ScopedEnvironment;

// ---- Device support --------------------------------------------------------------------

TEST(ModelUtilitiesSupport, WithoutATableAnswersFromTheBuiltInOne) {
    for (const std::string device : {"Mac14,2", "iPhone11,8", "Standard PC"}) {
        EXPECT_EQ(ModelUtilities::modelSupport(device),
                  ModelSupportConfig::fallback().modelSupport(device))
            << device;
    }
    EXPECT_EQ(ModelUtilities::modelSupport("iPhone11,8").defaultModel, "openai_whisper-tiny");
}

TEST(ModelUtilitiesSupport, AGivenTableWithoutTheDeviceAnswersWithItsOwnDefault) {
    const ModelSupportConfig table("test-models", "1",
                                   {DeviceSupport{std::nullopt, {"Phone9"}, {"openai_whisper-tiny", {"openai_whisper-tiny"}, {}}},
                                    DeviceSupport{std::nullopt, {"Mac14"}, {"openai_whisper-small", {"openai_whisper-small"}, {}}}},
                                   false);
    const ModelSupport matched = ModelUtilities::modelSupport("Mac14,2", table);
    EXPECT_EQ(matched.defaultModel, "openai_whisper-small");

    const ModelSupport fallback = ModelUtilities::modelSupport("Laptop", table);
    EXPECT_EQ(fallback.defaultModel, "openai_whisper-base");
    // The given table's known models, not the built-in table's twenty-two.
    EXPECT_EQ(fallback.supported, (std::vector<std::string>{"openai_whisper-tiny", "openai_whisper-small"}));
}

// ---- Variant detection -----------------------------------------------------------------

struct VariantCase {
    std::int64_t logitsDim;
    std::int64_t encoderDim;
    ModelVariant expected;
};

class ModelUtilitiesVariant : public ::testing::TestWithParam<VariantCase> {};

TEST_P(ModelUtilitiesVariant, ComesFromVocabularyAndEncoderWidth) {
    const tarvenic::hub::testing_support::LogLines logs;
    const auto [logits, encoder, expected] = GetParam();
    EXPECT_EQ(ModelUtilities::detectVariant(logits, encoder), expected) << logits << " " << encoder;
    const bool known = logits >= 51864 && logits <= 51866;
    EXPECT_EQ(logs.contains("Unrecognized vocabulary size: " + std::to_string(logits) + ", defaulting to base variant"),
              !known);
}

INSTANTIATE_TEST_SUITE_P(
    Dimensions, ModelUtilitiesVariant,
    ::testing::Values(VariantCase{51864, 384, ModelVariant::tinyEn}, VariantCase{51864, 512, ModelVariant::baseEn},
                      VariantCase{51864, 768, ModelVariant::smallEn}, VariantCase{51864, 1024, ModelVariant::mediumEn},
                      VariantCase{51864, 1280, ModelVariant::baseEn}, VariantCase{51864, 640, ModelVariant::baseEn},
                      VariantCase{51865, 384, ModelVariant::tiny}, VariantCase{51865, 512, ModelVariant::base},
                      VariantCase{51865, 768, ModelVariant::small}, VariantCase{51865, 1024, ModelVariant::medium},
                      VariantCase{51865, 1280, ModelVariant::largev2}, VariantCase{51865, 1000, ModelVariant::base},
                      VariantCase{51865, 256, ModelVariant::base}, VariantCase{51866, 384, ModelVariant::largev3},
                      VariantCase{51866, 1280, ModelVariant::largev3}, VariantCase{50000, 384, ModelVariant::base},
                      VariantCase{-1, 1280, ModelVariant::base}));

// ---- Tokenizer repositories ------------------------------------------------------------

TEST(ModelUtilitiesTokenizerName, IsTheOriginalAuthorsRepositoryOfTheSize) {
    const std::vector<std::pair<ModelVariant, std::string>> cases{
        {ModelVariant::tiny, "openai/whisper-tiny"},         {ModelVariant::tinyEn, "openai/whisper-tiny.en"},
        {ModelVariant::base, "openai/whisper-base"},         {ModelVariant::baseEn, "openai/whisper-base.en"},
        {ModelVariant::small, "openai/whisper-small"},       {ModelVariant::smallEn, "openai/whisper-small.en"},
        {ModelVariant::medium, "openai/whisper-medium"},     {ModelVariant::mediumEn, "openai/whisper-medium.en"},
        {ModelVariant::large, "openai/whisper-large"},       {ModelVariant::largev2, "openai/whisper-large-v2"},
        {ModelVariant::largev3, "openai/whisper-large-v3"}};
    ASSERT_EQ(cases.size(), allModelVariants.size());
    for (const auto& [variant, repository] : cases) {
        EXPECT_EQ(ModelUtilities::tokenizerNameForVariant(variant), repository) << description(variant);
    }
}

// ---- Tokenizer loading -----------------------------------------------------------------

// A tiny tokenizer whose one word tells which copy was loaded.
void writeTokenizer(const fs::path& folder, const std::string& word) {
    fs::create_directories(folder);
    platform::writeFileAtomically(folder / "tokenizer.json",
                                  R"({"model": {"type": "BPE", "vocab": {")" + word + R"(": 7}, "merges": []}})");
    platform::writeFileAtomically(folder / "tokenizer_config.json", R"({"tokenizer_class": "WhisperTokenizer"})");
}

class ModelUtilitiesTokenizer : public ::testing::Test {
protected:
    NetworkMonitorOff monitorOff;
    test_support::FakeModelHub hub;
    ScopedEnvironment endpoint{"HUB_ENDPOINT", hub.endpoint()};
    platform::TemporaryFolder folder;
    tarvenic::hub::testing_support::LogLines logs;

    fs::path tokenizerFolder() const { return folder.path() / "tokenizers"; }
    fs::path hubLocation() const { return tokenizerFolder() / "models/openai/whisper-base"; }

    // The loaded tokenizer's marker word and the folder it came from.
    static std::pair<std::string, fs::path> loaded(const std::shared_ptr<WhisperTokenizer>& tokenizer) {
        const auto* wrapper = dynamic_cast<const WhisperTokenizerWrapper*>(tokenizer.get());
        if (wrapper == nullptr || !wrapper->tokenizerFolder()) return {"", {}};
        return {tokenizer->convertIdToToken(7).value_or(""), *wrapper->tokenizerFolder()};
    }

    std::vector<std::string> checks() const { return logs.startingWith("Checking for local tokenizer at "); }
    static std::string check(const fs::path& place, bool found) {
        return "Checking for local tokenizer at " + (place / "tokenizer.json").string() + " - " +
               (found ? "found" : "not found");
    }
};

TEST_F(ModelUtilitiesTokenizer, TheHubCacheCopyComesFirstAndNothingIsDownloaded) {
    writeTokenizer(hubLocation(), "cached");
    writeTokenizer(tokenizerFolder(), "direct");

    const auto tokenizer = ModelUtilities::loadTokenizer(ModelVariant::base, tokenizerFolder());

    EXPECT_EQ(loaded(tokenizer), std::make_pair(std::string("cached"), hubLocation()));
    EXPECT_TRUE(hub.requests().empty());
    EXPECT_EQ(checks(), std::vector<std::string>{check(hubLocation(), true)});
    EXPECT_TRUE(logs.contains("Found local tokenizer at " + hubLocation().string()));
    EXPECT_TRUE(logs.contains("Loading tokenizer from " + hubLocation().string()));
}

TEST_F(ModelUtilitiesTokenizer, AFileDirectlyInTheTokenizerFolderIsUsedNext) {
    writeTokenizer(tokenizerFolder(), "direct");
    writeTokenizer(folder.path() / "extra", "extra");

    const auto tokenizer = ModelUtilities::loadTokenizer(ModelVariant::base, tokenizerFolder(), {folder.path() / "extra"});

    EXPECT_EQ(loaded(tokenizer), std::make_pair(std::string("direct"), tokenizerFolder()));
    EXPECT_TRUE(hub.requests().empty());
    EXPECT_EQ(checks(), (std::vector<std::string>{check(hubLocation(), false), check(tokenizerFolder(), true)}));
}

TEST_F(ModelUtilitiesTokenizer, AdditionalPathsAreSearchedInOrder) {
    const fs::path first = folder.path() / "first";
    const fs::path second = folder.path() / "second";
    fs::create_directories(first);
    writeTokenizer(second, "second");

    const auto tokenizer = ModelUtilities::loadTokenizer(ModelVariant::base, tokenizerFolder(), {first, second});

    EXPECT_EQ(loaded(tokenizer), std::make_pair(std::string("second"), second));
    EXPECT_EQ(checks(), (std::vector<std::string>{check(hubLocation(), false), check(tokenizerFolder(), false),
                                                  check(first, false), check(second, true)}));
    EXPECT_TRUE(logs.contains("Found local tokenizer at " + second.string()));
    EXPECT_FALSE(logs.contains("No tokenizer found in any local search paths"));
}

TEST_F(ModelUtilitiesTokenizer, WithNoLocalCopyItIsDownloadedIntoTheHubCache) {
    writeTokenizer(folder.path() / "served", "served");
    for (const char* name : {"tokenizer.json", "tokenizer_config.json"}) {
        hub.addFile("openai/whisper-base", name, platform::readFile(folder.path() / "served" / name));
    }

    const auto tokenizer = ModelUtilities::loadTokenizer(ModelVariant::base, tokenizerFolder());

    EXPECT_EQ(loaded(tokenizer), std::make_pair(std::string("served"), hubLocation()));
    EXPECT_TRUE(fs::exists(hubLocation() / "tokenizer.json"));
    EXPECT_EQ(checks().size(), 2u);
    EXPECT_TRUE(logs.contains("No tokenizer found in any local search paths"));
    EXPECT_TRUE(logs.contains("Downloading tokenizer from Hub at file://" + hubLocation().string()));

    // The next load finds the downloaded copy.
    hub.clearRequests();
    EXPECT_EQ(loaded(ModelUtilities::loadTokenizer(ModelVariant::base, tokenizerFolder())).second, hubLocation());
    EXPECT_TRUE(hub.requests().empty());
}

TEST_F(ModelUtilitiesTokenizer, ACorruptLocalCopyIsReplacedByADownloadWhoseFailureTheCallerSees) {
    fs::create_directories(tokenizerFolder());
    platform::writeFileAtomically(tokenizerFolder() / "tokenizer.json", "{ not json");
    platform::writeFileAtomically(tokenizerFolder() / "tokenizer_config.json", R"({"tokenizer_class": "WhisperTokenizer"})");
    hub.updateFaults([](auto& faults) { faults.listingStatus = 404; });

    // The caller sees the download's error (the hub's answer), not the local one.
    EXPECT_THROW(ModelUtilities::loadTokenizer(ModelVariant::base, tokenizerFolder()),
                 tarvenic::hub::HubClientError);
    EXPECT_EQ(logs.startingWith("Error loading local tokenizer: ").size(), 1u);
    EXPECT_TRUE(logs.contains("Downloading tokenizer from Hub at file://" + hubLocation().string()));
    EXPECT_FALSE(hub.requests().empty());

    writeTokenizer(folder.path() / "served", "served");
    for (const char* name : {"tokenizer.json", "tokenizer_config.json"}) {
        hub.addFile("openai/whisper-base", name, platform::readFile(folder.path() / "served" / name));
    }
    hub.updateFaults([](auto& faults) { faults.listingStatus.reset(); });
    EXPECT_EQ(loaded(ModelUtilities::loadTokenizer(ModelVariant::base, tokenizerFolder())),
              std::make_pair(std::string("served"), hubLocation()));
}

// ---- Model folder list -----------------------------------------------------------------

struct FormatCase {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> expected;
};

class ModelUtilitiesFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ModelUtilitiesFormat, KeepsKnownSizesOnceInSizeOrder) {
    EXPECT_EQ(ModelUtilities::formatModelFiles(GetParam().files), GetParam().expected);
}

const std::vector<std::string> exampleOrder{"openai_whisper-tiny",
                                            "openai_whisper-tiny.en",
                                            "openai_whisper-base",
                                            "openai_whisper-medium",
                                            "distil-whisper_distil-large-v3",
                                            "openai_whisper-large-v2",
                                            "openai_whisper-large-v3-v20240930_turbo_632MB"};

INSTANTIATE_TEST_SUITE_P(
    Lists, ModelUtilitiesFormat,
    ::testing::Values(
        FormatCase{"empty", {}, {}},
        FormatCase{"rootFilesOnly", {"config.json", ".gitattributes"}, {}},
        FormatCase{"repeated", {"openai_whisper-base/a", "openai_whisper-base/b", "openai_whisper-base"},
                   {"openai_whisper-base"}},
        FormatCase{"suffixes",
                   {"openai_whisper-small.en_217MB/config.json", "openai_whisper-large-v3-v20240930_turbo_632MB"},
                   {"openai_whisper-large-v3-v20240930_turbo_632MB"}},
        FormatCase{"bareSize", {"tiny/config.json"}, {"tiny"}},
        FormatCase{"sameSizeByName", {"b_medium", "a_medium.en", "a_medium"}, {"a_medium", "a_medium.en", "b_medium"}},
        FormatCase{"exampleBare",
                   {"openai_whisper-tiny.en", "openai_whisper-tiny", "openai_whisper-small.en_217MB",
                    "distil-whisper_distil-large-v3", "openai_whisper-base", "openai_whisper-medium",
                    "openai_whisper-large-v2", "openai_whisper-large-v3-v20240930_turbo_632MB", "config.json",
                    ".gitattributes"},
                   exampleOrder},
        FormatCase{"exampleWithPaths",
                   {"openai_whisper-tiny.en/config.json", "openai_whisper-tiny/AudioEncoder.mlmodelc/weights.bin",
                    "openai_whisper-small.en_217MB/config.json", "distil-whisper_distil-large-v3/config.json",
                    "openai_whisper-base/config.json", "openai_whisper-medium/TextDecoder.mlmodelc/model.mil",
                    "openai_whisper-large-v2/config.json",
                    "openai_whisper-large-v3-v20240930_turbo_632MB/MelSpectrogram.mlmodelc/weights.bin",
                    "openai_whisper-large-v3-v20240930_turbo_632MB/config.json", "config.json", ".gitattributes"},
                   exampleOrder}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace osmilune

namespace osmilune {
namespace {

// A folder tokenizer whose first special id is the last 32-bit id, under a model that declares
// 2^40 logits: its coverage is counted from the ids the tokenizer holds, at once, not by asking
// for each of two billion ids.
TEST(ModelUtilitiesTokenizerCoverage, IsCountedFromTheTokenizersOwnIds) {
    namespace speech = test_support::ml::whisper::speech;
    platform::TemporaryFolder folder;
    auto description = nlohmann::json::parse(speech::tokenizer().json);
    const std::int64_t lastId = 2147483647;
    for (auto& entry : description["added_tokens"])
        if (entry["content"] == "<|endoftext|>") entry["id"] = lastId;
    description["model"]["vocab"]["<|endoftext|>"] = lastId;
    platform::writeFileAtomically(folder.path() / "tokenizer.json", description.dump());
    platform::writeFileAtomically(folder.path() / "tokenizer_config.json", speech::tokenizer().config);
    const auto tokenizer = ModelUtilities::loadFolderTokenizer(folder.path());
    const auto* wrapper = dynamic_cast<const WhisperTokenizerWrapper*>(tokenizer.get());
    ASSERT_NE(wrapper, nullptr);
    ASSERT_EQ(wrapper->specialTokens().specialTokenBegin, lastId);

    std::vector<std::string> lines;
    tarvenic::Logging::updateLogLevel(tarvenic::Logging::LogLevel::error);
    tarvenic::Logging::updateCallback([&](const std::string& line) { lines.push_back(line); });
    const std::int64_t missing = wrapper->noteCoverage(std::int64_t{1} << 40);
    tarvenic::Logging::updateCallback({});
    tarvenic::Logging::updateLogLevel(tarvenic::Logging::LogLevel::none);
    // Every id below the last is a text id; the file gives pieces to few of them.
    std::int64_t held = 0;
    for (const auto& [token, id] : description["model"]["vocab"].items()) held += id.get<std::int64_t>() < lastId;
    EXPECT_EQ(missing, lastId - held);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "tokenizer.json has no piece for " + std::to_string(lastId - held) +
                             " of the model's 1099511627776 token ids (the first is " +
                             std::to_string(speech::tokenizer().ids.endOfText) +  // the place the end of text left
                             "); a text with them leaves them out"),
              1)
        << ::testing::PrintToString(lines);
}

}  // namespace
}  // namespace osmilune
