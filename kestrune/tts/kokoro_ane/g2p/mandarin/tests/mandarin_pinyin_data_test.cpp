#include <gtest/gtest.h>

#include <filesystem>

#include "kestrune/tts/data/mandarin_pinyin_converter.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_pinyin_dict.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_pinyin_normalizer.hpp"
#include "test_support/paths/beside_program.hpp"

namespace kestrune::tts {
namespace {

using Readings = std::vector<std::string>;

TEST(MandarinPinyinConverterTest, MarksTones) {
    const std::pair<const char*, const char*> cases[] = {
        {"zhong1", "zhōng"}, {"lve4", "lüè"}, {"nv3", "nǚ"}, {"lv2", "lǘ"}, {"hao3", "hǎo"}, {"gou3", "gǒu"},
        {"liu2", "liú"}, {"gui4", "guì"}, {"xue2", "xué"}, {"ma5", "ma"}, {"ma", "ma"}, {"ng2", "ńg"},
        {"m2", "ḿ"}, {"er4", "èr"},
    };
    for (const auto& [digits, marked] : cases) {
        EXPECT_EQ(MandarinPinyinConverter::toneMarked(digits), marked) << digits;
        // What the front end reads back is the syllable the tone digit named.
        const auto parsed = MandarinPinyinNormalizer::parseDigitForm(digits);
        if (parsed) {
            EXPECT_EQ(MandarinPinyinNormalizer::normalize(marked), *parsed) << digits;
        }
    }
}

TEST(MandarinPinyinConverterTest, CollectsUnihanReadingsInOrder) {
    const auto singles = MandarinPinyinConverter::unihanSingles(
        "# comment\n"
        "U+4E2D\tkHanyuPinyin\t10028.100:zhōng,zhòng\n"
        "U+4E2D\tkMandarin\tzhōng\n"
        "U+4E2D\tkXHC1983\t1494.100:zhōng 1501.040:zhòng 1502.010:zhǒng\n"
        "U+884C\tkDefinition\tgo\n"
        "U+884C\tkHanyuPinyin\t20811.060:háng,xíng\n"
        "U+884C\tkMandarin\txíng\n"
        "U+4E01\tkCantonese\tding1\n");
    EXPECT_EQ(singles.at(0x4E2D), (Readings{"zhōng", "zhòng", "zhǒng"}));
    EXPECT_EQ(singles.at(0x884C), (Readings{"xíng", "háng"}));
    EXPECT_FALSE(singles.contains(0x4E01));
}

TEST(MandarinPinyinConverterTest, KeepsTheHeaviestPhraseReading) {
    const auto phrases = MandarinPinyinConverter::terraPhrases(
        "---\nname: terra_pinyin\n...\n\n"
        "银\tyin2\n"
        "大家\tda4 gu1\t0%\n大家\tda4 jia1\n"
        "五百\twu3 bai3\n五百\two3 bo2\t0%\n"
        "银行\tyin2 hang2\n银行\tyin2 xing2\n");
    EXPECT_FALSE(phrases.contains("银"));
    EXPECT_EQ(phrases.at("大家"), (Readings{"dà", "jiā"}));
    EXPECT_EQ(phrases.at("五百"), (Readings{"wǔ", "bǎi"}));
    EXPECT_EQ(phrases.at("银行"), (Readings{"yín", "háng"}));

    // What is written reads back through the dictionary parser.
    EXPECT_EQ(MandarinPinyinDict::parsePhrases(MandarinPinyinConverter::encodedPhrases(phrases)).at("大家"),
              (Readings{"dà", "jiā"}));
    EXPECT_EQ(MandarinPinyinDict::parseSingles(MandarinPinyinConverter::encodedSingles({{0x4E2D, {"zhōng"}}})).at(0x4E2D),
              Readings{"zhōng"});
}

// Taiwan's readings of the Terra dictionary are said with the tone mainland speech gives them;
// the same syllable in another character, and other readings of the character, stay.
TEST(MandarinPinyinConverterTest, GivesTaiwanReadingsTheMainlandTone) {
    const auto phrases = MandarinPinyinConverter::terraPhrases(
        "---\nname: terra_pinyin\n...\n"
        "信息\txin4 xi2\n星期\txing1 qi2\n质量\tzhi2 liang4\n研究\tyan2 jiu4\n头发\ttou2 fa3\n"
        "综合\tzong4 he2\n企业\tqi4 ye4\n危险\twei2 xian3\n知识\tzhi1 shi4\n"
        "出发\tchu1 fa1\n学习\txue2 xi2\n日期\tri4 qi1\n信息量\txin4 xi2\n");
    const std::pair<const char*, Readings> cases[] = {
        {"信息", {"xìn", "xī"}},    {"星期", {"xīng", "qī"}},   {"质量", {"zhì", "liàng"}}, {"研究", {"yán", "jiū"}},
        {"头发", {"tóu", "fà"}},    {"综合", {"zōng", "hé"}},   {"企业", {"qǐ", "yè"}},     {"危险", {"wēi", "xiǎn"}},
        {"知识", {"zhī", "shí"}},   {"出发", {"chū", "fā"}},    {"学习", {"xué", "xí"}},    {"日期", {"rì", "qī"}},
        {"信息量", {"xìn", "xí"}},  // syllables that do not match the characters are left alone
    };
    for (const auto& [text, readings] : cases) EXPECT_EQ(phrases.at(text), readings) << text;
}

TEST(MandarinPinyinConverterTest, KeepsAPhraseWithARareReadingOnlyWhenItIsAWord) {
    const auto frequencies = MandarinPinyinConverter::unihanFrequencies(
        "U+7684\tkHanyuPinlu\tde(19000) dí(50) dì(30)\n"
        "U+7ED9\tkHanyuPinlu\tgěi(2860) jǐ(80)\n"
        "U+674E\tkHanyuPinlu\tli(36)\n"
        "U+4E2D\tkMandarin\tzhōng\n");
    EXPECT_EQ(frequencies.at(0x7ED9), (std::vector<std::pair<std::string, std::int64_t>>{{"gěi", 2860}, {"jǐ", 80}}));
    const std::pair<std::pair<std::uint32_t, const char*>, bool> rare[] = {
        {{0x7ED9, "jǐ"}, true},  {{0x7ED9, "gěi"}, false}, {{0x7684, "dì"}, true},
        {{0x674E, "lǐ"}, false},  // a count without a tone counts for every tone
        {{0x7684, "di"}, false},  // a neutral tone is no other reading
        {{0x4E2D, "zhòng"}, false}, {{0x4E00, "yí"}, false}, {{0x513F, "r"}, false},
    };
    for (const auto& [character, isRare] : rare)
        EXPECT_EQ(MandarinPinyinConverter::isRareReading(character.first, character.second, frequencies), isRare)
            << character.second;

    const auto words = MandarinPinyinConverter::jiebaWords("目的 9440 n\n供给 1175 vn\n");
    EXPECT_EQ(words, (std::set<std::string>{"目的", "供给"}));
    const MandarinPinyinConverter::Phrases phrases = {
        {"目的", {"mù", "dì"}}, {"中的", {"zhòng", "dì"}}, {"不给", {"bù", "jǐ"}}, {"供给", {"gōng", "jǐ"}},
        {"我的", {"wǒ", "de"}}, {"给我", {"gěi", "wǒ"}},
    };
    const MandarinPinyinConverter::Phrases kept = {
        {"目的", {"mù", "dì"}}, {"供给", {"gōng", "jǐ"}}, {"我的", {"wǒ", "de"}}, {"给我", {"gěi", "wǒ"}},
    };
    EXPECT_EQ(MandarinPinyinConverter::commonPhrases(phrases, frequencies, words), kept);
}

TEST(MandarinPinyinDataTest, GeneratedDictionariesReadCommonWords) {
    const std::filesystem::path assets = test_support::besideProgram(KESTRUNE_DATA_DIR) / "Ambrevo/kokoro-82m-coreml/ANE-zh/assets";
    const auto dict = MandarinPinyinDict::load(assets / "pinyin_single.bin", assets / "pinyin_phrases.bin");
    ASSERT_TRUE(dict.singles().contains(0x4E2D));
    EXPECT_EQ(dict.singles().at(0x4E2D).front(), "zhōng");
    EXPECT_GE(dict.singles().at(0x884C).size(), 2u);
    EXPECT_EQ(dict.phrases().at("银行"), (Readings{"yín", "háng"}));
    EXPECT_GE(dict.maxPhraseCharCount(), 4);
    // Rare readings stay in words, not in phrases that straddle two words of ordinary text.
    EXPECT_EQ(dict.phrases().at("目的"), (Readings{"mù", "dì"}));
    EXPECT_EQ(dict.phrases().at("信息"), (Readings{"xìn", "xī"}));
    EXPECT_EQ(dict.phrases().at("质量"), (Readings{"zhì", "liàng"}));
    for (const char* straddling : {"中的", "不给", "请给", "的信", "都来"})
        EXPECT_FALSE(dict.phrases().contains(straddling)) << straddling;
}

}  // namespace
}  // namespace kestrune::tts
