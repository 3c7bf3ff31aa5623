#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "kestrune/shared/domain_error.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_mecab_dictionary.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_tokenizer.hpp"
#include "kestrune/tts/kokoro_ane/g2p/tests/tiny_mecab_dictionary.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/tests/error_text.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using Dictionary = JapaneseMecabDictionary;

std::string notLoaded(const std::string& text) { return "KokoroAne model '" + text + "' not loaded. Call initialize() first."; }

using testing::failure;

// A lexicon header: version, tokens, contexts, section sizes; `size` bytes in all.
std::string lexiconBytes(std::uint32_t version, std::uint32_t left, std::uint32_t right, std::uint32_t d,
                         std::uint32_t t, std::uint32_t f, std::size_t size) {
    std::string bytes(size, '\0');
    const auto put = [&](std::size_t offset, std::uint32_t value) {
        if (offset + 4 <= bytes.size()) std::memcpy(bytes.data() + offset, &value, 4);
    };
    put(4, version);
    put(12, 1);
    put(16, left);
    put(20, right);
    put(24, d);
    put(28, t);
    put(32, f);
    return bytes;
}

std::string matrixBytes(std::uint16_t left, std::uint16_t right, std::size_t size) {
    std::string bytes(size, '\0');
    std::memcpy(bytes.data(), &left, 2);
    std::memcpy(bytes.data() + 2, &right, 2);
    return bytes;
}

std::string charBytes(std::uint32_t categories, std::size_t size) {
    std::string bytes(size, '\0');
    std::memcpy(bytes.data(), &categories, 4);
    return bytes;
}

TEST(JapaneseMecabDictionaryTest, ValidatorsNameWhatIsWrong) {
    const std::pair<std::string, std::string> lexicons[] = {
        {std::string(71, '\0'), "MeCab dictionary sys.dic is truncated"},
        {lexiconBytes(101, 3, 3, 8, 16, 1, 97), "MeCab dictionary sys.dic has version 101, expected 102"},
        {lexiconBytes(102, 3, 3, 8, 24, 1, 105), "MeCab dictionary sys.dic has an empty section"},
        {lexiconBytes(102, 3, 3, 12, 16, 1, 101), "MeCab dictionary sys.dic has an empty section"},
        {lexiconBytes(102, 0, 3, 8, 16, 1, 97), "MeCab dictionary sys.dic has an empty section"},
        {lexiconBytes(102, 3, 3, 8, 16, 1, 98), "MeCab dictionary sys.dic is 98 bytes, header implies 97"},
    };
    for (const auto& [bytes, message] : lexicons) {
        const std::string& file = bytes;  // a lambda cannot capture a structured binding in clang
        EXPECT_EQ(failure<KokoroAneError>([&] { Dictionary::validateLexicon(file, "sys.dic"); }),
                  notLoaded(message)) << message;
    }
    EXPECT_EQ(failure<KokoroAneError>([&] { Dictionary::validateLexicon(lexiconBytes(102, 3, 3, 8, 16, 1, 97), "sys.dic"); }),
              "no error");

    EXPECT_EQ(failure<KokoroAneError>([] { Dictionary::validateCharCategories(std::string(3, '\0')); }),
              notLoaded("MeCab char.bin is truncated"));
    EXPECT_EQ(failure<KokoroAneError>([] { Dictionary::validateCharCategories(charBytes(0, 262144)); }),
              notLoaded("MeCab char.bin is 262144 bytes with 0 categories"));
    EXPECT_EQ(failure<KokoroAneError>([] { Dictionary::validateCharCategories(charBytes(1, 262176)); }), "no error");
    EXPECT_EQ(failure<KokoroAneError>([] { Dictionary::validateConnectionMatrix(std::string(3, '\0')); }),
              notLoaded("MeCab matrix.bin is truncated"));
    EXPECT_EQ(failure<KokoroAneError>([] { Dictionary::validateConnectionMatrix(matrixBytes(2, 3, 15)); }),
              notLoaded("MeCab matrix.bin is 15 bytes for 2×3 contexts"));
    EXPECT_EQ(failure<KokoroAneError>([] { Dictionary::validateConnectionMatrix(matrixBytes(2, 3, 16)); }), "no error");
}

TEST(JapaneseMecabDictionaryTest, LoadingChecksFilesInOrderAndTheirContexts) {
    platform::TemporaryFolder temp("kestrune-mecab-");
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(temp.path() / name, std::ios::binary) << bytes;
    };
    EXPECT_THROW(Dictionary{temp.path()}, platform::FileError);
    write("sys.dic", lexiconBytes(102, 3, 3, 8, 16, 1, 97));
    write("unk.dic", lexiconBytes(102, 2, 2, 8, 16, 1, 97));
    write("char.bin", charBytes(1, 262176));
    write("matrix.bin", matrixBytes(3, 2, 16));
    EXPECT_EQ(failure<KokoroAneError>([&] { Dictionary{temp.path()}; }),
              notLoaded("MeCab dictionary contexts 3×3 do not match matrix.bin 3×2"));
    write("matrix.bin", matrixBytes(3, 3, 21));
    EXPECT_EQ(failure<KokoroAneError>([&] { Dictionary{temp.path()}; }),
              notLoaded("MeCab matrix.bin is 21 bytes for 3×3 contexts"));

    write("ja_words.txt", "");
    EXPECT_EQ(failure<KokoroAneError>([&] { Dictionary::validateAsset("ja_words.txt", temp.path() / "ja_words.txt"); }),
              notLoaded("Japanese G2P asset ja_words.txt is empty"));
    write("ja_words.txt", "x");
    EXPECT_EQ(failure<KokoroAneError>([&] { Dictionary::validateAsset("ja_words.txt", temp.path() / "ja_words.txt"); }),
              "no error");
    EXPECT_EQ(failure<KokoroAneError>([&] { Dictionary::validateAsset("unk.dic", temp.path() / "sys.dic"); }),
              "no error");
    EXPECT_EQ(failure<KokoroAneError>([&] { Dictionary::validateAsset("char.bin", temp.path() / "sys.dic"); }),
              notLoaded("MeCab char.bin is 97 bytes with 0 categories"));
    EXPECT_THROW(Dictionary::validateAsset("sys.dic", temp.path() / "none.dic"), platform::FileError);
}

class TinyDictionaryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new platform::TemporaryFolder("kestrune-mecab-tiny-");
        testing::buildTinyMecabDictionary(folder->path(),
                                          "学校,1,1,100,名詞,ガッコー,ガッコウ\n"
                                          "学,1,1,500,名詞,ガク,ガク\n"
                                          "校,1,1,500,名詞,コー,コウ\n"
                                          "word,1,1,100,名詞,*,カナ\n"
                                          "だ,2,2,100,助動詞,ダ,ダ\n");
        dictionary = std::make_shared<const Dictionary>(folder->path());
    }
    static void TearDownTestSuite() {
        dictionary.reset();
        delete folder;
    }
    static inline platform::TemporaryFolder* folder = nullptr;
    static inline std::shared_ptr<const Dictionary> dictionary;
};

TEST_F(TinyDictionaryTest, LooksUpKeysFeaturesCategoriesAndCosts) {
    const auto entries = dictionary->system().entries("学校だ", 0);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].byteLength, 3);
    EXPECT_EQ(entries[1].byteLength, 6);
    EXPECT_EQ(entries[1].cost, 100);
    EXPECT_EQ(dictionary->system().feature(entries[1].featureOffset), (Dictionary::Feature{"ガッコー", "ガッコウ"}));
    EXPECT_EQ(dictionary->system().entries("学", 0).size(), 1u);
    EXPECT_TRUE(dictionary->system().entries("学", 3).empty());  // from the end: only an empty key could match
    EXPECT_EQ(dictionary->system().entries(std::string_view("学校")).size(), 1u);
    EXPECT_TRUE(dictionary->system().entries(std::string_view("学校だ")).empty());

    const auto word = dictionary->system().entries(std::string_view("word"));
    ASSERT_EQ(word.size(), 1u);
    EXPECT_EQ(dictionary->system().feature(word[0].featureOffset), (Dictionary::Feature{"", "カナ"}));
    EXPECT_EQ(dictionary->system().feature(1 << 30), Dictionary::Feature{});
    EXPECT_EQ(dictionary->unknown().entries(std::string_view("KANJI")).size(), 1u);

    EXPECT_EQ(dictionary->charInfo(U'\uFFFF'), dictionary->charInfo(U'\0'));
    EXPECT_EQ(dictionary->charInfo(U'\U00020000'), dictionary->charInfo(U'\0'));
    const auto hiragana = dictionary->charInfo(U'あ');
    EXPECT_EQ(hiragana.defaultType, 6);
    EXPECT_EQ(hiragana.type, 1 << 6);
    EXPECT_TRUE(hiragana.group);
    EXPECT_FALSE(hiragana.invoke);
    EXPECT_EQ(hiragana.length, 2);
    EXPECT_EQ(dictionary->categoryName(7), "KATAKANA");
    EXPECT_EQ(dictionary->categoryName(8), "DEFAULT");

    EXPECT_EQ(dictionary->leftSize(), 3);
    EXPECT_EQ(dictionary->connectionCost(1, 2), 20);
    EXPECT_EQ(dictionary->connectionCost(2, 1), 30);
    EXPECT_EQ(dictionary->connectionCost(3, 0), 0);
    for (const char* name : {"sys.dic", "unk.dic", "char.bin", "matrix.bin"})
        EXPECT_NO_THROW(Dictionary::validateAsset(name, folder->path() / name)) << name;
}

TEST_F(TinyDictionaryTest, TokenizesByTheCheapestPath) {
    const JapaneseTokenizer tokenizer(dictionary);
    using Word = JapaneseTokenizer::Word;
    EXPECT_TRUE(tokenizer.tokenize("").empty());
    EXPECT_TRUE(tokenizer.tokenize(" \t\n").empty());
    EXPECT_EQ(tokenizer.tokenize(" 学校 学\n"),
              (std::vector<Word>{{"学校", "ガッコー", "ガッコウ", 2, false}, {"学", "ガク", "ガク", 2, false}}));
    EXPECT_EQ(tokenizer.tokenize("ABC"), (std::vector<Word>{{"ABC", "", "", 5, true}}));
    EXPECT_EQ(tokenizer.tokenize("カタカナだ"), (std::vector<Word>{{"カタカナ", "", "", 7, true}, {"だ", "ダ", "ダ", 6, false}}));
    EXPECT_EQ(tokenizer.tokenize("漢字"), (std::vector<Word>{{"漢字", "", "", 2, true}}));  // one word beats two
    EXPECT_EQ(tokenizer.tokenize("𠀋"), (std::vector<Word>{{"𠀋", "", "", 0, true}}));  // beyond U+FFFF: DEFAULT
}

TEST_F(TinyDictionaryTest, ALongRunOfAGroupingCategoryIsWalkedOnce) {
    // Walking the rest of the run from each of its 200,000 characters took two minutes.
    const JapaneseTokenizer tokenizer(dictionary);
    using Word = JapaneseTokenizer::Word;
    std::string run;
    for (int k = 0; k < 100'000; ++k) run += "カナ";
    EXPECT_EQ(tokenizer.tokenize(run + "だ"), (std::vector<Word>{{run, "", "", 7, true}, {"だ", "ダ", "ダ", 6, false}}));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(tokenizer.tokenize("学校", stop.get_token()), CancellationError);
}

// Another program cutting a loaded dictionary file: its mapped pages past the new end would
// raise SIGBUS. The lookups that met the cut saw zeros, so the words they gave are refused.
TEST(JapaneseMecabDictionaryTest, AFileCutShortByAnotherProgramAfterLoadingIsRefused) {
    for (const char* name : {"sys.dic", "matrix.bin", "char.bin"}) {
        platform::TemporaryFolder folder("kestrune-mecab-cut-");
        testing::buildTinyMecabDictionary(folder.path(), "学校,1,1,100,名詞,ガッコー,ガッコウ\n");
        const JapaneseTokenizer tokenizer(std::make_shared<const Dictionary>(folder.path()));
        const std::string file = (folder.path() / name).string();
        ASSERT_EQ(std::system(("truncate -s 0 '" + file + "'").c_str()), 0) << name;
        EXPECT_EQ(failure<KokoroAneError>([&] { tokenizer.tokenize("学校へ"); }),
                  notLoaded("MeCab dictionary (a file of it was cut short after it was loaded)"))
            << name;
    }
}

}  // namespace
}  // namespace kestrune::tts
