#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "tarvenic/tokenizers/bert_tokenizer.hpp"
#include "tarvenic/tokenizers/bpe_tokenizer.hpp"
#include "tarvenic/tokenizers/byte_encoder.hpp"
#include "tarvenic/tokenizers/tests/fixtures.hpp"
#include "tarvenic/tokenizers/token_lattice.hpp"
#include "tarvenic/tokenizers/tokenizer_error.hpp"
#include "tarvenic/tokenizers/unigram_tokenizer.hpp"

namespace tarvenic::tokenizers {
namespace {

using Tokens = std::vector<std::string>;
using fixtures::tree;

BPETokenizer bpe(const std::string& vocab, const std::string& merges, const std::string& config = "{}",
                 const AddedTokenIds& added = {}) {
    return BPETokenizer(tree(config), tree(R"({"model": {"vocab": )" + vocab + R"(, "merges": )" + merges + "}}"),
                        added);
}

const std::string abcVocab = R"({"a": 0, "b": 1, "c": 2, "ab": 3, "bc": 4, "abc": 5, "x": 6, "<unk>": 7})";

TEST(BytePairEncoding, AppliesMergesByRank) {
    EXPECT_EQ(bpe(abcVocab, R"(["a b", "ab c"])").tokenize("abc"), Tokens{"abc"});
    EXPECT_EQ(bpe(abcVocab, R"(["b c"])").tokenize("abc"), (Tokens{"a", "bc"}));
    // The lower rank wins even when its pair stands to the right.
    EXPECT_EQ(bpe(abcVocab, R"(["b c", "a b"])").tokenize("abc"), (Tokens{"a", "bc"}));
    EXPECT_EQ(bpe(abcVocab, R"(["a b", "b c"])").tokenize("abc"), (Tokens{"ab", "c"}));
}

TEST(BytePairEncoding, MergesNonOverlappingOccurrencesLeftFirst) {
    const auto model = bpe(R"({"a": 0, "aa": 1})", R"(["a a"])");
    EXPECT_EQ(model.bpe("aaa"), "aa a");
    EXPECT_EQ(model.bpe("aaaa"), "aa aa");
}

TEST(BytePairEncoding, MergeListFormsAndDuplicates) {
    // String and array forms mix; a duplicated pair takes its later rank.
    EXPECT_EQ(bpe(abcVocab, R"(["a b", ["b", "c"], "a b"])").tokenize("abc"), (Tokens{"a", "bc"}));
    const auto merges = BPETokenizer::mergesFromConfig(tree(R"(["x  y", ["p", 1, "q"], 5])"));
    ASSERT_TRUE(merges);
    EXPECT_EQ(*merges, (std::vector<std::vector<std::string>>{{"x", "", "y"}, {"p", "q"}}));
    EXPECT_FALSE(BPETokenizer::mergesFromConfig(tree(R"({"a": 1})")));
}

TEST(BytePairEncoding, MergePairsCompareByCanonicalEquivalence) {
    const std::string decomposed = "e\xCC\x81";
    const auto model = bpe(R"({"t": 0, ")" + decomposed + "t\": 1}", "[\"\xC3\xA9 t\"]");
    // The word's own characters are kept; only the comparison is canonical.
    EXPECT_EQ(model.bpe(decomposed + "t"), decomposed + "t");
    EXPECT_EQ(model.tokenize(decomposed + "t"), Tokens{decomposed + "t"});
    // Token ids compare exact code units: the precomposed spelling has no id.
    EXPECT_EQ(model.tokenize("\xC3\xA9t"), (Tokens{"<0xC3>", "<0xA9>", "<0x74>"}));
}

TEST(BytePairEncoding, FallsBackToByteTokens) {
    const auto model = bpe(abcVocab, "[]", R"({"unk_token": {"content": "<unk>"}})");
    EXPECT_EQ(model.tokenize("\xC3\xA9"), (Tokens{"<0xC3>", "<0xA9>"}));
    EXPECT_EQ(model.tokenize(""), Tokens{});
    EXPECT_EQ(model.bpe(""), "");
    // A piece that merges into the unknown token falls back to bytes as well.
    const auto spelling = bpe(abcVocab, R"(["< u", "<u n", "<un k", "<unk >"])", R"({"unk_token": "<unk>"})");
    EXPECT_EQ(spelling.bpe("<unk>"), "<unk>");
    EXPECT_EQ(spelling.tokenize("<unk>"), (Tokens{"<0x3C>", "<0x75>", "<0x6E>", "<0x6B>", "<0x3E>"}));
    EXPECT_EQ(model.unknownTokenId(), 7);
    EXPECT_EQ(model.convertTokenToId("zzz"), 7);
    // Spaces never survive: the merged word is split at them.
    EXPECT_EQ(model.tokenize("a b"), (Tokens{"a", "b"}));
}

TEST(BytePairEncoding, AddedTokensOverrideTheVocabulary) {
    const auto model = bpe(abcVocab, "[]", "{}", AddedTokenIds{{"x", 42}});
    EXPECT_EQ(model.convertTokenToId("x"), 42);
    EXPECT_EQ(model.convertIdToToken(42), "x");
    EXPECT_EQ(model.convertIdToToken(6), std::nullopt);
    EXPECT_EQ(model.convertTokenToId("zzz"), std::nullopt);
}

TEST(BytePairEncoding, ConstructionErrors) {
    try {
        BPETokenizer(tree("{}"), tree(R"({"model": {"vocab": {}}})"), {});
        FAIL() << "built without merges";
    } catch (const TokenizerConfigurationError& error) {
        EXPECT_STREQ(error.what(), "BPETokenizer requires merges");
    }
    EXPECT_THROW(BPETokenizer(tree("{}"), tree("{}"), {}), TokenizerConfigurationError);
    try {
        BPETokenizer(tree("{}"), tree(R"({"model": {"vocab": [], "merges": []}})"), {});
        FAIL() << "built without vocabulary";
    } catch (const TokenizerError& error) {
        EXPECT_EQ(error.code(), TokenizerError::Code::missingVocab);
        EXPECT_STREQ(error.what(), "Vocabulary file is missing from the tokenizer configuration.");
    }
    EXPECT_THROW(bpe(abcVocab, R"(["a"])"), TokenizerConfigurationError);
}

TEST(ByteEncoder, MapsBytesToPrintableCharacters) {
    EXPECT_EQ(byteEncoder()[0x00], "\xC4\x80");
    EXPECT_EQ(byteEncoder()[0x20], "\xC4\xA0");
    EXPECT_EQ(byteEncoder()[0x0A], "\xC4\x8A");
    EXPECT_EQ(byteEncoder()[0x21], "!");
    EXPECT_EQ(byteEncoder()[0xAD], "\xC5\x83");
    EXPECT_EQ(byteEncoder()[0xFF], "\xC3\xBF");
    ASSERT_EQ(byteDecoder().size(), 256u);
    for (int byte = 0; byte < 256; ++byte) EXPECT_EQ(byteDecoder().at(byteEncoder()[byte]), byte);
}

// WordPiece

BertTokenizer bert(const std::string& vocabWords, const std::string& config = "{}") {
    return BertTokenizer(tree(config), tree(R"({"model": {"vocab": )" + vocabWords + "}}"), {});
}

const std::string wordVocab =
    R"({"[UNK]": 0, "[CLS]": 1, "un": 2, "##aff": 3, "##able": 4, "hello": 5, "world": 6, ",": 7, "!": 8,
        "cafe": 9, "a": 10, "##b": 11, "中": 12, "文": 13, "[": 14, "]": 15, "cls": 16})";

struct WordPieceCase {
    const char* text;
    Tokens tokens;
};

class WordPiece : public testing::TestWithParam<WordPieceCase> {};

TEST_P(WordPiece, SplitsWordsIntoVocabularyPieces) {
    EXPECT_EQ(bert(wordVocab).tokenize(GetParam().text), GetParam().tokens) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WordPiece,
    testing::Values(WordPieceCase{"unaffable", {"un", "##aff", "##able"}}, WordPieceCase{"Hello, World!", {"hello", ",", "world", "!"}},
                    WordPieceCase{"[CLS] [cls]", {"[CLS]", "[", "cls", "]"}}, WordPieceCase{"中文", {"中", "文"}},
                    WordPieceCase{"Caf\xC3\xA9", {"cafe"}}, WordPieceCase{"a\nb", {"[UNK]"}},
                    WordPieceCase{"ab", {"a", "##b"}}, WordPieceCase{"", {}}, WordPieceCase{" \t ", {}}));

TEST(WordPieceModel, NoPartialPiecesAndTheHundredCharacterCap) {
    EXPECT_EQ(bert(R"({"un": 0, "##able": 1, "[UNK]": 2})").tokenize("unaffable"), Tokens{"[UNK]"});
    const auto model = bert(R"({"a": 0, "##a": 1, "[UNK]": 2})");
    EXPECT_EQ(model.tokenize(std::string(100, 'a')).size(), 100u);
    EXPECT_EQ(model.tokenize(std::string(101, 'a')), Tokens{"[UNK]"});
    // 100 user-perceived characters of two code points each are still 100.
    std::string accented;
    for (int i = 0; i < 100; ++i) accented += "a\xCC\x81";
    EXPECT_EQ(bert(R"({"a": 0, "##a": 1, "[UNK]": 2, "á": 3, "##á": 4})", R"({"do_lower_case": false})")
                  .tokenize(accented)
                  .size(),
              100u);
}

TEST(WordPieceModel, CaseKeptWithoutLowerCasing) {
    EXPECT_EQ(bert(R"({"Caf\u00e9": 0})", R"({"do_lower_case": false})").tokenize("Caf\xC3\xA9"), Tokens{"Caf\xC3\xA9"});
}

TEST(WordPieceModel, VocabularyIsCanonicalAndUnknownIdMayBeAbsent) {
    const auto model = bert(R"({"caf\u00e9": 5})", R"({"do_lower_case": false})");
    EXPECT_EQ(model.convertTokenToId("cafe\xCC\x81"), 5);
    EXPECT_EQ(model.unknownToken(), "[UNK]");
    EXPECT_EQ(model.unknownTokenId(), std::nullopt);
    EXPECT_EQ(model.convertTokenToId("zzz"), std::nullopt);
    EXPECT_THROW(bert("[]"), TokenizerError);
}

TEST(WordPieceModel, TokensFromConfigAndAddedTokens) {
    const auto model = BertTokenizer(tree(R"({"bos_token": "[CLS]", "eos_token": {"content": "[SEP]"}})"),
                                     tree(R"({"model": {"vocab": {"[CLS]": 1, "x": 2}},
                                             "added_tokens": [{"id": 9, "content": "x"}, {"content": "y"}]})"),
                                     AddedTokenIds{{"z", 11}});
    EXPECT_EQ(model.bosTokenId(), 1);
    EXPECT_EQ(model.eosToken(), std::nullopt);
    EXPECT_EQ(model.convertTokenToId("x"), 9);
    EXPECT_EQ(model.convertTokenToId("z"), 11);
}

// Ids no model takes (negative, or past the 32-bit inputs ids travel in) and an id a section
// gives two tokens make tokenizer.json no tokenizer of any model: the vocabularies refuse it,
// naming the file, the token and the id.
TEST(VocabularyIds, NoModelsIdsAndIdsGivenTwiceAreRefused) {
    struct Case {
        const char* vocab;
        std::string problem;      // empty: built
        std::string either = {};  // the same problem met in the other order (the vocabulary has none)
    };
    const Case cases[] = {
        {R"({"a": 0, "b": 9223372036854775807})", "the id 9223372036854775807 of \"b\" is not from 0 to 2147483647"},
        {R"({"a": -1, "b": 1})", "the id -1 of \"a\" is not from 0 to 2147483647"},
        {R"({"a": 0, "b": 2147483648})", "the id 2147483648 of \"b\" is not from 0 to 2147483647"},
        {R"({"a": 0, "b": 0})", "\"a\" and \"b\" both have the id 0", "\"b\" and \"a\" both have the id 0"},
        {R"({"a": 0, "b": 2147483647})", ""},
    };
    using Build = std::function<void(const std::string& vocab)>;
    const std::pair<const char*, Build> models[] = {
        {"byte-pair", [](const std::string& vocab) { bpe(vocab, "[]"); }},
        {"word-piece", [](const std::string& vocab) { bert(vocab); }},
    };
    for (const auto& [name, build] : models) {
        for (const auto& c : cases) {
            try {
                build(c.vocab);
                EXPECT_TRUE(c.problem.empty()) << name << " built " << c.vocab;
            } catch (const TokenizerConfigurationError& error) {
                const std::string what = error.what();
                EXPECT_TRUE(what == "tokenizer.json: " + c.problem || (!c.either.empty() && what == "tokenizer.json: " + c.either))
                    << name << " " << c.vocab << ": " << what;
            }
        }
    }
}

// Unigram

UnigramTokenizer unigram(const std::string& vocab, int unknownId = 0, const std::string& config = "{}") {
    return UnigramTokenizer(tree(config),
                            tree(R"({"model": {"unk_id": )" + std::to_string(unknownId) + R"(, "vocab": )" + vocab + "}}"),
                            {});
}

TEST(UnigramModel, PicksTheLatticesBestPath) {
    EXPECT_EQ(unigram(R"([["<unk>", 0], ["a", -1], ["b", -1], ["ab", -1.5]])").tokenize("ab"), Tokens{"ab"});
    EXPECT_EQ(unigram(R"([["<unk>", 0], ["a", -1], ["b", -1], ["ab", -3]])").tokenize("ab"), (Tokens{"a", "b"}));
    // A tie keeps the node inserted first at the end position: "ab", from position 0.
    EXPECT_EQ(unigram(R"([["<unk>", 0], ["a", -1], ["b", -1], ["ab", -2]])").tokenize("ab"), Tokens{"ab"});
    EXPECT_EQ(unigram(R"([["<unk>", 0], ["a", -1]])").tokenize(""), Tokens{});
}

TEST(UnigramModel, UnknownCharactersBecomeSegmentsOfTheirOwn) {
    const auto model = unigram(R"([["<unk>", 0], ["a", -1], [" ", -2]])");
    EXPECT_EQ(model.tokenize("axyz"), (Tokens{"a", "x", "y", "z"}));
    EXPECT_EQ(model.unknownTokenScore(), -12.0f);
    EXPECT_EQ(model.convertTokenToId("x"), 0);
    EXPECT_TRUE(model.fuseUnknownTokens());
    EXPECT_EQ(model.bosToken(), " ");
    EXPECT_EQ(model.bosTokenId(), 2);
    EXPECT_EQ(model.convertIdToToken(3), std::nullopt);
    EXPECT_EQ(model.convertIdToToken(0), "<unk>");
    EXPECT_EQ(model.convertIdToToken(-1), std::nullopt);
}

TEST(UnigramModel, ScoresAboveTheStartingMinimumAndIntegerScores) {
    const auto model = unigram(R"([["<unk>", 1000], ["a", 1200]])");
    EXPECT_EQ(model.minScore(), 999.0f);
    EXPECT_EQ(model.unknownTokenScore(), 989.0f);
    EXPECT_EQ(model.vocab()[1].score, 1200.0f);
}

// A piece as long as a downloaded file may make it: the trie path it makes is
// taken apart without running out of stack.
TEST(UnigramModel, APieceOfAMillionCharactersLoadsAndGoes) {
    const std::string piece(1000000, 'x');
    const auto model = unigram(R"([["<unk>", 0], ["a", -1], [")" + piece + R"(", -1]])");
    EXPECT_EQ(model.tokenize("axx"), (Tokens{"a", "x", "x"}));
    EXPECT_EQ(model.convertTokenToId(piece), 2);
}

// The trie compares characters by canonical equivalence, but a piece is a candidate
// only where the text is written exactly as the vocabulary writes it.
TEST(UnigramModel, APieceMatchesOnlyTheWritingItIsListedIn) {
    const std::string composed = "\xC3\xA9";
    const std::string decomposed = "e\xCC\x81";
    struct Case {
        std::string vocab;
        std::string text;
        Tokens expected;
    };
    const std::vector<Case> cases = {
        {R"([["<unk>", 0], [")" + composed + R"(", -1], [")" + decomposed + R"(", -2]])", composed, {composed}},
        {R"([["<unk>", 0], [")" + composed + R"(", -1], [")" + decomposed + R"(", -2]])", decomposed, {decomposed}},
        {R"([["<unk>", 0], ["c", -1], ["t", -1], ["c)" + decomposed + R"(t", -1]])", "c" + composed + "t",
         {"c", composed, "t"}},
        {R"([["<unk>", 0], ["c", -1], ["t", -1], ["c)" + decomposed + R"(t", -1]])", "c" + decomposed + "t",
         {"c" + decomposed + "t"}},
        {R"([["<unk>", 0], ["c", -1], ["t", -1], ["c)" + composed + R"(t", -1]])", "cc" + decomposed + "tc" + composed + "t",
         {"c", "c", decomposed, "t", "c" + composed + "t"}},
    };
    for (const auto& c : cases) EXPECT_EQ(unigram(c.vocab).tokenize(c.text), c.expected) << c.vocab << " " << c.text;
}

// A piece longer than any text it meets must not make every position walk it: twice
// the text costs about twice the steps.
TEST(UnigramModel, LatticeStepsGrowWithTheTextNotWithTheLongestPiece) {
    struct Case {
        std::string unit;
        std::string vocab;
    };
    std::string longA;
    std::string longAb;
    for (int i = 0; i < 4000; ++i) longA += "a";
    for (int i = 0; i < 2000; ++i) longAb += "ab";
    const std::vector<Case> cases = {
        {"a", R"([["<unk>", 0], ["a", -1], [")" + longA + R"(", -1]])"},
        {"ab", R"([["<unk>", 0], ["a", -1], ["b", -1], [")" + longAb + R"(", -1]])"},
    };
    for (const auto& c : cases) {
        const auto model = unigram(c.vocab);
        std::string text;
        for (int i = 0; i < 500; ++i) text += c.unit;
        const std::size_t once = model.latticeSteps(text);
        const std::size_t twice = model.latticeSteps(text + text);
        EXPECT_LE(static_cast<double>(twice), 2.5 * static_cast<double>(once)) << c.unit << ": " << once << " -> " << twice;
        EXPECT_EQ(model.tokenize(text).size(), text.size()) << c.unit;
    }
    const auto model = unigram(cases[0].vocab);
    EXPECT_EQ(model.tokenize(longA), Tokens{longA});
}

TEST(UnigramModel, MalformedVocabularies) {
    struct Case {
        std::string vocab;
        int unknownId;
        TokenizerError::Code code;
    };
    const std::vector<Case> cases = {
        {R"({"a": 1})", 0, TokenizerError::Code::missingVocab},
        {R"([["a"], "b"])", 0, TokenizerError::Code::malformedVocab},
        {R"([[]])", 0, TokenizerError::Code::malformedVocab},
        {R"([[1, 2.0]])", 0, TokenizerError::Code::malformedVocab},
        {R"([["a", "x"]])", 0, TokenizerError::Code::malformedVocab},
        {R"([["a", 1.0]])", 1, TokenizerError::Code::malformedVocab},
        {R"([["a", 1.0]])", -1, TokenizerError::Code::malformedVocab},
    };
    for (const auto& c : cases) {
        try {
            unigram(c.vocab, c.unknownId);
            ADD_FAILURE() << "accepted " << c.vocab;
        } catch (const TokenizerError& error) {
            EXPECT_EQ(error.code(), c.code) << c.vocab;
        }
    }
    EXPECT_THROW(UnigramTokenizer(tree("{}"), tree(R"({"model": {"vocab": [["a", 0]]}})"), {}), TokenizerError);
}

TEST(TokenLattice, ViterbiCanRunTwice) {
    TokenLattice lattice("ab", 1, 2);
    lattice.insert(0, 1, -1, 10);
    lattice.insert(1, 1, -1, 11);
    lattice.insert(0, 2, -3, 12);
    const auto first = lattice.tokens();
    EXPECT_EQ(first, (Tokens{"a", "b"}));
    EXPECT_EQ(lattice.tokens(), first);
    const auto path = lattice.viterbi();
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[1].description(),
              "TokenLatticeNode(tokenId: 11, startOffset: 1, length: 1, score: -1, prev: true, backtraceScore: -2)");
}

}  // namespace
}  // namespace tarvenic::tokenizers
