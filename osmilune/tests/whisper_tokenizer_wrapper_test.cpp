#include "osmilune/core/text/whisper_tokenizer_wrapper.hpp"
#include "osmilune/tests/test_audio.hpp"
#include "tarvenic/tokenizers/auto_tokenizer_wrapper.hpp"
#include "tarvenic/tokenizers/byte_encoder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace osmilune {
namespace {

// A byte-level vocabulary whose ids are the byte values, a few whole words, and some
// special tokens at ids of their own. Its unknown token is <|endoftext|>.
constexpr std::int64_t endOfText = 1000;
constexpr std::int64_t helloWord = 400, commaWord = 44, worldWord = 401, apostropheS = 402, ellipsis = 403;

tarvenic::tokenizers::TokenizerWrapper loadTokenizer(const testing_support::TemporaryFolder& folder) {
    nlohmann::json vocab = nlohmann::json::object();
    for (int byte = 0; byte < 256; ++byte) vocab[tarvenic::tokenizers::byteEncoder()[byte]] = byte;
    using tarvenic::tokenizers::byteLevelForm;
    vocab[byteLevelForm(" hello")] = helloWord;
    vocab[byteLevelForm(" world")] = worldWord;
    vocab[byteLevelForm("'s")] = apostropheS;
    vocab[byteLevelForm("...")] = ellipsis;
    nlohmann::json added = nlohmann::json::array();
    for (auto [content, id] : std::vector<std::pair<std::string, std::int64_t>>{
             {"<|endoftext|>", endOfText}, {"<|startoftranscript|>", 1001}, {"<|en|>", 1002}, {"<|ja|>", 1003},
             {"<|0.00|>", 1004}, {"<|notimestamps|>", 1005}, {"<|fr|>", 999}}) {
        added.push_back({{"id", id}, {"content", content}, {"special", true}, {"lstrip", false}, {"rstrip", false},
                         {"normalized", false}, {"single_word", false}});
        vocab[content] = id;
    }
    nlohmann::json description = {
        {"version", "1.0"},
        {"added_tokens", added},
        {"normalizer", nullptr},
        {"pre_tokenizer", {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"trim_offsets", true}}},
        {"post_processor", nullptr},
        {"decoder", {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"trim_offsets", true}}},
        {"model",
         {{"type", "BPE"}, {"dropout", nullptr}, {"unk_token", "<|endoftext|>"}, {"vocab", vocab},
          {"merges", nlohmann::json::array()}}},
    };
    nlohmann::json config = {{"tokenizer_class", "WhisperTokenizer"},
                             {"clean_up_tokenization_spaces", false},
                             {"unk_token", "<|endoftext|>"}};
    std::ofstream(folder.file("tokenizer.json")) << description.dump();
    std::ofstream(folder.file("tokenizer_config.json")) << config.dump();
    tarvenic::hub::HubApiWrapper offline(folder.file("cache"));  // downloads nothing from a local folder
    return tarvenic::tokenizers::AutoTokenizerWrapper::fromModelFolder(folder.file(""), offline, true);
}

std::vector<std::int64_t> bytes(std::string_view text) {
    std::vector<std::int64_t> ids;
    for (unsigned char c : text) ids.push_back(c);
    return ids;
}

class WhisperTokenizerWrapperTest : public ::testing::Test {
protected:
    testing_support::TemporaryFolder folder_;
    WhisperTokenizerWrapper wrapper_{loadTokenizer(folder_), std::nullopt};
};

TEST_F(WhisperTokenizerWrapperTest, MissingSpecialTokensTakeTheirFixedIdsNotTheUnknownOne) {
    const SpecialTokens& tokens = wrapper_.specialTokens();
    EXPECT_EQ(tokens.endToken, endOfText);
    EXPECT_EQ(tokens.specialTokenBegin, endOfText);
    EXPECT_EQ(tokens.startOfTranscriptToken, 1001);
    EXPECT_EQ(tokens.englishToken, 1002);
    EXPECT_EQ(tokens.timeTokenBegin, 1004);
    EXPECT_EQ(tokens.noTimestampsToken, 1005);
    // Not in the vocabulary; the tokenizer itself would answer 1000 (its unknown token).
    EXPECT_EQ(tokens.noSpeechToken, 50362);
    EXPECT_EQ(tokens.startOfPreviousToken, 50361);
    EXPECT_EQ(tokens.transcribeToken, 50359);
    EXPECT_EQ(tokens.translateToken, 50358);
    EXPECT_EQ(tokens.whitespaceToken, 220);
    // <|fr|> lies below the special range.
    EXPECT_EQ(wrapper_.allLanguageTokens(), (std::set<std::int64_t>{1002, 1003}));
}

TEST_F(WhisperTokenizerWrapperTest, SpacesPunctuationAndSpecialTokensStartWords) {
    // " hello", ",", " world", "'s", "...": the comma stands alone, the apostrophe word and
    // the three full stops (three scalars, so not punctuation) join " world".
    WordTokens split = wrapper_.splitToWordTokens({helloWord, commaWord, worldWord, apostropheS, ellipsis});
    EXPECT_EQ(split.words, (std::vector<std::string>{" hello", ",", " world's..."}));
    EXPECT_EQ(split.wordTokens, (std::vector<std::vector<std::int64_t>>{
                                    {helloWord}, {commaWord}, {worldWord, apostropheS, ellipsis}}));

    // The first subword starts a word without a space; a timestamp always starts one and
    // the next plain subword joins it.
    auto tokens = bytes("so");
    tokens.push_back(1004);
    tokens.push_back('x');
    split = wrapper_.splitToWordTokens(tokens);
    EXPECT_EQ(split.words, (std::vector<std::string>{"so", "<|0.00|>x"}));

    EXPECT_TRUE(wrapper_.splitToWordTokens({}).words.empty());
}

TEST_F(WhisperTokenizerWrapperTest, UnicodeGroupsWaitForWholeCharacters) {
    // "é" spans two byte tokens and waits for its second one.
    WordTokens split = wrapper_.splitToWordTokens({'a', 0xC3, 0xA9, 'b'});
    EXPECT_EQ(split.words, (std::vector<std::string>{"a\u00e9b"}));
    EXPECT_EQ(split.wordTokens, (std::vector<std::vector<std::int64_t>>{{'a', 0xC3, 0xA9, 'b'}}));

    // E6 97 at the end is one broken character, one U+FFFD of the full text: the lead byte
    // matches it, and the last byte, whose U+FFFD would lie past the end, never completes.
    split = wrapper_.splitToWordTokens({'a', 0xE6, 0x97});
    EXPECT_EQ(split.wordTokens, (std::vector<std::vector<std::int64_t>>{{'a', 0xE6}}));

    // A stray continuation byte is a replacement character in the full text too: it is a
    // word at once, and the next token starts a new group.
    split = wrapper_.splitToWordTokens({' ', 0xA9, 'b'});
    EXPECT_EQ(split.wordTokens, (std::vector<std::vector<std::int64_t>>{{' ', 0xA9, 'b'}}));
}

TEST_F(WhisperTokenizerWrapperTest, JapaneseTextSplitsIntoCharacters) {
    // Kana with a space: by characters (6 groups), not at the space (2 words).
    WordTokens split = wrapper_.splitToWordTokens(bytes("\u3053\u3093 \u306b\u3061\u306f"));
    EXPECT_EQ(split.words, (std::vector<std::string>{"\u3053", "\u3093", " ", "\u306b", "\u3061", "\u306f"}));
    EXPECT_EQ(split.wordTokens[0].size(), 3u);

    WordTokens latin = wrapper_.splitToWordTokens(bytes("one two"));
    EXPECT_EQ(latin.words, (std::vector<std::string>{"one", " two"}));
}

TEST(LanguageRecognizer, NamesUnspacedScriptsOnly) {
    LanguageRecognizer recognizer;
    struct Case { const char* text; std::optional<std::string> code; };
    for (const Case& c : {Case{"\u65e5\u672c\u8a9e\u3067\u3059", "ja"}, Case{"\u4e2d\u6587\u5b57", "zh"},
                          Case{"\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35", "th"}, Case{"\ud55c\uad6d\uc5b4", "ko"},
                          Case{"Hello \u4e2d", std::nullopt}, Case{"123 ...", std::nullopt}, Case{"", std::nullopt}})
        EXPECT_EQ(recognizer.dominantLanguage(c.text), c.code) << c.text;
}

}  // namespace
}  // namespace osmilune
