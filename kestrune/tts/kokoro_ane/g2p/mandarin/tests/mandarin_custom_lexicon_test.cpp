#include <gtest/gtest.h>

#include <fstream>

#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_custom_lexicon.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "platform/unicode/graphemes.hpp"

namespace kestrune::tts {
namespace {

using Syllable = MandarinPinyinNormalizer::Syllable;
using Bopomofo = MandarinCustomLexicon::Bopomofo;

std::string parseError(std::string_view text) {
    try {
        MandarinCustomLexicon::parse(text);
    } catch (const KokoroAneError& error) {
        EXPECT_EQ(error.kind(), KokoroAneError::Kind::inputProcessingFailed);
        return error.what();
    }
    return "(parsed)";
}

std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> out;
    for (const auto character : platform::unicode::graphemes(text)) out.emplace_back(character);
    return out;
}

TEST(MandarinCustomLexiconTest, ParsesWordsAndTokens) {
    const auto lexicon = MandarinCustomLexicon::parse(
        "# readings\n\n  # indented comment\n行长 hang2  zhang3\n\t银行\t@ㄧ阴2 ZI4 lü4 ma5  \n");
    EXPECT_EQ(lexicon.entries().size(), 2u);
    EXPECT_EQ(lexicon.entries().at("行长"),
              (std::vector<MandarinCustomLexicon::Token>{Syllable{"hang", 2}, Syllable{"zhang", 3}}));
    EXPECT_EQ(lexicon.entries().at("银行"), (std::vector<MandarinCustomLexicon::Token>{
                                                  Bopomofo{"ㄧ阴2"}, Syllable{"zi", 4}, Syllable{"lv", 4}, Syllable{"ma", 5}}));
    EXPECT_EQ(lexicon.maxKeyCharCount(), 2);

    for (const auto* text : {"", "\n\n# only comments\n   \n"}) {
        const auto empty = MandarinCustomLexicon::parse(text);
        EXPECT_TRUE(empty.isEmpty());
        EXPECT_EQ(empty.maxKeyCharCount(), 0);
        EXPECT_EQ(empty, MandarinCustomLexicon::empty());
        EXPECT_FALSE(empty.longestMatch(characters("银行"), 0).has_value());
    }
}

TEST(MandarinCustomLexiconTest, ReadsAnyLineEnds) {
    for (const auto* text : {"银 yin2\n银行 yin2 hang2\n", "银 yin2\r\n银行 yin2 hang2\r\n", "银 yin2\r银行 yin2 hang2\r"}) {
        const auto lexicon = MandarinCustomLexicon::parse(text);
        EXPECT_EQ(lexicon.entries().size(), 2u) << text;
    }
    EXPECT_EQ(parseError("# a\r\n\r\n银行\r\n"),
              "KokoroAne input processing failed: MandarinCustomLexicon: line 3 has no tokens: '银行'");
}

TEST(MandarinCustomLexiconTest, ReportsTheFirstFault) {
    const std::pair<const char*, const char*> cases[] = {
        {"# note\n\n银行\n", "line 3 has no tokens: '银行'"},
        // Line faults are found before any token is checked.
        {"银行 yin2 hang2\ny @ \nx\n", "line 3 has no tokens: 'x'"},
        {"银行 yin2 hang2\n\n\n\n\n\n银行 yin2 xing2\n", "duplicate word '银行' on line 7"},
        {"a zi6\n\n银行 yin2 hang2\n\n\n\n银行 yin2 hang2\n", "duplicate word '银行' on line 7"},
        {"银行 yin2 # note\n", "'银行' has invalid pinyin token '#' (expected base+tone-digit, e.g. 'zi4')"},
        {"字 zi\n", "'字' has invalid pinyin token 'zi' (expected base+tone-digit, e.g. 'zi4')"},
        {"字 zi6\n", "'字' has invalid pinyin token 'zi6' (expected base+tone-digit, e.g. 'zi4')"},
        {"字 @\n", "'字' has a bare '@' token"},
        {"字 @ㄗa3\n", "'字' bopomofo token contains char 'a' that is not in the v1.1-zh vocab"},
        {"字 xyz1\n", "'字' token 'xyz1' parsed but MandarinBopomofoMap can't encode it"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(parseError(text), std::string("KokoroAne input processing failed: MandarinCustomLexicon: ") + message)
            << text;
}

TEST(MandarinCustomLexiconTest, ChecksEntriesGivenInCode) {
    using Texts = std::map<std::string, std::vector<std::string>>;
    const std::pair<Texts, const char*> cases[] = {
        {{{"", {"zi4"}}}, "empty word"},
        {{{"字", {}}}, "'字' has no tokens"},
        {{{"字", {"zi4", ""}}}, "'字' has an empty token"},
    };
    for (const auto& [entries, message] : cases) {
        try {
            MandarinCustomLexicon lexicon(entries);
            ADD_FAILURE() << message;
        } catch (const KokoroAneError& error) {
            EXPECT_EQ(error.errorDescription(),
                      std::string("KokoroAne input processing failed: MandarinCustomLexicon: ") + message);
        }
    }
    const MandarinCustomLexicon lexicon(Texts{{"中", {"@ㄓ中1"}}});
    EXPECT_EQ(lexicon.entries().at("中"), std::vector<MandarinCustomLexicon::Token>{Bopomofo{"ㄓ中1"}});
}

TEST(MandarinCustomLexiconTest, FindsTheLongestWord) {
    const auto lexicon = MandarinCustomLexicon::parse("银 yin2\n银行 yin2 hang2\n");
    const auto text = characters("银行家银");
    const auto match = lexicon.longestMatch(text, 0);
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->length, 2);
    EXPECT_EQ(match->tokens, (std::vector<MandarinCustomLexicon::Token>{Syllable{"yin", 2}, Syllable{"hang", 2}}));
    const auto last = lexicon.longestMatch(text, 3);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->length, 1);
    EXPECT_FALSE(lexicon.longestMatch(text, 2).has_value());
    EXPECT_FALSE(lexicon.longestMatch(text, 4).has_value());

    // Words compare under canonical equivalence.
    const auto accented = MandarinCustomLexicon::parse("e\u0301 e2\n");
    const auto found = accented.longestMatch({"\u00e9"}, 0);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->length, 1);
}

TEST(MandarinCustomLexiconTest, MergesWithTheOtherWinning) {
    const auto first = MandarinCustomLexicon::parse("银 yin2\n行 xing2\n");
    const auto second = MandarinCustomLexicon::parse("行 hang2 hang2\n银行家 yin2 hang2 jia1\n");
    const auto merged = first.merged(second);
    EXPECT_EQ(merged.entries().size(), 3u);
    EXPECT_EQ(merged.entries().at("银"), first.entries().at("银"));
    EXPECT_EQ(merged.entries().at("行"), second.entries().at("行"));
    EXPECT_EQ(merged.maxKeyCharCount(), 3);
}

TEST(MandarinCustomLexiconTest, LoadsFiles) {
    platform::TemporaryFolder folder;
    const auto good = folder.path() / "zh.txt";
    std::ofstream(good) << "银行 yin2 hang2\r\n";
    EXPECT_EQ(MandarinCustomLexicon::load(good).entries().size(), 1u);

    const auto bad = folder.path() / "bad.txt";
    std::ofstream(bad) << "\xff\xfe zi4\n";
    try {
        MandarinCustomLexicon::load(bad);
        ADD_FAILURE();
    } catch (const KokoroAneError& error) {
        EXPECT_EQ(error.errorDescription(),
                  "KokoroAne input processing failed: MandarinCustomLexicon: file is not valid UTF-8 at " + bad.string());
    }
    EXPECT_THROW(MandarinCustomLexicon::load(folder.path() / "missing.txt"), platform::FileError);
}

}  // namespace
}  // namespace kestrune::tts
