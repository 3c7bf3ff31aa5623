#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stop_token>

#include <nlohmann/json.hpp>

#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "kestrune/tts/chatterbox/tests/chatterbox_error_text.hpp"
#include "kestrune/tts/chatterbox/tokenizer/chatterbox_tokenizer.hpp"
#include "tarvenic/hub/url_error.hpp"
#include "test_support/ml/model_builder.hpp"

using kestrune::tts::ChatterboxError;
using kestrune::tts::chatterbox_test::malformedText;
using kestrune::tts::ChatterboxTokenizer;
using Ids = std::vector<int64_t>;

namespace {

// Writes a description file and builds the tokenizer from it.
class TokenizerFile {
public:
    ChatterboxTokenizer make(const nlohmann::json& description) { return make(description.dump()); }
    ChatterboxTokenizer make(const std::string& text) {
        std::ofstream(path(), std::ios::binary) << text;
        return ChatterboxTokenizer(path());
    }
    std::filesystem::path path() const { return dir_.path() / "grapheme_mtl_merged_expanded_v1.json"; }

private:
    test_support::ml::TempDir dir_;
};

nlohmann::json description(nlohmann::json vocab, nlohmann::json merges = nullptr, nlohmann::json added = nullptr) {
    nlohmann::json model = {{"type", "BPE"}, {"vocab", std::move(vocab)}};
    if (!merges.is_null()) model["merges"] = std::move(merges);
    nlohmann::json top = {{"model", std::move(model)}};
    if (!added.is_null()) top["added_tokens"] = std::move(added);
    return top;
}

TEST(ChatterboxTokenizer, PuncNormCleansTheTextForTheSynthesizer) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "You need to add some text for me to talk."},
        {"   ", "."},
        {"hello world", "Hello world."},
        {"Wait...", "Wait,"},
        {"a \u2013 b; c", "A - b,  c."},
        {"\u4f60\u597d\u3002", "\u4f60\u597d\u3002"},
        {" hello", "hello."},  // the first character is whitespace, so nothing is capitalised
        {"\u00dfig\t\n  rest ", "SSig rest."},  // the upper-case form may be longer
        {"\u201cquoted\u201d \u2018it\u2019s\u2019 x \u2014 y\u2026", "\"quoted\" 'it's' x - y,"},
        {"one : two , three", "One, two, three."},
        {"Why?", "Why?"},
        {"\u00e9t\u00e9", "\u00c9t\u00e9."},
        // The last character is what ends a sentence, a sign with its marks or after a
        // prepended sign being no ender.
        {"e\u0301 x!", "E\u0301 x!"},
        {"ok.\u0301", "Ok.\u0301."},
        {"x \u0600.", "X \u0600.."},
        {"\U0001F468\u200D\U0001F469", "\U0001F468\u200D\U0001F469."},
        {"\u0915\u094D\u0937,", "\u0915\u094D\u0937,"},
        {"?", "?"},
        // White space is squeezed by characters: a mark after a blank goes with it, a blank
        // after a prepended sign stays inside the word.
        {"a \u0301b\r\n\r\nc", "A b c."},
        {"x\u0600 y  z", "X\u0600 y z."},
        {"\u00a0\u00a0a\u00a0\u0085b\u00a0", "a b."},
    };
    for (const auto& c : cases) EXPECT_EQ(ChatterboxTokenizer::puncNorm(c.text), c.expected) << c.text;
}

// A stop asked for ends each cleanup and the merges of a long piece with the cancellation error;
// a stop never asked for changes nothing.
TEST(ChatterboxTokenizer, AStopEndsTheCleanupAndTheMerges) {
    std::stop_source stopped;
    stopped.request_stop();
    const std::stop_source never;
    EXPECT_THROW(ChatterboxTokenizer::puncNorm("hello world", stopped.get_token()), tarvenic::hub::CancellationError);
    EXPECT_EQ(ChatterboxTokenizer::puncNorm("one : two", never.get_token()), "One, two.");

    TokenizerFile file;
    const auto tokenizer = file.make(description({{"a", 0}}, nlohmann::json::array({"a a", "aa aa"})));
    std::vector<std::string> word(8192, "a");
    EXPECT_THROW(kestrune::tts::applyBpeMerges(word, tokenizer.mergeRank(), stopped.get_token()),
                 tarvenic::hub::CancellationError);
    word.assign(8192, "a");
    kestrune::tts::applyBpeMerges(word, tokenizer.mergeRank(), never.get_token());
    EXPECT_EQ(word, std::vector<std::string>(2048, "aaaa"));
}

TEST(ChatterboxTokenizer, EncodesWithLanguageTagAndSpaceMarker) {
    TokenizerFile file;
    const auto tokenizer = file.make(description(
        {{"h", 10}, {"i", 11}, {"hi", 12}, {"t", 13}, {"e", 14}, {"r", 15}, {"th", 16}, {"the", 17}, {"[UNK]", 3},
         {"!", 18}, {"e\u0301", 19}},
        {"h i", "t h", "th e"},
        {{{"id", 40}, {"content", "[en]"}}, {{"id", 41}, {"content", "[SPACE]"}}, {{"id", 42}, {"content", "[SP"}}}));
    struct Case {
        const char* text;
        const char* language;
        Ids ids;
    } cases[] = {
        {"Hi there", "EN", {40, 12, 41, 17, 15, 14}},
        {"HI\tthe\nhi", "en", {40, 12, 17, 12}},               // other whitespace gives nothing
        {"hi??", "en", {40, 12, 3, 3}},                         // "??" is one piece of two unknown symbols
        {"\u00e9", "en", {40, 14, 3}},                          // NFKD: e and the combining acute, unmerged
        {"", "EN", {40}},
        {"x", "de", {3, 3, 14, 3, 3}},  // "[de]" is no added token: pieces "[", "de", "]", "x"
    };
    for (const auto& c : cases) EXPECT_EQ(tokenizer.encode(c.text, c.language), c.ids) << c.text;
}

TEST(ChatterboxTokenizer, LongestAddedTokenWinsAndOnlyAtABracket) {
    TokenizerFile file;
    // "[SP" comes first in the file; sorting longest first must still prefer "[SPACE]".
    const auto tokenizer = file.make(description({{"x", 5}}, nullptr,
                                                 {{{"id", 7}, {"content", "[SP"}},
                                                  {{"id", 8}, {"content", "[SPACE]"}},
                                                  {{"id", 9}, {"content", "ab"}},
                                                  {{"id", 10}, {"content", "[S"}},
                                                  {{"id", 11}, {"content", "[x"}}}));
    std::vector<std::string> order;
    for (const auto& token : tokenizer.addedTokens()) order.push_back(token.content);
    EXPECT_EQ(order, (std::vector<std::string>{"[SPACE]", "[SP", "ab", "[S", "[x"}));  // ties keep file order
    // "[x" then the unknown "]" (1: no "[UNK]"), then the space marker over "[SP".
    EXPECT_EQ(tokenizer.encode(" ", "x"), (Ids{11, 1, 8}));
    // "ab" is never matched: added tokens are only looked for at a "[".
    EXPECT_EQ(tokenizer.encode("ab x", "xx"), (Ids{11, 5, 1, 1, 1, 8, 5}));
}

TEST(ChatterboxTokenizer, MergeLoopMergesOnePairPerRoundByRank) {
    struct Case {
        nlohmann::json merges;
        std::vector<std::string> symbols;
        std::vector<std::string> merged;
    } cases[] = {
        {nlohmann::json::array({"a b", "ab c"}), {"a", "b", "c"}, {"abc"}},
        {nlohmann::json::array({"a a"}), {"a", "a", "a"}, {"aa", "a"}},
        {nlohmann::json::array({"b c", "a b"}), {"a", "b", "c"}, {"a", "bc"}},
        {nlohmann::json::array({nlohmann::json::array({"a", "b"}), 7, "c d"}), {"a", "b", "c", "d"}, {"ab", "cd"}},
        // A key given twice keeps its later rank, so "b c" (1) now beats "a b" (2).
        {nlohmann::json::array({"a b", "b c", "a b"}), {"a", "b", "c"}, {"a", "bc"}},
        {nlohmann::json::array({"b c", "c d", "a b"}), {"a", "b", "c", "d"}, {"a", "bc", "d"}},
        // A pair made by a merge is ranked as it comes: "aa aa" waits until no "a a" is left.
        {nlohmann::json::array({"a a", "aa aa"}), {"a", "a", "a", "a", "a", "a", "a"}, {"aaaa", "aa", "a"}},
        {nlohmann::json::array({"aa a", "a a"}), {"a", "a", "a", "a", "a"}, {"aaa", "aa"}},
        {nlohmann::json::array({"b a", "a b", "ab ab"}), {"a", "b", "a", "b", "a"}, {"a", "ba", "ba"}},
        {nullptr, {"a", "b"}, {"a", "b"}},
    };
    // Each row alone and again forty times over between symbols that merge with nothing, a
    // piece long enough to be merged off the heap.
    const auto repeated = [](const std::vector<std::string>& symbols) {
        std::vector<std::string> out;
        for (int k = 0; k < 40; ++k) {
            out.insert(out.end(), symbols.begin(), symbols.end());
            out.push_back("|");
        }
        return out;
    };
    for (const auto& c : cases) {
        TokenizerFile file;
        const auto tokenizer = file.make(description({{"a", 0}}, c.merges));
        auto symbols = c.symbols;
        kestrune::tts::applyBpeMerges(symbols, tokenizer.mergeRank());
        EXPECT_EQ(symbols, c.merged) << c.merges.dump();
        symbols = repeated(c.symbols);
        kestrune::tts::applyBpeMerges(symbols, tokenizer.mergeRank());
        EXPECT_EQ(symbols, repeated(c.merged)) << c.merges.dump() << " repeated";
    }
}

TEST(ChatterboxTokenizer, UnknownSymbolsMapToUnkOrOne) {
    TokenizerFile file;
    auto withoutUnk = file.make(description({{"a", 4}}, nlohmann::json::array({"a a"})));
    EXPECT_EQ(withoutUnk.unkId(), 1);
    EXPECT_EQ(withoutUnk.encode("aaa", "q"), (Ids{1, 1, 1, 1, 4}));  // "[", "q", "]", then "aa", "a"
}

TEST(ChatterboxTokenizer, RefusesMalformedDescriptions) {
    const std::string P = "Chatterbox asset is malformed: ";
    struct Case {
        std::string json;
        std::string text;
    } cases[] = {
        {"[]", P + "tokenizer json missing model.vocab"},
        {R"({"model": []})", P + "tokenizer json missing model.vocab"},
        {R"({"model": {"vocab": [1]}})", P + "tokenizer json missing model.vocab"},
        {R"({"model": {"vocab": {"a": "1"}}})", P + "tokenizer json: non-integer id for vocab entry 'a'"},
        {R"({"model": {"vocab": {"a": 1.5}}})", P + "tokenizer json: non-integer id for vocab entry 'a'"},
        {R"({"model": {"vocab": {}}, "added_tokens": [{"id": 1}]})", P + "tokenizer json: malformed added_tokens entry"},
        {R"({"model": {"vocab": {}}, "added_tokens": [{"id": "1", "content": "[x]"}]})",
         P + "tokenizer json: malformed added_tokens entry"},
        {R"({"model": {"vocab": {}}, "added_tokens": [3]})", P + "tokenizer json: malformed added_tokens entry"},
        {R"({"model": {"vocab": {}, "merges": 5}, "added_tokens": {"a": 1}})", "(no error)"},
    };
    for (const auto& c : cases) {
        TokenizerFile file;
        EXPECT_EQ(malformedText([&] { file.make(c.json); }), c.text) << c.json;
    }
    TokenizerFile file;
    EXPECT_THROW(file.make(std::string("{\"model\": ")), nlohmann::json::parse_error);
}

TEST(ChatterboxTokenizer, ValidateNamesTheFirstIdOutsideTheTable) {
    const std::string P = "Chatterbox asset is malformed: ";
    struct Case {
        nlohmann::json json;
        int64_t rows;
        std::string text;
    } cases[] = {
        {description({{"a", 0}}), 0, P + "tokenizer vocab id 0 for 'a' outside 0..<0"},
        {description({{"a", 5}}), 5, P + "tokenizer vocab id 5 for 'a' outside 0..<5"},
        {description({{"a", -1}}), 5, P + "tokenizer vocab id -1 for 'a' outside 0..<5"},
        {description({{"a", 4}}, nullptr, {{{"id", 6}, {"content", "[en]"}}}), 6,
         P + "tokenizer added-token id 6 for '[en]' outside 0..<6"},
        {description({{"a", 4}}), 1, P + "tokenizer vocab id 4 for 'a' outside 0..<1"},
        {description({{"a", 0}}), 1, P + "tokenizer [UNK] id 1 out of range"},  // no [UNK]: 1
        {description({{"a", 0}, {"[UNK]", 0}}), 1, "(no error)"},
        {description({{"a", 4}}, nullptr, {{{"id", 5}, {"content", "[en]"}}}), 6, "(no error)"},
    };
    for (const auto& c : cases) {
        TokenizerFile file;
        const auto tokenizer = file.make(c.json);
        EXPECT_EQ(malformedText([&] { tokenizer.validate(c.rows); }), c.text) << c.json.dump();
    }
}

}  // namespace
