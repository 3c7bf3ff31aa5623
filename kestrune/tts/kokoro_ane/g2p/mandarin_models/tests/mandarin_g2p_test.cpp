#include <gtest/gtest.h>

#include "kestrune/shared/domain_error.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_g2p.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/tests/mandarin_g2pw_test_model.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "platform/base/temporary_folder.hpp"
#include "platform/unicode/graphemes.hpp"
#include "test_support/paths/beside_program.hpp"

namespace kestrune::tts {
namespace {

using Segments = std::vector<MandarinG2P::Segment>;
using Targets = std::vector<MandarinG2P::PolyphoneTarget>;

const std::filesystem::path assets = test_support::besideProgram(JIEBA_HMM_ASSETS);

MandarinPinyinDict generatedDict() {
    return MandarinPinyinDict::load(assets / "pinyin_single.bin", assets / "pinyin_phrases.bin");
}

MandarinG2P frontEnd(std::shared_ptr<const MandarinG2pwModel> g2pw = nullptr) {
    return MandarinG2P(generatedDict(), MandarinJiebaHmm(MandarinJiebaHmmTables::load(assets)), std::move(g2pw));
}

std::string failure(const MandarinG2P& g2p, std::string_view text) {
    try {
        return "(phonemized) " + g2p.phonemize(text);
    } catch (const KokoroAneError& error) {
        return error.what();
    }
}

std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> chars;
    for (auto character : platform::unicode::graphemes(text)) chars.emplace_back(character);
    return chars;
}

TEST(MandarinG2P, PhonemizesWithTheGeneratedTables) {
    const auto g2p = frontEnd();
    EXPECT_EQ(g2p.phonemize("你好"), "ㄋㄧ2ㄏㄠ3");  // third tone before third tone
    EXPECT_EQ(g2p.phonemize("你好，世界"), "ㄋㄧ2ㄏㄠ3,ㄕ十4ㄐㄝ4");
    // Breaks end the stretch: no sandhi across a comma or a space; white-space runs become one space.
    EXPECT_EQ(g2p.phonemize("你，好"), "ㄋㄧ3,ㄏㄠ3");
    EXPECT_EQ(g2p.phonemize("你 \n\t 好"), "ㄋㄧ3 ㄏㄠ3");
    EXPECT_EQ(g2p.phonemize("iPhone很好"), "ㄞ4ㄆㄧ4ㄞ4ㄑㄧ1ㄡ1ㄣ1ㄧ4ㄏㄣ2ㄏㄠ3");  // Latin letters by their names
    EXPECT_EQ(g2p.phonemize("😀👍"), "😀👍");
    EXPECT_EQ(failure(g2p, "   "), "KokoroAne input processing failed: (empty input)");
    EXPECT_EQ(failure(g2p, ""), "KokoroAne input processing failed: (empty input)");
}

TEST(MandarinG2P, StopsWhenAsked) {
    const auto g2p = frontEnd();
    std::string text;
    for (int k = 0; k < 2000; ++k) text += "我们下午两点见。";
    std::stop_source stop;
    EXPECT_EQ(g2p.phonemize(text, stop.get_token()).size(), 2000 * g2p.phonemize("我们下午两点见。").size());
    stop.request_stop();
    EXPECT_THROW(g2p.phonemize(text, stop.get_token()), CancellationError);
}

TEST(MandarinG2P, NormalizesPunctuationAndSpace) {
    EXPECT_EQ(MandarinG2P::normalizeText("  「你」、（好）！\r\n\u3000 ？ "), "\u201C你\u201D,(好)! ?");
    EXPECT_EQ(MandarinG2P::normalizeText(" \n "), "");
    EXPECT_TRUE(MandarinG2P::looksLikeHanzi("abc中"));
    EXPECT_TRUE(MandarinG2P::looksLikeHanzi("〇"));
    EXPECT_TRUE(MandarinG2P::looksLikeHanzi("\U00020000"));
    EXPECT_FALSE(MandarinG2P::looksLikeHanzi("かな abc"));
    EXPECT_FALSE(MandarinG2P::looksLikeHanzi(""));
}

TEST(MandarinG2P, SegmentsLexiconWordsPhrasesAndSingleCharacters) {
    // A dictionary of our own: 长 and 行 have two readings, 好 one; 银行 is a phrase.
    const MandarinPinyinDict dict({{"银行", {"yín", "háng"}}},
                                  {{0x957F, {"cháng", "zhǎng"}}, {0x884C, {"xíng", "háng"}}, {0x597D, {"hǎo"}},
                                   {0x94F6, {"yín"}}});
    const MandarinCustomLexicon lexicon(std::map<std::string, std::vector<std::string>>{{"长行", {"zhang3", "@ㄏㄤ2"}}});
    const MandarinG2P g2p(dict, lexicon);
    const auto result = g2p.segment(characters("长行a好银行长😀,行"));
    using P = MandarinG2P::Pinyin;
    const Segments expected{
        MandarinG2P::Syllables{{{"zhang", 3, false}}},
        MandarinG2P::Literal{"ㄏㄤ2"},
        MandarinG2P::Literal{"ㄟ1"},  // a Latin letter by its name
        P{{"hǎo"}, 1},
        P{{"yín", "háng"}, 2},
        P{{"cháng"}, 1},
        MandarinG2P::Literal{"😀"},
        MandarinG2P::Punctuation{","},
        P{{"xíng"}, 1},
    };
    EXPECT_EQ(result.segments, expected);
    EXPECT_EQ(result.targets, (Targets{{5, 6}, {8, 9}}));
}

TEST(MandarinG2P, MergesOnlyTheSuffix) {
    // 儿 has two readings; 二 and 十 one each. Phrases spell the suffix "r" or "er" without tone,
    // and read 儿 in full at the start of 儿子 and at the end of 混血儿.
    const MandarinPinyinDict dict(
        {{"玩儿", {"wán", "r"}}, {"套儿", {"tào", "er"}}, {"儿子", {"ér", "zi"}}, {"混血儿", {"hùn", "xuè", "ér"}}},
        {{0x513F, {"ér", "rén"}}, {0x82B1, {"huā"}}, {0x4E8C, {"èr"}}, {0x5341, {"shí"}}, {0x548C, {"hé"}}});
    const MandarinG2P g2p(dict, MandarinCustomLexicon::empty());
    using P = MandarinG2P::Pinyin;
    const auto result = g2p.segment(characters("玩儿套儿花儿和儿子混血儿,儿"));
    const Segments expected{
        P{{"wán", "r"}, 2}, P{{"tào", "r"}, 2}, P{{"huā"}, 1}, P{{"r"}, 1}, P{{"hé"}, 1}, P{{"ér", "zi"}, 2},
        P{{"hùn", "xuè", "ér"}, 3}, MandarinG2P::Punctuation{","}, P{{"ér"}, 1},
    };
    EXPECT_EQ(result.segments, expected);
    EXPECT_EQ(result.targets, (Targets{{8, 13}}));  // only the 儿 after the comma is left to the classifier

    const std::pair<const char*, const char*> cases[] = {
        {"玩儿", "万ㄦ2"},
        {"花儿", "ㄏ穵ㄦ1"},
        {"十二", "ㄕ十2ㄦ4"},        // the numeral keeps its syllable
        {"二十二", "ㄦ4ㄕ十2ㄦ4"},
        {"和儿子", "ㄏㄜ2ㄦ2ㄗㄭ5"},  // 儿 begins the next word
        {"儿", "ㄦ2"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

TEST(MandarinG2P, ReadsAChildOrAPersonErInFull) {
    // Without the phrase dictionary's say, 儿 is a syllable of its own inside a word and after a
    // word for a child or a person; elsewhere at a word's end it is the suffix.
    const auto g2p = frontEnd();
    const std::pair<const char*, const char*> cases[] = {
        {"女儿", "ㄋㄩ3ㄦ2"},       {"婴儿", "应1ㄦ2"},           {"孤儿", "ㄍㄨ1ㄦ2"},
        {"新生儿", "ㄒ阴1ㄕㄥ1ㄦ2"}, {"幼儿园", "又4ㄦ2元2"},       {"孤儿院", "ㄍㄨ1ㄦ2元4"},
        {"花儿", "ㄏ穵ㄦ1"},         {"鸟儿", "ㄋ要ㄦ3"},           {"一会儿", "ㄧ2ㄏ为ㄦ4"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

TEST(MandarinG2P, ReadsDigitStringsDigitByDigit) {
    const auto g2p = frontEnd();
    const std::pair<const char*, const char*> cases[] = {
        // A telephone number: 一 is yāo, and no digit's tone changes.
        {"一三八一二三四", "要1ㄙㄢ1ㄅㄚ1要1ㄦ4ㄙㄢ1ㄙㄭ4"},
        {"零一零,一二三", "ㄌ应2要1ㄌ应2,要1ㄦ4ㄙㄢ1"},
        // A year and the digits after a point: yī, no tone change.
        {"一九九八年", "ㄧ1ㄐ又3ㄐ又3ㄅㄚ1ㄋ言2"},
        {"三点一四一六", "ㄙㄢ1ㄉ言3ㄧ1ㄙㄭ4ㄧ1ㄌ又4"},
        // A number with units, two digits, and one after a time are read as before.
        {"一千一百零一", "ㄧ4ㄑ言1ㄧ4ㄅㄞ3ㄌ应2ㄧ1"},
        {"一五一十", "ㄧ4ㄨ3ㄧ4ㄕ十2"},
        {"三点一刻", "ㄙㄢ1ㄉ言3ㄧ2ㄎㄜ4"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

// Full-width digits, letters and the signs said with a number become ASCII, so that the number
// readers say them; full-width punctuation and a full stop outside a number stay.
TEST(MandarinG2P, FoldsFullWidthDigitsLettersAndSigns) {
    const std::pair<const char*, const char*> folds[] = {
        {"贴现率：５．７５％", "贴现率：5.75%"}, {"等级０类似", "等级0类似"}, {"请输入ＡＰＩ密钥", "请输入API密钥"},
        {"电话＃３，ｘ＋１＝２", "电话#3，x+1=2"}, {"结束．", "结束．"}, {"六月～十二月", "六月～十二月"},
        {"（约１５％）", "（约15%）"}, {"", ""},
    };
    for (const auto& [text, folded] : folds) EXPECT_EQ(MandarinG2P::foldingFullWidthForms(text), folded) << text;
    const auto g2p = frontEnd();
    const std::pair<const char*, const char*> cases[] = {
        {"占５％的值", "ㄓㄢ4ㄅㄞ3ㄈㄣ1ㄓ十1ㄨ3ㄉㄜ5ㄓ十2"},
        {"第２章", "ㄉㄧ4ㄦ4ㄓㄤ1"},
    };
    for (const auto& [text, phonemes] : cases)
        EXPECT_EQ(g2p.phonemize(MandarinG2P::foldingFullWidthForms(text)), phonemes) << text;
}

// A sharp or flat after a note's letter is said before it, alone by its name; # before a number
// is the number's 号. C# the language and a colour keep the sign's own name.
TEST(MandarinG2P, SaysMusicalSignsAndNumberSigns) {
    const auto g2p = frontEnd();
    const std::pair<const char*, const char*> cases[] = {
        {"B♭ 单簧管", "降B 单簧管"}, {"F♯ 小调和弦", "升F 小调和弦"}, {"调号里有三个 ♯", "调号里有三个 升号"},
        {"删除 ♭ 记号", "删除 降号 记号"}, {"用 ♮ 还原", "用 还原号 还原"}, {"d# 小调音阶", "升d 小调音阶"},
        {"A#大调", "升A大调"}, {"轨道 #4 已静音", "轨道 4号 已静音"}, {"滤镜#12", "滤镜12号"},
        {"声部 #十二", "声部 十二号"}, {"第 #2 号滤镜", "第 2 号滤镜"},
    };
    for (const auto& [text, said] : cases) EXPECT_EQ(g2p.phonemize(text), g2p.phonemize(said)) << text;
    const std::string hash = "ㄐ应3ㄏㄠ4";
    for (const char* text : {"学习C#语言", "颜色 #000000", "颜色 #零零零零零零", "编号 #12345"})
        EXPECT_NE(g2p.phonemize(text).find(hash), std::string::npos) << text;
}

// A percent sign a blank sets apart from its number is the number's percentage; a format's sign
// and a sign with no number before it stay as they are.
TEST(MandarinG2P, JoinsAPercentSignToItsNumberAcrossABlank) {
    const std::pair<const char*, const char*> joins[] = {
        {"使用率为 50 %。", "使用率为 50%。"}, {"下降 3.5 % 左右", "下降 3.5% 左右"}, {"占比 100 %", "占比 100%"},
        {"完成 50\u00a0%", "完成 50%"}, {"完成 50\u202f%，", "完成 50%，"}, {"超过 1000 %.", "超过 1000%."},
        {"增加 20  % 的速度", "增加 20% 的速度"}, {"完成 %d %", "完成 %d %"}, {"共 5 %d 个", "共 5 %d 个"},
        {"精度 2 %.2f", "精度 2 %.2f"}, {"两个 % 号", "两个 % 号"}, {"50%", "50%"}, {"", ""},
    };
    for (const auto& [text, joined] : joins) EXPECT_EQ(MandarinG2P::joiningPercentToNumber(text), joined) << text;
    EXPECT_EQ(MandarinG2P::beforeNormalizing("占 ５ ％"), "占 5%");
}

// 一 that counts nothing is yī before any tone; a count (一个, 一次, 每一页) still changes.
TEST(MandarinG2P, SaysOneInFullWhereItCountsNothing) {
    const auto g2p = frontEnd();
    const std::pair<const char*, const char*> cases[] = {
        // An ordinal, whatever the measure after it.
        {"第一次", "ㄉㄧ4ㄧ1ㄘㄭ4"}, {"第一栏", "ㄉㄧ4ㄧ1ㄌㄢ2"}, {"第一步", "ㄉㄧ4ㄧ1ㄅㄨ4"},
        {"第三十一行", "ㄉㄧ4ㄙㄢ1ㄕ十2ㄧ1ㄏㄤ2"},
        // The last digit of a number, and a weekday.
        {"十一章", "ㄕ十2ㄧ1ㄓㄤ1"}, {"二十一世纪", "ㄦ4ㄕ十2ㄧ1ㄕ十4ㄐㄧ4"}, {"一百零一个", "ㄧ4ㄅㄞ3ㄌ应2ㄧ1ㄍㄜ4"},
        {"星期一下午", "ㄒ应1ㄑㄧ1ㄧ1ㄒ压4ㄨ3"}, {"礼拜一上班", "ㄌㄧ3ㄅㄞ4ㄧ1ㄕㄤ4ㄅㄢ1"},
        // A digit of a decimal, before its point or after it, and one o'clock.
        {"一点五", "ㄧ1ㄉ言2ㄨ3"}, {"一点一版本", "ㄧ1ㄉ言3ㄧ1ㄅㄢ2ㄅㄣ3"}, {"下午一点", "ㄒ压4ㄨ3ㄧ1ㄉ言3"},
        // The end of a word.
        {"统一标准", "ㄊ中3ㄧ1ㄅ要1ㄓ文3"}, {"唯一的", "为2ㄧ1ㄉㄜ5"}, {"四分之一全角", "ㄙㄭ4ㄈㄣ1ㄓ十1ㄧ1ㄑ元2ㄐ要3"},
        // The same words inside a longer one the segmenter keeps whole.
        {"统一格式", "ㄊ中3ㄧ1ㄍㄜ2ㄕ十4"}, {"万一出错", "万4ㄧ1ㄔㄨ1ㄘ我4"}, {"唯一选择", "为2ㄧ1ㄒ元3ㄗㄜ2"},
        {"独一无二", "ㄉㄨ2ㄧ1ㄨ2ㄦ4"}, {"归一化处理", "ㄍ为1ㄧ1ㄏ穵4ㄔㄨ2ㄌㄧ3"}, {"之一是", "ㄓ十1ㄧ1ㄕ十4"},
        // The same words before a phrase of the table that starts at their 一 and takes the next
        // word's first character (一行, 一发, 一时间).
        {"统一行政管理", "ㄊ中3ㄧ1ㄒ应2ㄓㄥ4ㄍ万2ㄌㄧ3"}, {"万一发现问题", "万4ㄧ1ㄈㄚ1ㄒ言4文4ㄊㄧ2"},
        {"同一行业", "ㄊ中2ㄧ1ㄏㄤ2ㄝ4"}, {"逐一发送", "ㄓㄨ2ㄧ1ㄈㄚ1ㄙ中4"}, {"唯一时间戳", "为2ㄧ1ㄕ十2ㄐ言1ㄔ我1"},
        {"万一时间不够", "万4ㄧ1ㄕ十2ㄐ言1ㄅㄨ2ㄍㄡ4"},
        // 同一 where the segmenter parts 同 from its 一 (在同 一时刻).
        {"在同一时刻", "ㄗㄞ4ㄊ中2ㄧ1ㄕ十2ㄎㄜ4"}, {"在同一地点", "ㄗㄞ4ㄊ中2ㄧ1ㄉㄧ4ㄉ言3"},
        {"属于同一时代", "ㄕㄨ3ㄩ2ㄊ中2ㄧ1ㄕ十2ㄉㄞ4"}, {"在同一行业", "ㄗㄞ4ㄊ中2ㄧ1ㄏㄤ2ㄝ4"},
        // 万一 inside a number, 同一 before a measure, and a 一 after a word that only ends in 统
        // or 单, count.
        {"三万一千", "ㄙㄢ1万4ㄧ4ㄑ言1"}, {"一万一千", "ㄧ2万4ㄧ4ㄑ言1"}, {"同一个", "ㄊ中2ㄧ2ㄍㄜ4"},
        {"系统一般", "ㄒㄧ4ㄊ中3ㄧ4ㄅㄢ1"}, {"简单一些", "ㄐ言3ㄉㄢ1ㄧ4ㄒㄝ1"}, {"同一天", "ㄊ中2ㄧ4ㄊ言1"},
        {"三万一千元", "ㄙㄢ1万4ㄧ4ㄑ言1元2"}, {"如同一个梦", "ㄖㄨ2ㄊ中2ㄧ2ㄍㄜ4ㄇㄥ4"},
        // 同 ending a word of its own before 一, and 划 and 合 apart from theirs.
        {"不同一般", "ㄅㄨ4ㄊ中2ㄧ4ㄅㄢ1"}, {"共同一致", "ㄍ中4ㄊ中2ㄧ2ㄓ十4"}, {"计划一下", "ㄐㄧ4ㄏ穵4ㄧ2ㄒ压4"},
        {"结合一下", "ㄐㄝ2ㄏㄜ2ㄧ2ㄒ压4"},
        // Counts keep the change.
        {"一次只能选一个", "ㄧ2ㄘㄭ4ㄓ十3ㄋㄥ2ㄒ元3ㄧ2ㄍㄜ4"}, {"每一页", "ㄇㄟ3ㄧ2ㄝ4"}, {"他一个人", "ㄊㄚ1ㄧ2ㄍㄜ4ㄖㄣ2"},
        {"一起", "ㄧ4ㄑㄧ3"}, {"每一对数值", "ㄇㄟ3ㄧ2ㄉ为4ㄕㄨ4ㄓ十2"}, {"以一周", "ㄧ3ㄧ4ㄓㄡ1"},
        {"弧和一条直径", "ㄏㄨ2ㄏㄜ2ㄧ4ㄊ要2ㄓ十2ㄐ应4"}, {"零一百", "ㄌ应2ㄧ4ㄅㄞ3"},
        // A little, bit by bit and a quarter past the hour are no decimals.
        {"有一点慢", "又3ㄧ4ㄉ言3ㄇㄢ4"}, {"一点一滴", "ㄧ4ㄉ言3ㄧ4ㄉㄧ1"}, {"三点一刻", "ㄙㄢ1ㄉ言3ㄧ2ㄎㄜ4"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

// Only 不 and 一 change their tones: other characters read bu4 or yi1 keep theirs, and still
// change a 一 or 不 before them.
TEST(MandarinG2P, ChangesTheTonesOfBuAndYiOnly) {
    const auto g2p = frontEnd();
    const std::pair<const char*, const char*> cases[] = {
        {"以下步骤", "ㄧ3ㄒ压4ㄅㄨ4ㄓㄡ4"}, {"内部数据", "ㄋㄟ4ㄅㄨ4ㄕㄨ4ㄐㄩ4"}, {"布置页面", "ㄅㄨ4ㄓ十4ㄝ4ㄇ言4"},
        {"全部是", "ㄑ元2ㄅㄨ4ㄕ十4"},       {"依次排列", "ㄧ1ㄘㄭ4ㄆㄞ2ㄌㄝ4"}, {"依赖关系", "ㄧ1ㄌㄞ4ㄍ万1ㄒㄧ4"},
        {"医院", "ㄧ1元4"},
        {"不是", "ㄅㄨ2ㄕ十4"},             {"不一定", "ㄅㄨ4ㄧ2ㄉ应4"},        {"一步", "ㄧ2ㄅㄨ4"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

// A unit in Latin letters after a number is said as the Chinese unit, not by its letters' names;
// data sizes, letters after no number and longer words keep the letters.
TEST(MandarinG2P, SaysUnitsAfterNumbers) {
    const auto g2p = frontEnd();
    const std::pair<const char*, const char*> cases[] = {
        {"五kg的米", "五公斤的米"},
        {"速度一百km/h", "速度一百公里每小时"},
        {"重 三 kg", "重 三公斤"},
        {"等待三十s后", "等待三十秒后"},
        {"频率二点四GHz", "频率二点四吉赫"},
        {"二十mA的电流", "二十毫安的电流"},
        {"三m长", "三米长"},
        {"五mg", "五毫克"},
        {"八W", "八瓦"},
    };
    for (const auto& [text, said] : cases) EXPECT_EQ(g2p.phonemize(text), g2p.phonemize(said)) << text;
    EXPECT_EQ(g2p.phonemize("四GB"), "ㄙㄭ4ㄐㄧ4ㄅㄧ4");
    EXPECT_EQ(g2p.phonemize("五kgs"), "ㄨ3ㄎㄞ4ㄐㄧ4ㄞ4ㄙㄭ1");
    EXPECT_EQ(g2p.phonemize("用m"), "用4ㄞ4ㄇㄨ4");
    // A number inside a name, a letter apart from its number or one before a digit is no unit.
    EXPECT_EQ(g2p.phonemize("网卡enp三s零"), g2p.phonemize("网卡enp") + g2p.phonemize("三") + "ㄞ4ㄙㄭ1" + g2p.phonemize("零"));
    EXPECT_EQ(g2p.phonemize("按七 h"), g2p.phonemize("按七") + " ㄞ4ㄑㄧ1");
    EXPECT_EQ(g2p.phonemize("见zip(一L)"), g2p.phonemize("见zip(一") + "ㄞ4ㄌㄨ4)");
}

TEST(MandarinG2P, ClassifierReadingsReplaceDictionaryReadings) {
    platform::TemporaryFolder folder;
    const auto classifier = [&](const g2pw_test::ClassifierOptions& options) {
        return std::make_shared<const MandarinG2pwModel>(
            platform::ml::Model::load(g2pw_test::tinyClassifier(folder.path(), options)),
            MandarinBertTokenizer(MandarinBertTokenizer::parseVocabulary(g2pw_test::vocabText)),
            MandarinPolyphoneCatalog(g2pw_test::catalogText), g2pw_test::length);
    };
    // 好 before x scores ㄏㄠˋ: written in digit form, and the stretch (x said by its letter name)
    // is flushed around it.
    EXPECT_EQ(frontEnd(classifier({})).phonemize("好x"), "ㄏㄠ4ㄞ4ㄎㄜ4ㄙㄭ1");
    EXPECT_EQ(frontEnd().phonemize("好x"), "ㄏㄠ3ㄞ4ㄎㄜ4ㄙㄭ1");
    // A reading the neighbours decide stands over the classifier's (行 before the end scores xíng):
    // a line after a number or a word that counts lines.
    for (const char* text : {"逐行", "第五行", "两行"})
        EXPECT_EQ(frontEnd(classifier({})).phonemize(text), frontEnd().phonemize(text)) << text;
    // A classifier that fails keeps the dictionary readings.
    EXPECT_EQ(frontEnd(classifier({.output = "scores"})).phonemize("好x"), "ㄏㄠ3ㄞ4ㄎㄜ4ㄙㄭ1");
}

}  // namespace
}  // namespace kestrune::tts
