// Written-to-spoken Chinese: the pinyin number words, the ten taggers of the zh chain
// and their order in it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tests/tagger_cases.hpp"
#include "verbalith/tn/zh/cardinal.hpp"
#include "verbalith/tn/zh/date.hpp"
#include "verbalith/tn/zh/decimal.hpp"
#include "verbalith/tn/zh/electronic.hpp"
#include "verbalith/tn/zh/measure.hpp"
#include "verbalith/tn/zh/money.hpp"
#include "verbalith/tn/zh/number_words.hpp"
#include "verbalith/tn/zh/ordinal.hpp"
#include "verbalith/tn/zh/telephone.hpp"
#include "verbalith/tn/zh/time.hpp"
#include "verbalith/tn/zh/whitelist.hpp"

namespace verbalith::tn::zh {
namespace {

TEST(ChineseNumberWords, ReadsByGroupsOfTenThousand) {
    const struct {
        std::int64_t n;
        const char* words;
    } cases[] = {
        {0, "ling"}, {2, "er"}, {10, "shi"}, {11, "shi yi"}, {20, "er shi"}, {100, "yi bai"}, {101, "yi bai ling yi"},
        {110, "yi bai yi shi"}, {115, "yi bai yi shi wu"}, {1000, "yi qian"}, {1001, "yi qian ling yi"},
        {1015, "yi qian ling yi shi wu"}, {1100, "yi qian yi bai"}, {2050, "er qian ling wu shi"},
        {2024, "er qian ling er shi si"}, {9999, "jiu qian jiu bai jiu shi jiu"}, {10'000, "yi wan"},
        {10'001, "yi wan ling yi"}, {10'015, "yi wan ling shi wu"}, {10'500, "yi wan ling wu bai"},
        {100'000, "shi wan"}, {100'000'001, "yi yi ling yi"}, {100'010'000, "yi yi yi wan"},
        {123'456'789, "yi yi er qian san bai si shi wu wan liu qian qi bai ba shi jiu"},
        {1'000'000'000'000, "yi zhao"}, {10'000'000'000'000'000, "yi jing"}, {-5, "fu wu"},
        {INT64_MAX, "jiu bai er shi er jing san qian san bai qi shi er zhao san bai liu shi ba yi wu qian si bai qi "
                    "shi qi wan wu qian ba bai ling qi"},
        {INT64_MIN, "fu jiu bai er shi er jing san qian san bai qi shi er zhao san bai liu shi ba yi wu qian si bai "
                    "qi shi qi wan wu qian ba bai ling ba"},
    };
    for (const auto& [n, words] : cases) EXPECT_EQ(number_to_words(n), words) << static_cast<long long>(n);
    EXPECT_EQ(unsigned_to_words(0), "");
    EXPECT_EQ(wan_group_to_words(0), "");
    EXPECT_EQ(wan_group_to_words(3000), "san qian");
    EXPECT_EQ(wan_group_to_words(1050), "yi qian ling wu shi");
    EXPECT_EQ(spell_digits("3.14"), "san yi si");
    EXPECT_EQ(spell_digits("007"), "ling ling qi");
    EXPECT_EQ(spell_digits("abc"), "");
}

TEST(ChineseNumberTaggers, ReadCardinalsOrdinalsAndDecimals) {
    expectReadings({
        {&cardinal::parse, "2024", "er qian ling er shi si"},
        {&cardinal::parse, "1,234,567", "yi bai er shi san wan si qian wu bai liu shi qi"},
        {&cardinal::parse, "-15", "fu shi wu"},
        {&cardinal::parse, "-0", "fu ling"},
        {&cardinal::parse, "007", "qi"},
        {&cardinal::parse, "1.2.3", "yi bai er shi san"},
        {&cardinal::parse, "10,00", "yi qian"},
        {&cardinal::parse, "1\xC2\xA0" "000", "yi qian"},
        {&cardinal::parse, "5.", std::nullopt},  // the full stop is the sentence's
        {&cardinal::parse, ". 5", std::nullopt},
        {&cardinal::parse, "9223372036854775807", number_to_words(INT64_MAX)},
        {&cardinal::parse, "9223372036854775808", std::nullopt},
        {&cardinal::parse, "-9223372036854775808", std::nullopt},
        {&cardinal::parse, "+5", std::nullopt},
        {&cardinal::parse, "--5", std::nullopt},
        {&cardinal::parse, "-", std::nullopt},
        {&cardinal::parse, ",", std::nullopt},
        {&cardinal::parse, "15 wan", std::nullopt},
        {&cardinal::parse, "\xEF\xBC\x95", std::nullopt},  // full-width 5
        {&ordinal::parse, "\xE7\xAC\xAC" "12", "di shi er"},
        {&ordinal::parse, "\xE7\xAC\xAC 3", "di san"},
        {&ordinal::parse, "3rd", "di san"},
        {&ordinal::parse, "101st", "di yi bai ling yi"},
        {&ordinal::parse, "2st", "di er"},
        {&ordinal::parse, "\xE7\xAC\xAC" "0", std::nullopt},
        {&ordinal::parse, "0th", std::nullopt},
        {&ordinal::parse, "00th", std::nullopt},
        {&ordinal::parse, "\xE7\xAC\xAC", std::nullopt},
        {&ordinal::parse, "\xE7\xAC\xAC" "3a", std::nullopt},
        {&ordinal::parse, "1ST", std::nullopt},
        {&ordinal::parse, "th", std::nullopt},
        {&decimal::parse, "3.14", "san dian yi si"},
        {&decimal::parse, "-0.05", "fu ling dian ling wu"},
        {&decimal::parse, ".5", "ling dian wu"},
        {&decimal::parse, "-.5", "fu ling dian wu"},
        {&decimal::parse, "12.30", "shi er dian san ling"},
        {&decimal::parse, "1.5wan", "yi dian wu wan"},
        {&decimal::parse, "1.5 wan", "yi dian wu wan"},
        {&decimal::parse, "2.5 yi", "er dian wu yi"},
        {&decimal::parse, "1.2.3", std::nullopt},
        {&decimal::parse, "1,000.5", std::nullopt},
        {&decimal::parse, "1,5", std::nullopt},
        {&decimal::parse, "5.", std::nullopt},
        {&decimal::parse, ".", std::nullopt},
        {&decimal::parse, "-.", std::nullopt},
        {&decimal::parse, "+1.5", std::nullopt},
        {&decimal::parse, "15 wan", std::nullopt},
    });
}

TEST(ChineseMoney, ReadsSignsYuanAndScales) {
    expectReadings({
        {&money::parse, "$5", "wu meiyuan"},
        {&money::parse, "$ 1,000,000", "yi bai wan meiyuan"},
        {&money::parse, "$3.5", "san dian wu ling meiyuan"},
        {&money::parse, "$3.05", "san dian ling wu meiyuan"},
        {&money::parse, "$3.00", "san meiyuan"},
        {&money::parse, "$0.0", "ling meiyuan"},
        {&money::parse, "$.5", "ling dian wu ling meiyuan"},
        {&money::parse, "\xE2\x82\xAC" "12", "shi er ouyuan"},
        {&money::parse, "\xC2\xA3" "1,234.56", "yi qian er bai san shi si dian wu liu yingbang"},
        {&money::parse, "\xC2\xA5" "12.34", "shi er yuan san jiao si fen"},
        {&money::parse, "\xC2\xA5" "10.05", "shi yuan wu fen"},
        {&money::parse, "\xC2\xA5" "0.30", "san jiao"},
        {&money::parse, "\xC2\xA5" "0.00", "ling yuan"},
        {&money::parse, "5\xE5\x85\x83", "wu yuan"},
        {&money::parse, "5.5\xE5\x85\x83", "wu yuan wu jiao"},
        {&money::parse, "1.000.000\xE5\x85\x83", "yi bai wan yuan"},
        {&money::parse, "$3wan", "san wan meiyuan"},
        {&money::parse, "$3 wan", "san wan meiyuan"},
        {&money::parse, "$1.5 yi", "yi dian wu yi meiyuan"},
        {&money::parse, "\xC2\xA5" "1.5wan", "yi dian wu wan yuan"},
        {&money::parse, "$1,000 wan", "yi qian wan meiyuan"},
        // Two points group digits.
        {&money::parse, "$1.000.000", "yi bai wan meiyuan"},
        {&money::parse, "$.5wan", std::nullopt},
        {&money::parse, "$1,0.5wan", std::nullopt},
        {&money::parse, "$1.5,5wan", std::nullopt},
        {&money::parse, "1,000\xE5\x85\x83", std::nullopt},
        {&money::parse, "\xC2\xA5" "5\xE5\x85\x83", std::nullopt},
        {&money::parse, "$", std::nullopt},
        {&money::parse, "$abc", std::nullopt},
        {&money::parse, "\xE5\x85\x83", std::nullopt},
        {&money::parse, "$9223372036854775808", std::nullopt},
        // Read whole or not at all: no decimal digit is cut off.
        {&money::parse, "$3.999", std::nullopt},
        {&money::parse, "\xC2\xA5" "1.234", std::nullopt},
        {&money::parse, "1.234\xE5\x85\x83", std::nullopt},
    });
}

TEST(ChineseMeasure, ReadsPercentagesAndUnits) {
    expectReadings({
        {&measure::parse, "12.5%", "bai fen zhi shi er dian wu"},
        {&measure::parse, "-3.5%", "fu bai fen zhi san dian wu"},
        {&measure::parse, "12 %", "bai fen zhi shi er"},
        {&measure::parse, "50%", "bai fen zhi wu shi"},
        {&measure::parse, "0.5%", "bai fen zhi ling dian wu"},
        {&measure::parse, "100%", "bai fen zhi yi bai"},
        {&measure::parse, "%", std::nullopt},
        {&measure::parse, "-%", std::nullopt},
        {&measure::parse, "1.%", std::nullopt},
        {&measure::parse, ".5%", std::nullopt},
        {&measure::parse, "1,5%", std::nullopt},
        {&measure::parse, "5 km", "wu gongli"},
        {&measure::parse, "5km", "wu gongli"},
        {&measure::parse, "100 km/h", "yi bai gongli mei xiaoshi"},
        {&measure::parse, "1.5kg", "yi dian wu gongjin"},
        {&measure::parse, "-10\xC2\xB0" "C", "fu shi sheshidu"},
        {&measure::parse, "3.5 GB", "san dian wu jizi jie"},
        {&measure::parse, ".5 l", "ling dian wu sheng"},
        {&measure::parse, "1 000 m", "yi qian mi"},
        {&measure::parse, "1,000 km", "yi qian gongli"},
        {&measure::parse, "1,000.5 km", "yi qian dian wu gongli"},
        {&measure::parse, "5 m", "wu mi"},
        {&measure::parse, "3 s", "san miao"},
        {&measure::parse, "10 g", "shi ke"},
        {&measure::parse, "5 L", "wu sheng"},
        {&measure::parse, "5 l", "wu sheng"},
        {&measure::parse, "5m", "wu mi"},
        {&measure::parse, "3s", std::nullopt},
        {&measure::parse, "10g", "shi ke"},
        {&measure::parse, "5 KM", std::nullopt},
        {&measure::parse, "km", std::nullopt},
        {&measure::parse, "- km", std::nullopt},
        {&measure::parse, "5. km", std::nullopt},
        {&measure::parse, "1.5.5 km", std::nullopt},
        {&measure::parse, "1.5,5 km", std::nullopt},
        // Signs and letters inside the number are not dropped unspoken.
        {&measure::parse, "5-6 km", std::nullopt},
        {&measure::parse, "a5 km", std::nullopt},
        {&measure::parse, "5+5 km", std::nullopt},
    });
    EXPECT_EQ(measure::UNITS().size(), 34u);
}

TEST(ChineseDateAndTime, SpeakYearMonthDayAndTheClock) {
    expectReadings({
        {&date::parse, "1990s", "yi jiu jiu ling nian dai"},
        {&date::parse, "1995s", std::nullopt},
        {&date::parse, "0990s", std::nullopt},
        {&date::parse, "2024\xE5\xB9\xB4" "3\xE6\x9C\x88" "15\xE6\x97\xA5", "er ling er si nian san yue shi wu ri"},
        {&date::parse, "12\xE6\x9C\x88" "31\xE5\x8F\xB7", "shi er yue san shi yi ri"},
        {&date::parse, "2024\xE5\xB9\xB4", "er ling er si nian"},
        {&date::parse, "3\xE6\x9C\x88" "5", "san yue wu ri"},
        {&date::parse, "3\xE6\x9C\x88 15 \xE6\x97\xA5", "san yue shi wu ri"},
        {&date::parse, "13\xE6\x9C\x88", std::nullopt},
        {&date::parse, "0\xE6\x9C\x88", std::nullopt},
        {&date::parse, "3\xE6\x9C\x88" "32\xE6\x97\xA5", std::nullopt},
        {&date::parse, "\xE4\xBA\x8C\xE3\x80\x87\xE4\xBA\x8C\xE5\x9B\x9B\xE5\xB9\xB4", std::nullopt},  // 二〇二四年
        // A part that does not read, or text after the day, fails the whole date.
        {&date::parse, "2024\xE5\xB9\xB4" "3\xE6\x9C\x88" "15\xE6\x97\xA5 3\xE7\x82\xB9", std::nullopt},
        {&date::parse, "2024 \xE5\xB9\xB4 3 \xE6\x9C\x88 15 \xE6\x97\xA5", std::nullopt},
        {&date::parse, "3\xE6\x9C\x88" "abc", std::nullopt},
        {&date::parse, "x\xE6\x9C\x88" "5\xE6\x97\xA5", std::nullopt},
        {&date::parse, "January 5, 2024", "er ling er si nian yi yue wu ri"},
        {&date::parse, "March 3rd", "san yue san ri"},
        {&date::parse, "may 5th 2024.", "er ling er si nian wu yue wu ri"},
        {&date::parse, "December 25,", "shi er yue er shi wu ri"},
        {&date::parse, "March", std::nullopt},
        {&date::parse, "March 32", std::nullopt},
        {&date::parse, "May 5 24", std::nullopt},
        {&date::parse, "Jan 5", std::nullopt},
        {&date::parse, "January 5, abc", std::nullopt},
        {&date::parse, "2024-03-15", "er ling er si nian san yue shi wu ri"},
        {&date::parse, "2024/3/15", "er ling er si nian san yue shi wu ri"},
        {&date::parse, "15/03/2024", "er ling er si nian san yue shi wu ri"},
        {&date::parse, "1-2-3", "san nian er yue yi ri"},
        {&date::parse, "1/2/0024", "er si nian er yue yi ri"},
        {&date::parse, "3/15/2024", std::nullopt},
        {&date::parse, "12/25/2024", std::nullopt},
        {&date::parse, "2024-3-15-1", std::nullopt},
        {&date::parse, "2024/3/15/1", std::nullopt},
        {&date::parse, "2024/3", std::nullopt},
        {&date::parse, "2024/ 3/15", std::nullopt},
        {&time::parse, "3\xE7\x82\xB9", "san dian zheng"},
        {&time::parse, "3\xE7\x82\xB9" "15\xE5\x88\x86", "san dian shi wu fen"},
        {&time::parse, "10\xE6\x97\xB6" "5\xE5\x88\x86", "shi dian ling wu fen"},
        {&time::parse, "3\xE7\x82\xB9 15\xE5\x88\x86", "san dian shi wu fen"},
        {&time::parse, "12:30", "shi er dian san shi fen"},
        {&time::parse, "0:00", "ling dian zheng"},
        {&time::parse, "9:05", "jiu dian ling wu fen"},
        {&time::parse, "23:59", "er shi san dian wu shi jiu fen"},
        {&time::parse, "12 : 30", "shi er dian san shi fen"},
        {&time::parse, "3 \xE7\x82\xB9", std::nullopt},
        {&time::parse, "8\xE7\x82\xB9\xE5\x8D\x8A", std::nullopt},  // 8点半
        {&time::parse, "25\xE7\x82\xB9", std::nullopt},
        {&time::parse, "3\xE7\x82\xB9" "60\xE5\x88\x86", std::nullopt},
        {&time::parse, "12:30:45", std::nullopt},
        {&time::parse, "24:00", std::nullopt},
        {&time::parse, "12:60", std::nullopt},
    });
    EXPECT_EQ(time::format_time(7, 0), "qi dian zheng");
    EXPECT_EQ(time::format_time(7, 9), "qi dian ling jiu fen");
    EXPECT_EQ(time::format_time(7, 10), "qi dian shi fen");
}

TEST(ChineseTelephoneElectronicWhitelist, SpellAndLookUp) {
    expectReadings({
        {&telephone::parse, "138-1234-5678", "yi san ba, yi er san si, wu liu qi ba"},
        {&telephone::parse, "+86 138 1234 5678", "jia ba liu, yi san ba, yi er san si, wu liu qi ba"},
        {&telephone::parse, "(010) 8888-9999", "ling yi ling, ba ba ba ba, jiu jiu jiu jiu"},
        {&telephone::parse, "123-4567", "yi er san, si wu liu qi"},
        {&telephone::parse, "12+34 5678", "yi er san si, wu liu qi ba"},
        {&telephone::parse, "-1234567", "yi er san si wu liu qi"},
        {&telephone::parse, "1 234 567", "yi, er san si, wu liu qi"},
        {&telephone::parse, "3.1415926", std::nullopt},  // a decimal
        {&telephone::parse, "123-456", std::nullopt},
        {&telephone::parse, "13812345678", std::nullopt},
        {&telephone::parse, "138,1234,5678", std::nullopt},
        {&electronic::parse, "jo.d@mail", "j o dian d at m a i l"},
        {&electronic::parse, "a@b", "a at b"},
        {&electronic::parse, "a..b@c", "a dian  dian b at c"},
        {&electronic::parse, "http://a-b/c", "h t t p mao hao xie gang xie gang a gang b xie gang c"},
        {&electronic::parse, "www.abc-123", "w w w dian a b c gang yi er san"},
        {&electronic::parse, "HTTPS://A.B", "h t t p s mao hao xie gang xie gang a dian b"},
        {&electronic::parse, "http://", "h t t p mao hao xie gang xie gang"},
        {&electronic::parse, "x_y~z@q", "x xia hua xian y bo lang hao z at q"},
        {&electronic::parse, "@b", std::nullopt},
        {&electronic::parse, "a@", std::nullopt},
        {&electronic::parse, "abc.def", std::nullopt},
        // A character without a word declines the address instead of vanishing.
        {&electronic::parse, "a@b@c", std::nullopt},
        {&electronic::parse, "http://a/?x=1", std::nullopt},
        {&whitelist::parse, "Dr.", "boshi"},
        {&whitelist::parse, "Ltd.", "youxian gongsi"},
        {&whitelist::parse, " vs ", "dui"},
        {&whitelist::parse, "dr.", std::nullopt},
        {&whitelist::parse, "Dr. Li", std::nullopt},
    });
    EXPECT_EQ(whitelist::WHITELIST().size(), 19u);
}

using verbalith::tests::take;

TEST(ChineseTnChain, TriesTheTaggersInOrderThroughTheCInterface) {
    const std::pair<std::string, std::string> cases[] = {
        {"2024", "er qian ling er shi si"},
        {"1,234,567", "yi bai er shi san wan si qian wu bai liu shi qi"},
        {" -15 ", "fu shi wu"},
        {"007", "qi"},
        {"1.2.3", "yi bai er shi san"},
        {"\xE7\xAC\xAC" "12", "di shi er"},
        {"101st", "di yi bai ling yi"},
        {"3.14", "san dian yi si"},
        {"12.30", "shi er dian san ling"},
        {"1.5 wan", "yi dian wu wan"},
        {"+5", "+5"},
        {"1ST", "1ST"},
        {"15 wan", "15 wan"},
        {"$5", "wu meiyuan"},
        {"$3wan", "san wan meiyuan"},
        {"\xC2\xA5" "12.34", "shi er yuan san jiao si fen"},
        {"1,000\xE5\x85\x83", "1,000\xE5\x85\x83"},
        {"12.5%", "bai fen zhi shi er dian wu"},
        {"100 km/h", "yi bai gongli mei xiaoshi"},
        {"5 KM", "5 KM"},
        {"2024\xE5\xB9\xB4" "3\xE6\x9C\x88" "15\xE6\x97\xA5", "er ling er si nian san yue shi wu ri"},
        {"15/03/2024", "er ling er si nian san yue shi wu ri"},
        {"9:05", "jiu dian ling wu fen"},
        {"24:00", "24:00"},
        {"Ltd.", "youxian gongsi"},
        {"Dr. Li", "Dr. Li"},
        {"jo.d@mail", "j o dian d at m a i l"},
        // The telephone tagger reads digit groups before the number taggers do.
        {"138-1234-5678", "yi san ba, yi er san si, wu liu qi ba"},
        {"3.1415926", "san dian yi si yi wu jiu er liu"},
        {"-9223372036854775808", "jiu er er san san qi er ling san liu ba wu si qi qi wu ba ling ba"},
        {"13812345678", number_to_words(13'812'345'678)},
        // Mended: not read in part.
        {"5-6 km", "5-6 km"},
        {"$3.999", "$3.999"},
        {"a@b@c", "a@b@c"},
        {"$1.000.000", "yi bai wan meiyuan"},
    };
    for (const auto& [written, spoken] : cases) {
        EXPECT_EQ(take(roro_tn_normalize_lang(written.c_str(), "zh")), spoken) << written;
    }
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("call 138-1234-5678 now", "zh")),
              "call yi san ba, yi er san si, wu liu qi ba now");
}

// A number led by a zero in a sentence is a code: said digit by digit, as a whole span is
// not, and written back with its zeros from three digits on; two digit words are two
// numbers, as a list "0 1" is said the same.
TEST(ChineseSentenceRoute, SpellsACodeLedByAZeroAndWritesItBackWhole) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"编号 007 的文件", "编号 ling ling qi 的文件", "编号 007 的文件"},
        {"代码 00002359", "代码 ling ling ling ling er san wu jiu", "代码 00002359"},
        {"使用 0042 端口", "使用 ling ling si er 端口", "使用 0042 端口"},
        {"请输入 01", "请输入 ling yi", "请输入 0 1"},
        {"振幅（0 1）", "振幅（ ling yi ）", "振幅（ 0 1 ）"},
        // No zero first, or a zero alone: a number.
        {"值 0", "值 ling", "值 0"},
        {"共 42 人", "共 si shi er 人", "共 42 人"},
    };
    for (const auto& [written, spoken, back] : cases) {
        EXPECT_EQ(take(roro_tn_normalize_sentence_lang(written.c_str(), "zh")), spoken) << written;
        EXPECT_EQ(take(roro_normalize_sentence_lang(spoken.c_str(), "zh")), back) << spoken;
    }
    // A decimal and a clock time keep their zeros after the point as before.
    EXPECT_EQ(take(roro_normalize_sentence_lang("ling dian ling wu 秒", "zh")), "0.05 秒");
    EXPECT_EQ(take(roro_normalize_sentence_lang("时间是 shi er dian ling wu fen", "zh")), "时间是 12:05");
}

}  // namespace
}  // namespace verbalith::tn::zh
