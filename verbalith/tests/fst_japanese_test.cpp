// The Japanese grammar route: written forms spoken in kanji, and read back by the
// Japanese spoken-to-written passes to the same written form.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/ja/cardinal.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith {
namespace {

using verbalith::tests::hasAsciiDigit;
using verbalith::tests::take;

using SaidAndBack = std::vector<std::tuple<std::string, std::string, std::string>>;

// Each row: written, as the grammar route says it, and as the way back writes that.
void expectSaidAndWrittenBack(const SaidAndBack& cases) {
    for (const auto& [written, spoken, back] : cases) {
        const std::string said = take(roro_tn_fst(written.c_str(), "ja"));
        EXPECT_EQ(said, spoken) << written;
        EXPECT_EQ(take(roro_normalize_sentence_lang(said.c_str(), "ja")), back) << written;
    }
}

TEST(JapaneseGrammarRoute, SpeaksNumbersDatesTimesAndAmountsInKanji) {
    const std::pair<const char*, const char*> cases[] = {
        {"2024年12月25日", "二千二十四年十二月二十五日"},
        {"3時15分", "三時十五分"},
        {"3,500円", "三千五百円"},
        {"3.14", "三点一四"},
        {"2/3", "三分の二"},
        {"-1/3", "マイナス三分の一"},
        {"2 1/3", "二と三分の一"},
        {"第3章", "第三章"},
        {"21世紀", "二十一世紀"},
        {"0", "〇"},
        {"10", "十"},
        {"1005", "千五"},
        {"10000", "一万"},
        {"10000000", "千万"},
        {"100010000", "一億一万"},
        {"1000000000000", "一兆"},
        {"9999999999999999", "九千九百九十九兆九千九百九十九億九千九百九十九万九千九百九十九"},
        {"12345678901234567", "一二三四五六七八九〇一二三四五六七"},
        // A telephone number is read digit by digit, group by group.
        {"090-1234-5678", "〇九〇、一二三四、五六七八"},
        {"電話は03-1234-5678です", "電話は〇三、一二三四、五六七八です"},
        // Two numbers joined by "-" are a range, said with から; two years too: no number is
        // cut before a zero and read as a telephone number ("二〇〇四、二〇〇五").
        {"3-5", "三から五"},
        {"© 2004-2005 の作者", "©二千四から二千五の作者"},
        {"2010-2011", "二千十から二千十一"},
        {"期間は 2003-2008 です", "期間は二千三から二千八です"},
        {"-5度", "マイナス五度"},
        {"-3.5", "マイナス三点五"},
        {"0.05", "〇点〇五"},
        {"10:30", "十時三十分"},
        {"9:05", "九時五分"},
        {"10:00", "十時"},
        // A time stamp with seconds and an address keep their colons and digits: no clock,
        // no numbers of their own.
        {"10:00:30", "10:00:30"},
        {"00:30:36", "00:30:36"},
        {"経過 01:02:03 です", "経過01:02:03です"},
        {"2001:DB8::19", "2001:DB8::19"},
        {"fe80::1 のアドレス", "fe80::1のアドレス"},
        {"MAC は a1:b2:c3:d4:e5:f6", "MACはa1:b2:c3:d4:e5:f6"},
        {"$5", "五ドル"},
        {"¥1,000", "千円"},
        {"€2.5", "二点五ユーロ"},
        {"1990s", "千九百九十年代"},
        {"21st", "第二十一"},
        {"3〜5日", "三から五日"},
        {"5月3日(月)", "五月三日月曜日"},
        {"2024/03/15", "二千二十四年三月十五日"},
        // Numbers joined by slashes that no date reads stay as written, never fractions
        // split across a number's digits.
        {"米国 (12/31/2001)", "米国 (12/31/2001)"},
        {"英国 (31/12/2001)", "英国 (31/12/2001)"},
        {"比率 3/4/5 です", "比率3/4/5です"},
        {"比率 3/4 です", "比率四分の三です"},
        {"今日は 3 人", "今日は三人"},
        // Numbers set apart by blanks stay apart, and so do zeros in front.
        {"315 205 CD", "三百十五 二百五 CD"},
        {"座標 12 34 に移動", "座標十二 三十四に移動"},
        {"001 1 01 SOH", "〇〇一 一 〇一 SOH"},
        // After a name or a number a dot joins what follows; only a word begins with ".5".
        {"POSIX.1-2008", "POSIX.一-二千八"},
        {"libdemo.so.1", "libdemo.so.一"},
        {"Linux 2.6.25 以降", "Linux 二点六点二十五以降"},
        // A "-" after a Latin letter makes a name with its number, kept as written as the
        // sentence route keeps it; after kana, kanji or a mark it is a minus.
        {"規格はIEEE-1394です", "規格はIEEE-1394です"},
        {"接続はCAT-6ケーブル", "接続はCAT-6ケーブル"},
        {"ver-2 の設定", "ver-2の設定"},
        {"COVID-19 の検査", "COVID-19の検査"},
        {"値は-5です", "値はマイナス五です"},
        {"範囲は(-1)まで", "範囲は(マイナス一)まで"},
        {"残高は-2.5です", "残高はマイナス二点五です"},
        // A percent sign after a number is said; a printf conversion keeps its own.
        {"税率は8%です", "税率は八パーセントです"},
        {"成功率は99.5%", "成功率は九十九点五パーセント"},
        {"湿度 60% の部屋", "湿度六十パーセントの部屋"},
        {"割合は-2%", "割合はマイナス二パーセント"},
        {"進捗 %d%% 完了", "進捗 %d%% 完了"},
        // The option flags of a command line stay as written.
        {"%s -3 ファイル", "%s -3 ファイル"},
        {"ls -1 で一覧", "ls -1 で一覧"},
        {"値は -5 です", "値はマイナス五です"},
        // Degree and full-width yen signs beside digits are said.
        {"気温25°C", "気温二十五度"},
        {"水温は18℃です", "水温は十八度です"},
        {"送料￥500", "送料五百円"},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(take(roro_tn_fst(written, "ja")), spoken) << written;
}

// Ratios, ranges, block addresses and Latin unit symbols are said, where the grammars kept
// the colon, the hyphen or the letters; clocks, telephone numbers, postal codes, dates and
// conversions keep their readings.
TEST(JapaneseGrammarRoute, SaysTheMarksAndUnitsBesideNumbers) {
    const std::pair<const char*, const char*> cases[] = {
        {"画面の比率は16:9です。", "画面の比率は十六対九です。"},
        {"試合は2:0で勝った。", "試合は二対〇で勝った。"},
        {"縮尺1:25000の地図", "縮尺一対二万五千の地図"},
        {"開始は10:30です", "開始は十時三十分です"},
        {"スコアは52:48でした", "スコアは五十二対四十八でした"},
        {"第3-5章を読む", "第三から五章を読む"},
        {"対象は5-8歳", "対象は五から八歳"},
        {"千代田区1-2-3", "千代田区一の二の三"},
        {"銀座4-6-16にあります", "銀座四の六の十六にあります"},
        {"電話は03-1234-5678です", "電話は〇三、一二三四、五六七八です"},
        {"〒100-0001 東京都", "〒百-〇〇〇一東京都"},
        {"日付は2024-01-15です", "日付は二千二十四年一月十五日です"},
        {"高さは6.5mです。", "高さは六点五メートルです。"},
        {"重さは3.2kg", "重さは三点二キログラム"},
        {"ファイルは250MBです", "ファイルは二百五十メガバイトです"},
        {"時速60km/hで走る", "時速六十キロメートル毎時で走る"},
        {"5min待つ", "五分待つ"},
        // A glued "s" is no second, nor a conversion's; a rate keeps its letters.
        {"1990sの音楽", "千九百九十年代の音楽"},
        {"“%10s”を指定", "“%10s”を指定"},
        {"速度は5MB/sです", "速度は五MB/sです"},
        {"10 mΩ の抵抗", "十 mΩの抵抗"},
    };
    for (const auto& [written, said] : cases) EXPECT_EQ(take(roro_tn_fst(written, "ja")), said) << written;
}

// A scale word set apart from the digits around it keeps its blanks, so that the two numbers
// are read back apart rather than as one (一億二 is 100,000,002).
TEST(JapaneseGrammarRoute, KeepsTheBlanksAroundASpacedScaleWord) {
    expectSaidAndWrittenBack({
        // written, spoken, written back
        {"1 億 5 千万 km", "一 億 五 千万 km", "1 億 5 千万 km"},
        {"2 万 4 千光年", "二 万 四 千光年", "2 万 4 千光年"},
        {"15 億 8 千万ユーロ", "十五 億 八 千万ユーロ", "15 億 8 千万ユーロ"},
        {"9 万 6 千 km", "九 万 六 千 km", "9 万 6 千 km"},
        {"3 兆 2 千億円", "三 兆 二 千億円", "3 兆 2 千億円"},
        {"4 万 2000", "四 万 二千", "4 万 2,000"},
        // Written together they stay one number.
        {"1億5千万km", "一億五千万km", "150,000,000km"},
    });
}

// A time zone's offset is no time of day: it stays as written, as the sentence route keeps
// it, while a clock time is still read.
TEST(JapaneseGrammarRoute, KeepsATimeZonesOffsetAsWritten) {
    expectSaidAndWrittenBack({
        {"UTC+09:00", "UTC+09:00", "UTC+09:00"},
        {"タイムゾーンUTC-05:00です", "タイムゾーンUTC-05:00です", "タイムゾーンUTC-05:00です"},
        {"(UTC+05:30) チェンナイ", "(UTC+05:30) チェンナイ", "(UTC+05:30) チェンナイ"},
        {"GMT-3:00の地域", "GMT-3:00の地域", "GMT-3:00の地域"},
        {"時刻は9:30です", "時刻は九時三十分です", "時刻は9時30分です"},
    });
}

// Latin words and numbers keep the blanks between them, as the Japanese around them loses its
// own, so that they are written back apart; a flag keeps its blank, a name its digits.
TEST(JapaneseGrammarRoute, KeepsTheBlanksBetweenLatinWords) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Ed Wang は、", "Ed Wangは、"},
        {"デフォルトは nfs NFS proc です。", "デフォルトはnfs NFS procです。"},
        {"a call to unshare(2) or clone(2)", "a call to unshare(二) or clone(二)"},
        {"reverse IPv6 lookups are made", "reverse IPv6 lookups are made"},
        {"System V メッセージキュー", "System Vメッセージキュー"},
        {"SIGILL\tP1990\tCore\t不正な命令", "SIGILL P1990 Core不正な命令"},
        {"重さ 5 kg の荷物", "重さ五キログラムの荷物"},
        {"ls -1 で一覧", "ls -1 で一覧"},
        {"ver 2 の設定", "ver 二の設定"},
        {"Windows 11 では", "Windows 十一では"},
        {"Python 3.11 以降", "Python 三点一一以降"},
        {"OpenSSL 3.0.2 を使います", "OpenSSL 三点〇点二を使います"},
        {"転送速度は 100 Mbps です", "転送速度は百 Mbpsです"},
        {"32bit ARM の端末", "三十二bit ARMの端末"},
        {"Firefox 115 ESR を", "Firefox 百十五 ESRを"},
        {"小麦粉 1 1/2 カップ", "小麦粉一と二分の一カップ"},
        {"x86 64bit CPU", "x八十六 六十四bit CPU"},
        {"LZMA Utils では -7 ですが、XZ Utils では -6 です。", "LZMA Utilsでは -7 ですが、XZ Utilsでは -6 です。"},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(take(roro_tn_fst(written.c_str(), "ja")), spoken) << written;
}

// Read aloud and written back, a Latin word and a number the line kept apart stay apart.
TEST(JapaneseGrammarRoute, LatinWordsAndNumbersComeBackApart) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Linux 2.6.26 以降", "Linux 2.6.26以降"},
        {"Emacs 29 で試しました", "Emacs 29で試しました"},
        {"アプリケーションが 38.4 Kbps を要求", "アプリケーションが38.4 Kbpsを要求"},
        {"最大 512 MiB まで", "最大512 MiBまで"},
        {"GTK 4 のテーマ", "GTK 4のテーマ"},
        {"64bit MIPS (リトルエンディアン)", "64bit MIPS (リトルエンディアン)"},
        {"7.2.4 DESTDIR を参照", "7.2.4 DESTDIRを参照"},
        {"Déjà Dup などのバックアップ", "Déjà Dupなどのバックアップ"},
        {"パッケージ gdm3 3.4.1-9 にも", "パッケージgdm3 3.4.1-9にも"},
    };
    for (const auto& [written, back] : cases) {
        const std::string spoken = take(roro_tn_fst(written.c_str(), "ja"));
        EXPECT_EQ(take(roro_normalize_sentence_lang(spoken.c_str(), "ja")), back) << written << " -> " << spoken;
    }
}

// A path with digits between its slashes stays as written, as the sentence route keeps it; a
// fraction or a date of digits is said.
TEST(JapaneseGrammarRoute, KeepsPathsWithDigits) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"This page is: /text/shared/02/01170003.xhp", "This page is: /text/shared/02/01170003.xhp"},
        {"模板 templates/10/20/base.html 文件", "模板 templates/10/20/base.html 文件"},
        {"見 /usr/share/doc/pkg/3/12 ページ", "見 /usr/share/doc/pkg/3/12 ページ"},
        {"比例 1/2 的", "比例二分の一的"},
        {"日期 2003/10/02", "日期二千三年十月二日"},
    };
    for (const auto& [written, said] : cases) EXPECT_EQ(take(roro_tn_fst(written.c_str(), "ja")), said) << written;
}

// A spreadsheet's absolute or mixed cell reference stays as written; an amount in dollars,
// also after "US", is said.
TEST(JapaneseGrammarRoute, KeepsCellReferences) {
    const std::pair<const char*, const char*> cases[] = {
        {"セル $B$3 は絶対参照です。", "セル $B$3 は絶対参照です。"},
        {"数式 =SUM($A$1:$A$10) を入力します。", "数式 =SUM($A$1:$A$10) を入力します。"},
        {"行だけを固定するには C$5 と書きます。", "行だけを固定するには C$5 と書きます。"},
        {"=VLOOKUP(A2;$E$2:$F$20;2) を使います。", "=VLOOKUP(A2;$E$2:$F$20;2) を使います。"},
        {"参照を $AB$12 に変更します。", "参照を $AB$12 に変更します。"},
        {"価格は $5 です。", "価格は五ドルです。"},
        {"価格は US$5 です。", "価格はUS五ドルです。"},
    };
    for (const auto& [written, said] : cases) EXPECT_EQ(take(roro_tn_fst(written, "ja")), said) << written;
}

// A code point, a character reference and a host's port stay as written, as on the sentence
// route: read as quantities they came back grouped ("U+3,000"). A clock time, a ratio and a
// number too short for a code point are still said.
TEST(JapaneseGrammarRoute, KeepsCodesWithDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"全角スペースは U+3000 です。", "全角スペースは U+3000 です。"},
        {"ダッシュは &#x2014; と書きます。", "ダッシュは &#x2014; と書きます。"},
        {"省略記号 &#8230; を入れます。", "省略記号 &#8230; を入れます。"},
        {"サーバー <host>:5432 を指定します。", "サーバー <host>:5432 を指定します。"},
        {"http://intranet:8000/wiki を開きます。", "http://intranet:8000/wikiを開きます。"},
        {"プロキシ proxy.example.org:8080 に接続します。", "プロキシproxy.example.org:8080 に接続します。"},
        {"&#x2212;42 は負の数です。", "&#x2212;四十二は負の数です。"},
        {"会議は 12:30 に始まります。", "会議は十二時三十分に始まります。"},
        {"比率は 3:1 です。", "比率は三対一です。"},
        {"値 U+12 は短すぎます。", "値U+十二は短すぎます。"},
    };
    for (const auto& [written, said] : cases) EXPECT_EQ(take(roro_tn_fst(written, "ja")), said) << written;
}

// Numbers joined by two points or more (versions, addresses) are said group by group; one point
// is a decimal.
TEST(JapaneseGrammarRoute, SaysDottedNumbersGroupByGroup) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"バージョン 1.0.1 の時点で", "バージョン一点〇点一の時点で"},
        {"127.0.0.1", "百二十七点〇点〇点一"},
        {"(Linux 2.6.25 以降)", "(Linux 二点六点二十五以降)"},
        {"1.3.6.1.4.1 が整数値", "一点三点六点一点四点一が整数値"},
        {"IPアドレスが 1.2.3.4 ではない", "IPアドレスが一点二点三点四ではない"},
        {"第1.2.3節", "第一点二点三節"},
        {"OpenSSH 3.5 が", "OpenSSH 三点五が"},
        {"kbd-0.94 である", "kbd-〇点九四である"},
        // A package's revision after its version keeps its hyphen: no minus.
        {"gentoo (0.9.12-1) unstable", "gentoo (〇点九点十二-一) unstable"},
        {"バージョン 2.4.1-3 が必要", "バージョン二点四点一-三が必要"},
        {"/boot/vmlinuz-5.10.0-6-amd64", "/boot/vmlinuz-五点十点〇-六-amd64"},
        {"カーネル 5.10.0-6 を使う。", "カーネル五点十点〇-六を使う。"},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(take(roro_tn_fst(written.c_str(), "ja")), spoken) << written;
}

// Rows that read back another way, each with its reason.
const std::set<std::string>& readsBackOtherwise() {
    static const std::set<std::string> rows = {
        "10:30",       // clock times are spoken with 時 and 分 and read back so: 10時30分
        "$5",          // the currency is spoken as a word after the amount: 5ドル
        "1990s",       // spoken as a decade in 年代: 1990年代
        "21st",        // spoken with 第: 第21
        "2024/03/15",  // spoken with 年 月 日: 2024年3月15日
        ".5",          // the integer part is spoken: 0.5
    };
    return rows;
}

TEST(JapaneseGrammarRoute, ReadsBackThroughTheJapanesePasses) {
    std::vector<std::string> written = {
        "0", "5", "10", "1,005", "3,500円", "120,000,000人", "3.14", "0.05", "3.050", "1200.5", "10000.5", "-3.5",
        "2/3", "1/1000", "-1/3", "2 1/3", "-2 1/3", "2024年12月25日", "21世紀", "90年代", "3〜5日", "1〜3月",
        "5月3日(月)", "3日から5日", "2,020から2024年", "3時15分", "12時間", "25時", "0時0分", "第3章", "第12回",
        "3番目", "第10000", "10000年", "1つ", "二〇二四", "十二三", "一万二億", "3点10", "5 3/4", "分の1", "3分の", "何時",
        "9,999,999,999,999,999", "-5", "10:30", "$5", "1990s", "21st", "2024/03/15", ".5",
        "12 34", "80 443を開く", "番号007", "0x00ff",
        "POSIX.2に準拠", "libfoo.so.3", "X.25", "1.2.3.4", "値は3以上", "10未満", "2.6.25以降",
        "0.9.12-1", "4.19.0-18のカーネル",
    };
    std::mt19937_64 random(11);
    const auto number = [&](std::uint64_t limit) {
        return std::uniform_int_distribution<std::uint64_t>(0, limit)(random);
    };
    const auto grouped = [](std::uint64_t n) { return itn::ja::cardinal::format_with_commas(static_cast<std::int64_t>(n)); };
    for (int k = 0; k < 64; ++k) {
        const std::uint64_t limit = std::min<std::uint64_t>(std::uint64_t(10) << (k % 52), 9'999'999'999'999'999ULL);
        const std::uint64_t n = number(limit);
        written.push_back(grouped(n));
        written.push_back(std::to_string(number(limit)));
        written.push_back(std::to_string(n) + "." + std::to_string(number(999)));
        written.push_back(std::to_string(number(limit)) + "/" + std::to_string(1 + number(limit - 1)));
        written.push_back(std::to_string(1 + number(99)) + " " + std::to_string(number(99)) + "/" + std::to_string(1 + number(99)));
        written.push_back(std::to_string(1 + number(2999)) + "年" + std::to_string(1 + number(11)) + "月" +
                          std::to_string(1 + number(30)) + "日");
        written.push_back(std::to_string(number(23)) + "時" + std::to_string(number(59)) + "分");
        written.push_back("第" + std::to_string(1 + number(limit - 1)));
        written.push_back(std::to_string(1 + number(999)) + "番目");
    }
    for (const std::string& w : written) {
        const std::string spoken = take(roro_tn_fst(w.c_str(), "ja"));
        EXPECT_FALSE(hasAsciiDigit(spoken)) << w << " -> " << spoken;
        const std::string back = take(roro_normalize_sentence_lang(spoken.c_str(), "ja"));
        if (readsBackOtherwise().count(w)) {
            EXPECT_NE(back, w) << w << " -> " << spoken;
            continue;
        }
        // A plain integer of 1000 or more reads back in the grouped form.
        std::string expected = w;
        if (!w.empty() && w.find_first_not_of("0123456789") == std::string::npos) {
            expected = grouped(std::stoull(w));
        }
        EXPECT_EQ(back, expected) << w << " -> " << spoken;
    }
}

}  // namespace
}  // namespace verbalith
