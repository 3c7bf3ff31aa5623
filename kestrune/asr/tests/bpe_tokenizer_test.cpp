#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/bpe_tokenizer.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::asr {
namespace {

using nlohmann::json;
using Ids = std::vector<std::int64_t>;
const std::string mark = "\u2581";

std::string document(json vocab, json merges, json added = json::array()) {
    return json{{"model", {{"type", "BPE"}, {"vocab", vocab}, {"merges", merges}}}, {"added_tokens", added}}.dump();
}

std::string errorOf(const std::string& text) {
    try {
        BpeTokenizer::parse(text);
    } catch (const BpeTokenizer::Error& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(BpeTokenizer, RejectsDocumentsByTheFirstMissingOrWrongField) {
    const json vocab = {{"a", 1}};
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"[1, 2]", "Invalid JSON: Root is not a dictionary"},
        {"{}", "Missing required field: model"},
        {R"({"model": {"vocab": {}}})", "Missing required field: model.type"},
        {R"({"model": {"type": "bpe"}})", "Unsupported tokenizer type: bpe. Only 'BPE' is supported."},
        {R"({"model": {"type": "BPE", "merges": []}})", "Missing required field: model.vocab"},
        {R"({"model": {"type": "BPE", "vocab": {"a": 1.5}, "merges": []}})", "Missing required field: model.vocab"},
        {R"({"model": {"type": "BPE", "vocab": {"a": 1}}})", "Missing required field: model.merges"},
        {R"({"model": {"type": "BPE", "vocab": {"a": 1}, "merges": [["a", "b"]]}})", "Missing required field: model.merges"},
        {document(vocab, {"a b"}, "not a list"), "(no error)"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.text), c.error) << c.text;
}

// A byte-order mark before the document reads as the document; a key holding NUL reads as that
// key; raw bytes that are no UTF-8 in a key refuse the document as JSON that is not well formed.
TEST(BpeTokenizer, ReadsAByteOrderMarkAndNulKeysAndRefusesKeysThatAreNoUtf8) {
    const std::string plain = document({{"a", 4}}, json::array());
    EXPECT_EQ(BpeTokenizer::parse("\xEF\xBB\xBF" + plain)->encode("a", false, false), (Ids{4}));
    EXPECT_EQ(BpeTokenizer::parse(document({{std::string("a\0b", 3), 5}, {"a", 4}}, json::array()))->encode("a", false, false),
              (Ids{4}));
    std::string raw = plain;
    raw.replace(raw.find("\"a\":"), 3, "\"\xff\xfe\"");
    EXPECT_THROW(BpeTokenizer::parse(raw), nlohmann::json::parse_error);
}

TEST(BpeTokenizer, ParsesMergeLinesAndGivesRanksOnlyToKeptRules) {
    const auto tokenizer =
        BpeTokenizer::parse(document(json::object(), {"a b", "a b c", " a b", "a  b", "ab", "a ", "", "x y"}));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a", "b"}, {"a", "b c"}, {"a", "b"}, {"a", " b"}, {"x", "y"}};
    EXPECT_EQ(tokenizer->merges(), expected);
}

TEST(BpeTokenizer, MergesTheBestPairEverywhereInOneRound) {
    const json vocab = {{"<unk>", 9}, {"a", 1}, {"aa", 2}, {mark + "h", 3}, {"i", 4}, {mark + "hi", 5}, {mark, 6}};
    const auto tokenizer = BpeTokenizer::parse(document(vocab, {"a a", mark + " h", mark + "h i"}));
    const struct {
        const char* text;
        bool prepend;
        Ids ids;
    } cases[] = {
        {"aaa", false, {2, 1}},
        {"aaaa", false, {2, 2}},
        {"Hi HI", true, {5, 5}},
        {"", false, {}},
        {"", true, {6}},
        {"z", false, {9}},
        {"hi\thi", true, {5, 9, 9, 4}},  // only the space becomes a mark: tab and h stay apart
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tokenizer->encode(c.text, false, c.prepend), c.ids) << c.text;
        EXPECT_EQ(tokenizer->encode(c.text, true, c.prepend), c.ids) << c.text << " with special tokens";
    }
}

TEST(BpeTokenizer, NormalisesCaseCompatibilityFormsAndCanonicalEquivalence) {
    // The vocabulary spells é decomposed; encoded text is NFKC (composed): still the same piece.
    const json vocab = {{"e\u0301", 1}, {"\u03c3", 2}, {mark, 3}, {"f", 4}, {"i", 6}, {"x", 5}};
    const auto tokenizer = BpeTokenizer::parse(document(vocab, json::array()));
    const struct {
        const char* text;
        Ids ids;
    } cases[] = {
        {"\u00C9", {1}},                  // É lower-cased, composed
        {"\u03A3\u03A3", {2, 2}},         // no final-sigma rule: both become σ
        {"x\u00A0x", {5, 3, 5}},          // a no-break space becomes a space, then a mark
        {"\uFB01", {4, 6}},               // the ligature becomes f and i, two pieces
    };
    for (const auto& c : cases) EXPECT_EQ(tokenizer->encode(c.text, false, false), c.ids) << c.text;
}

TEST(BpeTokenizer, UnknownPiecesFallBackToAddedThenVocabularyUnknownThenZero) {
    const json vocab = {{"<unk>", 7}, {"a", 1}};
    const json added = {{{"content", "<unk>"}, {"id", 70}}, {{"content", "a"}, {"id", 10}},
                        {{"content", "b"}}, {{"content", "c"}, {"id", "3"}}};
    EXPECT_EQ(BpeTokenizer::parse(document(vocab, json::array(), added))->encode("abc", false, false), (Ids{10, 70, 70}));
    EXPECT_EQ(BpeTokenizer::parse(document(vocab, json::array()))->encode("ab", false, false), (Ids{1, 7}));
    EXPECT_EQ(BpeTokenizer::parse(document({{"a", 1}}, json::array()))->encode("ab", false, false), (Ids{1, 0}));
    // Not an array of objects: the whole list is ignored.
    EXPECT_EQ(BpeTokenizer::parse(document(vocab, json::array(), json::array({added[1], 5})))->encode("a", false, false),
              (Ids{1}));
}

TEST(BpeTokenizer, LoadsTokenizerJsonFromTheModelFolder) {
    const platform::TemporaryFolder temporary;
    const std::filesystem::path& folder = temporary.path();
    try {
        BpeTokenizer::load(folder);
        ADD_FAILURE() << "no error";
    } catch (const BpeTokenizer::Error& error) {
        EXPECT_EQ(error.kind(), BpeTokenizer::Error::Kind::fileNotFound);
        EXPECT_EQ(std::string(error.what()), "tokenizer.json not found at " + (folder / "tokenizer.json").string());
    }
    std::ofstream(folder / "tokenizer.json") << document({{mark + "a", 4}}, json::array({mark + " a"}));
    EXPECT_EQ(BpeTokenizer::load(folder)->encode("A", false, true), (Ids{4}));
}

}  // namespace
}  // namespace kestrune::asr
