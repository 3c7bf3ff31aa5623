// English written-to-spoken money, roman numerals, math, measures, decimals,
// ordinals, dates and times: tables of written span and spoken form (or a decline).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tests/tagger_cases.hpp"
#include "verbalith/tn/en/date.hpp"
#include "verbalith/tn/en/decimal.hpp"
#include "verbalith/tn/en/math.hpp"
#include "verbalith/tn/en/measure.hpp"
#include "verbalith/tn/en/money.hpp"
#include "verbalith/tn/en/ordinal.hpp"
#include "verbalith/tn/en/range.hpp"
#include "verbalith/tn/en/roman.hpp"
#include "verbalith/tn/en/telephone.hpp"
#include "verbalith/tn/en/time.hpp"
#include "verbalith/tn/language_chains.hpp"
#include "verbalith/tn/shared/unit_candidates.hpp"

namespace verbalith::tn::en {
namespace {

using verbalith::tests::take;

TEST(TnEnglishMoney, ReadsAmountsSubunitsScalesAndRates) {
    expectReadings(&money::parse, {
        {"$1.10", "one dollar ten cents"},
        {"$1.120", "one dollar twelve cents"},
        {"$1.5", "one dollar fifty cents"},
        {"$0.01", "one cent"},
        {"$.5", "fifty cents"},
        {"$0.00", "zero dollars"},
        {"$5.00", "five dollars"},
        {"$0.99", "ninety nine cents"},
        {"$1", "one dollar"},
        {"$0", "zero dollars"},
        {"$1,005", "one thousand and five dollars"},
        {"$1,250", "one thousand two hundred and fifty dollars"},
        {"$ 5", "five dollars"},
        {"US$5", "five us dollars"},
        {"\xC2\xA5" "500", "five hundred yen"},
        {"\xE2\x82\xA9" "1000", "one thousand won"},
        {"\xE2\x82\xAC" "1", "one euro"},
        {"\xC2\xA3" "1.01", "one pound one penny"},
        {"$1.001", "one point zero zero one dollars"},
        {"$.125", "point one two five dollars"},
        {"$5k/mo", "five thousand dollars per month"},
        {"$12/hr", "twelve dollars per hour"},
        {"$1,500k", "one thousand five hundred thousand dollars"},
        {"$2.5M", "two point five million dollars"},
        {"$2.50 million", "two point five zero million dollars"},
        {"$150 million", "one hundred fifty million dollars"},
        {"$1 million", "one million dollars"},
        {"$5/Hr", declines},
        {"$", declines},
        {"$  ", declines},
        {"5$", declines},
        {"$5.x", declines},
        {"$99999999999999999999", declines},
    });
}

TEST(TnEnglishRoman, ReadsKeywordsAsCardinalsAndNamesAsOrdinals) {
    expectReadings(&roman::parse, {
        {"Chapter IV", "Chapter four"},
        {"SECTION ix", "SECTION nine"},
        {"Part I", "Part one"},
        {"Volume XIV", "Volume fourteen"},
        {"Book VIII", "Book eight"},
        {"Chapter IIII", "Chapter four"},
        {"Book V", "Book five"},
        {"World War II", declines},
        {"War II", "War two"},
        {"Psalm XXIII", "Psalm twenty three"},
        {"Henry VIII", "Henry the eighth"},
        {"Henry I", "Henry the first"},
        {"Harald V", "Harald the fifth"},
        {"Haakon VII", "Haakon the seventh"},
        {"Carlos III", "Carlos the third"},
        {"Edmund II", "Edmund the second"},
        {"Olaf II", "Olaf the second"},
        {"Ramses II", "Ramses the second"},
        {"Apollo XI", "Apollo eleven"},
        {"Malcolm X", declines},
        {"Henry IIII", declines},
        {"Class C", declines},
        {"Beatles CD", declines},
        {"Mark I", declines},
        {"WWII", declines},
        {"OldTown XII", declines},
        {"Chapter", declines},
        {"Chapter IVa", declines},
    });
}

// A times sign between numbers is a size, said "by" on both routes ("×" was left in
// the spoken text); a number in scientific notation keeps "times".
TEST(TnEnglishRange, SaysATimesSignBetweenNumbersBy) {
    const std::pair<const char*, const char*> cases[] = {
        {"The screen is 1920\u00D71080 pixels.", "The screen is one thousand nine hundred and twenty by one thousand eighty pixels."},
        {"Print on 8.5 \u00D7 11 in paper.", "Print on eight point five by eleven inches paper."},
        {"The box is 10 \u00D7 20 \u00D7 30 cm.", "The box is ten by twenty by thirty centimeters."},
        {"A 2\u00D74 m board.", "A two by four meters board."},
        {"Put 2 \u00D7 3 in the box.", "Put two by three in the box."},
        {"It weighs 6.67\u00D710\u207B\u00B9\u00B9 units.", "It weighs six point six seven times ten to the power of minus eleven units."},
    };
    verbalith::tests::expectSaidOnBothRoutes(cases);
    expectReadings(&range::parse, {
        {"640\u00D7480", "six hundred and forty by four hundred and eighty"},
        {"\u00D75", declines},
        {"a\u00D7b", declines},
        {"3\u00D7", declines},
    });
}

// A power outside an equation is said as inside one, on both routes; the caret's name
// is no reading of it.
TEST(TnEnglishMath, SaysAPowerAloneAsInAnEquation) {
    expectReadings(&math::parse, {
        {"e^x", "e to the power of x"},
        {"2^4", "two to the power of four"},
        {"pi^2", "pi squared"},
        {"x^-1", "x to the power of minus one"},
        {"^2", declines},
        {"x^", declines},
        {"x^2.5", declines},
        {"x^abcd", declines},
        // A superscript alone is a unit's or a name's; a word raised to a word is none.
        {"cm\u00B2", declines},
        {"GOsa\u00B2", declines},
        {"the^sex", declines},
        {"sin^p", declines},
        {"x^ab", declines},
    });
    const std::pair<const char*, const char*> cases[] = {
        {"The exponent e^x of x.", "The exponent e to the power of x of x."},
        {"So 2^10 gives 1024.", "So two to the power of ten gives ten twenty four."},
        {"Enter t^4 for the curve.", "Enter t to the power of four for the curve."},
        {"Compare n^2 with n^3 here.", "Compare n squared with n cubed here."},
        {"The term x^-1 is the inverse.", "The term x to the power of minus one is the inverse."},
        {"Use pi^2 as the value.", "Use pi squared as the value."},
        {"The area in cm\u00B2 is shown.", "The area in cm\u00B2 is shown."},
    };
    verbalith::tests::expectSaidOnBothRoutes(cases);
    EXPECT_EQ(take(roro_tn_fst("How did the^sex change go?", "en")), "How did the^sex change go?");
}

TEST(TnEnglishMath, ReadsEquationsInWrittenOrder) {
    expectReadings(&math::parse, {
        {"2+2=4", "two plus two equals four"},
        {"x = 5", "x equals five"},
        {"a*b=c", "a times b equals c"},
        {"10/2=5", "ten divided by two equals five"},
        {"3 - -2 = 5", "three minus minus two equals five"},
        {"x^2=4", "x squared equals four"},
        {"2y\u00B2 \u2212 5y + 3 = 0", "two y squared minus five y plus three equals zero"},
        {"a\u00B3 \u00D7 2 = 16", "a cubed times two equals sixteen"},
        {"2^10 = 1024", "two to the power of ten equals one thousand twenty four"},
        {"x^y=4", "x to the power of y equals four"},
        {"3x2y=1", declines},
        {"1.5+1=2.5", declines},
        {"2+2", declines},
        {"99999999999999999999=1", declines},
        {"x=-4", "x equals minus four"},
        {"-2+x=1", "minus two plus x equals one"},
        {"--prefix=/usr", declines},
        {"-Werror=format", declines},
        {"a=-b", declines},
        {"x==5", declines},
        {"=5", "equals five"},
        {"CFLAGS+=", declines},
        {"KeepAlive=", "KeepAlive equals"},
        {"=", declines},
        // Words glued to a slash are choices or names, no quotient; a letter alone is a term.
        {"continue = on/off", "continue equals on slash off"},
        {"mode = read/write", "mode equals read slash write"},
        {"min/avg/max = 5", "min slash avg slash max equals five"},
        {"x = a/b", "x equals a divided by b"},
        {"k = n/m", "k equals n divided by m"},
        // Words glued to a hyphen are one word, no difference; a letter alone is a term.
        {"line-width = 2", "line-width equals two"},
        {"font-size = 3", "font-size equals three"},
        {"left-margin = 10", "left-margin equals ten"},
        {"paper-height = 297", "paper-height equals two hundred ninety seven"},
        {"a = top-margin", "a equals top-margin"},
        {"x = a-b", "x equals a minus b"},
        {"y = 10-2", "y equals ten minus two"},
    });
    // On the sentence route the word comes back as written.
    const char* const trips[] = {
        "set line-width = 2 here",   "The font-size = 3 fits.",    "Then staff-space = 4 is used.",
        "Try left-margin = 10 early.", "With top-margin = 5 it fits.", "Put indent-width = 8 there.",
        "So page-count = 2 holds.",  "And system-count = 4 works.",
    };
    verbalith::tests::expectBothRoutesComeBack(trips, false);
}

TEST(TnEnglishTelephone, AnAreaCodeInBracketsIsDigitsAlone) {
    expectReadings(&telephone::parse, {
        {"(555) 123-4567", "five five five, one two three, four five six seven"},
        {"+44 (0) 20 7946 0958", "plus four four, zero, two zero, seven nine four six, zero nine five eight"},
        {"2017 (15.0)", declines},
        {"4.9 (2014.1)", declines},
        {"5036 (v5.36)", declines},
    });
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("VS 2017 (15.0) build", "en")), "VS twenty seventeen (fifteen point zero) build");
}

// A year, a month and a day a hyphen apart are a date, even after a number: a file
// listing's size and date are no telephone number's groups.
TEST(TnEnglishTelephone, ANumberBeforeAnIsoDateIsNoTelephoneNumber) {
    expectReadings(&telephone::parse, {
        {"4096 2008-05-11", declines},
        {"512 2019-03-07", declines},
        {"10, 60 2021-10-04", declines},
        {"2008 1234 5678", "two zero zero eight, one two three four, five six seven eight"},
        {"555 2008-1357", "five five five, two zero zero eight, one three five seven"},
    });
    const std::pair<const char*, const char*> listed[] = {
        {"-rw-r--r-- 1 root root 4096 2008-05-11 11:05 bin",
         "-rw-r--r-- one root root four thousand ninety six may eleventh two thousand eight eleven oh five hours bin"},
        {"The build 4711 2020-01-15 failed.", "The build four thousand seven hundred and eleven january fifteenth twenty twenty failed."},
    };
    for (const auto& [written, spoken] : listed) EXPECT_EQ(take(roro_tn_normalize_sentence_lang(written, "en")), spoken) << written;
}

TEST(TnEnglishMeasure, ReadsUnitsDimensionsAndRates) {
    expectReadings(&measure::parse, {
        {"1 km", "one kilometer"},
        {"2 km", "two kilometers"},
        {"1.5 km", "one point five kilometers"},
        {".5 km", "zero point five kilometers"},
        {"-2.5 km", "minus two point five kilometers"},
        {"- 5 km", "minus five kilometers"},
        {"-1 km", "minus one kilometer"},
        {"1.0 km", "one point zero kilometers"},
        {"1,000 km", "one thousand kilometers"},
        {"1,5 km", "fifteen kilometers"},
        {"105 m", "one hundred and five meters"},
        {"5 m", "five meters"},
        {"5 C", "five degrees Celsius"},
        {"25\xC2\xB0" "C", "twenty five degrees Celsius"},
        {"5 F", "five degrees Fahrenheit"},
        {"3 lbs", "three pounds"},
        {"5 L", "five liters"},
        {"50%", "fifty percent"},
        {"1%", "one percent"},
        {"5 psi", "five p s i"},
        {"1 atm", "one atmosphere"},
        {"100 km/h", "one hundred kilometers per hour"},
        {"1 mph", "one mile per hour"},
        {"5 sq ft", "five square feet"},
        {"1 sq ft", "one square foot"},
        {"1995 s", "one thousand nine hundred and ninety five seconds"},
        {"5 million km", "five million kilometers"},
        {"5 MILLION km", "five million kilometers"},
        {"1 million km", "one million kilometers"},
        {"5 m\xC2\xB3", "five cubic meters"},
        {"3x4 m2", "three by four square meters"},
        {"3X4 m\xC2\xB2", "three by four square meters"},
        {"10x20 ft2", "ten by twenty square feet"},
        {"2.5-inch", "two point five inch"},
        {"1.5x", "one point five x"},
        {"1.5X", "one point five x"},
        {"60 km/min", "sixty kilometers per minute"},
        {"5 km/ h", "five kilometers per hour"},
        {"10 kg/m", "ten kilograms per meter"},
        {"5/s", "five per second"},
        {"5m", "five meters"},
        {"5g", "five grams"},
        {"5s", declines},
        {"5C", declines},
        {"5 kb", declines},
        {"1990 s", declines},
        {"1990s", declines},
        {"5 m2", declines},
        {"3 x 4 m2", declines},
        {"3x4 sq m", declines},
        {"+5 km", declines},
        {"1.5 million km", declines},
        {"-5 million km", declines},
        {"2-inch", declines},
        {"2x", declines},
        {"5/xyz", declines},
        {"km", declines},
        {"/s", declines},
        {"5. km", declines},
        {"1000000000000000000000 km", declines},
        {"5\tkm", declines},
        {"5778 K", "five thousand seven hundred and seventy eight kelvin"},
        {"1 K", "one kelvin"},
        {"4K", declines},
        {"1963, in", declines},
        {"5, g", declines},
        {"1,000, km", declines},
    });
    EXPECT_EQ(measure::UNITS().size(), 101u);
}

// A comma after a number parts it from a word after it that is also a unit's key.
TEST(TnEnglishMeasure, ACommaAfterTheNumberLeavesTheWordAfterItAWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"-- Alfred North Whitehead, 1963, in \"The History\"", "-- Alfred North Whitehead, nineteen sixty three, in \"The History\""},
        {"-- Signal 11, in a slashdot comment", "-- Signal eleven, in a slashdot comment"},
        {"The list: 12, in order", "The list: twelve, in order"},
        {"It weighs 5, g", "It weighs five, g"},
        {"We saw 3, m and more", "We saw three, m and more"},
        {"Count 1,000, in all", "Count one thousand, in all"},
        {"Each 40, s apart", "Each forty, s apart"},
        {"Item 7, in stock", "Item seven, in stock"},
    };
    verbalith::tests::expectEachGives(roro_tn_normalize_sentence_lang, cases, "en");
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("The pipe is 2 in wide.", "en")), "The pipe is two inches wide.");
}

TEST(UnitCandidates, NeedASpaceBeforeMostOneLetterKeysAndTryTheLongestFirst) {
    const std::pair<const char*, const char*> accepted[] = {{"5 km", "km"}, {"5km", "km"}, {"5 m", "m"}, {"m", "m"},
                                                            {"25\xC2\xB0" "C", "\xC2\xB0" "C"}, {"5m", "m"}, {"2L", "L"}};
    for (const auto& [span, key] : accepted) EXPECT_TRUE(tn::accepts_unit_key(span, key)) << span;
    const std::pair<const char*, const char*> refused[] = {{"1990s", "s"}, {"25C", "C"}, {"5\tkm", "km"}, {"xkm", "km"}, {"14h", "h"}};
    for (const auto& [span, key] : refused) EXPECT_FALSE(tn::accepts_unit_key(span, key)) << span;
    const auto candidates = unit_candidates(measure::UNITS(), "5 sq ft");
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].first, "sq ft");
    EXPECT_EQ(candidates[1].first, "ft");
}

TEST(TnEnglishDecimal, ReadsFractionsDigitByDigitWithScaleWordsAndLetters) {
    expectReadings(&decimal::parse, {
        {"0.5", "zero point five"},
        {"-0.5", "minus zero point five"},
        {"10.01", "ten point zero one"},
        {"105.5", "one hundred five point five"},
        {"3.050", "three point zero five zero"},
        {"007.5", "seven point five"},
        {".5", "point five"},
        {"-.5", "minus point five"},
        {"1.5billion", "one point five billion"},
        {"1.5 K", "one point five K"},
        {"2 M", "two M"},
        {"5 million", "five million"},
        {"-5 million", "minus five million"},
        {"2 quadrillion", "two quadrillion"},
        {"5.", declines},
        {".", declines},
        {"1.2.3", declines},
        {"1,234.5", declines},
        {"+1.5", declines},
        {"1.5 Billion", declines},
        {"1.5K", declines},
        {"5", declines},
        {"million", declines},
        {"2 sextillion", declines},
    });
}

TEST(TnEnglishOrdinal, ReadsMatchingSuffixesAndSpeaksWrongOnes) {
    expectReadings(&ordinal::parse, {
        {"1st", "first"},
        {"11th", "eleventh"},
        {"12th", "twelfth"},
        {"13th", "thirteenth"},
        {"21st", "twenty first"},
        {"22nd", "twenty second"},
        {"102nd", "one hundred second"},
        {"111th", "one hundred eleventh"},
        {"112th", "one hundred twelfth"},
        {"0th", "zeroth"},
        {"1,000,000th", "one millionth"},
        {"21th", "twenty one th"},
        {"22th", "twenty two th"},
        {"11st", "eleven st"},
        {"101th", "one zero one th"},
        {"113rd", "one one three rd"},
        {"1ST", declines},
        {"1 st", declines},
        {"-1st", declines},
        {"st", declines},
    });
    EXPECT_EQ(cardinal_to_ordinal(""), "");
    EXPECT_EQ(cardinal_to_ordinal("  five "), "fifth");
    EXPECT_EQ(cardinal_to_ordinal("one quadrillion"), "one quadrillionth");
    EXPECT_EQ(number_to_ordinal_words(100), "one hundredth");
    EXPECT_EQ(number_to_ordinal_words(-1), "minus first");
}

TEST(TnEnglishDate, ReadsEveryShape) {
    expectReadings(&date::parse, {
        {"January 5, 2020", "january fifth, twenty twenty"},
        {"January 5 2020", "january fifth twenty twenty"},
        {"Sept 5", "september fifth"},
        {"5-Jan-2020", "the fifth of january twenty twenty"},
        {"5 January, 2020", "the fifth of january, twenty twenty"},
        {"the 5th January 2020", "the fifth of january twenty twenty"},
        {"25/12/2020", "the twenty fifth of december twenty twenty"},
        {"12/25/2020", "december twenty fifth twenty twenty"},
        {"12/25/20", "december twenty fifth twenty"},
        {"12/25/05", "december twenty fifth zero five"},
        {"01/02/20", "january second twenty"},
        {"Jan/05/2020", "january fifth twenty twenty"},
        {"2020-01-05", "january fifth twenty twenty"},
        {"2020-1-5", "january fifth twenty twenty"},
        {"20-01-05", "the twentieth of january zero five"},
        {"1980s", "nineteen eighties"},
        {"1980 s", "nineteen eighties"},
        {"'80s", "eighties"},
        {"10s", "tens"},
        {"1900s", "nineteen hundreds"},
        {"2000s", "two thousands"},
        {"2010s", "twenty tens"},
        {"1000s", "one thousands"},
        {"3 Q 21", "the third quarter of twenty one"},
        {"1Q2021", "the first quarter of twenty twenty one"},
        {"1Q00", "the first quarter of zero"},
        {"1066 a.d.", "ten sixty six AD"},
        {"44 BC", "forty four BC"},
        {"0 BC", "zero BC"},
        {"1905", "nineteen oh five"},
        {"1984", "nineteen eighty four"},
        {"2005", "two thousand five"},
        {"January 2020", declines},
        {"January 5 20", declines},
        {"13/13/2020", declines},
        {"0/5/2020", declines},
        {"12/0/2020", declines},
        {"1-800-555", declines},
        {"555-123-4567", declines},
        {"1/2/3/4", declines},
        {"the 5th of January", declines},
        {"the January 5th", declines},
        {"1985s", declines},
        {"00s", declines},
        {"'s", declines},
        {"Q1 2021", declines},
        {"2000", declines},
        {"0999", declines},
        {"123456789012s", declines},
        // The comma after a weekday or a name is the sentence's.
        {", 09 May 2007", declines},
        {", July 17, 1990", declines},
        // A comma between a number and the month after it ends a list.
        {"12, January", declines},
        {"2, June 1991", declines},
        {"3 ,March", declines},
    });
    EXPECT_EQ(parse_month("SEPT."), "september");
    EXPECT_EQ(parse_month("Jan.."), "january");
    EXPECT_EQ(parse_day("2st"), 2u);
    EXPECT_EQ(parse_day("32"), std::nullopt);
    EXPECT_EQ(verbalize_year(500), "five hundred");
    EXPECT_EQ(verbalize_year(305), "three oh five");
    EXPECT_EQ(verbalize_year(2100), "twenty one hundred");
    EXPECT_EQ(verbalize_year(12345), "one hundred twenty three forty five");
}

// A weekday's short form or a word, then a comma and a date: the word stays before its
// comma and the date is read after it, every weekday and month alike.
TEST(TnEnglishDate, AWordBeforeACommaStaysBeforeTheDateAfterIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"Mon, 23 May 2011", "Mon, the twenty third of may twenty eleven"},
        {"Tue, 12 Feb 2009", "Tue, the twelfth of february two thousand nine"},
        {"Wed, 09 Mar 2007", "Wed, the ninth of march two thousand seven"},
        {"Thu, 26 Aug 2004", "Thu, the twenty sixth of august two thousand four"},
        {"Fri, 07 Jan 2022", "Fri, the seventh of january twenty twenty two"},
        {"Sat, 30 Jul 2016", "Sat, the thirtieth of july twenty sixteen"},
        {"Sun, 10 Apr 2005", "Sun, the tenth of april two thousand five"},
        {"See you Thurs, 5 June 2014 then.", "See you Thurs, the fifth of june twenty fourteen then."},
        {"Sent Sat, 1 Sep 2001, Oct, Nov, Dec", "Sent Sat, the first of september two thousand one, Oct, Nov, Dec"},
        {"Tuesday, July 17, 1990 was hot.", "Tuesday, july seventeenth, nineteen ninety was hot."},
        {"Magazine, November 20, 1989.", "Magazine, november twentieth, nineteen eighty nine."},
        // A number before a comma and a month closes a list; it is no day of the month.
        {"Values from 1 to 12, January to December.", "Values from one to twelve, January to December."},
        {"Version 2, June 1991 of the licence.", "Version two, June nineteen ninety one of the licence."},
        {"Pick one of 3, March or April.", "Pick one of three, March or April."},
        {"Keep 5 January, 2020 free.", "Keep the fifth of january, twenty twenty free."},
    };
    verbalith::tests::expectEachGives(roro_tn_normalize_sentence_lang, cases, "en");
}

// A spaced dash between two dates is a range, said "to" on both routes; a date never takes it as a
// separator of its own fields, or the "to" is lost between the two.
TEST(TnEnglishDate, ADashBetweenTwoDatesIsSaidTo) {
    const std::pair<const char*, const char*> cases[] = {
        {"Tax Qtr (Oct 1 - Dec 31) ends.", "Tax Qtr (october first to december thirty first) ends."},
        {"Closed Dec 24 - Jan 2 yearly.", "Closed december twenty fourth to january second yearly."},
        {"Open Aug 1 - Aug 31.", "Open august first to august thirty first."},
        {"Runs Mar 31-Apr 2 only.", "Runs march thirty first to april second only."},
        // A dash at one end with no date beyond it stays in the text.
        {"From Jan 1 - the start.", "From january first - the start."},
        {"Due - May 5 at noon.", "Due - may fifth at noon."},
        {"Born 31-May-2007 there.", "Born the thirty first of may two thousand seven there."},
    };
    verbalith::tests::expectSaidOnBothRoutes(cases);
    expectReadings(&range::parse, {
        {"Feb 3 - Feb 14", "february third to february fourteenth"},
        {"Jan 5 - the end", declines},
    });
}

TEST(TnEnglishTime, ReadsClockTimesDayHalvesZonesAndDurations) {
    expectReadings(&time::parse, {
        {"10:30", "ten thirty"},
        {"10:05", "ten oh five"},
        {"10:5", "ten oh five"},
        {"10:00", "ten o'clock"},
        {"0:00", "zero o'clock"},
        {"14:30", "fourteen thirty"},
        {"10:30 PM", "ten thirty PM"},
        {"10:30pm", "ten thirty PM"},
        {"10:30 p.m.", "ten thirty PM"},
        {"10:30 p.m", "ten thirty PM"},
        {"10:00 am", "ten AM"},
        {"10:00 est", "ten o'clock EST"},
        {"10:30est", "ten thirty EST"},
        {"1:00 a.m. e.s.t", "one AM EST"},
        {"9am", "nine AM"},
        {"13 pm", "thirteen PM"},
        {"7.15 pm", "seven fifteen PM"},
        {"7.00 pm", "seven PM"},
        {"23:59", "twenty three fifty nine"},
        {"10:30:15", "ten hours thirty minutes and fifteen seconds"},
        {"1:01:01", "one hour one minute and one second"},
        {"12:30:00 pm est", "twelve hours thirty minutes and zero seconds PM EST"},
        {"24:00", declines},
        {"7:60", declines},
        {"10:30:60", declines},
        {"10:", declines},
        {":30", declines},
        {"10:3a", declines},
        {"+10:30", declines},
        {"10:30:15:20", declines},
        {"7.15", declines},
        {"7.15.30 pm", declines},
        {"pm", declines},
        {"est", declines},
        {"10 est", declines},
        {"10", declines},
        {"10:30 p.m. e.s.t.", declines},
    });
}

TEST(TnEnglishChain, TriesTheNewTaggersInTheirSlots) {
    const std::pair<const char*, const char*> cases[] = {
        {"$1.10", "one dollar ten cents"}, {"25\xC2\xB0" "C", "twenty five degrees Celsius"},
        {"10:30 p.m.", "ten thirty PM"},   {"January 5, 2020", "january fifth, twenty twenty"},
        {"1980s", "nineteen eighties"},    {"2024", "twenty twenty four"},
        {"Chapter IV", "Chapter four"},    {"2+2=4", "two plus two equals four"},
        {"11th", "eleventh"},              {"105.5", "one hundred five point five"},
    };
    for (const auto& [written, spoken] : cases) {
        EXPECT_EQ(try_en_tn_taggers(written), spoken) << written;
        const std::optional<RankedResult> window = tn_parse_span(written);
        ASSERT_TRUE(window) << written;
        EXPECT_EQ(window->text, spoken) << written;
    }
}

}  // namespace
}  // namespace verbalith::tn::en
