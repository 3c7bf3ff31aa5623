#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_number_normalizer.hpp"

namespace kestrune::tts {
namespace {

TEST(MandarinNumberNormalizerTest, ReadsNumbersInText) {
    const std::pair<const char*, const char*> cases[] = {
        {"2024年3月5号", "二零二四年三月五日"}, {"2024年3月5日", "二零二四年三月五日"},
        {"2024/03/05", "二零二四年三月五日"}, {"2024-3-5", "二零二四年三月五日"},
        {"2024-03-05到", "二千零二十四-三-五到"}, {"2024年12月", "二零二四年十二月"}, {"1998年", "一九九八年"},
        {"１９９８年", "一九九八年"}, {"１２", "１２"},
        {"12:30:05", "十二点三十分五秒"}, {"9:05", "九点五分"}, {"10:00", "十点零分"}, {"0:30", "零点三十分"},
        {"¥0.50", "零点五元"}, {"￥12.50", "十二点五元"}, {"$100.00", "一百美元"}, {"$3", "三美元"},
        {"€2.5", "二点五欧元"}, {"£10", "十英镑"}, {"100%", "百分之一百"}, {"0.5%", "百分之零点五"},
        {"12.5%", "百分之十二点五"}, {"3/4", "四分之三"}, {"1/2", "二分之一"}, {"3.14", "三点一四"},
        {"1.0", "一"}, {"1.00", "一"}, {"10.05", "十点零五"}, {"007", "七"}, {"0", "零"}, {"2", "二"},
        {"1050", "一千零五十"}, {"12345678901234567", "一二三四五六七八九零一二三四五六七"},
        {"99999999999999999999", "99999999999999999999"},
        {"99999999999999999999.5", "九九九九九九九九九九九九九九九九九九九九点五"},
        {"我有3个苹果", "我有三个苹果"}, {"没有数字的文本", "没有数字的文本"}, {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(MandarinNumberNormalizer::normalize(text), expected) << text;
}

TEST(MandarinNumberNormalizerTest, ReadsCardinals) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "零"}, {10, "十"}, {15, "十五"}, {20, "二十"}, {100, "一百"}, {105, "一百零五"}, {110, "一百一十"},
        {1005, "一千零五"}, {1010, "一千零一十"}, {2000, "二千"}, {10000, "一万"}, {10010, "一万零一十"},
        {100010, "十万零一十"}, {100000001, "一亿零一"}, {1000000001000, "一兆一千"}, {-25, "负二十五"},
        {1234567890123456, "一千二百三十四兆五千六百七十八亿九千零一十二万三千四百五十六"},
        {10000000000000000, "一零零零零零零零零零零零零零零零零"},
        {std::numeric_limits<std::int64_t>::min(), "负九二二三三七二零三六八五四七七五八零八"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(MandarinNumberNormalizer::cardinal(value), expected) << value;
}

TEST(MandarinNumberNormalizerTest, ReadsDecimalsAndDigitStrings) {
    EXPECT_EQ(MandarinNumberNormalizer::decimal("12.50"), "十二点五");
    EXPECT_EQ(MandarinNumberNormalizer::decimal(".5"), "点五");
    EXPECT_EQ(MandarinNumberNormalizer::decimal("3."), "三");
    EXPECT_EQ(MandarinNumberNormalizer::decimal("0.0"), "零");
    EXPECT_EQ(MandarinNumberNormalizer::digitString("-1.2x３"), "负一点二三");
}

}  // namespace
}  // namespace kestrune::tts
