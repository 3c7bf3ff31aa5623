// Written-to-spoken Japanese: the romaji number words, the ten taggers of the ja
// chain and their order in it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tests/tagger_cases.hpp"
#include "verbalith/tn/ja/cardinal.hpp"
#include "verbalith/tn/ja/date.hpp"
#include "verbalith/tn/ja/decimal.hpp"
#include "verbalith/tn/ja/electronic.hpp"
#include "verbalith/tn/ja/measure.hpp"
#include "verbalith/tn/ja/money.hpp"
#include "verbalith/tn/ja/number_words.hpp"
#include "verbalith/tn/ja/ordinal.hpp"
#include "verbalith/tn/ja/telephone.hpp"
#include "verbalith/tn/ja/time.hpp"
#include "verbalith/tn/ja/whitelist.hpp"

namespace verbalith::tn::ja {
namespace {

using verbalith::tests::take;

TEST(JapaneseNumberWords, SpeaksManAndOkuGroupsWithTheirSoundChanges) {
    const struct {
        std::int64_t n;
        const char* words;
    } cases[] = {
        {0, "zero"}, {10, "juu"}, {11, "juu ichi"}, {20, "ni juu"}, {99, "kyuu juu kyuu"},
        {100, "hyaku"}, {200, "ni hyaku"}, {300, "sanbyaku"}, {600, "roppyaku"}, {800, "happyaku"},
        {1000, "sen"}, {2000, "ni sen"}, {3000, "sanzen"}, {8000, "hassen"},
        {1234, "sen ni hyaku san juu yon"}, {10'000, "ichi man"}, {10'000'000, "sen man"},
        {100'000'000, "ichi oku"}, {100'010'000, "ichi oku ichi man"}, {100'000'001, "ichi oku ichi"},
        {1'000'000'000'000, "ichi man oku"}, {1'000'100'000'000, "ichi man ichi oku"},
        {123'456'789'012, "sen ni hyaku san juu yon oku go sen roppyaku nana juu hachi man kyuu sen juu ni"},
        {9'999'999'999'999'999, "kyuu sen kyuu hyaku kyuu juu kyuu man kyuu sen kyuu hyaku kyuu juu kyuu oku "
                                "kyuu sen kyuu hyaku kyuu juu kyuu man kyuu sen kyuu hyaku kyuu juu kyuu"},
        {-5, "mainasu go"}, {-10'000, "mainasu ichi man"},
    };
    for (const auto& [n, words] : cases) EXPECT_EQ(number_to_words(n), words) << static_cast<long long>(n);
    EXPECT_EQ(chunk_to_words(0), "");
    EXPECT_EQ(spell_digits("0\xD9\xA3" "5a9"), "zero go kyuu");
    EXPECT_EQ(spell_digits(""), "");
}

TEST(JapaneseNumberTaggers, ReadOrdinalsDecimalsAndCardinals) {
    expectReadings({
        {&ordinal::parse, "\xE7\xAC\xAC" "3", "dai san"},
        {&ordinal::parse, "\xE7\xAC\xAC" "10", "dai juu"},
        {&ordinal::parse, "21st", "dai ni juu ichi"},
        {&ordinal::parse, "4th", "dai yon"},
        {&ordinal::parse, "1th", "dai ichi"},
        {&ordinal::parse, "\xE7\xAC\xAC" "0", std::nullopt},
        {&ordinal::parse, "0th", std::nullopt},
        {&ordinal::parse, "\xE7\xAC\xAC", std::nullopt},
        {&ordinal::parse, "\xE7\xAC\xAC" "3\xE7\x95\xAA", std::nullopt},
        {&ordinal::parse, "1ST", std::nullopt},
        {&ordinal::parse, "\xE7\xAC\xAC" "10000000000000000", std::nullopt},
        {&decimal::parse, "3.14", "san ten ichi yon"},
        {&decimal::parse, "-0.5", "mainasu zero ten go"},
        {&decimal::parse, ".5", "zero ten go"},
        {&decimal::parse, "-.5", "mainasu zero ten go"},
        {&decimal::parse, "1,5", "ichi ten go"},
        {&decimal::parse, "2.5man", "ni ten go man"},
        {&decimal::parse, "1.2 oku", "ichi ten ni oku"},
        {&decimal::parse, "0.05", "zero ten zero go"},
        {&decimal::parse, "1,000", "ichi ten zero zero zero"},
        {&decimal::parse, "10000000000000000.5", std::nullopt},
        {&decimal::parse, "5.", std::nullopt},
        {&decimal::parse, "5oku", std::nullopt},
        {&decimal::parse, "1,234.5", std::nullopt},
        {&decimal::parse, "1.2.3", std::nullopt},
        {&decimal::parse, "+1.5", std::nullopt},
        {&decimal::parse, "1.5e3", std::nullopt},
        {&decimal::parse, "1,000,000", std::nullopt},
        {&cardinal::parse, "1 000", "sen"},
        {&cardinal::parse, "1,234.5", "ichi man ni sen sanbyaku yon juu go"},
        {&cardinal::parse, "-42", "mainasu yon juu ni"},
        {&cardinal::parse, "- 42", "mainasu yon juu ni"},
        {&cardinal::parse, "-0", "mainasu zero"},
        {&cardinal::parse, "007", "nana"},
        {&cardinal::parse, "5.", std::nullopt},  // the full stop is the sentence's
        {&cardinal::parse, ", 5", std::nullopt},
        {&cardinal::parse, "5,,5", std::nullopt},
        {&cardinal::parse, "12.345.678", "sen ni hyaku san juu yon man go sen roppyaku nana juu hachi"},
        {&cardinal::parse, "9999999999999999", number_to_words(9'999'999'999'999'999)},
        {&cardinal::parse, "10000000000000000", std::nullopt},
        {&cardinal::parse, "00000000000000000000000012", "juu ni"},
        {&cardinal::parse, "-", std::nullopt},
        {&cardinal::parse, "+5", std::nullopt},
        {&cardinal::parse, "5-", std::nullopt},
        {&cardinal::parse, "\xEF\xBC\x91\xEF\xBC\x92", std::nullopt},
        {&cardinal::parse, "1e5", std::nullopt},
    });
}

TEST(JapaneseMoneyTagger, ReadsYenAfterAndSymbolsBeforeTheAmount) {
    expectReadings({
        {&money::parse, "$5", "go doru"},
        {&money::parse, "$ 5", "go doru"},
        {&money::parse, "$1.50", "ichi doru go juu sento"},
        {&money::parse, "$1.5", "ichi doru go juu sento"},
        {&money::parse, "$1.05", "ichi doru go sento"},
        {&money::parse, "$0.99", "kyuu juu kyuu sento"},
        {&money::parse, "$.5", "go juu sento"},
        {&money::parse, "$0", "zero doru"},
        {&money::parse, "$1.", "ichi doru"},
        {&money::parse, "\xE2\x82\xAC" "2,5", "ni yuuro go juu sento"},
        {&money::parse, "\xC2\xA3" "3.07", "san pondo nana pensu"},
        {&money::parse, "$1 000", "sen doru"},
        {&money::parse, "$1,000,000", "hyaku man doru"},
        {&money::parse, "$1.000.000", "hyaku man doru"},
        {&money::parse, "\xC2\xA5" "1000", "sen en"},
        {&money::parse, "1000\xE5\x86\x86", "sen en"},
        {&money::parse, "5 \xE5\x86\x86", "go en"},
        {&money::parse, "\xC2\xA5" "5man", "go man en"},
        {&money::parse, "$1.5 man", "ichi ten go man doru"},
        {&money::parse, "$1,5man", "ichi ten go man doru"},
        {&money::parse, "\xC2\xA5" "3 oku", "san oku en"},
        // Yen has no subunit: "," groups its digits, a decimal part declines.
        {&money::parse, "\xC2\xA5" "1,000", "sen en"},
        {&money::parse, "1,000\xE5\x86\x86", "sen en"},
        {&money::parse, "\xC2\xA5" "1.5", std::nullopt},
        // A third subunit digit would be cut, so a single "," there is no decimal point.
        {&money::parse, "$1.999", std::nullopt},
        {&money::parse, "$1,000", std::nullopt},
        // Only an amount stands before 円.
        {&money::parse, "12abc\xE5\x86\x86", std::nullopt},
        {&money::parse, "-5\xE5\x86\x86", std::nullopt},
        {&money::parse, "abc\xE5\x86\x86", std::nullopt},
        {&money::parse, "$1.5.5 man", std::nullopt},
        {&money::parse, "$10000000000000000", std::nullopt},
        {&money::parse, "5$", std::nullopt},
        {&money::parse, "$", std::nullopt},
        {&money::parse, "$abc", std::nullopt},
        {&money::parse, "$-5", std::nullopt},
        {&money::parse, "$5a", std::nullopt},
        {&money::parse, "\xC2\xA5", std::nullopt},
        {&money::parse, "US$5", std::nullopt},
    });
    EXPECT_EQ(money::format_currency(0, 0, {"$", false, "doru", "sento"}), "zero doru");
    EXPECT_EQ(money::format_currency(0, 7, {"\xC2\xA5", false, "en", ""}), "zero en");
}

TEST(JapaneseMeasureTagger, ReadsTheLongestUnitWithANumberBeforeIt) {
    expectReadings({
        {&measure::parse, "5 km", "go kiromeetoru"},
        {&measure::parse, "5km", "go kiromeetoru"},
        {&measure::parse, "100km/h", "hyaku kiromeetoru mai ji"},
        {&measure::parse, "3mph", "san mairu mai ji"},
        {&measure::parse, "5min", "go fun"},
        {&measure::parse, "5 min", "go fun"},
        {&measure::parse, "10sec", "juu byou"},
        {&measure::parse, "5 hr", "go jikan"},
        {&measure::parse, "2 ml", "ni miririttoru"},
        {&measure::parse, "3 m", "san meetoru"},
        {&measure::parse, "10 s", "juu byou"},
        {&measure::parse, "2 L", "ni rittoru"},
        {&measure::parse, "1.5kg", "ichi ten go kiroguramu"},
        {&measure::parse, "1,5 kg", "ichi ten go kiroguramu"},
        {&measure::parse, "1,000 km", "ichi ten zero zero zero kiromeetoru"},
        {&measure::parse, "1 234 km", "sen ni hyaku san juu yon kiromeetoru"},
        {&measure::parse, "1,2.3 km", "ichi ten ni san kiromeetoru"},
        {&measure::parse, "-5\xC2\xB0" "C", "mainasu go do"},
        {&measure::parse, "-5 \xC2\xB0" "C", "mainasu go do"},
        {&measure::parse, "25\xC2\xB0" "F", "ni juu go do"},
        {&measure::parse, "-0.5 m", "mainasu zero ten go meetoru"},
        {&measure::parse, "100%", "hyaku paasento"},
        {&measure::parse, "12.5%", "juu ni ten go paasento"},
        {&measure::parse, "2.4GHz", "ni ten yon gigaherutsu"},
        {&measure::parse, "500MB", "go hyaku megabaito"},
        // The number part holds only digits, spaces, "," and ".".
        {&measure::parse, "abc 5 km", std::nullopt},
        {&measure::parse, "5-6 km", std::nullopt},
        {&measure::parse, "1.000,5 km", std::nullopt},
        {&measure::parse, "5. km", std::nullopt},
        {&measure::parse, "3m", "san meetoru"},
        {&measure::parse, "10s", std::nullopt},
        {&measure::parse, "2L", "ni rittoru"},
        {&measure::parse, "km", std::nullopt},
        {&measure::parse, "%", std::nullopt},
        {&measure::parse, "5 KM", std::nullopt},
        {&measure::parse, "5 kgs", std::nullopt},
        {&measure::parse, "5 \xE3\x8E\x9E", std::nullopt},
        {&measure::parse, "10000000000000000 km", std::nullopt},
    });
}

TEST(JapaneseDateTagger, ReadsDecadesKanjiMonthNameAndNumericDates) {
    const std::string nen2024 = "ni sen ni juu yon nen ";
    expectReadings({
        {&date::parse, "1990s", "sen kyuu hyaku kyuu juu nen dai"},
        {&date::parse, "2000s", "ni sen nen dai"},
        {&date::parse, "1995s", std::nullopt},
        {&date::parse, "0990s", std::nullopt},
        {&date::parse, "1990S", std::nullopt},
        {&date::parse, "2024\xE5\xB9\xB4" "3\xE6\x9C\x88" "15\xE6\x97\xA5", nen2024 + "san gatsu juu go nichi"},
        {&date::parse, "2024\xE5\xB9\xB4" "1\xE6\x9C\x88" "1\xE6\x97\xA5", nen2024 + "ichi gatsu tsuitachi"},
        {&date::parse, "2024\xE5\xB9\xB4" "12\xE6\x9C\x88" "24\xE6\x97\xA5", nen2024 + "juu ni gatsu ni juu yokka"},
        {&date::parse, "2024\xE5\xB9\xB4" "4\xE6\x9C\x88" "14\xE6\x97\xA5", nen2024 + "yon gatsu juu yokka"},
        {&date::parse, "2024\xE5\xB9\xB4" "3\xE6\x9C\x88" "15", nen2024 + "san gatsu juu go nichi"},
        // What follows 日 would be lost.
        {&date::parse, "2024\xE5\xB9\xB4" "3\xE6\x9C\x88" "15\xE6\x97\xA5\xEF\xBC\x88\xE9\x87\x91\xEF\xBC\x89", std::nullopt},
        {&date::parse, "2024\xE5\xB9\xB4" "3\xE6\x9C\x88 15\xE6\x97\xA5", std::nullopt},
        {&date::parse, "2024 \xE5\xB9\xB4" "3\xE6\x9C\x88" "15\xE6\x97\xA5", std::nullopt},
        {&date::parse, "2024\xE5\xB9\xB4" "3\xE6\x9C\x88", std::nullopt},
        {&date::parse, "2024\xE5\xB9\xB4" "13\xE6\x9C\x88" "1\xE6\x97\xA5", std::nullopt},
        {&date::parse, "2024\xE5\xB9\xB4" "2\xE6\x9C\x88" "0\xE6\x97\xA5", std::nullopt},
        {&date::parse, "March 15, 2024", nen2024 + "san gatsu juu go nichi"},
        {&date::parse, "march 15th 2024", nen2024 + "san gatsu juu go nichi"},
        {&date::parse, "march 15th 2024.", nen2024 + "san gatsu juu go nichi"},
        {&date::parse, "JULY 4", "nana gatsu yokka"},
        {&date::parse, "march, 20", "san gatsu hatsuka"},
        {&date::parse, "march 5, abc", std::nullopt},
        {&date::parse, "Dec 25", std::nullopt},
        {&date::parse, "march", std::nullopt},
        {&date::parse, "march 32", std::nullopt},
        {&date::parse, "march 5 24", std::nullopt},
        {&date::parse, "15 march", std::nullopt},
        {&date::parse, "2024/03/15", nen2024 + "san gatsu juu go nichi"},
        {&date::parse, "2024-3-5", nen2024 + "san gatsu itsuka"},
        {&date::parse, "0032/1/1", "san juu ni nen ichi gatsu tsuitachi"},
        {&date::parse, "15/03/2024", std::nullopt},
        {&date::parse, "03/15/2024", std::nullopt},
        {&date::parse, "2024-03", std::nullopt},
        {&date::parse, "2024/3/15/1", std::nullopt},
        {&date::parse, "2024/03/15 10:00", std::nullopt},
    });
    EXPECT_EQ(date::month_to_romaji(9), "kyuu gatsu");
    const char* days[] = {"tsuitachi", "futsuka", "mikka", "yokka", "itsuka", "muika", "nanoka", "youka", "kokonoka", "tooka"};
    for (std::uint32_t day = 1; day <= 10; ++day) EXPECT_EQ(date::day_to_romaji(day), days[day - 1]);
    EXPECT_EQ(date::day_to_romaji(11), "juu ichi nichi");
    EXPECT_EQ(date::day_to_romaji(20), "hatsuka");
    EXPECT_EQ(date::day_to_romaji(31), "san juu ichi nichi");
}

TEST(JapaneseTimeTagger, ReadsClockAndKanjiTimes) {
    expectReadings({
        {&time::parse, "10:30", "juu ji san juppun"},
        {&time::parse, "9:05", "ku ji go fun"},
        {&time::parse, "07:30", "shichi ji san juppun"},
        {&time::parse, "0:00", "zero ji"},
        {&time::parse, "12:00", "juu ni ji"},
        {&time::parse, "23:59", "ni juu san ji go juu kyuu fun"},
        {&time::parse, "4:20", "yo ji ni juppun"},
        {&time::parse, "14:01", "juu yo ji ippun"},
        {&time::parse, "19:11", "juu ku ji juu ippun"},
        {&time::parse, "17:08", "juu shichi ji happun"},
        {&time::parse, "12 : 30", "juu ni ji san juppun"},
        {&time::parse, "1:33", "ichi ji san juu sanpun"},
        {&time::parse, "24:00", std::nullopt},
        {&time::parse, "12:60", std::nullopt},
        {&time::parse, "12:30:45", std::nullopt},
        {&time::parse, "1:5a", std::nullopt},
        {&time::parse, ":30", std::nullopt},
        {&time::parse, "12:", std::nullopt},
        {&time::parse, "3\xE6\x99\x82", "san ji"},
        {&time::parse, "3\xE6\x99\x82" "15\xE5\x88\x86", "san ji juu go fun"},
        {&time::parse, "15\xE6\x99\x82" "30\xE5\x88\x86", "juu go ji san juppun"},
        {&time::parse, "9\xE6\x99\x82" "5\xE5\x88\x86", "ku ji go fun"},
        {&time::parse, "3\xE6\x99\x82 15", "san ji juu go fun"},
        {&time::parse, "3\xE6\x99\x82\xE5\x88\x86", "san ji"},
        // What follows 分 would be lost.
        {&time::parse, "3\xE6\x99\x82" "15\xE5\x88\x86\xE3\x81\xA7\xE3\x81\x99", std::nullopt},
        {&time::parse, "3\xE6\x99\x82\xE5\x8D\x8A", std::nullopt},
        {&time::parse, "\xE5\x8D\x88\xE5\xBE\x8C" "3\xE6\x99\x82", std::nullopt},
        {&time::parse, "3\xE6\x99\x82 15\xE5\x88\x86", std::nullopt},
        {&time::parse, "25\xE6\x99\x82", std::nullopt},
        {&time::parse, "3\xE6\x99\x82" "60\xE5\x88\x86", std::nullopt},
    });
    const char* tens[] = {"juppun", "ni juppun", "san juppun", "yon juppun", "go juppun"};
    for (std::uint32_t k = 1; k <= 5; ++k) EXPECT_EQ(time::format_time(1, 10 * k), std::string("ichi ji ") + tens[k - 1]);
}

TEST(JapaneseAddressTaggers, ReadWhitelistAddressesAndTelephoneNumbers) {
    expectReadings({
        {&whitelist::parse, "Dr.", "dokutaa"},
        {&whitelist::parse, "Inc.", "kabushiki gaisha"},
        {&whitelist::parse, "vs", "tai"},
        {&whitelist::parse, " No. ", "bangou"},
        {&whitelist::parse, "Dr. Smith", std::nullopt},
        {&whitelist::parse, "prof.", std::nullopt},
        {&whitelist::parse, "Ltd", std::nullopt},
        {&whitelist::parse, "Co", std::nullopt},
        {&electronic::parse, "jo.do@ab.cd", "j o dotto d o atto a b dotto c d"},
        {&electronic::parse, "U_1@Ma.CO", "u anda baa ichi atto m a dotto c o"},
        {&electronic::parse, "in@ab.cd.ef", "i n atto a b dotto c d dotto e f"},
        {&electronic::parse, "@ab.cd", std::nullopt},
        {&electronic::parse, "ab@", std::nullopt},
        {&electronic::parse, "http://ab.cd", "h t t p koron surasshu surasshu a b dotto c d"},
        {&electronic::parse, "HTTP://X.YZ", "h t t p koron surasshu surasshu x dotto y z"},
        {&electronic::parse, "www.ab.cd", "w w w dotto a b dotto c d"},
        {&electronic::parse, "https://", "h t t p s koron surasshu surasshu"},
        {&electronic::parse, "https://www.ab.cd/a-b",
         "h t t p s koron surasshu surasshu w w w dotto a b dotto c d surasshu a haifen b"},
        {&electronic::parse, "http://ab.cd/?q=1", std::nullopt},
        {&electronic::parse, "ab.cd", std::nullopt},
        {&electronic::parse, "ftp://ab.cd", std::nullopt},
        {&electronic::parse, "mailto:x", std::nullopt},
        {&telephone::parse, "03-1234-5678", "zero san, ichi ni san yon, go roku nana hachi"},
        {&telephone::parse, "090-1234-5678", "zero kyuu zero, ichi ni san yon, go roku nana hachi"},
        {&telephone::parse, "(03) 1234-5678", "zero san, ichi ni san yon, go roku nana hachi"},
        {&telephone::parse, "+81 3 1234 5678", "purasu hachi ichi, san, ichi ni san yon, go roku nana hachi"},
        {&telephone::parse, "+81-3-1234-5678", "purasu hachi ichi, san, ichi ni san yon, go roku nana hachi"},
        {&telephone::parse, "123.456.7890", "ichi ni san, yon go roku, nana hachi kyuu zero"},
        {&telephone::parse, "1 234 567", "ichi, ni san yon, go roku nana"},
        {&telephone::parse, "09012345678", std::nullopt},
        {&telephone::parse, "+819012345678", std::nullopt},
        {&telephone::parse, "12-34-56", std::nullopt},
        {&telephone::parse, "03\xE2\x80\x93" "1234\xE2\x80\x93" "5678", std::nullopt},
        {&telephone::parse, "03-1234-5678 ext", std::nullopt},
        {&telephone::parse, "1,234,567", std::nullopt},
    });
    EXPECT_EQ(telephone::split_phone_groups("+81 (3) 12+34--5"), (std::vector<std::string>{"81", "3", "1234", "5"}));
    EXPECT_EQ(telephone::spell_digit_group("090"), "zero kyuu zero");
}

// The chain's order decides overlaps; a span no tagger reads comes back trimmed.
TEST(JapaneseTnChain, TriesTheTaggersInOrder) {
    const std::pair<const char*, const char*> cases[] = {
        {"300", "sanbyaku"},
        {"8000", "hassen"},
        {"10000000", "sen man"},
        {"100010000", "ichi oku ichi man"},
        {"-42", "mainasu yon juu ni"},
        {"1,000,000", "hyaku man"},
        {"1,000", "ichi ten zero zero zero"},
        {"007", "nana"},
        {"\xEF\xBC\x91\xEF\xBC\x92", "\xEF\xBC\x91\xEF\xBC\x92"},
        {"+5", "+5"},
        {"2.5man", "ni ten go man"},
        {"\xC2\xA5" "1.5", "\xC2\xA5" "1.5"},
        {"1990s", "sen kyuu hyaku kyuu juu nen dai"},
        {"2024-03-15", "ni sen ni juu yon nen san gatsu juu go nichi"},
        {"090-1234-5678", "zero kyuu zero, ichi ni san yon, go roku nana hachi"},
        {"1 234 567", "ichi, ni san yon, go roku nana"},
        {"12.345.678", "ichi ni, san yon go, roku nana hachi"},
        {"09012345678", "kyuu juu oku sen ni hyaku san juu yon man go sen roppyaku nana juu hachi"},
        {"+819012345678", "+819012345678"},
        {" Mr. ", "misutaa"},
        {"10:30", "juu ji san juppun"},
        {"3\xE6\x99\x82" "15\xE5\x88\x86\xE3\x81\xA7\xE3\x81\x99", "3\xE6\x99\x82" "15\xE5\x88\x86\xE3\x81\xA7\xE3\x81\x99"},
        {"http://ab.cd/?q=1", "http://ab.cd/?q=1"},
        {"\xE7\xAC\xAC" "3", "dai san"},
        {"5 km", "go kiromeetoru"},
        {"1,000\xE5\x86\x86", "sen en"},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(take(roro_tn_normalize_lang(written, "ja")), spoken) << written;
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("kyou wa 5 km aruita", "ja")), "kyou wa go kiromeetoru aruita");
}

// A number led by a zero in a sentence is a code: said digit by digit and written back
// with its zeros.
TEST(JapaneseSentenceRoute, SpellsACodeLedByAZeroAndWritesItBackWhole) {
    const std::pair<std::string, std::string> cases[] = {
        {"番号 007", "番号 zero zero nana"},
        {"番号 0042 の", "番号 zero zero yon ni の"},
        {"コード 000 と 0001", "コード zero zero zero と zero zero zero ichi"},
        {"値は 0 です", "値は zero です"},
    };
    for (const auto& [written, spoken] : cases) {
        EXPECT_EQ(take(roro_tn_normalize_sentence_lang(written.c_str(), "ja")), spoken) << written;
        EXPECT_EQ(take(roro_normalize_sentence_lang(spoken.c_str(), "ja")), written) << spoken;
    }
}

}  // namespace
}  // namespace verbalith::tn::ja
