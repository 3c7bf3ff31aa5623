#include "tarvenic/tokenizers/auto_tokenizer_wrapper.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

// A model folder's file that is not what it must be: the error names the file and says what
// is wrong with it, whichever reader finds the fault.
TEST(TokenizerFromFolder, HostileFilesGiveErrorsNamingTheFileAndTheFault) {
    const std::string unigram = R"({"model": {"type": "Unigram", "unk_id": 0, "vocab": [["<unk>", 0.0], ["a", -1.5]]}})";
    const std::string unigramClass = R"({"tokenizer_class": "XLMRobertaTokenizer"})";
    const std::string bpeClass = R"({"tokenizer_class": "GPT2Tokenizer"})";
    struct Case {
        std::string file, contents, fault;
        std::string config = "";  // tokenizer_config.json when the row's file is tokenizer.json
    };
    const std::vector<Case> cases = {
        {"tokenizer.json", unigram.substr(0, unigram.find("], [") + 1), "unexpected end of input; expected ']'"},
        {"tokenizer.json", unigram.substr(0, 60), "missing closing quote"},
        {"tokenizer.json", "", "line 1, column 1: syntax error while parsing value - unexpected end of input"},
        {"tokenizer_config.json", R"({"tokenizer_class": "XLMRoberta)", "missing closing quote"},
        {"tokenizer.json", "[1, 2]", "the top level is an array, not a JSON object"},
        {"tokenizer_config.json", R"("XLMRobertaTokenizer")", "the top level is a string, not a JSON object"},
        {"tokenizer.json", R"({"model": )" + std::string(100000, '['), "nested deeper than"},
        {"tokenizer.json", R"({"model": {"type": "Unigram", "unk_id": 0, "vocab": [["<unk>", 0.0], "a"]}})",
         "Entry 1 of model.vocab is not a [piece, score] pair"},
        {"tokenizer.json", R"({"model": {"type": "Unigram", "unk_id": 0, "vocab": [["<unk>", "low"]]}})",
         "Entry 0 of model.vocab is not a [piece, score] pair"},
        {"tokenizer.json", R"({"model": {"type": "Unigram", "unk_id": 2, "vocab": [["<unk>", 0.0]]}})",
         "model.unk_id 2 is not an id of the 1 pieces of model.vocab"},
        {"tokenizer.json", R"({"model": {"type": "Unigram", "unk_id": "0", "vocab": [["<unk>", 0.0]]}})",
         "model.unk_id is not an integer"},
        {"tokenizer.json", R"({"model": {"type": "BPE", "vocab": ["a", "b"], "merges": []}})",
         "Vocabulary file is missing", bpeClass},
        {"tokenizer.json", R"({"model": {"type": "BPE", "vocab": {"a": 0}, "merges": []}, "pre_tokenizer": {"type": "Nope"}})",
         "Unsupported PreTokenizer type: Nope", bpeClass},
        {"tokenizer.json", R"({"model": {"type": "BPE", "vocab": {"a": 0, "b": 0}, "merges": []}})",
         ": \"b\" and \"a\" both have the id 0", bpeClass},
        {"tokenizer_config.json", R"({"tokenizer_class": 5})", "The tokenizer class is not specified"},
    };
    const Hub hub;
    {
        const TemporaryFolder good;
        write(good, "tokenizer.json", unigram);
        write(good, "tokenizer_config.json", unigramClass);
        const auto wrapper = AutoTokenizerWrapper::fromModelFolder(good.path(), hub.wrapper, true);
        ASSERT_EQ(wrapper.tokenize("a"), std::vector<std::string>{"a"}) << "the rows' folder builds as it stands";
    }
    for (const Case& c : cases) {
        const TemporaryFolder folder;
        write(folder, "tokenizer.json", unigram);
        write(folder, "tokenizer_config.json", c.config.empty() ? unigramClass : c.config);
        write(folder, c.file, c.contents);
        const std::string row = c.file + " holding " + testing::PrintToString(c.contents.substr(0, 80));
        try {
            AutoTokenizerWrapper::fromModelFolder(folder.path(), hub.wrapper, true);
            ADD_FAILURE() << "built from " << row;
        } catch (const std::exception& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find((folder.path() / c.file).string()), std::string::npos) << row << ": " << what;
            EXPECT_NE(what.find(c.fault), std::string::npos) << row << ": " << what;
            EXPECT_EQ(what.find(c.file + ": " + c.file), std::string::npos) << "named twice: " << what;
        }
    }

    // Not a file at all: a folder, or a device in its place.
    for (const std::string file : {"tokenizer.json", "tokenizer_config.json"}) {
        const TemporaryFolder folder;
        write(folder, "tokenizer.json", unigram);
        write(folder, "tokenizer_config.json", unigramClass);
        const auto path = folder.path() / file;
        for (const bool device : {false, true}) {
            std::filesystem::remove_all(path);
            if (device) std::filesystem::create_symlink("/dev/null", path);
            else std::filesystem::create_directory(path);
            try {
                AutoTokenizerWrapper::fromModelFolder(folder.path(), hub.wrapper, true);
                ADD_FAILURE() << "built with " << file << " as " << (device ? "/dev/null" : "a folder");
            } catch (const std::exception& error) {
                const std::string what = error.what();
                EXPECT_NE(what.find("couldn't read " + path.string() + ": it is a"), std::string::npos) << what;
                EXPECT_NE(what.find(device ? "character device" : "folder"), std::string::npos) << what;
            }
        }
    }
}

// Vocabularies a tokenizer must not be led astray by: an empty piece (no progress through
// the text), merges whose parts are empty or that undo each other. Each builds and
// tokenizes what it can, or is refused naming its file.
TEST(TokenizerFromFolder, EmptyPiecesAndLoopingMergesTokenizeOrAreRefused) {
    const std::string unigramClass = R"({"tokenizer_class": "XLMRobertaTokenizer"})";
    const std::string bpeClass = R"({"tokenizer_class": "GPT2Tokenizer"})";
    struct Case {
        const char* name;
        std::string tokenizer, config;
        std::vector<std::string> tokens;  // of "aab"; empty: refused
    };
    const std::vector<Case> cases = {
        {"a unigram piece that is empty",
         R"({"model": {"type": "Unigram", "unk_id": 0, "vocab": [["<unk>", 0.0], ["", 5.0], ["a", -1.0], ["b", -1.0]]}})",
         unigramClass, {}},
        {"a BPE merge of an empty part",
         R"({"model": {"type": "BPE", "vocab": {"a": 0, "b": 1, "ab": 2, "": 3}, "merges": [" a", "a ", "a b"]}})",
         bpeClass, {"a", "ab"}},
        {"BPE merges that undo each other",
         R"({"model": {"type": "BPE", "vocab": {"a": 0, "b": 1, "aa": 2, "aab": 3, "ab": 4}, "merges": ["a a", "aa b", "a ab", "a b"]}})",
         bpeClass, {"aab"}},
    };
    const Hub hub;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryFolder folder;
        write(folder, "tokenizer.json", c.tokenizer);
        write(folder, "tokenizer_config.json", c.config);
        try {
            const auto wrapper = AutoTokenizerWrapper::fromModelFolder(folder.path(), hub.wrapper, true);
            EXPECT_EQ(wrapper.tokenize("aab"), c.tokens);
            EXPECT_FALSE(c.tokens.empty()) << "built";
        } catch (const std::exception& error) {
            const std::string what = error.what();
            EXPECT_TRUE(c.tokens.empty()) << what;
            EXPECT_NE(what.find((folder.path() / "tokenizer.json").string()), std::string::npos) << what;
            EXPECT_NE(what.find("Entry 1 of model.vocab is an empty piece"), std::string::npos) << what;
        }
    }
}

TEST(TokenizerFromHub, AMalformedVocabularyNamesTheDownloadedFile) {
    const hub::testing_support::NetworkMonitorOff monitorOff;
    test_support::FakeModelHub server;
    const TemporaryFolder cache;
    const hub::HubApiWrapper wrapper(cache.path(), "", server.endpoint());
    server.addFile("owner/bad", "tokenizer.json", R"({"model": {"unk_id": 0, "vocab": [["<unk>", 0.0], []]}})");
    server.addFile("owner/bad", "tokenizer_config.json", R"({"tokenizer_class": "XLMRobertaTokenizer"})");
    try {
        AutoTokenizerWrapper::fromPretrained("owner/bad", wrapper, true);
        FAIL() << "built from a malformed vocabulary";
    } catch (const TokenizerError& error) {
        const std::string what = error.what();
        EXPECT_EQ(error.code(), TokenizerError::Code::malformedVocab);
        EXPECT_EQ(what.rfind(cache.path().string(), 0), 0u) << what;
        EXPECT_NE(what.find("/tokenizer.json: The vocabulary file is malformed or corrupted. Entry 1 of model.vocab"),
                  std::string::npos)
            << what;
    }
}

TEST(TokenizerFromHub, LlamaVariantOnlyOnTheHubRoad) {
    const hub::testing_support::NetworkMonitorOff monitorOff;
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
