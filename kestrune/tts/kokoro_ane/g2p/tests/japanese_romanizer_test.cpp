#include <gtest/gtest.h>

#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_romanizer.hpp"

namespace kestrune::tts {
namespace {

using Word = JapaneseRomanizer::Word;

std::string joinedTokens(const std::vector<Word>& words, const JapaneseRomanizer::WordSet& dictionaryWords = {}) {
    std::string out;
    for (const auto& token : JapaneseRomanizer::romajiTokens(words, dictionaryWords))
        out += token.surface + (token.space ? " " : "");
    return out;
}

TEST(JapaneseRomanizerTest, ReadsKanaByKana) {
    const std::pair<const char*, const char*> cases[] = {
        {"がっこー", "ɡaʔkoː"}, {"さんぽ", "sampo"}, {"りんご", "ɾʲiŋɡo"}, {"かんじ", "kaɲʥi"},
        {"おんな", "onna"}, {"ほん", "hoɴ"}, {"きんえん", "kʲiɴeɴ"}, {"ぱんや", "paɴja"}, {"きゃく", "kʲakɯ"},
        {"しぃ", "ɕi"}, {"ふぁん", "ɸaɴ"}, {"ゔぁいおりん", "vaioɾʲiɴ"}, {"ぎゅーにゅー", "ɡʲɨːɲɨː"},
        {"こゝろ", "kokoɾo"}, {"みすゞ", "mʲisɨzɨ"}, {"あっ", "aʔ"}, {"っゃ", ""}, {"ゝあ", "a"}, {"ゞ", ""},
        {"あ々", "a"}, {"か漢ki", "ka"},
    };
    for (const auto& [reading, phonemes] : cases)
        EXPECT_EQ(JapaneseRomanizer::romajiWord({reading, reading, 6}), phonemes) << reading;
    EXPECT_EQ(JapaneseRomanizer::romajiWord({"ABC", "えーびーしー", 2}), "ABC");
    EXPECT_EQ(JapaneseRomanizer::romajiWord({"漢", "かん", 2}), "");
    EXPECT_EQ(JapaneseRomanizer::romajiWord({"「★」", "", 3}), "“★”");
}

TEST(JapaneseRomanizerTest, PreparesAndFoldsText) {
    EXPECT_EQ(JapaneseRomanizer::normalize("3〜5"), " さんから ご");
    EXPECT_EQ(JapaneseRomanizer::normalize("〜あ"), "〜あ");
    EXPECT_EQ(JapaneseRomanizer::normalize("ＡＢＣ12,5ㇰ"), "ABC じゅうに, ごク");
    EXPECT_EQ(JapaneseRomanizer::foldingHalfWidthForms("ｶﾞｷﾞ"), "ガギ");
    EXPECT_EQ(JapaneseRomanizer::foldingHalfWidthForms("ＡＢＣ"), "ＡＢＣ");
    EXPECT_EQ(JapaneseRomanizer::foldingHalfWidthForms("ｺｰﾋｰ～３"), "コーヒー〜３");
    EXPECT_EQ(JapaneseRomanizer::katakanaToHiragana("ヴァカヶー・ヷ"), "ゔぁかゖー・ヷ");
    EXPECT_TRUE(JapaneseRomanizer::isDecimalDigit("３"));
    EXPECT_FALSE(JapaneseRomanizer::isDecimalDigit("½"));
    EXPECT_EQ(JapaneseRomanizer::addDakuten("か"), "が");
    EXPECT_EQ(JapaneseRomanizer::addDakuten("カ"), std::nullopt);
}

TEST(JapaneseRomanizerTest, SpacesAroundTheGlottalStop) {
    const std::pair<const char*, const char*> cases[] = {
        {"a, ʔa", "a, ʔa"}, {"a ʔa", "aʔa"}, {"aʔ “b", "aʔ “b"}, {"aʔ b", "aʔb"}, {" ʔa", " ʔa"}, {"aʔ ", "aʔ"},
    };
    for (const auto& [text, result] : cases)
        EXPECT_EQ(JapaneseRomanizer::removingSpacesAroundGlottalStop(text), result) << text;
}

TEST(JapaneseRomanizerTest, GroupsDictionaryWordsAndPlacesPunctuation) {
    const std::vector<Word> honbu = {{"本", "ほん", 6}, {"部", "ぶ", 6}};
    EXPECT_EQ(joinedTokens(honbu, {"本部"}), "hombɯ ");
    EXPECT_EQ(joinedTokens(honbu), "hoɴ bɯ ");
    EXPECT_EQ(joinedTokens({{"本", "ほん", 6}, {"ブ", "ぶ", 7}}, {"本ブ"}), "hoɴ  ");  // categories never mix
    EXPECT_EQ(joinedTokens({{"あ", "あ", 6}, {"「", "「", 3}, {"い", "い", 6}, {"」", "」", 3}, {"う", "う", 6}}),
              "a “i” ɯ ");
    EXPECT_EQ(joinedTokens({{"あ", "あ", 6}, {"《", "《", 3}, {"い", "い", 6}, {"》", "》", 3}}), "a (i) ");
}

}  // namespace
}  // namespace kestrune::tts
