#include <gtest/gtest.h>

#include <optional>

#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_counter_reader.hpp"

namespace kestrune::tts {
namespace {

using Reading = JapaneseCounterReader::Reading;

TEST(JapaneseCounterReaderTest, ReadsANumberWithTheCounterAfterIt) {
    struct Case {
        const char* digits;
        const char* counter;
        std::optional<Reading> reading;
    };
    const Case cases[] = {
        // h-sounds double and turn plosive after 1, 6, 8, 10 and 100, and are voiced after ん
        {"1", "本", Reading{"いっ", "ぽん"}}, {"2", "本", Reading{"に", "ほん"}}, {"3", "本", Reading{"さん", "ぼん"}},
        {"4", "本", Reading{"よん", "ほん"}}, {"6", "本", Reading{"ろっ", "ぽん"}}, {"10", "本", Reading{"じゅっ", "ぽん"}},
        {"100", "本", Reading{"ひゃっ", "ぽん"}}, {"300", "本", Reading{"さんびゃっ", "ぽん"}},
        {"1000", "本", Reading{"せん", "ぼん"}}, {"21", "杯", Reading{"にじゅーいっ", "ぱい"}},
        {"3", "分", Reading{"さん", "ぷん"}}, {"4", "分", Reading{"よん", "ぷん"}}, {"5", "分", Reading{"ご", "ふん"}},
        {"8", "匹", Reading{"はっ", "ぴき"}}, {"3", "泊", Reading{"さん", "ぱく"}},
        // k-sounds double after the same, s-, t- and ch-sounds only after 1, 8 and 10
        {"6", "個", Reading{"ろっ", "こ"}}, {"100", "回", Reading{"ひゃっ", "かい"}}, {"3", "階", Reading{"さん", "がい"}},
        {"6", "か月", Reading{"ろっ", "かげつ"}}, {"1", "週間", Reading{"いっ", "しゅーかん"}},
        {"8", "歳", Reading{"はっ", "さい"}}, {"6", "歳", Reading{"ろく", "さい"}}, {"100", "点", Reading{"ひゃく", "てん"}},
        {"10", "着", Reading{"じゅっ", "ちゃく"}}, {"3", "足", Reading{"さん", "ぞく"}},
        // other readings of 4, 7 and 9
        {"4", "時", Reading{"よ", "じ"}}, {"9", "時", Reading{"く", "じ"}}, {"14", "時間", Reading{"じゅーよ", "じかん"}},
        {"2024", "年", Reading{"にせんにじゅーよ", "ねん"}}, {"4", "月", Reading{"し", "がつ"}},
        {"7", "月", Reading{"しち", "がつ"}}, {"9", "月", Reading{"く", "がつ"}}, {"4", "人", Reading{"よ", "にん"}},
        // native words
        {"1", "人", Reading{"ひとり", ""}}, {"2", "人", Reading{"ふたり", ""}}, {"11", "人", Reading{"じゅーいち", "にん"}},
        {"20", "歳", Reading{"はたち", ""}}, {"1", "日", Reading{"いちにち", ""}}, {"9", "日", Reading{"ここのか", ""}},
        {"8", "日", Reading{"よーか", ""}}, {"20", "日", Reading{"はつか", ""}}, {"24", "日", Reading{"にじゅーよっか", ""}},
        {"17", "日", Reading{"じゅーしち", "にち"}}, {"3", "日間", Reading{"みっかかん", ""}},
        // what the table does not read
        {"13", "月", std::nullopt}, {"3", "秒", std::nullopt}, {"03", "本", std::nullopt}, {"", "本", std::nullopt},
        {"1234567890", "本", std::nullopt},
    };
    for (const auto& [digits, counter, reading] : cases)
        EXPECT_EQ(JapaneseCounterReader::reading(digits, counter), reading) << digits << counter;
    EXPECT_EQ(JapaneseCounterReader::reading("1", "日", true), (Reading{"ついたち", ""}));  // the first of a month
    EXPECT_TRUE(JapaneseCounterReader::isCounter("ヶ所"));
    EXPECT_FALSE(JapaneseCounterReader::isCounter("本日"));
}

}  // namespace
}  // namespace kestrune::tts
