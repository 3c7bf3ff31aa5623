#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_number_reader.hpp"

namespace kestrune::tts {
namespace {

TEST(JapaneseNumberReaderTest, ReadsDigitRunsAsTheyAreSaid) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "ゼロ"}, {"00", "ゼロ"}, {"000", "ゼロ"}, {"007", "なな"}, {"10", "じゅう"}, {"11", "じゅういち"},
        {"20", "にじゅう"}, {"99", "きゅうじゅうきゅう"}, {"101", "ひゃくいち"}, {"110", "ひゃくじゅう"},
        {"300", "さんびゃく"}, {"600", "ろっぴゃく"}, {"800", "はっぴゃく"},
        {"999", "きゅうひゃくきゅうじゅうきゅう"}, {"1000", "せん"}, {"1001", "せんいち"}, {"1100", "せんひゃく"},
        {"2020", "にせんにじゅう"}, {"3000", "さんぜん"}, {"8000", "はっせん"}, {"10000", "いちまん"},
        {"10005", "いちまんご"}, {"11000", "いちまんいっせん"}, {"100500", "じゅうまんごひゃく"},
        {"1000000", "ひゃくまん"}, {"10000000", "いっせんまん"}, {"30000000", "さんぜんまん"},
        {"100000000", "いちおく"}, {"100001234", "いちおくいっせんにひゃくさんじゅうよん"},
        {"123456789", "いちおくにせんさんびゃくよんじゅうごまんろくせんななひゃくはちじゅうきゅう"},
        {"1234567890", "いちにさんよんごろくななはちきゅうゼロ"},
        {"0312345678", "ゼロさんいちにさんよんごろくななはち"},
        {"1,000", "せん"}, {"", ""}, {",", ""}, {",,", ""},
    };
    for (const auto& [digits, reading] : cases) EXPECT_EQ(JapaneseNumberReader::hiragana(digits), reading) << digits;
}

TEST(JapaneseNumberReaderTest, ReadsKanjiNumeralsAsTheirDigits) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"三百", "300"}, {"六百", "600"}, {"八百", "800"}, {"千", std::nullopt}, {"一千", "1000"}, {"三千", "3000"},
        {"八千", "8000"}, {"二十", "20"}, {"十一", "11"}, {"二千二十四", "2024"}, {"千九百九十八", "1998"},
        {"一万一千", "11000"}, {"千万", "10000000"}, {"一億二千三百四十五万六千七百八十九", "123456789"},
        {"十億", std::nullopt},                                    // past what the reader reads as one number
        {"二〇二四", "2024"}, {"〇三", "03"}, {"〇", "0"}, {"一九九八", "1998"},  // digits in place
        {"二三", std::nullopt}, {"三", std::nullopt}, {"", std::nullopt},  // an approximation; a lone numeral
        {"万一", std::nullopt}, {"百十百", std::nullopt}, {"二三百", std::nullopt}, {"一万二万", std::nullopt},
        {"〇十", std::nullopt}, {"三百円", std::nullopt},
    };
    for (const auto& [run, digits] : cases) EXPECT_EQ(JapaneseNumberReader::kanjiDigits(run), digits) << run;
    // The two notations read alike.
    EXPECT_EQ(JapaneseNumberReader::hiragana(*JapaneseNumberReader::kanjiDigits("三百")), "さんびゃく");
    EXPECT_EQ(JapaneseNumberReader::hiragana(*JapaneseNumberReader::kanjiDigits("一万一千")), "いちまんいっせん");
}

TEST(JapaneseNumberReaderTest, ReadsNumeralsWrittenInPlaceAndBeforeCounters) {
    const std::pair<const char*, std::optional<std::string>> inPlace[] = {
        {"〇三", "03"}, {"一二三四", "1234"}, {"〇", "0"}, {"二三", "23"}, {"三百", std::nullopt}, {"", std::nullopt},
        {"〇a", std::nullopt},
    };
    for (const auto& [run, digits] : inPlace) EXPECT_EQ(JapaneseNumberReader::placeDigits(run), digits) << run;
    const std::pair<const char*, std::optional<std::string>> counted[] = {
        {"三", "3"}, {"十", "10"}, {"百", "100"}, {"万", "10000"}, {"二十", "20"}, {"二三", std::nullopt}, {"〇", "0"},
    };
    for (const auto& [run, digits] : counted) EXPECT_EQ(JapaneseNumberReader::countDigits(run), digits) << run;
    EXPECT_EQ(JapaneseNumberReader::digitByDigit("0312"), "ゼロさんいちに");
}

TEST(JapaneseNumberReaderTest, WritesDigitsAsKanjiNumerals) {
    const std::pair<const char*, const char*> cases[] = {
        {"3", "三"}, {"10", "十"}, {"11", "十一"}, {"300", "三百"}, {"1000", "千"}, {"2024", "二千二十四"},
        {"10000", "一万"}, {"11000", "一万千"}, {"10000000", "千万"}, {"100000000", "一億"},
        {"123456789", "一億二千三百四十五万六千七百八十九"}, {"100000001", "一億一"},
        {"0", "〇"}, {"007", "〇〇七"}, {"1234567890", "一二三四五六七八九〇"},
    };
    for (const auto& [digits, numerals] : cases) {
        EXPECT_EQ(JapaneseNumberReader::kanjiNumerals(digits), numerals) << digits;
        // Read back, a number of two or more numerals gives its digits again.
        if (const auto back = JapaneseNumberReader::kanjiDigits(numerals)) {
            EXPECT_EQ(JapaneseNumberReader::hiragana(*back), JapaneseNumberReader::hiragana(digits)) << digits;
        }
    }
}

}  // namespace
}  // namespace kestrune::tts
