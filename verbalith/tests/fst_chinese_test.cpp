// The Chinese grammar route: written forms spoken in hanzi, and read back by the
// Chinese spoken-to-written passes to the same written form.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith {
namespace {

using verbalith::tests::hasAsciiDigit;
using verbalith::tests::take;

std::string spoken(const std::string& written) {
    return take(roro_tn_fst(written.c_str(), "zh"));
}

std::string readBack(const std::string& text) {
    return take(roro_normalize_sentence_lang(text.c_str(), "zh"));
}

// Digits grouped by three with ",", as the last pass writes values from 1000 on.
std::string grouped(std::int64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

TEST(ChineseGrammarRoute, KeepsTheOptionFlagsOfACommandLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"ls -1 每行只列出一个文件", "ls -1 每行只列出一个文件"},
        {"%s -12 文件", "%s -12 文件"},
        {"若使用了 -0 或 -d 选项", "若使用了 -0 或 -d 选项"},
        {"-2                 显示第二列", "-2 显示第二列"},
        {"gzip -9 压缩", "gzip -9 压缩"},
        // A value set to a negative number keeps its minus.
        {"默认值为 -1 (关闭)", "默认值为 负一 (关闭)"},
        {"设为 -1 以禁止", "设为 负一 以禁止"},
        {"温度 -5 度", "温度 负五 度"},
    };
    for (const auto& [written, said] : cases) EXPECT_EQ(spoken(written), said) << written;
}

TEST(ChineseGrammarRoute, SaysTheSignsBesideDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"温度为25°C", "温度为二十五摄氏度"},
        {"室温保持在20℃左右", "室温保持在二十摄氏度左右"},
        {"售价￥30起", "售价三十元起"},
        {"°C 是单位", "°C 是单位"},
    };
    for (const auto& [written, said] : cases) EXPECT_EQ(spoken(written), said) << written;
}

// Ratios, ranges, a minus after a character and Latin unit symbols are said, where the
// grammars kept the colon, the hyphen, the sign or the letters; clocks, telephone numbers
// and names keep their readings.
TEST(ChineseGrammarRoute, SaysTheMarksAndUnitsBesideNumbers) {
    const std::pair<const char*, const char*> cases[] = {
        {"屏幕宽高比为16:9。", "屏幕宽高比为十六比九。"},
        {"比赛以2:0结束。", "比赛以二比零结束。"},
        {"使用1:25000的地图", "使用一比二万五千的地图"},
        {"会议12:30开始", "会议十二点三十分开始"},
        {"见第40-45页", "见第四十到四十五页"},
        {"等待3-5天", "等待三到五天"},
        {"电话010-12345678", "电话零一零，一二三四五六七八"},
        {"138-1234", "一三八，一二三四"},
        {"最低气温-5℃。", "最低气温负五摄氏度。"},
        {"室外-10℃，室内20℃", "室外负十摄氏度，室内二十摄氏度"},
        {"下降了-3%", "下降了负百分之三"},
        // After a character, a minus is sure only before a temperature or a share.
        {"未知-13", "未知-十三"},
        {"英语（3l，Chromebook）", "英语（三l，Chromebook）"},
        {"高度为6.5m。", "高度为六点五米。"},
        {"重量为3.2kg", "重量为三点二公斤"},
        {"文件大小为250MB", "文件大小为二百五十兆字节"},
        {"以60km/h的速度", "以六十公里每小时的速度"},
        {"每片含500mg", "每片含五百毫克"},
        // A glued "s" is no second; a square metre and a rate keep their letters.
        {"80年代和1990s", "八十年代和一千九百九十s"},
        {"面积30m²", "面积三十m²"},
        {"速度5MB/s", "速度五MB/s"},
    };
    for (const auto& [written, said] : cases) EXPECT_EQ(spoken(written), said) << written;
}

// A path with digits between its slashes stays as written, as the sentence route keeps it; a
// fraction or a date of digits is said.
TEST(ChineseGrammarRoute, KeepsPathsWithDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"帮助页面位于 /text/swriter/01/05110500.xhp", "帮助页面位于 /text/swriter/01/05110500.xhp"},
        {"模板 templates/10/20/base.html 文件", "模板 templates/10/20/base.html 文件"},
        {"见 /usr/share/doc/pkg/3/12 页", "见 /usr/share/doc/pkg/3/12 页"},
        {"日志 /var/log/app/2024/01/run.log 中", "日志 /var/log/app/2024/01/run.log 中"},
        {"比例 1/2 的", "比例 二分之一 的"},
        // An address keeps its colons and digits; a clock time with seconds is said.
        {"地址 2001:DB8::19 不变", "地址 2001:DB8::19 不变"},
        {"fe80::1 地址", "fe80::1 地址"},
        {"MAC 00:1a:2b:3c:4d:5e", "MAC 00:1a:2b:3c:4d:5e"},
        {"时间 12:30:45 开始", "时间 十二点三十分四十五秒 开始"},
        {"日期 2003/10/02", "日期 二零零三年十月二日"},
    };
    for (const auto& [written, said] : cases) EXPECT_EQ(spoken(written), said) << written;
}

// A spreadsheet's absolute or mixed cell reference stays as written; an amount in dollars,
// also after "US", is said.
// A time zone's offset stays as written: the minus after its letters was a name's hyphen,
// and the hour's zero went with it ("UTC-0五点零分"); a clock time is still read.
TEST(ChineseGrammarRoute, KeepsATimeZonesOffsetAsWritten) {
    const std::pair<const char*, const char*> cases[] = {
        {"时区 UTC-05:00 的", "时区 UTC-05:00 的"},
        {"GMT-3:00 地区", "GMT-3:00 地区"},
        {"(UTC+05:30) 钦奈", "(UTC+05:30) 钦奈"},
        {"UTC+08:00", "UTC+08:00"},
        {"时间 10:30 的", "时间 十点三十分 的"},
    };
    for (const auto& [written, said] : cases) {
        EXPECT_EQ(spoken(written), said) << written;
        EXPECT_EQ(readBack(said), written) << written;
    }
}

TEST(ChineseGrammarRoute, KeepsCellReferences) {
    const std::pair<const char*, const char*> cases[] = {
        {"单元格 $B$3 是绝对引用。", "单元格 $B$3 是绝对引用。"},
        {"公式 =SUM($A$1:$A$10) 求和。", "公式 =SUM($A$1:$A$10) 求和。"},
        {"只固定行时写成 C$5。", "只固定行时写成 C$5。"},
        {"使用 =VLOOKUP(A2;$E$2:$F$20;2) 查找。", "使用 =VLOOKUP(A2;$E$2:$F$20;2) 查找。"},
        {"把引用改为 $AB$12 即可。", "把引用改为 $AB$12 即可。"},
        {"价格是 US$5。", "价格是 五美元。"},
    };
    for (const auto& [written, said] : cases) EXPECT_EQ(spoken(written), said) << written;
}

// A code point, a character reference and a host's port stay as written; a clock time and a
// count beside them are still said.
TEST(ChineseGrammarRoute, KeepsCodesWithDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"全角空格写作 U+3000。", "全角空格写作 U+3000。"},
        {"破折号可写成 &#x2014; 或 &#8212;。", "破折号可写成 &#x2014; 或 &#8212;。"},
        {"服务监听在 <addr>:8443 上。", "服务监听在 <addr>:8443 上。"},
        {"打开 http://nas:5000/photo 查看。", "打开 http://nas:5000/photo 查看。"},
        {"使用端口 redis:6379 连接。", "使用端口 redis:6379 连接。"},
        // The groups of an IPv6 address are no port.
        {"示例可写作2001:db8:13bb:2::/64。", "示例可写作2001:db8:13bb:2::/六十四。"},
        {"地址 fe80::abcd:1234 可用。", "地址 fe80::abcd:1234 可用。"},
        {"会议 12:30 开始。", "会议 十二点三十分 开始。"},
        {"共有 3000 个文件。", "共有 三千 个文件。"},
    };
    for (const auto& [written, said] : cases) EXPECT_EQ(spoken(written), said) << written;
}

// Numbers joined by two points or more (versions, addresses) are said group by group; one point
// is a decimal.
TEST(ChineseGrammarRoute, SaysDottedNumbersGroupByGroup) {
    const std::pair<const char*, const char*> cases[] = {
        {"版本 2.0.1", "版本 二点零点一"},
        {"除了127.0.0.1 之外", "除了一百二十七点零点零点一 之外"},
        {"从 2.0.22 版本后", "从 二点零点二十二 版本后"},
        {"Linux 2.6.25 以降", "Linux 二点六点二十五 以降"},
        {"1.3.6.1.4.1", "一点三点六点一点四点一"},
        {"第1.2.3节", "第一点二点三节"},
        {"hosts allow = 150.203.5. 来", "hosts allow = 一百五十点二百零三点五. 来"},
        {"圆周率3.14", "圆周率三点一四"},
    };
    for (const auto& [written, said] : cases) EXPECT_EQ(spoken(written), said) << written;
}

TEST(ChineseGrammarRoute, SpeaksHanzi) {
    const std::pair<const char*, const char*> cases[] = {
        {"US$300", "三百美元"},
        {"3.14", "三点一四"},
        {"-3.5", "负三点五"},
        {"1/3", "三分之一"},
        {"2又1/3", "二又三分之一"},
        {"2024年", "二零二四年"},
        {"12月25日", "十二月二十五日"},
        {"03:15", "三点十五分"},
        {"03:15:20", "三点十五分二十秒"},
        {"12:05", "十二点零五分"},
        {"第3", "第三"},
        {"3rd", "第三"},
        {"0", "零"},
        {"10", "十"},
        {"15", "十五"},
        {"110", "一百一十"},
        {"1,015", "一千零一十五"},
        {"10015", "一万零十五"},
        {"100010000", "一亿一万"},
        {"100000001", "一亿零一"},
        // A digit string led by a zero is read digit by digit.
        {"007", "零零七"},
        {"0x00aa", "零x零零aa"},
        {"把权限设为0644即可", "把权限设为零六四四即可"},
        {"50%", "百分之五十"},
        {"12.5%", "百分之十二点五"},
        {"-3.5%", "负百分之三点五"},
        {"价格是¥12.50", "价格是十二点五零元"},
        {"有12.5%的人", "有百分之十二点五的人"},
        {"下午3:30开会", "下午三点三十分开会"},
        {"JPY¥50", "五十日元"},
        {"¥3.5万", "三点五万元"},
        {"£1,234.56", "一千二百三十四点五六英镑"},
        {"2024-03-15", "二零二四年三月十五日"},
        {"15/03/2024", "二零二四年三月十五日"},
        // Numbers joined by slashes that no date reads stay as written, never fractions
        // split across a number's digits.
        {"美国（12/31/2001）", "美国（12/31/2001）"},
        {"比例 3/4/5 的", "比例 3/4/5 的"},
        {"比例 3/4 的", "比例 四分之三 的"},
        {"HR部", "人力资源部"},
        {"DNA和RNA", "脱氧核糖核酸和核糖核酸"},
        {"POS机", "刷卡机"},
        {"SHIP", "SHIP"},
        // Devices, formats and protocols keep their letters.
        {"插入 USB 设备", "插入 USB 设备"},
        {"从GPS设备获取数据", "从GPS设备获取数据"},
        {"URL 前缀", "URL 前缀"},
        {"导出为PDF", "导出为PDF"},
        {"IP 地址", "IP 地址"},
        {"VPN连接和LED灯", "VPN连接和LED灯"},
        {"我有 3 本书", "我有 三 本书"},
        {"-5 度", "负五 度"},
        // Telephone numbers are read digit by digit, group by group.
        {"138-1234", "一三八，一二三四"},
        {"电话010-12345678", "电话零一零，一二三四五六七八"},
        {"13812345678", "一三八一二三四五六七八"},
        // Two numbers joined by "-" are a range, said with 到; two years too: no number is cut
        // before a zero and read as a telephone number ("二零一四，二零一七").
        {"(c) 2014-2017 作者", "(c) 二千零一十四到二千零一十七 作者"},
        {"2000-2002", "二千到二千零二"},
        {"版权所有 2001-2009", "版权所有 二千零一到二千零九"},
        {"12-34", "十二到三十四"},
        {"90年代", "九十年代"},
        {"12345678901234567890", "一二三四五六七八九零一二三四五六七八九零"},
        {"hello, world", "hello, world"},
    };
    for (const auto& [written, words] : cases) EXPECT_EQ(spoken(written), words) << written;
}

// Written forms that the passes write, and generated numbers, decimals, amounts,
// dates and times: spoken by the grammar, they read back as written.
TEST(ChineseGrammarRoute, ReadsBackThroughTheChinesePasses) {
    std::vector<std::string> written = {
        "US$300", "JPY¥50", "₹5000", "£3.5", "€20", "₩100", "¥3万", "¥3.5万", "¥3.5亿", "公元¥2000", "3.14",
        "-3.5", "1,234.56", "10,000.5", "1/3", "2又1/3", "50/100", "1/3000", "第2第3", "第1200", "03:15:20", "12:05",
        "11点半", "3点1刻", "5分钟", "30秒钟", "2024年", "1998年", "2年", "12月25日", "公元前200年", "10",
        "12,000", "120,000,000", "1,000万", "10,005", "HR部", "DNA和RNA", "他是PhD", "POS机", "¥一二三",
        "第3万", "3万", "3亿", "007", "0x00ff", "序号000123已经存在", "请先阅读 00index.txt 文件",
    };
    // Read back another way, each for its reason.
    const std::pair<const char*, const char*> otherwise[] = {
        {"-5", "负5"},             // 负 is read only before a decimal
        {"10000", "1万"},          // a trailing 万 is kept as a character
        {"300000000", "3亿"},      // so is a trailing 亿
        {"US$30000", "US$3万"},    // and 万 after an amount
        {"50%", "50%"},            // 百分之 alone is a percentage, not 50/100
        {"3rd", "第3"},            // ordinals are written with 第
        {"2024-03-15", "2024年3月15日"},
        {"1/3,000", "1/3000"},
        {"刷卡机", "POS机"},       // the whitelist writes the abbreviation
        {"25:70", "25比70"},       // a ratio is said with 比, which the passes keep
    };
    for (const auto& [w, back] : otherwise) {
        EXPECT_EQ(readBack(spoken(w)), back) << w << " -> " << spoken(w);
    }
    std::mt19937_64 random(11);
    const auto upTo = [&](std::int64_t limit) { return std::uniform_int_distribution<std::int64_t>(0, limit)(random); };
    for (int k = 0; k < 48; ++k) {
        // Every length up to 12 digits; values from 10^12 have a 万 inside their 亿 head.
        const std::int64_t n = upTo(std::int64_t(9) * (std::int64_t(1) << (k % 37)) + 9) % 1'000'000'000'000;
        const bool keptUnit = n != 0 && ((n % 10'000 == 0 && n < 100'000'000) || n % 100'000'000 == 0);
        if (!keptUnit) written.push_back(grouped(n));
        written.push_back(grouped(n) + "." + std::to_string(upTo(999)));
        if (n % 10'000 != 0) written.push_back("US$" + std::to_string(n));
        written.push_back("¥" + std::to_string(n % 100'000) + "." + std::to_string(1 + upTo(8)));
        written.push_back(std::to_string(1 + upTo(9998)) + "/" + std::to_string(1 + upTo(99'998)));
        written.push_back(std::to_string(1000 + upTo(8999)) + "年" + std::to_string(1 + upTo(11)) + "月" +
                          std::to_string(1 + upTo(30)) + "日");
        const auto twoDigits = [](std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
        written.push_back(twoDigits(upTo(23)) + ":" + twoDigits(upTo(59)));
        written.push_back(twoDigits(upTo(23)) + ":" + twoDigits(upTo(59)) + ":" + twoDigits(upTo(59)));
    }
    for (const std::string& w : written) {
        const std::string words = spoken(w);
        EXPECT_FALSE(hasAsciiDigit(words)) << w << " -> " << words;
        EXPECT_EQ(readBack(words), w) << words;
    }
}

}  // namespace
}  // namespace verbalith
