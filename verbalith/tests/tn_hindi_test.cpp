// Written-to-spoken Hindi: the number words, the ten taggers of the hi chain and
// their order in it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tests/tagger_cases.hpp"
#include "verbalith/tn/hi/cardinal.hpp"
#include "verbalith/tn/hi/date.hpp"
#include "verbalith/tn/hi/decimal.hpp"
#include "verbalith/tn/hi/electronic.hpp"
#include "verbalith/tn/hi/measure.hpp"
#include "verbalith/tn/hi/money.hpp"
#include "verbalith/tn/hi/number_words.hpp"
#include "verbalith/tn/hi/ordinal.hpp"
#include "verbalith/tn/hi/telephone.hpp"
#include "verbalith/tn/hi/time.hpp"
#include "verbalith/tn/hi/whitelist.hpp"

namespace verbalith::tn::hi {
namespace {

TEST(HindiNumberWords, SpeaksTheIndianScale) {
    const struct {
        std::int64_t n;
        const char* words;
    } cases[] = {
        {0, "shunya"}, {-7, "rhin saat"}, {7, "saat"}, {60, "saath"}, {10, "das"}, {99, "ninyaanbe"},
        {100, "ek sau"}, {101, "ek sau ek"}, {999, "nau sau ninyaanbe"}, {1000, "ek hazaar"},
        {2500, "do hazaar paanch sau"}, {99'999, "ninyaanbe hazaar nau sau ninyaanbe"}, {100'000, "ek lakh"},
        {101'000, "ek lakh ek hazaar"}, {1'000'005, "das lakh paanch"}, {10'000'000, "ek crore"},
        {123'456'789, "baarah crore chautees lakh chhappan hazaar saat sau navaasi"}, {1'000'000'000, "ek arab"},
        {100'000'000'000, "ek kharab"}, {10'000'000'000'000, "ek sau kharab"},
        {1'000'000'000'000'000, "ek sau sau kharab"}, {250'000'000'000'000, "pachchees sau kharab"},
        {INT64_MAX, "baanbe sau teis sau saintees sau bees kharab chhattees arab pachaasi crore saintaalees lakh "
                    "pachahattar hazaar aath sau saat"},
        {INT64_MIN, "rhin baanbe sau teis sau saintees sau bees kharab chhattees arab pachaasi crore saintaalees "
                    "lakh pachahattar hazaar aath sau aath"},
    };
    for (const auto& [n, words] : cases) EXPECT_EQ(number_to_words(n), words) << static_cast<long long>(n);
    EXPECT_EQ(small_number_to_words(12'345), "ek sau teis sau paintaalees");
    EXPECT_EQ(small_number_to_words(2'500), "pachchees sau");
    EXPECT_EQ(spell_digits("2024"), "do shunya do chaar");
    EXPECT_EQ(spell_digits("1-2.3"), "ek do teen");
    EXPECT_EQ(spell_digits("abc"), "");
    // The table's irregular words stand as they are, none repeated.
    EXPECT_EQ(WORDS_0_TO_99()[79], "unyaasi");
    EXPECT_EQ(std::set<std::string_view>(WORDS_0_TO_99().begin(), WORDS_0_TO_99().end()).size(), 100u);
}

TEST(HindiNumberTaggers, ReadCardinalsOrdinalsAndDecimals) {
    expectReadings({
        {&cardinal::parse, "0", "shunya"},
        {&cardinal::parse, "-12", "rhin baarah"},
        {&cardinal::parse, "-0", "rhin shunya"},
        {&cardinal::parse, "007", "saat"},
        {&cardinal::parse, "1,00,000", "ek lakh"},
        {&cardinal::parse, "1 00\xC2\xA0" "000", "ek lakh"},
        {&cardinal::parse, "1.000.000", "das lakh"},
        // Digits set apart by spaces are one number only in groups of thousands or lakhs.
        {&cardinal::parse, "10 000", "das hazaar"},
        {&cardinal::parse, "12 34 567", "baarah lakh chautees hazaar paanch sau sarsath"},
        {&cardinal::parse, "31 1999", std::nullopt},
        {&cardinal::parse, "3 4 5", std::nullopt},
        {&cardinal::parse, "12 3456", std::nullopt},
        {&cardinal::parse, "5 20", std::nullopt},
        {&cardinal::parse, "1234 567", std::nullopt},
        {&cardinal::parse, "1,2,3", "ek sau teis"},
        {&cardinal::parse, "9223372036854775807", number_to_words(INT64_MAX)},
        {&cardinal::parse, "9223372036854775808", std::nullopt},
        {&cardinal::parse, "-", std::nullopt},
        {&cardinal::parse, ",", std::nullopt},
        {&cardinal::parse, "+12", std::nullopt},
        {&cardinal::parse, "12-", std::nullopt},
        {&cardinal::parse, "\xE0\xA5\xA7\xE0\xA5\xA8", std::nullopt},  // Devanagari 12
        {&ordinal::parse, "1st", "pehla"},
        {&ordinal::parse, "1ला", "pehla"},
        {&ordinal::parse, "2री", "doosri"},
        {&ordinal::parse, "6ठे", "chhathe"},
        {&ordinal::parse, "5वीं", "paanchveen"},
        {&ordinal::parse, "21वां", "ikkeesvaan"},
        {&ordinal::parse, "2ला", std::nullopt},
        {&ordinal::parse, "0वां", std::nullopt},
        {&ordinal::parse, "3rd", "teesra"},
        {&ordinal::parse, "10th", "dasvaan"},
        {&ordinal::parse, "11th", "gyaarahvaan"},
        {&ordinal::parse, "21st", "ikkeesvaan"},
        {&ordinal::parse, "100th", "ek sauvaan"},
        {&ordinal::parse, "5veen", "paanchvaan"},
        {&ordinal::parse, "2th", "doosra"},
        {&ordinal::parse, "0th", std::nullopt},
        {&ordinal::parse, "th", std::nullopt},
        {&ordinal::parse, "vaan", std::nullopt},
        {&ordinal::parse, "-1st", std::nullopt},
        {&ordinal::parse, "5 th", std::nullopt},
        {&ordinal::parse, "1ST", std::nullopt},
        {&decimal::parse, "3.14", "teen dashmlav ek chaar"},
        {&decimal::parse, "-0.5", "rhin shunya dashmlav paanch"},
        {&decimal::parse, ".5", "shunya dashmlav paanch"},
        {&decimal::parse, "-.5", "rhin shunya dashmlav paanch"},
        {&decimal::parse, "007.50", "saat dashmlav paanch shunya"},
        {&decimal::parse, "2.5 lakh", "do dashmlav paanch lakh"},
        {&decimal::parse, "2.5lakh", "do dashmlav paanch lakh"},
        {&decimal::parse, "12.05 crore", "baarah dashmlav shunya paanch crore"},
        {&decimal::parse, "1.5 hazaar", "ek dashmlav paanch hazaar"},
        {&decimal::parse, "1.5 Crore", std::nullopt},
        {&decimal::parse, "crore", std::nullopt},
        {&decimal::parse, "5.", std::nullopt},
        {&decimal::parse, "1.2.3", std::nullopt},
        {&decimal::parse, "1,5", std::nullopt},  // a comma is no decimal point in Hindi
        // Commas that group the whole part are read as groups: the cardinal reader after it
        // dropped the point too and made 10005 of it.
        {&decimal::parse, "1,000.5", "ek hazaar dashmlav paanch"},
        {&decimal::parse, "-1,00,000.25", "rhin ek lakh dashmlav do paanch"},
        {&decimal::parse, "12,34.5", std::nullopt},
        {&decimal::parse, "1,0000.5", std::nullopt},
        {&decimal::parse, "+1.5", std::nullopt},
    });
}

TEST(HindiMoney, SpeaksSignsCodesAndScaledAmounts) {
    expectReadings({
        {&money::parse, "\xE2\x82\xB9" "1.50", "ek rupaya aur pachaas paise"},
        {&money::parse, "\xE2\x82\xB9" "1", "ek rupaya"},
        {&money::parse, "\xE2\x82\xB9" "100", "ek sau rupaye"},
        {&money::parse, "Rs. 500", "paanch sau rupaye"},
        {&money::parse, "Rs500", "paanch sau rupaye"},
        {&money::parse, "500 INR", "paanch sau rupaye"},
        {&money::parse, "\xE2\x82\xB9" "1,50,000", "ek lakh pachaas hazaar rupaye"},
        {&money::parse, "$1.50", "ek dollar aur pachaas cents"},
        {&money::parse, "$1.5", "ek dollar aur pachaas cents"},
        {&money::parse, "$0.01", "ek cent"},
        {&money::parse, "$0.00", "shunya dollar"},
        {&money::parse, "$.5", "pachaas cents"},
        {&money::parse, "\xC2\xA3" "2.01", "do pound aur ek penny"},
        {&money::parse, "\xC2\xA5" "500", "paanch sau yen"},
        {&money::parse, "\xE2\x82\xAC" "3", "teen euro"},
        {&money::parse, "3 EUR", "teen euro"},
        {&money::parse, "1.25\xE2\x82\xAC", "ek euro aur pachchees cents"},
        {&money::parse, "\xE2\x82\xB9" "1.5 lakh", "ek dashmlav paanch lakh rupaye"},
        {&money::parse, "\xE2\x82\xB9" " 5 lakh", "paanch lakh rupaye"},
        {&money::parse, "\xE2\x82\xB9" "1 lakh", "ek lakh rupaye"},
        {&money::parse, "\xE2\x82\xB9" "2 crore", "do crore rupaye"},
        {&money::parse, "$5 hazaar", "paanch hazaar dollar"},
        // Two points group digits like commas.
        {&money::parse, "\xE2\x82\xB9" "1.00.000", "ek lakh rupaye"},
        {&money::parse, "\xE2\x82\xB9" "1,5.5 lakh", std::nullopt},
        {&money::parse, "\xE2\x82\xB9" "1. lakh", std::nullopt},
        {&money::parse, "\xE2\x82\xB9" "5 lakhs", std::nullopt},
        {&money::parse, "\xE2\x82\xB9" "abc", std::nullopt},
        {&money::parse, "\xE2\x82\xB9" ".", std::nullopt},
        {&money::parse, "Rs", std::nullopt},
        {&money::parse, "rs 5", std::nullopt},
        {&money::parse, "USD 5", std::nullopt},
        {&money::parse, "5$", std::nullopt},
        {&money::parse, "$9223372036854775808", std::nullopt},
        // Read whole or not at all: no sub-unit digit is cut, no scale word dropped.
        {&money::parse, "\xE2\x82\xB9" "1.999", std::nullopt},
        {&money::parse, "1.999 INR", std::nullopt},
        {&money::parse, "5 lakh \xE2\x82\xB9", std::nullopt},
        {&money::parse, "abc 5 INR", std::nullopt},
        {&money::parse, "-5 INR", std::nullopt},
    });
}

TEST(HindiMeasure, SpeaksTheNumberAndTheUnitName) {
    expectReadings({
        {&measure::parse, "5 km", "paanch kilometre"},
        {&measure::parse, "5km", "paanch kilometre"},
        {&measure::parse, "100 km/h", "ek sau kilometre prati ghanta"},
        {&measure::parse, "5 kHz", "paanch kilohertz"},
        {&measure::parse, "5 m", "paanch metre"},
        {&measure::parse, "10 L", "das litre"},
        {&measure::parse, "25\xC2\xB0" "C", "pachchees digri selsiyas"},
        {&measure::parse, "-5 \xC2\xB0" "C", "rhin paanch digri selsiyas"},
        {&measure::parse, "50%", "pachaas pratishat"},
        {&measure::parse, "1 hr", "ek ghanta"},
        {&measure::parse, "-1 h", "rhin ek ghanta"},
        {&measure::parse, "3 hr", "teen ghante"},
        {&measure::parse, "1.0 h", "ek dashmlav shunya ghante"},
        {&measure::parse, "2.5 kg", "do dashmlav paanch kilogram"},
        {&measure::parse, "2,5 kg", "do dashmlav paanch kilogram"},
        {&measure::parse, "1,000 km", "ek dashmlav shunya shunya shunya kilometre"},
        {&measure::parse, "1 000 km", "ek hazaar kilometre"},
        {&measure::parse, ".5 l", "shunya dashmlav paanch litre"},
        {&measure::parse, "5m", "paanch metre"},
        {&measure::parse, "5 KM", std::nullopt},
        {&measure::parse, "km", std::nullopt},
        {&measure::parse, "- km", std::nullopt},
        {&measure::parse, "5xkm", std::nullopt},
        {&measure::parse, "1.5,5 km", std::nullopt},
        {&measure::parse, "5. km", std::nullopt},
        // Letters and other signs in the number are not dropped silently.
        {&measure::parse, "a5 km", std::nullopt},
        {&measure::parse, "5+5 km", std::nullopt},
        {&measure::parse, "1.5.5 km", std::nullopt},
    });
    EXPECT_EQ(measure::UNITS().size(), 35u);
}

TEST(HindiDateAndTime, SpeakDayMonthYearAndTheClock) {
    expectReadings({
        {&date::parse, "1990s", "ek hazaar nau sau nabbe ka dashak"},
        {&date::parse, "2000s", "do hazaar ka dashak"},
        {&date::parse, "1995s", std::nullopt},
        {&date::parse, "0990s", std::nullopt},
        {&date::parse, "1990S", std::nullopt},
        {&date::parse, "199s", std::nullopt},
        {&date::parse, "1st january 2024", "ek janvari do hazaar chaubees"},
        {&date::parse, "5 march 2020", "paanch march do hazaar bees"},
        {&date::parse, "5th march", "paanch march"},
        {&date::parse, "5 march, 2020.", "paanch march do hazaar bees"},
        {&date::parse, "31 december", "ikattees disambar"},
        {&date::parse, "5 MAY 2020", "paanch mai do hazaar bees"},
        {&date::parse, "32 december", std::nullopt},
        {&date::parse, "0 may", std::nullopt},
        {&date::parse, "5 march abc", std::nullopt},
        {&date::parse, "5 march 20", std::nullopt},
        {&date::parse, "5 march 2020 abc", std::nullopt},
        {&date::parse, "march 5, 2020", "paanch march do hazaar bees"},
        {&date::parse, "march 5, 20", "paanch march bees"},
        {&date::parse, "october 2nd", "do aktubar"},
        {&date::parse, "october 2nd 1999", "do aktubar ek hazaar nau sau ninyaanbe"},
        {&date::parse, "march 5, abc", std::nullopt},
        {&date::parse, "march 5 abc", std::nullopt},
        // A hyphen is "se" between numbers; after a leading zero it parts two numbers.
        {&date::parse, "10-20", "das se bees"},
        {&date::parse, "06-05", "chhah paanch"},
        {&date::parse, "0-59", "shunya se unsath"},
        {&date::parse, "0-3", "shunya se teen"},
        {&date::parse, "00-10", "shunya das"},
        {&date::parse, "011-2345678", std::nullopt},
        {&date::parse, "12345-6", std::nullopt},
        {&date::parse, "5-", std::nullopt},
        {&date::parse, "may", std::nullopt},
        {&date::parse, "jan 5", std::nullopt},
        {&date::parse, "5 sept", std::nullopt},
        {&date::parse, "15/08/1947", "pandrah agast ek hazaar nau sau saintaalees"},
        {&date::parse, "31/12/1999", "ikattees disambar ek hazaar nau sau ninyaanbe"},
        {&date::parse, "5-3-24", "paanch march chaubees"},
        {&date::parse, "1/1/0", "ek janvari shunya"},
        {&date::parse, "12/31/1999", std::nullopt},
        {&date::parse, "2024-03-15", std::nullopt},
        {&date::parse, "1/2", std::nullopt},
        {&date::parse, "1-2", "ek se do"},
        {&date::parse, "1947-1950", "ek hazaar nau sau saintaalees se ek hazaar nau sau pachaas"},
        {&date::parse, "123-4567", std::nullopt},
        {&date::parse, "1/2/3/4", std::nullopt},
        {&time::parse, "10:30", "das baj kar tees minat"},
        {&time::parse, "10:30 बजे", "das baj kar tees minat"},
        {&time::parse, "बजे", std::nullopt},
        {&time::parse, "7:00", "saat baje"},
        {&time::parse, "0:05", "shunya baj kar paanch minat"},
        {&time::parse, "23:15", "teis baj kar pandrah minat"},
        {&time::parse, "9:5", std::nullopt},  // minutes take two digits
        {&time::parse, "9:05", "nau baj kar paanch minat"},
        {&time::parse, "24:00", std::nullopt},
        {&time::parse, "12:60", std::nullopt},
        {&time::parse, "12:30:45", std::nullopt},
        {&time::parse, "5 baje", "paanch baje"},
        {&time::parse, "5 BAJE", "paanch baje"},
        {&time::parse, "5 baj kar 30 minute", "paanch baj kar tees minat"},
        {&time::parse, "5 baj kar 30", "paanch baj kar tees minat"},
        {&time::parse, "5 baj kar 75 minat", std::nullopt},
        {&time::parse, "5 baj kar", std::nullopt},
        {&time::parse, "5 baje kal", std::nullopt},
        {&time::parse, "25 baje", std::nullopt},
        {&time::parse, "baje", std::nullopt},
    });
}

TEST(HindiTelephoneElectronicWhitelist, SpellAndLookUp) {
    expectReadings({
        {&telephone::parse, "+91 98765 43210", "plus nau ek, nau aath saat chhah paanch, chaar teen do ek shunya"},
        {&telephone::parse, "(022) 2345-6789", "shunya do do, do teen chaar paanch, chhah saat aath nau"},
        {&telephone::parse, "123-4567", "ek do teen, chaar paanch chhah saat"},
        {&telephone::parse, "1234.567", std::nullopt},  // a decimal
        {&telephone::parse, "1234.567.89", "ek do teen chaar, paanch chhah saat, aath nau"},
        {&telephone::parse, "+ 91 22 1234 5678", "plus nau ek, do do, ek do teen chaar, paanch chhah saat aath"},
        {&telephone::parse, "123-456", std::nullopt},
        {&telephone::parse, "9876543210", std::nullopt},
        {&telephone::parse, "1,234,567", std::nullopt},
        {&electronic::parse, "a.b@c", "a dot b at c"},
        {&electronic::parse, "a@b", "a at b"},
        {&electronic::parse, "HTTP://A.B", "h t t p colon slash slash a dot b"},
        {&electronic::parse, "http://", "h t t p colon slash slash"},
        {&electronic::parse, "https://a.b/x_y", "h t t p s colon slash slash a dot b slash x underscore y"},
        {&electronic::parse, "www.a.b", "w w w dot a dot b"},
        {&electronic::parse, "A-1@x.in", "a dash ek at x dot i n"},
        {&electronic::parse, "@b", std::nullopt},
        {&electronic::parse, "a@", std::nullopt},
        {&electronic::parse, "ftp://a.b", std::nullopt},
        {&electronic::parse, "a.b", std::nullopt},
        {&electronic::parse, "u+t@m", std::nullopt},
        {&electronic::parse, "https://a.b/?q=1", std::nullopt},
        {&whitelist::parse, "Dr.", "daaktor"},
        {&whitelist::parse, "Rs", "rupaye"},
        {&whitelist::parse, " Mr ", "shri"},
        {&whitelist::parse, "dr", std::nullopt},
        {&whitelist::parse, "Dr. Sharma", std::nullopt},
    });
    EXPECT_EQ(whitelist::WHITELIST().size(), 21u);
}

using verbalith::tests::take;

TEST(HindiTnChain, TriesTheTaggersInOrderThroughTheCInterface) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "shunya"},
        {"  -12 ", "rhin baarah"},
        {"123456789", "baarah crore chautees lakh chhappan hazaar saat sau navaasi"},
        {"1st", "pehla"},
        {"2.5 lakh", "do dashmlav paanch lakh"},
        {"\xE2\x82\xB9" "1.5 lakh", "ek dashmlav paanch lakh rupaye"},
        // The whitelist comes before money, telephone before the numbers.
        {"Rs", "rupaye"},
        {"Km", "kilometre"},
        {"123-4567", "ek do teen, chaar paanch chhah saat"},
        {"9876543210", "nau arab sataasi crore painsath lakh taintaalees hazaar do sau das"},
        // Date before time and telephone; a comma is no telephone separator.
        {"15/08/1947", "pandrah agast ek hazaar nau sau saintaalees"},
        {"1,00,000", "ek lakh"},
        {"10:30", "das baj kar tees minat"},
        {"Dr. Sharma", "Dr. Sharma"},
        {"5 march abc", "5 march abc"},
        {"u+t@m", "u+t@m"},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(take(roro_tn_normalize_lang(written, "hi")), spoken) << written;
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("mera number +91 98765 43210 hai", "hi")),
              "mera number plus nau ek, nau aath saat chhah paanch, chaar teen do ek shunya hai");
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("kal 5 km chale", "hi")), "kal paanch kilometre chale");
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("मार्च 31 1999, जून 1 1999", "hi")),
              "मार्च ikattees ek hazaar nau sau ninyaanbe, जून ek ek hazaar nau sau ninyaanbe");
}

}  // namespace
}  // namespace verbalith::tn::hi
