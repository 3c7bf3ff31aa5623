// The round trip's comparison: spacing does not count, except where it keeps
// two numbers or two words apart.
#include <gtest/gtest.h>

#include <string>

#include "verbalith/tools/compared_text.hpp"

namespace verbalith::tools {
namespace {

struct ComparedCase {
    const char* input;
    const char* back;
    bool same;
};

TEST(ComparedText, SpacingCountsOnlyBetweenWordsAndDigits) {
    const ComparedCase cases[] = {
        {"It took 6.57 203.76 seconds.", "It took 6.57203.76 seconds.", false},
        {"Take 2 3 steps.", "Take 23 steps.", false},
        {"Items 0.33 25.5 1.2 here.", "Items 0.33 25.51.2 here.", false},
        {"Take 23 steps.", "Take 2 3 steps.", false},
        {"\xe0\xa5\xa7 \xe0\xa5\xa8", "\xe0\xa5\xa7\xe0\xa5\xa8", false},        // Devanagari 1 2 / 12
        {"\xef\xbc\x91\xe3\x80\x80\xef\xbc\x92", "\xef\xbc\x91\xef\xbc\x92", false},   // full-width, U+3000
        // Words glued together, in every script that spaces its words.
        {"use bundle underscore.js", "use bundleunderscore.js", false},
        {"v2 x3", "v2x3", false},
        {"a 2", "a2", false},
        {"50 km", "50km", false},
        {"Ca va d\xc3\xa9j\xc3\xa0 mieux", "Ca va d\xc3\xa9j\xc3\xa0mieux", false},   // déjà mieux
        {"\xd0\xb4\xd0\xb0 \xd0\xbd\xd0\xb5\xd1\x82", "\xd0\xb4\xd0\xb0\xd0\xbd\xd0\xb5\xd1\x82", false},   // да нет
        {"\xe0\xa4\xb9\xe0\xa5\x88 \xe0\xa4\xa8", "\xe0\xa4\xb9\xe0\xa5\x88\xe0\xa4\xa8", false},   // है न
        {"word split", "wo rd split", false},
        // Which space keeps the numbers apart does not count, nor how many.
        {"10 000 euros", "10\xe2\x80\xaf" "000 euros", true},
        {"10\xc2\xa0" "000", "10   000", true},
        // Spacing elsewhere does not count.
        {"$ 5 and 7 %", "$5 and 7%", true},
        {"\xe4\xb8\x89 \xe4\xb8\xaa", "\xe4\xb8\x89\xe4\xb8\xaa", true},
        {"file . txt ( 2 )", "file.txt (2)", true},
        {"Linux \xe5\x86\x85\xe6\xa0\xb8", "Linux\xe5\x86\x85\xe6\xa0\xb8", true},   // Linux 内核
        {"\xe0\xa4\xb9\xe0\xa5\x88 \xe0\xa5\xa4", "\xe0\xa4\xb9\xe0\xa5\x88\xe0\xa5\xa4", true},   // है ।
        {"5 \xe2\x82\xac", "5\xe2\x82\xac", true},   // 5 €
        {"  Take 2 ", "Take 2", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comparedText(c.input) == comparedText(c.back), c.same) << c.input << " / " << c.back;
}

// A line said in a language, what came back, and whether it came back.
struct LangCase {
    const char* lang;
    const char* input;
    const char* back;
    bool same;
};

// Whether each line came back, as `cameBack` judges it, as its row says.
template <std::size_t N, typename Judge>
void expectEachInLanguage(const LangCase (&cases)[N], Judge cameBack) {
    for (const auto& c : cases) EXPECT_EQ(cameBack(c), c.same) << c.lang << ": " << c.input << " / " << c.back;
}

// Whether each line may come back as given, in a form both directions allow.
template <std::size_t N>
void expectComesBackAsSaid(const ComparedCase (&cases)[N]) {
    for (const auto& c : cases) EXPECT_EQ(comparedAsSaid(c.input) == comparedText(c.back), c.same) << c.input << " / " << c.back;
}

// A unit glued to its number comes back spaced, and counts as what came back; a name
// with digits inside it does not.
TEST(ComparedText, GluedUnitMayComeBackSpaced) {
    const ComparedCase cases[] = {
        {"(min 0.25mm)))", "(min 0.25 mm)))", true},
        {"a 1.6mm board", "a 1.6 mm board", true},
        {"change it to 3V.", "change it to 3 V.", true},
        {"\"5mm OD, 5mm height\"", "\"5 mm OD, 5 mm height\"", true},
        {"1,000kg", "1,000 kg", true},
        {"10 mm", "10 mm", true},
        {"idf2vrml", "idf 2 vrml", false},
        {"74LS00", "74 LS00", false},
        {"4u7", "4 u 7", false},
        {"1e10", "1 e 10", false},
        {"10KB", "10 kb", false},
        {"1920x1080", "1920 x 1080", false},
        {"U1B", "U1 B", false},
        {"2 3mm", "23 mm", false},
    };
    expectComesBackAsSaid(cases);
}

// A numeric date said aloud comes back as the way back writes every date, and a minus sign
// as the hyphen-minus.
TEST(ComparedText, NumericDateMayComeBackAsSaid) {
    const ComparedCase cases[] = {
        {"eeschema (2010-08-09 BZR 2439)", "eeschema (august 9 2010 BZR 2439)", true},
        {"Last updated 2023-01-26 05:35:43 UTC", "Last updated january 26 2023 05:35:43 UTC", true},
        {".TIM 21/08/2010 08:12:08", ".TIM 21 august 2010 08:12:08", true},
        {"due 08/21/2010", "due august 21 2010", true},
        {"2010-13-09", "2010-13-09", true},
        {"2010-13-09", "13 9 2010", false},
        {"v1.2010-08-09", "v1.august 9 2010", false},
        {"2010-08-09-1", "august 9 2010-1", false},
        {"(2010-08-09", "(august 9 2011", false},
        {"21/08/2010", "august 21 2010", false},
        // A minus sign comes back as the hyphen-minus.
        {"angle = \xe2\x88\x92" "45", "angle = -45", true},
        {"(\xe2\x88\x92" "1)", "(-1)", true},
        {"a \xe2\x88\x92 b", "a - b", true},
        {"a \xe2\x88\x92 b", "a b", false},
    };
    expectComesBackAsSaid(cases);
}

// Said in Japanese or Chinese, a numeric date or a decade comes back as those ways back
// write every date; Chinese also reads the day first and a day marked 号.
TEST(ComparedText, CjkDateMayComeBackAsSaid) {
    const LangCase cases[] = {
        {"zh", "发布于 2012-03-11。", "发布于 2012年3月11日。", true},
        {"ja", "2016年1月22日 または 2016/1/22", "2016年1月22日 または 2016年1月22日", true},
        {"zh", "日期 2014/09/14，上午", "日期 2014年9月14日，上午", true},
        {"zh", "将 1/1/1904 设置为零", "将 1904年1月1日 设置为零", true},
        {"zh", "输入 31-12-2001 吧", "输入 2001年12月31日 吧", true},
        {"zh", "12月31号", "12月31日", true},
        {"zh", "1990s", "1990年代", true},
        {"ja", "1990s の音楽", "1990年代 の音楽", true},
        {"ja", "(2001-12-31)", "(2001年12月31日)", true},
        // Japanese reads the year first only; neither reads a month 13, a day 32 or a date
        // that goes on into a version or another group.
        {"ja", "31/12/2001", "2001年12月31日", false},
        {"zh", "2010-13-09", "2010年13月9日", false},
        {"zh", "2010-08-32", "2010年8月32日", false},
        {"zh", "v1.2010-08-09", "v1.2010年8月9日", false},
        {"zh", "2010-08-09-1", "2010年8月9日-1", false},
        {"zh", "2010-08/09", "2010年8月9日", false},
        {"ja", "1995s", "1995年代", false},
        {"ja", "12月31号", "12月31日", false},
        {"zh", "第31号", "第31日", false},
        {"zh", "2012-03-11", "march 11 2012", false},
    };
    expectEachInLanguage(cases, [](const LangCase& c) { return comparedAsSaid(c.input, c.lang) == comparedText(c.back); });
}

// Said in Japanese or Chinese, a number read as one comes back grouped as those ways back
// write it, its value kept; said in Japanese, a clock time comes back with 時 and 分.
TEST(ComparedText, CjkGroupedNumberAndKanjiClockMayComeBack) {
    const LangCase cases[] = {
        {"zh", "\xc2\xa9 2011 红帽公司", "\xc2\xa9 2,011 红帽公司", true},
        {"zh", "版权所有 \xc2\xa9 2016\xe2\x80\x93" "2022 GNOME", "版权所有 \xc2\xa9 2,016\xe2\x80\x93" "2,022 GNOME", true},
        {"zh", "<a@b.org>, 2008, 2009", "<a@b.org>, 2,008, 2,009", true},
        {"ja", "4214 0213のように", "4,214 0213のように", true},
        {"zh", "MiB（1048576 字节）", "MiB（1,048,576 字节）", true},
        {"ja", "2001-12-31 に 1200 個", "2001年12月31日 に 1,200 個", true},
        {"zh", "\xc2\xa9 2011", "\xc2\xa9 2,012", false},
        {"zh", "\xc2\xa9 2011", "\xc2\xa9 20,11", false},
        {"zh", "编号 0213", "编号 0,213", false},
        {"zh", "\xc2\xa9 2,011", "\xc2\xa9 2011", false},
        {"zh", "1.2011 版", "1.2,011 版", false},
        {"zh", "赤经(2000.0)：", "赤经(2,000.0)：", true},
        {"zh", "1950.0", "1,950.0", true},
        {"ja", "サンプリングレートを 44100 Hz に変更", "サンプリングレートを 44100Hz に変更", true},
        {"zh", "大于 2 GB 的文件", "大于 2GB 的文件", true},
        {"zh", "大于 2 GB 的文件", "大于 3GB 的文件", false},
        {"en", "more than 2 GB", "more than 2GB", false},
        {"zh", "1950.0", "1,950.5", false},
        {"zh", "1950.05", "1,950.0", false},
        {"zh", "常见的值会是 0xc8000", "常见的值会是 0xc8,000", false},
        {"zh", "高清电视 - 1280x720", "高清电视 - 1,280x720", false},
        {"en", "\xc2\xa9 2011 Red Hat", "\xc2\xa9 2,011 Red Hat", false},
        {"ja", "南中: 03:45", "南中: 3時45分", true},
        {"ja", "日の入り: 19:15", "日の入り: 19時15分", true},
        {"ja", "月曜日9:00AMの後", "月曜日9時AMの後", true},
        {"ja", "時間が 00:00 から", "時間が0時から", true},
        {"ja", "7月 23 08:58 ata", "7月23 8時58分 ata", true},
        {"ja", "午前 4:05 に", "午前4時5分に", true},
        {"ja", "8:58 に", "8:58 に", true},
        {"ja", "8:58 に", "9時58分 に", false},
        {"ja", "午前 4:05 に", "午前4時05分に", false},
        {"ja", "ISO/IEC 9945-1:1996", "ISO/IEC 9945-1時19分96", false},
        {"ja", "範囲は 1:256 から", "範囲は1時25分6から", false},
        {"ja", "例: +05:30", "例: +5時30分", false},
        {"ja", "12:30:45", "12時30分45", false},
        {"ja", "25:00", "25時", false},
        {"zh", "南中: 03:45", "南中: 3時45分", false},
    };
    expectEachInLanguage(cases, [](const LangCase& c) { return comesBackAsSaid(c.input, c.back, c.lang); });
}

}  // namespace
}  // namespace verbalith::tools
