#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_context_readings.hpp"

#include <gtest/gtest.h>

#include "platform/unicode/graphemes.hpp"

namespace kestrune::tts {
namespace {

std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> out;
    for (const std::string_view character : platform::unicode::graphemes(text)) out.emplace_back(character);
    return out;
}

TEST(MandarinContextReadings, ThePolyphoneTheNeighboursDecide) {
    const struct {
        const char* text;
        std::size_t at;  // the character's index
        std::optional<std::string> reading;
    } cases[] = {
        {"路很长", 2, "cháng"},   {"太长了", 1, "cháng"},   {"非常长", 2, "cháng"}, {"他长得高", 1, std::nullopt},
        {"长大", 0, std::nullopt}, {"好长大", 1, std::nullopt},
        {"睡个好觉", 3, "jiào"},   {"睡觉", 1, "jiào"},      {"好觉得", 1, std::nullopt}, {"觉得", 0, std::nullopt},
        {"你得去", 1, "děi"},     {"我们得走", 2, "děi"},   {"我得到了", 1, std::nullopt}, {"你得了", 1, std::nullopt},
        {"跑得快", 1, std::nullopt}, {"我得", 1, std::nullopt},
        // Return: before money or a debt, or before a person and what is given back.
        {"我还你钱", 1, "huán"},  {"他还我一本书", 1, "huán"}, {"还钱", 0, "huán"},    {"按时还款", 2, "huán"},
        {"还你们一个公道", 0, "huán"}, {"还我！", 0, "huán"},     {"还债", 0, "huán"},
        {"我还没吃", 1, std::nullopt}, {"你还好吗", 1, std::nullopt}, {"比你还高", 2, std::nullopt},
        {"还是你去", 0, std::nullopt}, {"还有我", 0, std::nullopt},   {"还他妈的贵", 0, std::nullopt},
        {"他还要钱", 1, std::nullopt},
        // 还给: still, where something more is done for the person after 给.
        {"他还给我买了书", 1, "hái"},  {"妈妈还给我们做饭", 2, "hái"}, {"还给他打个电话", 0, "hái"},
        {"把书还给我", 2, std::nullopt}, {"还给我。", 0, std::nullopt},   {"还给他一本书", 0, std::nullopt},
        {"还给你们的钱", 0, std::nullopt}, {"钱被他还给我们家", 3, std::nullopt}, {"还给图书馆", 0, std::nullopt},
        // A line of text after a number or a word that counts lines; one line is yì háng.
        {"有 360 行代码", 6, "háng"}, {"删除第 5 行", 6, "háng"}, {"每行最多", 1, "háng"}, {"输出前十行", 4, "háng"},
        {"插入一个空行", 5, "háng"},  {"两行注释", 1, "háng"},    {"需要换行", 3, "háng"}, {"逐行读取", 1, "háng"},
        {"多行文本", 1, "háng"},      {"这一行太长", 2, "háng"},   {"这一行太长", 1, "yì"},
        {"统一行动", 2, std::nullopt}, {"一行人", 1, std::nullopt}, {"一行人", 0, std::nullopt},
        {"去旅行", 2, std::nullopt},  {"这样不行", 3, std::nullopt}, {"行", 0, std::nullopt},
        // 曾 in a name (after a name's hyphen or dot, before a title) is zēng; ever, elsewhere.
        {"奥包乌伊-曾普伦", 5, "zēng"}, {"约翰·曾", 3, "zēng"}, {"曾先生今天不在", 0, "zēng"},
        {"请联系曾老师", 3, "zēng"},  {"曾女士的电话", 0, "zēng"}, {"我曾去过", 1, std::nullopt},
        {"曾经理解", 0, std::nullopt}, {"曾总结过", 0, std::nullopt}, {"未曾记录", 1, std::nullopt},
        {"曾", 0, std::nullopt},
        // 为 after a verb that turns or names a thing is into or as, wéi; for and because, wèi.
        {"转换为会议", 2, "wéi"},     {"日历未标为离线使用", 4, "wéi"}, {"将默认值设置为零", 6, "wéi"},
        {"另存为 PDF", 2, "wéi"},     {"导出为图片", 2, "wéi"},       {"选为默认", 1, "wéi"},
        {"因为网络错误", 1, std::nullopt}, {"为了安全起见", 0, std::nullopt}, {"这是为什么", 2, std::nullopt},
        {"为您服务", 0, std::nullopt}, {"换为了", 1, std::nullopt},
        // 为 before a value is is, wéi; before a count of things, for.
        {"利率为百分之三点五", 2, "wéi"}, {"十二 > 七 为真", 7, "wéi"}, {"默认值为 零", 3, "wéi"},
        {"单位为千字节", 2, "wéi"},   {"温度为零下五度", 2, "wéi"},   {"结果为空", 2, "wéi"},
        {"为一个人准备晚餐", 0, std::nullopt}, {"为三位用户创建账户", 0, std::nullopt},
        {"因为 零 不能作除数", 1, std::nullopt}, {"为 三 位用户", 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MandarinContextReadings::reading(characters(c.text), c.at), c.reading) << c.text << " at " << c.at;
}

TEST(MandarinContextReadings, LatinLettersByTheirNames) {
    EXPECT_EQ(MandarinContextReadings::letterNames("GDP"), (std::vector<std::string>{"ji4", "di4", "pi4"}));
    EXPECT_EQ(MandarinContextReadings::letterNames("xW"),
              (std::vector<std::string>{"ai4", "ke4", "si1", "da2", "bu4", "liu3"}));
    EXPECT_EQ(MandarinContextReadings::letterNames("iPhone"),
              (std::vector<std::string>{"ai4", "pi4", "ai4", "qi1", "ou1", "en1", "yi4"}));
    for (const char* text : {"", "A1", "é", "Google!"}) EXPECT_EQ(MandarinContextReadings::letterNames(text), std::nullopt) << text;
}

}  // namespace
}  // namespace kestrune::tts
