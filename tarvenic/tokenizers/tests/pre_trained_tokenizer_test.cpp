#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tarvenic/tokenizers/bert_tokenizer.hpp"
#include "tarvenic/tokenizers/bpe_tokenizer.hpp"
#include "tarvenic/tokenizers/llama_pre_trained_tokenizer.hpp"
#include "tarvenic/tokenizers/pre_trained_tokenizer.hpp"
#include "tarvenic/tokenizers/tests/fixtures.hpp"
#include "tarvenic/tokenizers/tokenizer_error.hpp"
#include "tarvenic/tokenizers/unigram_tokenizer.hpp"

namespace tarvenic::tokenizers {
namespace {

using Tokens = std::vector<std::string>;
using Ids = std::vector<std::int64_t>;
using fixtures::tree;

using fixtures::spaceMark;

PreTrainedTokenizer whisperLike(bool cleanUp = false) {
    const auto files = fixtures::byteLevelBpe(fixtures::defaultWords(), cleanUp);
    return PreTrainedTokenizer(tree(files.tokenizerConfigJson), tree(files.tokenizerJson), true);
}

TEST(ByteLevelTokenizer, RoundTripsAnyText) {
    const auto tokenizer = whisperLike();
    EXPECT_NE(dynamic_cast<const BPETokenizer*>(&tokenizer.model()), nullptr);
    for (const std::string text : {"The quick brown fox jumps over the lazy dog.", "  two  spaces , and\ttabs\n",
                                   "Caf\xC3\xA9 na\xC3\xAFve e\xCC\x81t\xC3\xA9 \xC3\x85ngstr\xC3\xB6m",
                                   "emoji \xF0\x9F\x98\x80 family \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9 flag "
                                   "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
                                   "\xE4\xB8\xAD\xE6\x96\x87 \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A", "", " ", "don't stop"}) {
        const Ids ids = tokenizer.encode(text, false);
        EXPECT_EQ(tokenizer.decode(ids), text) << text;
    }
}

TEST(ByteLevelTokenizer, UsesMergesAndSpecialTokensPassThroughUnsplit) {
    const auto tokenizer = whisperLike();
    const Tokens tokens = tokenizer.tokenize("the meeting<|endoftext|> the");
    ASSERT_GE(tokens.size(), 4u);
    EXPECT_EQ(tokens.front(), "the");
    EXPECT_EQ(tokens[tokens.size() - 2], "<|endoftext|>");
    EXPECT_EQ(tokens.back(), "\xC4\xA0the");
    EXPECT_EQ(tokenizer.tokenize(" meeting"), Tokens{"\xC4\xA0meeting"});
    const Ids ids = tokenizer.encode("the meeting<|endoftext|>", false);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[2], fixtures::endOfText);
    EXPECT_EQ(tokenizer.decode(ids), "the meeting<|endoftext|>");
    EXPECT_EQ(tokenizer.decode(ids, true), "the meeting");
}

TEST(ByteLevelTokenizer, PostProcessorAddsSpecialTokensOnlyWhenAsked) {
    const auto tokenizer = whisperLike();
    const Ids plain = tokenizer.encode("the", false);
    Ids framed = {fixtures::startOfTranscript, fixtures::noTimestamps};
    framed.insert(framed.end(), plain.begin(), plain.end());
    framed.push_back(fixtures::endOfText);
    EXPECT_EQ(tokenizer.encode("the"), framed);
    EXPECT_EQ(tokenizer.decode(framed, true), "the");
}

TEST(ByteLevelTokenizer, SharedAcrossThreadsWithoutLocks) {
    const auto tokenizer = whisperLike();
    const std::string text = fixtures::englishText(4096) + " caf\xC3\xA9 \xF0\x9F\x98\x80<|endoftext|>";
    const Ids expected = tokenizer.encode(text);
    const std::string expectedText = tokenizer.decode(expected, true);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                if (tokenizer.encode(text) != expected || tokenizer.decode(expected, true) != expectedText) {
                    ++mismatches;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(ByteLevelTokenizer, CleanUpJoinsPunctuationAndContractions) {
    const auto tokenizer = whisperLike(true);
    EXPECT_EQ(tokenizer.decode(tokenizer.encode("Hi . you ? I 'm here , it 's fine ! don 't", false)),
              "Hi. you? I'm here, it's fine! don 't");
    EXPECT_EQ(whisperLike(false).decode(tokenizer.encode("a .", false)), "a .");
}

// A vocabulary of single characters whose pieces are whole pre-tokenized words, for
// watching the added-token split directly.
PreTrainedTokenizer splitting(const std::string& addedTokens, const std::string& extra = "") {
    const std::string data = R"({"added_tokens": )" + addedTokens + R"(,
        "pre_tokenizer": {"type": "Whitespace"}, )" + extra + R"(
        "model": {"vocab": {"a": 0, "b": 1, "x": 2, "<unk>": 3, "xa": 4}, "merges": ["x a"]}})";
    return PreTrainedTokenizer(tree(R"({"tokenizer_class": "GPT2Tokenizer"})"), tree(data), true);
}

// Added tokens are ids of the model too: none outside the ids models take, none given twice.
TEST(AddedTokens, NoModelsIdsAndIdsGivenTwiceAreRefused) {
    struct Case {
        const char* added;
        std::string problem;  // empty: built
    };
    const Case cases[] = {
        {R"([{"id": -1, "content": "<a>"}])", "the id -1 of \"<a>\" is not from 0 to 2147483647"},
        {R"([{"id": 9223372036854775807, "content": "<a>"}])",
         "the id 9223372036854775807 of \"<a>\" is not from 0 to 2147483647"},
        {R"([{"id": 10, "content": "<a>"}, {"id": 10, "content": "<b>"}])", "\"<a>\" and \"<b>\" both have the id 10"},
        {R"([{"id": 10, "content": "<a>"}, {"id": 10, "content": "<a>"}])", ""},
        {R"([{"id": 2147483647, "content": "<a>"}])", ""},
    };
    for (const auto& c : cases) {
        try {
            splitting(c.added);
            EXPECT_TRUE(c.problem.empty()) << "built " << c.added;
        } catch (const TokenizerConfigurationError& error) {
            EXPECT_EQ(std::string(error.what()), "tokenizer.json: " + c.problem) << c.added;
        }
    }
}

TEST(AddedTokens, LongestContentFirstThenFileOrder) {
    const auto tokenizer = splitting(R"([{"id": 10, "content": "<a>"}, {"id": 11, "content": "<a>b"},
                                         {"id": 12, "content": "xy"}, {"id": 13, "content": "x|"}])");
    EXPECT_EQ(tokenizer.tokenize("a<a>b<a>"), (Tokens{"a", "<a>b", "<a>"}));
    EXPECT_EQ(tokenizer.tokenize("x|y"), (Tokens{"x|", "<0x79>"}));
}

TEST(AddedTokens, RegexCharactersMatchOnlyThemselves) {
    const auto tokenizer = splitting(R"([{"id": 10, "content": ".*(|)\\"}])");
    EXPECT_EQ(tokenizer.tokenize("a.*(|)\\b"), (Tokens{"a", ".*(|)\\", "b"}));
    EXPECT_EQ(tokenizer.tokenize("a.b"), (Tokens{"a", "<0x2E>", "b"}));
}

TEST(AddedTokens, StripFlagsTakeTheWhiteSpaceBesideTheToken) {
    // Unigram keeps spaces as unknown segments, so the sections' spaces stay visible.
    const auto tokenizer = [](const std::string& entry) {
        return PreTrainedTokenizer(tree(R"({"tokenizer_class": "XLMRobertaTokenizer"})"),
                                   tree(R"({"added_tokens": [)" + entry + R"(],
                                            "model": {"unk_id": 0, "vocab": [["<unk>", 0], ["a", -1], ["b", -1]]}})"),
                                   true);
    };
    EXPECT_EQ(tokenizer(R"({"id": 9, "content": "<m>", "lstrip": true, "rstrip": "1"})").tokenize("a  <m>  b"),
              (Tokens{"a", "<m>", "b"}));
    EXPECT_EQ(tokenizer(R"({"id": 9, "content": "<m>", "lstrip": true})").tokenize("a  <m>  b"),
              (Tokens{"a", "<m>", " ", "b"}));
    EXPECT_EQ(tokenizer(R"({"id": 9, "content": "<m>"})").tokenize("a  <m>  b"), (Tokens{"a", " ", "<m>", " ", "b"}));
}

TEST(AddedTokens, EntryWithoutIdStillCutsButIsTokenizedAsText) {
    const auto tokenizer = splitting(R"([{"content": "ab"}, "junk", {"id": "1", "content": 5}])");
    EXPECT_EQ(tokenizer.tokenize("xaby"), (Tokens{"x", "a", "b", "<0x79>"}));
    EXPECT_EQ(splitting("[]").tokenize("xaby"), (Tokens{"xa", "b", "<0x79>"}));
}

TEST(AddedTokens, FirstSectionOptionOnlyForTheTextsFirstSection) {
    const std::string data = R"({"added_tokens": [{"id": 9, "content": "<s>", "special": "True"}],
        "pre_tokenizer": {"type": "Metaspace", "replacement": "▁", "add_prefix_space": true, "prepend_scheme": "first"},
        "model": {"vocab": {"▁": 0, "a": 1, "▁a": 2, "<s>": 9}, "merges": ["▁ a"]}})";
    const PreTrainedTokenizer tokenizer(tree(R"({"tokenizer_class": "LlamaTokenizer"})"), tree(data), true);
    EXPECT_EQ(tokenizer.tokenize("a<s>a"), (Tokens{spaceMark + "a", "<s>", "a"}));
    EXPECT_EQ(tokenizer.tokenize("<s>a"), (Tokens{"<s>", "a"}));
    EXPECT_EQ(tokenizer.specialTokens().count("<s>"), 1u);
}

TEST(UnknownTokens, RunsFuseInsideASectionOnly) {
    const std::string data = R"({"added_tokens": [{"id": 3, "content": "|"}],
        "model": {"unk_id": 0, "vocab": [["<unk>", 0], ["a", -1], ["|", -1]]}})";
    const PreTrainedTokenizer tokenizer(tree(R"({"tokenizer_class": "XLMRobertaTokenizer"})"), tree(data), true);
    EXPECT_NE(dynamic_cast<const UnigramTokenizer*>(&tokenizer.model()), nullptr);
    EXPECT_EQ(tokenizer.tokenize("axyz"), (Tokens{"a", "x"}));
    EXPECT_EQ(tokenizer.tokenize("ax|ya"), (Tokens{"a", "x", "|", "y", "a"}));
    EXPECT_EQ(tokenizer.encode("axy"), (Ids{1, 0}));
}

TEST(Registry, ChoosesTheModelFromTheClassName) {
    const std::string bpeData = R"({"model": {"vocab": {"a": 0}, "merges": []}})";
    const std::string bertData = R"({"model": {"vocab": {"a": 0}}})";
    struct Case {
        const char* config;
        std::string data;
        const char* model;
    };
    const std::vector<Case> cases = {
        {R"({"tokenizer_class": "WhisperTokenizer"})", bpeData, "bpe"},
        {R"({"tokenizer_class": "GPT2TokenizerFast"})", bpeData, "bpe"},
        {R"({"tokenizerClass": "BertTokenizerFast"})", bertData, "bert"},
        {R"({"tokenizer_class": "FastDistilBertTokenizer"})", bertData, "bert"},
        {R"({"tokenizer_class": "T5TokenizerFast"})", R"({"model": {"unk_id": 0, "vocab": [["a", 0]]}})", "unigram"},
    };
    for (const auto& c : cases) {
        const PreTrainedTokenizer tokenizer(tree(c.config), tree(c.data), true);
        const TokenizingModel* model = &tokenizer.model();
        const bool matches = std::string(c.model) == "bpe"       ? dynamic_cast<const BPETokenizer*>(model) != nullptr
                             : std::string(c.model) == "bert"    ? dynamic_cast<const BertTokenizer*>(model) != nullptr
                                                                 : dynamic_cast<const T5Tokenizer*>(model) != nullptr;
        EXPECT_TRUE(matches) << c.config;
    }
}

TEST(Registry, UnknownClassFailsInStrictModeAndFallsBackOtherwise) {
    const auto data = tree(R"({"model": {"vocab": {"a": 0}, "merges": []}})");
    try {
        PreTrainedTokenizer(tree(R"({"tokenizer_class": "MysteryTokenizerFast"})"), data, true);
        FAIL() << "strict mode accepted an unknown class";
    } catch (const TokenizerError& error) {
        EXPECT_STREQ(error.what(), "The tokenizer type 'MysteryTokenizer' is not supported.");
    }
    testing::internal::CaptureStdout();
    const PreTrainedTokenizer fallback(tree(R"({"tokenizer_class": "MysteryTokenizerFast"})"), data, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: Tokenizer model class MysteryTokenizer is not registered, falling back to a standard BPE "
              "implementation.\n");
    EXPECT_NE(dynamic_cast<const BPETokenizer*>(&fallback.model()), nullptr);

    for (const std::string config : {"{}", R"({"tokenizer_class": 3})", R"({"tokenizer_class": null})"}) {
        try {
            PreTrainedTokenizer(tree(config), data, false);
            ADD_FAILURE() << "built without a class: " << config;
        } catch (const TokenizerError& error) {
            EXPECT_STREQ(error.what(), "The tokenizer class is not specified in the configuration.");
        }
    }
}

TEST(Construction, ComponentAndModelFailuresReachTheCaller) {
    const auto config = tree(R"({"tokenizer_class": "GPT2Tokenizer"})");
    EXPECT_THROW(PreTrainedTokenizer(config, tree(R"({"model": {"vocab": {}}})"), true), TokenizerConfigurationError);
    EXPECT_THROW(PreTrainedTokenizer(config, tree(R"({"model": {"merges": []}})"), true), TokenizerError);
    EXPECT_THROW(PreTrainedTokenizer(config, tree(R"({"decoder": {"type": "Nope"},
                                                     "model": {"vocab": {}, "merges": []}})"), true),
                 TokenizerConfigurationError);
    EXPECT_THROW(PreTrainedTokenizer(config, tree("[1, 2]"), true), TokenizerConfigurationError);
}

// Llama variant

const std::string llamaData = R"({
    "added_tokens": [{"id": 1, "content": "<s>", "special": true}, {"id": 2, "content": "</s>", "special": true}],
    "normalizer": {"type": "Replace", "pattern": {"String": "a"}, "content": "b"},
    "pre_tokenizer": {"type": "Whitespace"},
    "post_processor": {"type": "ByteLevel"},
    "model": {"vocab": {"<unk>": 0, "▁": 3, "a": 4, "b": 5, "▁a": 6, "▁b": 7},
              "merges": ["▁ a", "▁ b"]}})";

TEST(LlamaVariant, LegacyKeepsTheFilesPipelineAndAddsConfiguredTokens) {
    const LlamaPreTrainedTokenizer tokenizer(
        tree(R"({"tokenizer_class": "LlamaTokenizer", "add_bos_token": true, "bos_token": {"content": "<s>"}})"),
        tree(llamaData), true);
    EXPECT_TRUE(tokenizer.isLegacy());
    EXPECT_EQ(tokenizer.tokenize("a a"), (Tokens{"b", "b"}));
    EXPECT_EQ(tokenizer.encode("a"), (Ids{1, 5}));
    EXPECT_EQ(tokenizer.encode("a", false), (Ids{5}));
}

TEST(LlamaVariant, NonLegacySplitsAtWordBoundaryMarks) {
    const LlamaPreTrainedTokenizer tokenizer(
        tree(R"({"tokenizer_class": "LlamaTokenizer", "legacy": false, "add_eos_token": "true", "eos_token": "</s>"})"),
        tree(llamaData), true);
    EXPECT_FALSE(tokenizer.isLegacy());
    EXPECT_EQ(tokenizer.tokenize("a b"), (Tokens{spaceMark + "a", spaceMark + "b"}));
    EXPECT_EQ(tokenizer.tokenize("a" + spaceMark + "b"), (Tokens{spaceMark + "a", spaceMark + "b"}));
    EXPECT_EQ(tokenizer.tokenize("<s>a"), (Tokens{"<s>", "a"}));
    // An empty text is the pre-trained tokenizer's: one section, which gets the mark.
    EXPECT_EQ(tokenizer.tokenize(""), Tokens{spaceMark});
    EXPECT_EQ(tokenizer.encode("a"), (Ids{6, 2}));
}

TEST(LlamaVariant, TemplateInTheFileStaysAndMissingTokensFail) {
    std::string withTemplate = llamaData;
    withTemplate.replace(withTemplate.find(R"({"type": "ByteLevel"})"), std::string(R"({"type": "ByteLevel"})").size(),
                         R"({"type": "TemplateProcessing", "single": [{"Sequence": {"id": "A"}}], "pair": []})");
    const LlamaPreTrainedTokenizer kept(tree(R"({"tokenizer_class": "LlamaTokenizer", "add_bos_token": true})"),
                                        tree(withTemplate), true);
    EXPECT_EQ(kept.encode("a"), (Ids{5}));

    try {
        LlamaPreTrainedTokenizer(tree(R"({"tokenizer_class": "LlamaTokenizer", "add_bos_token": true,
                                          "add_eos_token": true})"),
                                 tree(llamaData), true);
        FAIL() << "built without a beginning token";
    } catch (const TokenizerError& error) {
        EXPECT_STREQ(error.what(), "Tokenizer configuration mismatch: add_bos_token is True but bos_token is nil");
    }
    EXPECT_THROW(LlamaPreTrainedTokenizer(tree(R"({"tokenizer_class": "LlamaTokenizer", "add_eos_token": 1})"),
                                          tree(llamaData), true),
                 TokenizerError);
}

TEST(LlamaVariant, RebuiltTemplateShape) {
    const auto section = maybeUpdatePostProcessor(
        tree(R"({"add_bos_token": true, "add_eos_token": false, "bos_token": "<s>"})"), hub::Config::null());
    ASSERT_TRUE(section);
    EXPECT_EQ(*section, tree(R"({"type": "TemplateProcessing",
        "single": [{"SpecialToken": {"id": "<s>", "type_id": 0}}, {"Sequence": {"id": "A", "type_id": 0}}],
        "pair": [{"SpecialToken": {"id": "<s>", "type_id": 0}}, {"Sequence": {"id": "A", "type_id": 0}},
                 {"SpecialToken": {"id": "<s>", "type_id": 1}}, {"Sequence": {"id": "B", "type_id": 1}}]})"));
}

}  // namespace
}  // namespace tarvenic::tokenizers
