#include "kestrune/tts/chatterbox/nano/chatterbox_nano_tokenizer.hpp"

#include <gtest/gtest.h>

#include <stop_token>

#include "kestrune/tts/chatterbox/nano/chatterbox_nano_constants.hpp"
#include "kestrune/tts/chatterbox/tests/chatterbox_error_text.hpp"
#include "kestrune/tts/chatterbox/tests/chatterbox_fixtures.hpp"
#include "tarvenic/hub/url_error.hpp"
#include "tarvenic/tokenizers/byte_encoder.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using namespace chatterbox_test;

TEST(ChatterboxNanoOutputCapacity, ParsesExactRawValuesAndBoundsTheBudget) {
    EXPECT_EQ(chatterboxNanoOutputCapacity("extended"), ChatterboxNanoOutputCapacity::extended);
    EXPECT_EQ(chatterboxNanoOutputCapacity("standard"), ChatterboxNanoOutputCapacity::standard);
    for (const char* text : {"Extended", "", "long"}) EXPECT_FALSE(chatterboxNanoOutputCapacity(text)) << text;
    EXPECT_EQ(generationBudget(ChatterboxNanoOutputCapacity::standard, 0), 497);
    EXPECT_EQ(generationBudget(ChatterboxNanoOutputCapacity::extended, 0), 997);
    EXPECT_EQ(generationBudget(ChatterboxNanoOutputCapacity::standard, 497), 0);
    EXPECT_EQ(generationBudget(ChatterboxNanoOutputCapacity::standard, 900), 0);
    EXPECT_EQ(melFrameBucket(ChatterboxNanoOutputCapacity::extended), 2000);
    EXPECT_EQ(vocoderModelFile(ChatterboxNanoOutputCapacity::extended), "HiFT-T2000-fp16.mlmodelc");
}

TEST(ChatterboxNanoPuncNorm, CleansWithItsOwnTables) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "You need to add some text for me to talk."},
        {"   ", ""},
        {"wait...", "Wait..."},
        {"Hi; there", "Hi; there."},
        {"a \u2014 b\u2026", "A - b,"},
        {"\u201Cyes\u201D", "\"yes\"."},
        {"done \u3002", "Done \u3002."},
        {"one :two", "One,two."},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ChatterboxNanoTokenizer::puncNorm(text), expected) << text;
    // A stop asked for ends the cleanup with the cancellation error; one never asked for changes nothing.
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(ChatterboxNanoTokenizer::puncNorm("hello world", stopped.get_token()), tarvenic::hub::CancellationError);
    EXPECT_EQ(ChatterboxNanoTokenizer::puncNorm("one : two", std::stop_source().get_token()), "One, two.");
}

class ChatterboxNanoTokenizerTest : public ::testing::Test {
protected:
    ChatterboxNanoTokenizerTest() { writeNanoTokenizer(folder.path()); }

    ChatterboxNanoTokenizer tokenizer() const {
        return ChatterboxNanoTokenizer(folder.path() / "vocab.json", folder.path() / "merges.txt",
                                       folder.path() / "added_tokens.json");
    }
    // The id of the byte-level character of each byte of `text`.
    static std::vector<int64_t> bytes(std::string_view text) {
        return std::vector<int64_t>(reinterpret_cast<const unsigned char*>(text.data()),
                                    reinterpret_cast<const unsigned char*>(text.data()) + text.size());
    }

    test_support::ml::TempDir folder;
};

TEST_F(ChatterboxNanoTokenizerTest, EncodesBytesMergesAndAddedTokens) {
    const auto t = tokenizer();
    EXPECT_EQ(t.mergeRank().at("H i"), 0);  // the comment line takes no rank
    EXPECT_EQ(t.encode("Hi"), std::vector<int64_t>{256});
    // "Hello world": the pieces "Hello" and " world", the second starting with "Ġ" (byte 0x20).
    EXPECT_EQ(t.encode("Hello world"), bytes("Hello world"));
    EXPECT_EQ(t.encode("ü"), bytes("ü"));  // two symbols without the merge "Ã ¼"
    EXPECT_EQ(t.encode("Hi<|endoftext|>Hi"), (std::vector<int64_t>{256, 50256, 256}));
    EXPECT_EQ(t.encode(""), std::vector<int64_t>{});
    // "'S" is no contraction: "'" is a piece of its own, then the letters "SHi" merge "H i".
    EXPECT_EQ(t.encode("'SHi"), (std::vector<int64_t>{'\'', 'S', 256}));
}

TEST_F(ChatterboxNanoTokenizerTest, DropsSymbolsMissingFromTheVocabularyAndMergesWhenListed) {
    writeBytes(folder.path() / "vocab.json", R"({"\u00c3\u00bc": 7, "\u0120": 1, "H": 2, "i": 3})");
    writeBytes(folder.path() / "merges.txt", "# comment\n\u00c3 \u00bc\n");
    const auto t = tokenizer();
    EXPECT_EQ(t.encode("ü"), std::vector<int64_t>{7});
    EXPECT_EQ(t.encode("Hi xy"), (std::vector<int64_t>{2, 3, 1}));  // "x" and "y" vanish
    EXPECT_EQ(malformedText([&] { t.validate(7); }),
              "Chatterbox asset is malformed: vocab id 7 for '\u00c3\u00bc' outside 0..<7");
}

TEST_F(ChatterboxNanoTokenizerTest, RefusesMalformedFilesWithTheirNames) {
    writeBytes(folder.path() / "vocab.json", "[1, 2]");
    EXPECT_EQ(malformedText([&] { tokenizer(); }), "Chatterbox asset is malformed: vocab.json: not an object");
    writeNanoTokenizer(folder.path());
    writeBytes(folder.path() / "added_tokens.json", R"({"<|x|>": "4"})");
    EXPECT_EQ(malformedText([&] { tokenizer(); }),
              "Chatterbox asset is malformed: added_tokens.json: non-integer id for '<|x|>'");
    writeBytes(folder.path() / "added_tokens.json", R"({"<|x|>": 60000})");
    EXPECT_EQ(malformedText([&] { tokenizer().validate(50276); }),
              "Chatterbox asset is malformed: added-token id 60000 for '<|x|>' outside 0..<50276");
}

}  // namespace
}  // namespace kestrune::tts
