// The recognizers' vocabulary files: the transducer and Canary "vocab.json" (an object of
// pieces), the Paraformer and SenseVoice one (an array or an object) and the Cohere one with its
// byte pieces.
#include <gtest/gtest.h>

#include <functional>

#include "kestrune/asr/cohere/cohere_pipeline.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/nemotron_multilingual_streaming_config.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/nemotron_streaming_config.hpp"
#include "kestrune/asr/parakeet/streaming/tokenizer.hpp"
#include "kestrune/asr/shared/id_vocabulary.hpp"
#include "kestrune/asr/tests/vocabulary_file.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::asr {
namespace {

using kestrune::testing::errorOf;
using testing::VocabularyFile;

TEST(Tokenizer, TakesOnlyWholeDecimalIdsAsNames) {
    const VocabularyFile file(R"({"007": "a", "-0": "b", "+12": "c", "+4": "d", " 7": "x", "7.0": "x", "1e3": "x",
                                  "-": "x", "": "x", "99999999999999999999": "x", "0x10": "x"})");
    const Tokenizer tokenizer(file.path());
    const std::unordered_map<std::int64_t, std::string> expected = {{7, "a"}, {0, "b"}, {12, "c"}, {4, "d"}};
    EXPECT_EQ(tokenizer.idToToken(), expected);
    EXPECT_EQ(tokenizer.vocab().size(), 11u) << "skipped names stay in the vocabulary as read";
}

// Ids no model takes (negative, or past the 32-bit inputs ids travel in) and one id given two
// pieces make a file no vocabulary: each reader refuses it, naming the file and the id.
TEST(VocabularyIds, NoModelsIdsAndIdsGivenTwiceAreRefusedNamingTheFile) {
    struct Reader {
        const char* name;
        std::function<void(const std::filesystem::path&)> read;
        std::string prefix;  // before "vocab.json: "
    };
    const Reader readers[] = {
        {"the transducer tokenizer", [](const std::filesystem::path& file) { Tokenizer{file}; }, "ASR processing failed: "},
        {"the id vocabulary", [](const std::filesystem::path& file) { readIdVocabulary(file); }, "ASR processing failed: "},
        {"the Cohere vocabulary", [](const std::filesystem::path& file) { CoherePipeline::loadVocabulary(file.parent_path()); },
         "Model not found: "},
    };
    struct Case {
        const char* document;
        std::string problem;  // empty: read
    };
    const Case cases[] = {
        {R"({"0": "a", "9223372036854775807": "b"})", "the id 9223372036854775807 of \"b\" is not from 0 to 2147483647"},
        {R"({"0": "a", "-1": "b"})", "the id -1 of \"b\" is not from 0 to 2147483647"},
        {R"({"2147483648": "big"})", "the id 2147483648 of \"big\" is not from 0 to 2147483647"},
        {R"({"4": "a", "+4": "b"})", "\"b\" and \"a\" both have the id 4"},
        {R"({"1": "x", "01": "y", "2": "z"})", "\"y\" and \"x\" both have the id 1"},
        {R"({"2147483647": "last", "0": "a"})", ""},
        {R"({"007": "a", "7": "a"})", ""},
    };
    platform::TemporaryFolder temp{"kestrune-vocabulary-ids-"};
    const auto file = temp.path() / "vocab.json";
    for (const auto& reader : readers) {
        for (const auto& c : cases) {
            platform::writeFileAtomically(file, c.document);
            EXPECT_EQ(errorOf([&] { reader.read(file); }), c.problem.empty() ? "(no error)" : reader.prefix + "vocab.json: " + c.problem)
                << reader.name << ": " << c.document;
        }
    }
}

TEST(Tokenizer, AFileThatIsNotAnObjectOfStringsThrows) {
    for (const char* json : {R"(["a", "b"])", R"({"1": 5})", "{", ""}) {
        const VocabularyFile file(json);
        EXPECT_ANY_THROW(Tokenizer{file.path()}) << json;
    }
    EXPECT_THROW(Tokenizer{"/nonexistent/vocab.json"}, platform::FileError);
}

// Every error of a model folder's JSON files names the file: text that is no JSON, values of
// the wrong type and shapes no reader takes.
TEST(ModelFolderFiles, EveryErrorNamesTheFile) {
    struct Reader {
        const char* name;
        const char* file;
        std::function<void(const std::filesystem::path&)> read;
    };
    const Reader readers[] = {
        {"the transducer tokenizer", "vocab.json", [](const std::filesystem::path& file) { Tokenizer{file}; }},
        {"the id vocabulary", "vocab.json", [](const std::filesystem::path& file) { readIdVocabulary(file); }},
        {"the Cohere vocabulary", "vocab.json",
         [](const std::filesystem::path& file) { CoherePipeline::loadVocabulary(file.parent_path()); }},
        {"the Nemotron metadata", "metadata.json",
         [](const std::filesystem::path& file) { NemotronStreamingConfig::read(file); }},
        {"the multilingual Nemotron metadata", "metadata.json",
         [](const std::filesystem::path& file) { NemotronMultilingualStreamingConfig::fromFile(file); }},
    };
    const char* documents[] = {"{", "[1, 2", "", "\"text\"", R"({"1": 5})", R"([{"1": "a"}])", R"({"-1": "a"})"};
    platform::TemporaryFolder temp{"kestrune-named-errors-"};
    for (const auto& reader : readers) {
        const auto file = temp.path() / reader.file;
        for (const char* document : documents) {
            platform::writeFileAtomically(file, document);
            const std::string error = errorOf([&] { reader.read(file); });
            if (error == "(no error)") continue;  // a document this reader takes
            EXPECT_NE(error.find(reader.file), std::string::npos) << reader.name << ": " << document << ": " << error;
        }
    }
}

TEST(IdVocabularyTest, ReadsAnArrayOrAnObjectOfPieces) {
    platform::TemporaryFolder temp{"kestrune-paraformer-"};
    const auto file = temp.path() / "vocab.json";
    platform::writeFileAtomically(file, R"(["<blank>","<s>","</s>","a"])");
    EXPECT_EQ(readIdVocabulary(file), (std::map<std::int64_t, std::string>{{0, "<blank>"}, {1, "<s>"}, {2, "</s>"}, {3, "a"}}));
    platform::writeFileAtomically(file, R"({"3":"c","x":"y","+4":"d","":"e"})");
    EXPECT_EQ(readIdVocabulary(file), (std::map<std::int64_t, std::string>{{3, "c"}, {4, "d"}}));
    for (const char* document : {"42", "{\"1\":2}", "[\"a\",1]", "not json"}) {
        platform::writeFileAtomically(file, document);
        EXPECT_EQ(errorOf([&] { readIdVocabulary(file); }),
                  "ASR processing failed: Failed to parse vocab.json (expected array or dict)")
            << document;
    }
}

class CohereTextTest : public ::testing::Test {
protected:
    std::string vocabularyError(const std::string& document) {
        platform::writeFileAtomically(temp.path() / "vocab.json", document);
        try {
            CoherePipeline::loadVocabulary(temp.path());
        } catch (const CohereAsrError& error) {
            return error.what();
        }
        return "";
    }
    platform::TemporaryFolder temp{"kestrune-cohere-"};
};

TEST_F(CohereTextTest, VocabularyMustBeAnObjectOfStrings) {
    EXPECT_EQ(vocabularyError(R"(["a","b"])"), "Model not found: Invalid vocab.json format");
    EXPECT_EQ(vocabularyError(R"({"1":"a","2":3})"), "Model not found: Invalid vocab.json format");
    platform::writeFileAtomically(temp.path() / "vocab.json", R"({"0":"a","+5":"b","abc":"c","+2":"d","99999999999999999999":"e"})");
    const auto vocabulary = CoherePipeline::loadVocabulary(temp.path());
    EXPECT_EQ(vocabulary, (std::map<std::int64_t, std::string>{{0, "a"}, {2, "d"}, {5, "b"}}));
}

TEST_F(CohereTextTest, TokensToTextWithBytePieces) {
    const std::map<std::int64_t, std::string> vocabulary = {
        {1, "\u2581no"},    {4, "\u2581start"}, {10, "\u2581Hello"}, {11, "\u2581world"}, {12, "<0xE2>"},
        {13, "<0x82>"},     {14, "<0xac>"},     {15, "<0xFF>"},      {16, "<0x41>"},      {17, "\u2581b"},
        {18, "<0xZZ>"},     {19, "<0x414>"},    {20, "<|en|>"},      {21, ""},            {22, "\u2581\u2581x\t"}};
    const std::vector<std::pair<std::vector<std::int64_t>, std::string>> cases = {
        {{10, 11}, "Hello world"},
        {{12, 13, 14}, "\u20ac"},
        {{15}, "\uFFFD"},
        {{16, 17}, "A b"},
        {{18, 19}, "<0xZZ><0x414>"},
        {{1, 4, 20, 10, 999, 21}, "Hello"},
        {{12, 13, 10}, "\uFFFD Hello"},
        {{22}, "x"},
        {{}, ""},
    };
    for (const auto& [ids, text] : cases) EXPECT_EQ(CoherePipeline::convertTokensToText(ids, vocabulary), text) << text;
    EXPECT_EQ(CoherePipeline::parseByteFallback("<0x7f>"), std::uint8_t(0x7f));
    EXPECT_EQ(CoherePipeline::parseByteFallback("<0x7f"), std::nullopt);
}

}  // namespace
}  // namespace kestrune::asr
