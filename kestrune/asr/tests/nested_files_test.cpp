// The recognizers' JSON files nested a hundred thousand levels deep: every
// reader refuses them with an error, none exhausts the stack.
#include <gtest/gtest.h>

#include <functional>

#include "kestrune/asr/cohere/cohere_pipeline.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/custom_vocabulary_context.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/bpe_tokenizer.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/nemotron_multilingual_streaming_config.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/nemotron_streaming_config.hpp"
#include "kestrune/asr/parakeet/streaming/tokenizer.hpp"
#include "kestrune/asr/shared/id_vocabulary.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hostile/nested_text.hpp"

namespace kestrune::asr {
namespace {

using test_support::hostile::nestedText;

// Each reader given the file "vocab.json" (or its text) in a folder of its own.
struct Reader {
    const char* name;
    std::function<void(const std::filesystem::path& file, const std::string& text)> read;
};

const std::vector<Reader>& readers() {
    static const std::vector<Reader> all = {
        {"CustomVocabulary", [](const auto& file, const auto&) { CustomVocabularyContext::load(file); }},
        {"BpeTokenizer", [](const auto&, const auto& text) { BpeTokenizer::parse(text); }},
        {"StreamingTokenizer", [](const auto& file, const auto&) { Tokenizer tokenizer(file); }},
        {"IdVocabulary", [](const auto& file, const auto&) { readIdVocabulary(file); }},
        {"CohereVocabulary", [](const auto& file, const auto&) { CoherePipeline::loadVocabulary(file.parent_path()); }},
        {"StreamingMetadata", [](const auto& file, const auto&) { NemotronStreamingConfig::read(file); }},
        {"MultilingualMetadata", [](const auto&, const auto& text) { NemotronMultilingualStreamingConfig::fromJsonText(text); }},
    };
    return all;
}

struct Nesting {
    const char* name;
    std::string text;
};

class NestedFile : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {};

const std::vector<Nesting>& nestings() {
    static const std::vector<Nesting> all = {
        {"Lists", nestedText("[", "", "]")},
        {"ObjectsUnderAKey", "{\"1\": \"a\", \"2\": " + nestedText("{\"k\": ", "\"b\"", "}") + "}"},
        {"ListsInAList", "[\"a\", " + nestedText("[", "\"b\"", "]") + "]"},
    };
    return all;
}

TEST_P(NestedFile, IsRefusedWithAnError) {
    const auto& [r, n] = GetParam();
    const platform::TemporaryFolder folder("kestrune-nested-");
    const auto file = folder.path() / "vocab.json";
    platform::writeFileAtomically(file, nestings()[n].text);
    EXPECT_ANY_THROW(readers()[r].read(file, nestings()[n].text));
}

INSTANTIATE_TEST_SUITE_P(Readers, NestedFile,
                         ::testing::Combine(::testing::Range<size_t>(0, 7), ::testing::Range<size_t>(0, 3)),
                         [](const auto& info) {
                             return std::string(readers()[std::get<0>(info.param)].name) + "_" +
                                    nestings()[std::get<1>(info.param)].name;
                         });

}  // namespace
}  // namespace kestrune::asr
