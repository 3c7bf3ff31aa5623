#include "tarvenic/tokenizers/auto_tokenizer_wrapper.hpp"

#include <gtest/gtest.h>

#include "platform/base/temporary_folder.hpp"
#include "tarvenic/hub/hub_client_error.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "tarvenic/tokenizers/bpe_tokenizer.hpp"
#include "tarvenic/tokenizers/llama_pre_trained_tokenizer.hpp"
#include "tarvenic/tokenizers/tests/fixtures.hpp"
#include "tarvenic/tokenizers/tokenizer_error.hpp"
#include "test_support/hub/fake_model_hub.hpp"

namespace tarvenic::tokenizers {
namespace {

using platform::TemporaryFolder;

void write(const TemporaryFolder& folder, const std::string& name, const std::string& contents) {
    fixtures::writeFile(folder.path(), name, contents);
}

// A client whose cache is a private folder; folder loads never reach the hub.
struct Hub {
    TemporaryFolder cache;
    hub::HubApiWrapper wrapper{cache.path(), "", "http://127.0.0.1:9"};
};

const PreTrainedTokenizer& held(const TokenizerWrapper& wrapper) {
    return dynamic_cast<const PreTrainedTokenizer&>(*wrapper.impl);
}

TEST(TokenizerFromFolder, BuildsTheModelNamedInTheConfiguration) {
    const Hub hub;
    const TemporaryFolder folder;
    const auto files = fixtures::byteLevelBpe();
    write(folder, "tokenizer.json", files.tokenizerJson);
    write(folder, "tokenizer_config.json", files.tokenizerConfigJson);
    const TokenizerWrapper wrapper = AutoTokenizerWrapper::fromModelFolder(folder.path(), hub.wrapper, true);
    EXPECT_NE(dynamic_cast<const BPETokenizer*>(&held(wrapper).model()), nullptr);

    const std::string text = "the meeting notes";
    EXPECT_EQ(wrapper.encode(text), wrapper.impl->encode(text));
    EXPECT_EQ(wrapper.decode(wrapper.encode(text, false)), text);
    EXPECT_EQ(wrapper.convertTokenToId("<|endoftext|>"), fixtures::endOfText);
    EXPECT_EQ(wrapper.convertIdToToken(fixtures::endOfText), "<|endoftext|>");
    EXPECT_EQ(wrapper.eosTokenId(), fixtures::endOfText);
    EXPECT_EQ(wrapper.tokenize(text), wrapper.impl->tokenize(text));
}

TEST(TokenizerFromFolder, ClassComesFromTheModelTypeWhenTheConfigurationNamesNone) {
    const Hub hub;
    const TemporaryFolder folder;
    write(folder, "tokenizer.json", fixtures::byteLevelBpe().tokenizerJson);
    write(folder, "tokenizer_config.json", R"({"clean_up_tokenization_spaces": false})");
    write(folder, "config.json", R"({"model_type": "whisper"})");
    const auto wrapper = AutoTokenizerWrapper::fromModelFolder(folder.path(), hub.wrapper, true);
    EXPECT_NE(dynamic_cast<const BPETokenizer*>(&held(wrapper).model()), nullptr);

    write(folder, "config.json", R"({"architectures": []})");
    try {
        AutoTokenizerWrapper::fromModelFolder(folder.path(), hub.wrapper, true);
        FAIL() << "built without a class";
    } catch (const TokenizerError& error) {
        EXPECT_EQ(error.code(), TokenizerError::Code::missingTokenizerClassInConfig);
    }
}

TEST(TokenizerFromFolder, MissingFiles) {
    const Hub hub;
    const TemporaryFolder folder;
    write(folder, "tokenizer.json", fixtures::byteLevelBpe().tokenizerJson);
    try {
        AutoTokenizerWrapper::fromModelFolder(folder.path(), hub.wrapper, true);
        FAIL() << "built without tokenizer_config.json";
    } catch (const TokenizerError& error) {
        EXPECT_STREQ(error.what(), "Tokenizer configuration is missing.");
    }

    const TemporaryFolder noData;
    write(noData, "tokenizer_config.json", fixtures::byteLevelBpe().tokenizerConfigJson);
    try {
        AutoTokenizerWrapper::fromModelFolder(noData.path(), hub.wrapper, true);
        FAIL() << "built without tokenizer.json";
    } catch (const hub::HubClientError& error) {
        EXPECT_STREQ(error.what(), "Required configuration file missing: tokenizer.json");
    }
}

TEST(TokenizerFromHub, LlamaVariantOnlyOnTheHubRoad) {
    const hub::testing_support::ScopedEnvironment monitorOff("CI_DISABLE_NETWORK_MONITOR", "1");
    test_support::FakeModelHub server;
    const TemporaryFolder cache;
    const hub::HubApiWrapper wrapper(cache.path(), "", server.endpoint());
    const std::string data = R"({"model": {"vocab": {"a": 0}, "merges": []}})";
    for (const std::string name : {"LlamaTokenizer", "LlamaTokenizerFast"}) {
        const std::string repo = "owner/" + name;
        server.addFile(repo, "tokenizer.json", data);
        server.addFile(repo, "tokenizer_config.json", R"({"tokenizer_class": ")" + name + R"("})");
        const auto fromHub = AutoTokenizerWrapper::fromPretrained(repo, wrapper, true);
        EXPECT_NE(dynamic_cast<const LlamaPreTrainedTokenizer*>(fromHub.impl.get()), nullptr) << name;

        const TemporaryFolder folder;
        write(folder, "tokenizer.json", data);
        write(folder, "tokenizer_config.json", R"({"tokenizer_class": ")" + name + R"("})");
        const auto fromFolder = AutoTokenizerWrapper::fromModelFolder(folder.path(), wrapper, true);
        EXPECT_EQ(dynamic_cast<const LlamaPreTrainedTokenizer*>(fromFolder.impl.get()), nullptr) << name;
    }

    server.addFile("owner/no-config", "tokenizer.json", data);
    try {
        AutoTokenizerWrapper::fromPretrained("owner/no-config", wrapper, true);
        FAIL() << "built without tokenizer_config.json";
    } catch (const TokenizerError& error) {
        EXPECT_EQ(error.code(), TokenizerError::Code::missingConfig);
    }
}

}  // namespace
}  // namespace tarvenic::tokenizers
