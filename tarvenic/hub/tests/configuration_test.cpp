// Model configuration loading from a folder and from the fake hub, and the wrapper.
#include <gtest/gtest.h>

#include "tarvenic/hub/hub_api_wrapper.hpp"
#include "tarvenic/hub/language_model_configuration_from_hub.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/hub/fake_model_hub.hpp"
#include "test_support/ml/special_files.hpp"

namespace tarvenic::hub {
namespace {

using namespace testing_support;
using test_support::FakeModelHub;
namespace fs = std::filesystem;

class FolderConfiguration : public testing::Test {
protected:
    NetworkMonitorOff monitorOff;
    TemporaryFolder folder;
    HubApiWrapper wrapper{folder.path() / "cache", "", "http://127.0.0.1:1"};

    void put(const std::string& name, const std::string& content) { writeFile(folder.path() / name, content); }
    LanguageModelConfigurationFromHub load() { return LanguageModelConfigurationFromHub(folder.path(), wrapper); }

    template <typename Call>
    HubClientError failure(Call call) {
        try {
            call();
        } catch (const HubClientError& error) {
            return error;
        }
        ADD_FAILURE() << "expected a HubClientError";
        return HubClientError::unexpectedError();
    }
};

TEST_F(FolderConfiguration, TokenizerDataAloneLoadsWithNestedKeysByteExact) {
    put("tokenizer.json", "{\"model\":{\"unk_token\":\"<unk>\",\"\xEF\xBB\xBFkey\":\"\xEF\xBB\xBFvalue\"}}");
    const auto configuration = load();
    EXPECT_EQ(configuration.tokenizerConfig(), std::nullopt);
    EXPECT_EQ(configuration.modelType(), std::nullopt);
    const Config data = configuration.tokenizerData();
    EXPECT_EQ(data["model"]["unkToken"].string(), "<unk>");
    EXPECT_EQ(data["model"]["\xEF\xBB\xBFkey"].string(), "\xEF\xBB\xBFvalue") << "byte-order marks are kept";
    EXPECT_TRUE(data["model"]["key"].isNull()) << "keys compare by code units";
}

TEST_F(FolderConfiguration, TokenizerDataIsRequired) {
    put("config.json", "{\"model_type\":\"whisper\"}");
    put("tokenizer_config.json", "{}");
    const auto error = failure([&] { load().tokenizerData(); });
    EXPECT_EQ(error.code(), HubClientError::Code::configurationMissing);
    EXPECT_STREQ(error.what(), "Required configuration file missing: tokenizer.json");
    // Every member gives the same error.
    const auto configuration = load();
    EXPECT_THROW(configuration.tokenizerConfig(), HubClientError);
    EXPECT_THROW(configuration.modelType(), HubClientError);
}

TEST_F(FolderConfiguration, ModelConfigIsReadFirst) {
    put("config.json", "{not json");
    const auto error = failure([&] { load().tokenizerData(); });
    EXPECT_EQ(error.code(), HubClientError::Code::jsonSerialization);
    const std::string url = "file://" + (folder.path() / "config.json").string();
    EXPECT_EQ(std::string(error.what()),
              "JSON Serialization failed for " + url + ". Please verify that you have set the HUB_TOKEN environment variable." +
                  " The file is no JSON: parse error at line 1, column 3: syntax error while parsing object key - invalid" +
                  " literal; last read: '{no'; expected string literal.");
}

TEST_F(FolderConfiguration, TopLevelArrayIsAParseError) {
    put("tokenizer.json", "[1, 2]");
    const auto error = failure([&] { load().tokenizerData(); });
    EXPECT_EQ(error.code(), HubClientError::Code::parse);
    const std::string url = "file://" + (folder.path() / "tokenizer.json").string();
    EXPECT_EQ(error.fileURL(), url);
    EXPECT_EQ(std::string(error.what()), "Failed to parse " + url + ": the top level is an array, not a JSON object.");
}

TEST_F(FolderConfiguration, FolderInPlaceOfAFileIsAFileSystemError) {
    fs::create_directories(folder.path() / "tokenizer.json");
    const auto error = failure([&] { load().tokenizerData(); });
    EXPECT_EQ(error.code(), HubClientError::Code::fileSystemError);
    EXPECT_EQ(std::string(error.what()).rfind("File system error: ", 0), 0u);
}

TEST_F(FolderConfiguration, SpecialFilesAreFileSystemErrorsNamingTheFile) {
    using test_support::ml::SpecialFile;
    for (const char* name : {"config.json", "tokenizer.json", "tokenizer_config.json"}) {
        for (const SpecialFile kind : test_support::ml::specialFiles) {
            for (const char* each : {"config.json", "tokenizer.json", "tokenizer_config.json"}) put(each, "{}");
            test_support::ml::replaceWithSpecialFile(folder.path() / name, kind);
            const auto error = failure([&] { load().tokenizerData(); });
            const std::string where = std::string(name) + " as " + test_support::ml::name(kind);
            EXPECT_EQ(error.code(), HubClientError::Code::fileSystemError) << where;
            EXPECT_EQ(std::string(error.what()), "File system error: couldn't read " + (folder.path() / name).string() +
                                                     ": " + test_support::ml::refusal(name, kind))
                << where;
            fs::remove(folder.path() / name);
        }
    }
}

TEST_F(FolderConfiguration, JinjaTemplateWinsOverJsonAndTheFile) {
    put("tokenizer.json", "{}");
    put("tokenizer_config.json", "{\"chat_template\":\"own\",\"tokenizer_class\":\"X\"}");
    put("chat_template.jinja", "{{ jinja }}");
    put("chat_template.json", "{\"chat_template\":\"from json\"}");
    const auto config = load().tokenizerConfig();
    ASSERT_TRUE(config);
    EXPECT_EQ((*config)["chat_template"].string(), "{{ jinja }}");
    EXPECT_EQ((*config)["tokenizerClass"].string(), "X");
}

TEST_F(FolderConfiguration, UnreadableJinjaMeansNoTemplate) {
    put("tokenizer.json", "{}");
    put("tokenizer_config.json", "{\"tokenizer_class\":\"X\"}");
    put("chat_template.jinja", "\xff\xfe bad");
    put("chat_template.json", "{\"chat_template\":\"from json\"}");
    const auto config = load().tokenizerConfig();
    ASSERT_TRUE(config);
    EXPECT_TRUE((*config)["chat_template"].isNull());
}

TEST_F(FolderConfiguration, JsonTemplateOnlyWhenAString) {
    put("tokenizer.json", "{}");
    put("chat_template.json", "{\"chat_template\":[{\"name\":\"x\"}]}");
    EXPECT_EQ(load().tokenizerConfig(), std::nullopt);
    put("chat_template.json", "{\"chat_template\":\"t\"}");
    EXPECT_EQ((*load().tokenizerConfig())["chatTemplate"].string(), "t");
}

TEST_F(FolderConfiguration, TemplateWithoutTokenizerConfigGainsTheClassFromTheModelType) {
    put("tokenizer.json", "{}");
    put("config.json", "{\"model_type\":\"whisper\"}");
    put("chat_template.jinja", "T");
    const auto config = load().tokenizerConfig();
    ASSERT_TRUE(config);
    EXPECT_EQ((*config)["chat_template"].string(), "T");
    EXPECT_EQ((*config)["tokenizer_class"].string(), "WhisperTokenizer");
    EXPECT_EQ(config->dictionary()->size(), 2u);
}

struct ClassCase {
    const char* tokenizerConfig;
    const char* modelConfig;
    std::optional<std::string> expectedClass;
};
class TokenizerClass : public FolderConfiguration, public testing::WithParamInterface<ClassCase> {};
TEST_P(TokenizerClass, FilledFromTheModelTypeOnlyWhenMissing) {
    put("tokenizer.json", "{}");
    put("tokenizer_config.json", GetParam().tokenizerConfig);
    put("config.json", GetParam().modelConfig);
    const auto config = load().tokenizerConfig();
    ASSERT_TRUE(config);
    EXPECT_EQ((*config)["tokenizerClass"].string(), GetParam().expectedClass) << GetParam().tokenizerConfig;
}
INSTANTIATE_TEST_SUITE_P(Table, TokenizerClass, testing::Values(
    ClassCase{"{\"tokenizer_class\":null}", "{\"model_type\":\"whisper\"}", "WhisperTokenizer"},
    ClassCase{"{}", "{\"model_type\":\"WHISPER\"}", "WhisperTokenizer"},
    ClassCase{"{\"tokenizer_class\":\"GPT2Tokenizer\"}", "{\"model_type\":\"whisper\"}", "GPT2Tokenizer"},
    ClassCase{"{}", "{\"model_type\":7}", std::nullopt},
    ClassCase{"{\"tokenizer_class\":3}", "{}", std::nullopt}));

TEST(HubConfiguration, LoadsThroughASnapshotAndPassesListingErrors) {
    NetworkMonitorOff monitorOff;
    FakeModelHub server;
    TemporaryFolder cache;
    server.addFile("owner/name", "tokenizer.json", "{\"version\":\"1.0\"}");
    server.addFile("owner/name", "config.json", "{\"model_type\":\"whisper\"}");
    server.addFile("owner/name", "weights.bin", "not fetched");
    const HubApiWrapper wrapper(cache.path(), "", server.endpoint());
    const LanguageModelConfigurationFromHub configuration("owner/name", "main", wrapper);
    EXPECT_EQ(configuration.tokenizerData()["version"].string(), "1.0");
    EXPECT_EQ(configuration.modelType(), "whisper");
    EXPECT_FALSE(fs::exists(wrapper.localRepoLocation({"owner/name"}) / "weights.bin"));

    const LanguageModelConfigurationFromHub unknown("owner/unknown", "main", wrapper);
    try {
        unknown.tokenizerData();
        FAIL();
    } catch (const HubClientError& error) {
        EXPECT_EQ(error.code(), HubClientError::Code::fileNotFound);
    }
}

TEST(HubConfiguration, TransportFailureOfAFileBecomesANetworkError) {
    NetworkMonitorOff monitorOff;
    FakeModelHub server;
    TemporaryFolder cache;
    server.addFile("owner/name", "tokenizer.json", "{}");
    server.updateFaults([](auto& f) { f.closeHeadWithoutAnswer = true; });
    const HubApiWrapper wrapper(cache.path(), "", server.endpoint());
    try {
        LanguageModelConfigurationFromHub("owner/name", "main", wrapper).tokenizerData();
        FAIL();
    } catch (const HubClientError& error) {
        EXPECT_EQ(error.code(), HubClientError::Code::networkError);
        ASSERT_TRUE(error.urlError());
        EXPECT_EQ(std::string(error.what()).rfind("Network error: ", 0), 0u);
    }
}

TEST(HubApiWrapper, CacheLocationsAndDefaultFolder) {
    TemporaryFolder home;
    ScopedEnvironment homeVariable("HOME", home.path().string());
    ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
    const HubApiWrapper wrapper;
    EXPECT_EQ(wrapper.localRepoLocation({"o/n", RepoType::models}), home.path() / "Documents/modelhub/models/o/n");
    const HubApiWrapper explicitBase(fs::path("/base"));
    EXPECT_EQ(explicitBase.localRepoLocation({"o/n", RepoType::datasets}), fs::path("/base/datasets/o/n"));
    EXPECT_EQ(explicitBase.localRepoLocation({"o/n", RepoType::spaces}), fs::path("/base/spaces/o/n"));
    EXPECT_EQ(explicitBase.impl().useOfflineMode, std::nullopt);
}

}  // namespace
}  // namespace tarvenic::hub
