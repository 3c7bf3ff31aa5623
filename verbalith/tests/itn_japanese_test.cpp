// Spoken-to-written Japanese: the kanji-number reader and the six passes, each alone
// and in their order through the C interface.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/ja/cardinal.hpp"
#include "verbalith/itn/ja/date.hpp"
#include "verbalith/itn/ja/decimal.hpp"
#include "verbalith/itn/ja/fraction.hpp"
#include "verbalith/itn/ja/ordinal.hpp"
#include "verbalith/itn/ja/time.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith::itn::ja {
namespace {

using verbalith::tests::take;

std::optional<std::uint64_t> subMan(std::u32string_view group) {
    return cardinal::parse_sub_man(std::span<const char32_t>(group.data(), group.size()));
}

TEST(JapaneseKanjiReader, ReadsGroupsAndLargeUnitsInFallingOrder) {
    const std::pair<std::u32string_view, std::optional<std::uint64_t>> groups[] = {
        {U"千", 1000}, {U"一千", 1000}, {U"二千五", 2005}, {U"三百五", 305}, {U"十", 10}, {U"十二", 12},
        {U"二十", 20}, {U"〇", 0}, {U"〇千", 0}, {U"九千九百九十九", 9999}, {U"二〇二四", std::nullopt},
        {U"十二三", std::nullopt}, {U"百千", std::nullopt}, {U"千千", std::nullopt}, {U"二三千", std::nullopt},
    };
    for (std::size_t k = 0; k < std::size(groups); ++k) EXPECT_EQ(subMan(groups[k].first), groups[k].second) << "row " << k;
    const std::pair<const char*, std::optional<std::uint64_t>> numbers[] = {
        {"十", 10}, {"百", 100}, {"千", 1000}, {"万", 10'000}, {"億", 100'000'000}, {"兆", 1'000'000'000'000},
        {"〇", 0}, {"零", 0}, {"〇万", 0}, {"三千五百万", 35'000'000}, {"一億二千万", 120'000'000},
        {"九千九百九十九兆九千九百九十九億九千九百九十九万九千九百九十九", 9'999'999'999'999'999},
        {"一兆一", 1'000'000'000'001}, {"二〇二四", std::nullopt}, {"一万二億", std::nullopt},
        {"一万二万", std::nullopt}, {"", std::nullopt}, {"三つ", std::nullopt}, {"1", std::nullopt},
    };
    for (const auto& [text, value] : numbers) EXPECT_EQ(cardinal::kanji_to_number(text), value) << text;
    const std::pair<std::int64_t, const char*> grouped[] = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1005, "1,005"}, {1'234'567, "1,234,567"}, {-1234, "-1,234"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& [n, text] : grouped) EXPECT_EQ(cardinal::format_with_commas(n), text);
}

using Pass = std::string (*)(std::string_view);

void expectPass(Pass pass, std::initializer_list<std::pair<const char*, const char*>> cases) {
    for (const auto& [text, result] : cases) EXPECT_EQ(pass(text), result) << text;
}

TEST(JapaneseKanjiReader, TellsNumeralsFromTheCharactersBesideThem) {
    for (const char32_t c : std::u32string_view(U"〇零一二三四五六七八九十百千万億兆")) {
        EXPECT_TRUE(cardinal::is_kanji_numeral(c)) << static_cast<std::uint32_t>(c);
    }
    // Formal and Chinese forms, counters, kana and ASCII digits are none.
    for (const char32_t c : std::u32string_view(U"壱弐参拾萬亿两点つ円個日0a ")) {
        EXPECT_FALSE(cardinal::is_kanji_numeral(c)) << static_cast<std::uint32_t>(c);
    }
}

TEST(JapaneseItnPasses, EachPassConvertsOnlyItsOwnForms) {
    expectPass(&cardinal::replace_kanji_numbers, {
        {"三千五百円", "3,500円"}, {"一億二千万人", "120,000,000人"}, {"一つ", "1つ"}, {"二〇二四", "二〇二四"},
        {"", ""}, {"abc", "abc"}, {"千五", "1,005"},
        // A numeral that is part of a word keeps it: a kanji other than a counter follows,
        // or a lone numeral stands after a kanji that opens no number.
        {"一休み", "一休み"}, {"八百屋", "八百屋"}, {"世界一の", "世界一の"}, {"数百人", "数百人"},
        {"約三の", "約3の"}, {"五年三組", "5年3組"}, {"二十平方メートル", "20平方メートル"}, {"三点十", "3点10"},
        // Four numerals or more make a number before any kanji; three may still be a word.
        {"九百七十六不明な", "976不明な"}, {"四百四十七与えられた", "447与えられた"}, {"二百八十五外部", "285外部"},
        {"千二百三十四行目", "1,234行目"}, {"三十三間堂", "三十三間堂"}, {"五十音順", "五十音順"},
        // ASCII digits before kanji units are one number with them; a decimal only when the
        // product is whole, and ASCII digits alone stay as written.
        {"3億円", "300,000,000円"}, {"3.2億円", "320,000,000円"}, {"12万5千人", "125,000人"}, {"5千円札", "5,000円札"},
        {"1.23456万", "1.23456万"}, {"3万12345円", "3万12345円"}, {"2024年", "2024年"}, {"3.5キロ", "3.5キロ"},
        {"99999999999999999.9兆", "99999999999999999.9兆"},
    });
    expectPass(&fraction::process, {
        {"三分の二", "2/3"}, {"千分の一", "1/1000"}, {"マイナス三分の一", "-1/3"}, {"二と三分の一", "2 1/3"},
        {"マイナス二と三分の一", "-2 1/3"}, {"五荷四分の三", "5 3/4"}, {"分の一", "分の一"},
        {"三と言った五分の一", "三と言った1/5"}, {"二〇と三分の一", "二〇と1/3"}, {"三分の", "三分の"},
        {"三分の二と四分の一", "2/3と1/4"}, {"これはマイナスだ三分の一", "これはマイナスだ1/3"},
    });
    expectPass(&decimal::process, {
        {"三点一四", "3.14"}, {"〇点五", "0.5"}, {"千二百点五", "1200.5"}, {"マイナス三点五", "-3.5"},
        {"三点〇五〇", "3.050"}, {"三点十", "三点十"}, {"二〇点五", "二0.5"}, {"三点一四五", "3.145"},
        {"三点一五円", "3.15円"}, {"一万点五", "10000.5"}, {"点五", "点五"}, {"マイナス点五", "マイナス点五"},
        {"マイナス", "マイナス"},
    });
    expectPass(&date::process, {
        {"二千二十四年十二月二十五日", "2024年12月25日"}, {"二十一世紀", "21世紀"}, {"九十年代", "90年代"},
        {"三から五日", "3〜5日"}, {"一から三月", "1〜3月"}, {"五月三日月曜日", "5月3日(月)"},
        {"三日から五日", "3日から5日"}, {"二〇二四年", "二〇二四年"}, {"二千二十から二千二十四年", "二千二十から2024年"},
        {"一万年", "10000年"}, {"日曜日", "日曜日"}, {"三日日曜日", "3日(日)"}, {"月曜", "月曜"}, {"八十から九十年代", "80〜90年代"},
    });
    expectPass(&time::process, {
        {"三時十五分", "3時15分"}, {"零時零分", "0時0分"}, {"十二時間", "12時間"}, {"三分の", "三分の"},
        {"二十五時", "25時"}, {"何時", "何時"}, {"二〇時", "二〇時"},
    });
    expectPass(&ordinal::process, {
        {"第三章", "第3章"}, {"第十二回", "第12回"}, {"三番目", "3番目"}, {"第一万", "第10000"},
        {"第何回第二", "第何回第2"}, {"第", "第"},
    });
}

TEST(JapaneseItnPasses, RunInTheirOrderThroughTheCInterface) {
    const std::pair<const char*, const char*> cases[] = {
        {"三千五百円", "3,500円"}, {"一億二千万人", "120,000,000人"}, {"一つ", "1つ"}, {"千五", "1,005"},
        {"九千九百九十九兆九千九百九十九億九千九百九十九万九千九百九十九", "9,999,999,999,999,999"},
        {"二〇二四", "二〇二四"}, {"十二三", "十二三"}, {"一万二億", "一万二億"},
        {"三分の二", "2/3"}, {"千分の一", "1/1000"}, {"マイナス三分の一", "-1/3"}, {"二と三分の一", "2 1/3"},
        {"五荷四分の三", "5 3/4"}, {"三点一四", "3.14"}, {"千二百点五", "1200.5"}, {"マイナス三点五", "-3.5"},
        {"三点〇五〇", "3.050"}, {"一万点五", "10000.5"}, {"三点十", "3点10"}, {"二〇点五", "20.5"},
        {"二千二十四年十二月二十五日", "2024年12月25日"}, {"二十一世紀", "21世紀"}, {"九十年代", "90年代"},
        {"三から五日", "3〜5日"}, {"五月三日月曜日", "5月3日(月)"}, {"三日から五日", "3日から5日"},
        {"二千二十から二千二十四年", "2,020から2024年"}, {"三時十五分", "3時15分"}, {"十二時間", "12時間"},
        {"二十五時", "25時"}, {"第三章", "第3章"}, {"第十二回", "第12回"}, {"三番目", "3番目"},
        {"第一万", "第10000"}, {"何時", "何時"}, {"  三千円  ", "3,000円"}, {"三点二億円", "320,000,000円"},
        // Fixed words keep their numerals, and so does a weekday that stands alone.
        {"一緒に行きます", "一緒に行きます"}, {"一番好きです", "一番好きです"}, {"一番線", "1番線"}, {"一部屋", "1部屋"}, {"一部の人", "一部の人"},
        {"今日は月曜日です", "今日は月曜日です"}, {"唯一の方法", "唯一の方法"}, {"一万一千", "11,000"},
        // Once more and a third party are no numbers; the third chapter is.
        {"もう一度試してください", "もう一度試してください"}, {"第三者の証明書", "第三者の証明書"},
        {"一度に二つ", "一度に2つ"},
        // Integers joined by two points or more: a version, an address.
        {"バージョン一点〇点一の時点で", "バージョン1.0.1の時点で"}, {"百二十七点〇点〇点一", "127.0.0.1"},
        {"Linux二点六点二十五以降", "Linux2.6.25以降"},
        // Digit kanji led by 〇 are a digit string, zeros and all.
        // A bound after a number counts it; a vague count stays words.
        {"三以上", "3以上"}, {"二十五以降", "25以降"}, {"十未満", "10未満"}, {"数百以上", "数百以上"},
        // After a Latin name's dot or a number sign the numeral is the name's number, even
        // before a kanji word.
        {"X.五百九証明書", "X.509証明書"}, {"PKCS#七証明書", "PKCS#7証明書"}, {"#十封筒", "#10封筒"},
        {"POSIX.一準拠", "POSIX.1準拠"}, {"です.一部の人", "です.一部の人"},
        // So does the least or the most before it: at least one, at most one.
        {"最低一つのファイルが必要です", "最低1つのファイルが必要です"}, {"最大一つまで", "最大1つまで"},
        {"最小一つの要素", "最小1つの要素"}, {"最低一度は", "最低一度は"},
        {"〇〇七", "007"}, {"権限を〇六四四に設定", "権限を0644に設定"}, {"〇x〇〇ff", "0x00ff"},
        // Characters are counted; being penniless is no count.
        {"三十文字以内の長さ", "30文字以内の長さ"}, {"一文字毎にアクセス", "1文字毎にアクセス"}, {"最大八十文字まで", "最大80文字まで"},
        {"彼は一文無しになった", "彼は一文無しになった"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "ja");
}

TEST(JapaneseItnPasses, TellNamesInKanjiFromNumbersWrittenInDigits) {
    const std::pair<const char*, const char*> cases[] = {
        // The longest values of notes, the quarter tone, folds and the dihedral angle are
        // named in kanji; the shorter values of notes are read.
        {"二倍全音符を入力", "二倍全音符を入力"}, {"四倍全音符の長さ", "四倍全音符の長さ"},
        {"四分音符", "4分音符"},
        {"二つ折りのカード", "二つ折りのカード"}, {"三つ折りのパンフレット", "三つ折りのパンフレット"},
        {"二面角を計算する", "二面角を計算する"}, {"その一族", "その一族"},
        // Groups of the periodic table, strings and holes are counted in digits.
        {"十四族の元素", "14族の元素"}, {"十二弦ギター", "12弦ギター"}, {"六弦ベース", "6弦ベース"},
        {"十穴ハーモニカ", "10穴ハーモニカ"}, {"十八族は希ガスです", "18族は希ガスです"},
        // Places and units after a number and a space are its unit, as written.
        {"人口はおよそ 1 億 2 千万 人です。", "人口はおよそ 1 億 2 千万 人です。"},
        {"約 4 百万 人", "約 4 百万 人"}, {"予算は 3 千万 円です。", "予算は 3 千万 円です。"},
        {"予算は千万円です。", "予算は10,000,000円です。"}, {"その 千万 円", "その 10,000,000 円"}, {"X百 百dpi", "X100 100dpi"},
        // A lone 二 to 九 that ends a word numbers what the word names; 一 ends words of its own.
        {"変数二", "変数2"}, {"人物二", "人物2"}, {"変数二に対する", "変数2に対する"}, {"角三(C)", "角3(C)"},
        {"例三> 水", "例3> 水"}, {"引数二が無効です", "引数2が無効です"},
        {"唯一無二の存在", "唯一無二の存在"}, {"瓜二つです", "瓜二つです"}, {"再三の警告", "再三の警告"}, {"世界一の山", "世界一の山"},
        {"数百人", "数百人"},
        // Lines of a staff in digits, the staff itself in kanji.
        {"パーカッション三線譜", "パーカッション3線譜"}, {"タブ譜四線", "タブ譜4線"}, {"一線譜", "1線譜"},
        {"五線譜の上", "五線譜の上"}, {"一線を画す", "一線を画す"},
        // The base of a number and the points and lines of geometry are counted; straight
        // on and at a standstill are no counts.
        {"十六進数で入力", "16進数で入力"}, {"八進数の値", "8進数の値"}, {"二進法で表す", "2進法で表す"},
        {"十進数表記に切り替える", "10進数表記に切り替える"}, {"三十六進数", "36進数"},
        {"三頂点を選ぶ", "3頂点を選ぶ"}, {"五頂点からなる図形", "5頂点からなる図形"},
        {"二直線の交点", "2直線の交点"}, {"三直線が交わる", "3直線が交わる"}, {"二直線の一番目を選択", "2直線の1番目を選択"},
        {"一直線に進む", "一直線に進む"}, {"二進も三進も行かない", "二進も三進も行かない"}, {"一進一退", "一進一退"},
        {"三角形の頂点", "三角形の頂点"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "ja");
}

TEST(JapaneseItnPasses, WriteBackWhatIsSaidInRomaji) {
    const std::pair<const char*, const char*> cases[] = {
        // "vs." between the two things set against each other, but not "tai" among romaji.
        {"ミュート: %1 tai %2", "ミュート: %1 vs. %2"}, {"Python tai Ruby", "Python vs. Ruby"},
        {"比較: '%1' tai '%2'", "比較: '%1' vs. '%2'"}, {"東京 tai 大阪", "東京 vs. 大阪"},
        {"watashi wa tai ga suki", "watashi wa tai ga suki"}, {"tai %2", "tai %2"},
        // A title before a name, but not among romaji or before no name.
        {"dokutaa Geo のファイル", "Dr. Geo のファイル"}, {"この dokutaa Smith の論文", "この Dr. Smith の論文"},
        {"misutaa Bean を見た", "Mr. Bean を見た"}, {"kyouju Tanaka の講義", "Prof. Tanaka の講義"},
        {"misizu Robinson という曲", "Mrs. Robinson という曲"}, {"mizu Kato に連絡", "Ms. Kato に連絡"},
        {"dokutaa Jekyll と misutaa Hyde", "Dr. Jekyll と Mr. Hyde"}, {"「dokutaa Strangelove」を観る", "「Dr. Strangelove」を観る"},
        {"mizu wo nomu", "mizu wo nomu"}, {"kore wa dokutaa Geo", "kore wa dokutaa Geo"}, {"その dokutaa です", "その dokutaa です"},
        {"xdokutaa Geo", "xdokutaa Geo"},
        // An hour alone after the day of a date; after another Latin word it may be a word.
        {"ni sen nana nen ichi gatsu tsuitachi zero ji", "2007年1月1日 0:00"},
        {"juu ni gatsu san juu ichi nichi ni juu san ji", "12月31日 23:00"},
        {"kanji ni ji", "kanji ni ji"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "ja");
}

// Every unit the sentence route says in romaji after a number comes back as its sign, a
// speed's three words as one; a clock's minutes stay a clock time.
TEST(JapaneseRomajiUnits, AfterANumberAreWrittenAsTheirSigns) {
    const std::pair<const char*, const char*> cases[] = {
        {"待機 go byou 後", "待機 5s 後"},
        {"間隔 juu fun です", "間隔 10min です"},
        {"持続 ni jikan です", "持続 2h です"},
        {"画面 juu ni inchi です", "画面 12in です"},
        {"高さ roku fiito です", "高さ 6ft です"},
        {"距離 san mairu です", "距離 3mi です"},
        {"重さ yon onsu です", "重さ 4oz です"},
        {"重さ ni ton です", "重さ 2t です"},
        {"容量 ni rittoru です", "容量 2L です"},
        {"速度 go meetoru mai byou です", "速度 5m/s です"},
        {"速度 hyaku kiromeetoru mai ji です", "速度 100km/h です"},
        {"時速 roku juu mairu mai ji です", "時速 60mph です"},
        {"午後 san ji juu go fun に", "午後 3:15 に"},
        // Symbols of electronics stay as written after the number, one that is English too.
        {"抵抗 ichi kΩ です", "抵抗 1 kΩ です"},
        {"電圧 go V です", "電圧 5 V です"},
        {"出力 go W です", "出力 5 W です"},
        {"幅 juu mil です", "幅 10 mil です"},
        {"幅 hachi mils の配線", "幅 8 mils の配線"},
        {"Let go の意味", "Let go の意味"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "ja");
}

}  // namespace
}  // namespace verbalith::itn::ja
