// English spoken-to-written measures, fractions and letter-number words.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/en/fraction.hpp"
#include "verbalith/itn/en/measure.hpp"
#include "verbalith/itn/en/word.hpp"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tests/tagger_cases.hpp"

namespace verbalith::itn::en {
namespace {

using verbalith::tests::take;

TEST(ItnEnglishMeasure, WritesQuantitiesWithUnits) {
    const SpokenCase cases[] = {
        {"five kilometers", "5 km"},
        {"one kilometer", "1 km"},
        {"sixty kilometers per hour", "60 km/h"},
        {"five miles per hour", "5 mph"},
        {"minus five miles per hour", "-5 mph"},
        {"ten square feet", "10 sq ft"},
        {"ten square meters", "10 m\u00B2"},
        {"two cubic meters", "2 m\u00B3"},
        {"five per square meter", "5 /m\u00B2"},
        {"five per cubic meter", "5 /m\u00B3"},
        {"three point five kilograms", "3.5 kg"},
        {"twenty percent", "20 %"},
        {"minus three degrees celsius", "-3 \u00B0" "C"},
        {"five meters per second", "5 m/s"},
        {"two kilograms force per square centimeter", "2 kgf/cm\u00B2"},
        {"four mega watt hours", "4 MWh"},
        {"Five Kilometers", "5 km"},
        {"five kilograms per bag", declines},
        {"five apples", declines},
        // Numbers said one after another are no sum.
        {"thirty one forty five kilograms", declines},
        {"nineteen ninety nine meters", declines},
        {"twenty one thirty nine hours", declines},
        {"one twenty five meters", "125 m"},
        {"three fifty kilograms", "350 kg"},
        {"kilometers", declines},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(measure::parse(spoken), written) << spoken;
    EXPECT_EQ(measure::get_unit_symbol("kilometer"), "km");
    EXPECT_EQ(measure::get_unit_symbol("litres"), "l");
    EXPECT_EQ(measure::get_unit_symbol("bag"), std::nullopt);
    EXPECT_EQ(measure::get_unit_mappings().size(), 128u);
}

TEST(ItnEnglishFraction, WritesFractions) {
    const SpokenCase cases[] = {
        {"three quarters", "3/4"}, {"two thirds", "2/3"}, {"one half", "1/2"}, {"one halves", "1/2"},
        {"three hundredths", "3/100"}, {"one fifth", "1/5"}, {"twenty one sixtieths", "21/60"},
        {"three quarter", declines}, {"one hundredth", declines}, {"zero halves", declines}, {"half", declines},
        {"one second", declines}, {"two apples", declines},
        // A denominator of a tens word and an ordinal.
        {"sixteen thirty seconds", "16/32"}, {"one thirty second", "1/32"}, {"five sixty fourths", "5/64"},
        {"two twenty thirds", "2/23"}, {"nine twenty firsts", "9/21"}, {"three hundred seven ninety sixths", "307/96"},
        {"one thirty seconds", declines}, {"two thirty second", declines}, {"thirty seconds", declines},
        {"three hundred twenty seconds", declines}, {"two thousand thirty seconds", declines},
        {"sixty thirty seconds", declines}, {"five and thirty seconds", declines},
        // A denominator of a scale said with its "one", after a numerator "one" does not continue.
        {"three one hundredths", "3/100"}, {"one one hundredth", "1/100"}, {"twelve one thousandths", "12/1000"},
        {"five hundred three one hundredths", "503/100"}, {"thirty one hundredths", "31/100"},
        {"three hundred one hundredths", "301/100"}, {"three one hundredth", declines},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(fraction::parse(spoken), written) << spoken;
}

TEST(ItnEnglishFraction, FractionsOfTwoWordDenominatorsComeBack) {
    constexpr const char* cases[] = {
        "Both 16/32 bit builds ship.", "Use a 7/32 inch drill bit.",   "Shift it by 1/64 of the width.",
        "The ratio was 11/32 at the end.", "Only 9/21 of the seats were filled.", "He took 2/23 of the votes.",
        "It measured 17/32 of an inch.",  "Add 3/64 to the offset.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, true);
    // Counts of seconds said whole stay counts.
    EXPECT_EQ(take(roro_normalize_sentence_lang("wait three hundred twenty seconds", "en")), "wait 320 seconds");
    EXPECT_EQ(take(roro_normalize_sentence_lang("hold it for thirty seconds", "en")), "hold it for 30 seconds");
    EXPECT_EQ(take(roro_normalize_sentence_lang("she came twenty first", "en")), "she came 21st");
}

// A mixed number is said with "and" between its whole and its fraction ("two and three
// quarters"); it came back with the word kept ("2 and 3/4 cups") unless the fraction was
// "a half" or "a quarter". Two numbers joined by "and" stay two.
TEST(ItnEnglishFraction, MixedNumbersComeBackWhole) {
    constexpr const char* cases[] = {
        "Add 2 3/4 cups of flour.", "The pipe is 3 1/8 inches wide.", "He won 5 2/3 of the rounds.",
        "It took 1 1/2 days.",      "Cut 7 3/8 from the end.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, true);
    const std::pair<const char*, const char*> rows[] = {
        {"seven and three quarters", "7 3/4"},
        {"add two and two thirds of the sugar", "add 2 2/3 of the sugar"},
        {"between five and seven", "between 5 and 7"},
        {"five and seven quarters later", "5 and 7/4 later"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, rows, "en");
}

// A fraction over a hundred or a thousand is said with the denominator's "one" ("three one
// hundredths"): it came back as a code glued to the word before it ("It gives31
// hundredths") or as an ordinal ("1100th").
TEST(ItnEnglishFraction, FractionsOverAScaleComeBack) {
    constexpr const char* cases[] = {
        "It gives 3/100 of the total.", "Each share takes 7/100 of the profit.", "A penny is 1/100 of a pound.",
        "She saves 9/1000 of her pay.", "The dose is 1/1000 of a gram.",         "It lasts 6/1000000 of a year.",
        "Rates fell 11/100 this week.",  "The price is in pence (1/100), and",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, true);
    // A code's digits after its letters stay glued.
    EXPECT_EQ(take(roro_normalize_sentence_lang("use sha two five six here", "en")), "use sha256 here");
}

// A denominator of a hundred or more said as a whole number, its last word the ordinal
// ("one three thousand six hundredth"), came back as one ordinal ("400600th").
TEST(ItnEnglishFraction, FractionsOverAWholeNumberComeBack) {
    const std::pair<const char*, const char*> rows[] = {
        {"which is only one three thousand six hundredth of a degree", "which is only 1/3600 of a degree"},
        {"a step of one three hundred sixtieth of a turn", "a step of 1/360 of a turn"},
        {"it is one one thousand twenty fourth of the range", "it is 1/1024 of the range"},
        {"two three hundred sixtieths", "2/360"},
        {"the one hundred and first time", "the 101st time"},
        {"the three hundred sixtieth day", "the 360th day"},
        {"twenty three hundredths", "23/100"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, rows, "en");
}

// A year after a word that dates it, then "seconds", is no fraction of thirty-seconds (it
// came back "In 19/32 were scarce").
TEST(ItnEnglishFraction, AYearBeforeSecondsAfterADatingWordComesBack) {
    constexpr const char* cases[] = {
        "In 1930 seconds were scarce.",          "By 1930 seconds mattered in racing.",
        "Since 1930 seconds have been split finer.", "Until 1930 seconds were timed by hand.",
        "In 1830 seconds were not yet counted.", "After 1930 seconds were shown on clocks.",
        "Before 1930 seconds hands were rare.",  "From 1930 seconds were broadcast.",
        "During 1930 seconds ticked away.",      "In 1630 seconds meant little.",
        "in 1730 seconds mattered less.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, true);
    const std::pair<const char*, const char*> spoken[] = {
        {"In nineteen forty seconds counted", "In 1940 seconds counted"},
        // Without a dating word, or written so, or said over, the fraction stays.
        {"cut nineteen thirty seconds of an inch", "cut 19/32 of an inch"},
        {"In 19/32 cases", "In 19/32 cases"},
        {"in nineteen over thirty two", "in 19 over 32"},
        {"in one thirty second", "in 1/32"},
    };
    for (const auto& [said, written] : spoken) EXPECT_EQ(take(roro_normalize_sentence_lang(said, "en")), written) << said;
}

// A degree sign without a scale is said "degrees" with the number whole on both routes
// (not "one five degree" or "fifteen °"). Spoken "degrees" alone stays a word on the way
// back: it is as often a diploma or a measure of freedom as an angle.
TEST(ItnEnglishMeasure, ADegreeSignIsSaidWholeAndSpokenDegreesStayAWord) {
    const std::pair<const char*, const char*> said[] = {
        {"15\xC2\xB0", "fifteen degrees"},
        {"Rotate the layer by 90\xC2\xB0.", "Rotate the layer by ninety degrees."},
        {"It is tilted 1\xC2\xB0 too far.", "It is tilted one degree too far."},
        {"The slope is 7.5\xC2\xB0 steep.", "The slope is seven point five degrees steep."},
        {"Between 0\xC2\xB0 and 90\xC2\xB0 only.", "Between zero degrees and ninety degrees only."},
        {"It is 25\xC2\xB0" "C.", "It is twenty five degrees Celsius."},
    };
    verbalith::tests::expectSaidOnBothRoutes(said);
    const std::pair<const char*, const char*> back[] = {
        {"rotate the layer by ninety degrees", "rotate the layer by 90 degrees"},
        {"she has two degrees in physics", "she has 2 degrees in physics"},
        {"six degrees of separation", "6 degrees of separation"},
        {"a robot arm with three degrees of freedom", "a robot arm with 3 degrees of freedom"},
        {"minus five degrees celsius", "-5 \xC2\xB0" "C"},
        {"to some degree", "to some degree"},
    };
    for (const auto& [spoken, written] : back) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
}

// Electrical and pressure units are said by name on both routes (they were left as
// letters: "five V", "ten kΩ"), and the way back writes each symbol in its own letter case
// ("fifty hertz" was "50 hz", "five megabytes" "5 mb", "two megawatts" "2 mW").
TEST(ItnEnglishMeasure, ElectricalAndPressureUnitsAreSaidAndComeBack) {
    const std::pair<const char*, const char*> said[] = {
        {"The board runs at 5 V and draws 20 mA.", "The board runs at five volts and draws twenty milliamps."},
        {"Use a 3.3V cell.", "Use a three point three volts cell."},
        {"A 10 k\u03A9 pull-up and a 4.7 \u00B5F capacitor.", "A ten kilohms pull-up and a four point seven microfarads capacitor."},
        {"It needs 12 V at 2 A and 24 W.", "It needs twelve volts at two amps and twenty four watts."},
        {"Rated 1.5 kW, fed at 400 kV.", "Rated one point five kilowatts, fed at four hundred kilovolts."},
        {"Below 5 \u00B5A, a ripple of 50 mV.", "Below five microamps, a ripple of fifty millivolts."},
        {"Add 22 pF and 100 nF.", "Add twenty two picofarads and one hundred nanofarads."},
        {"A 1 M\u03A9 input and a 100 \u03A9 resistor.", "A one megohm input and a one hundred ohms resistor."},
        {"The coil is 10 mH, the choke 2 H.", "The coil is ten millihenries, the choke two henries."},
        {"It read 1013 hPa, or 1013 mbar.", "It read one thousand thirteen hectopascals, or one thousand thirteen millibars."},
        {"A plant of 300 MW and a 5 mW laser.", "A plant of three hundred megawatts and a five milliwatts laser."},
        {"Supply 2.5-3.5 V to it.", "Supply two point five to three point five volts to it."},
    };
    verbalith::tests::expectSaidOnBothRoutes(said);
    constexpr const char* cases[] = {
        "The board runs at 5 V and draws 20 mA.", "A 10 k\u03A9 pull-up and a 4.7 \u00B5F capacitor.",
        "Below 5 \u00B5A, a ripple of 50 mV.",       "A 1 M\u03A9 input and a 100 \u03A9 resistor.",
        "It read 1013 hPa, or 1013 mbar.",           "A plant of 300 MW and a 5 mW laser.",
        "It runs at 50 Hz and 2.4 GHz.",             "Sample at 44.1 kHz, tune to 98 MHz.",
        "The coil is 10 mH, the choke 2 H.",         "It draws 1 A at 1 V.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, true);
    const std::pair<const char*, const char*> back[] = {
        {"the file is five megabytes", "the file is 5 MB"}, {"one megabyte", "1 MB"},
        {"ten gigabytes free", "10 GB free"},               {"three kilobytes", "3 KB"},
        {"two terabytes", "2 TB"},                          {"a two megawatts plant", "a 2 MW plant"},
        {"ten microfarads", "10 \u00B5F"},                  {"one ohm", "1 \u03A9"},
        // A name after a number stays a name.
        {"chapter one henry arrived", "chapter 1 henry arrived"},
    };
    for (const auto& [spoken, written] : back) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
}

TEST(ItnEnglishWord, WritesLettersWithNumbersAndTrailingMarks) {
    const SpokenCase cases[] = {
        {"b two", "b2"}, {"B two", "B2"}, {"a one", "a1"}, {"a b c three", "abc3"}, {"twenty three!", "23 !"},
        {"bee two", declines}, {"!", declines}, {"hello!", declines},
        // The article before a scale word opens the number, it is no letter.
        {"a hundred", declines}, {"A thousand", declines}, {"a b hundred", "ab100"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(word::parse(spoken), written) << spoken;
}

// A genitive of time ("24 hours' alarms", "1 hour's sleep") takes an apostrophe no
// symbol takes: it comes back as the word; hours as a measure stay "h".
TEST(ItnEnglishMeasure, AGenitiveOfHoursStaysAWord) {
    constexpr const char* cases[] = {
        "Show the next 12 hours' events.", "They gave us 48 hours' notice.",
        "She got 1 hour's sleep.",         "Wait for 2 hours' time at most.",
        "Keep 7 days' worth of logs.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
    const std::pair<const char*, const char*> spoken[] = {
        {"it takes twenty four hours", "it takes 24 h"},
        {"it took two hours' drive", "it took 2 hours' drive"},
        {"the 2 h'x field", "the 2 h'x field"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, spoken, "en");
}

TEST(ItnEnglishMeasure, WholeSpansAndSentences) {
    EXPECT_EQ(take(roro_normalize("sixty kilometers per hour")), "60 km/h");
    EXPECT_EQ(take(roro_normalize("three quarters")), "3/4");
    EXPECT_EQ(take(roro_normalize("b two")), "b2");
    EXPECT_EQ(take(roro_normalize("twenty three!")), "23 !");
    EXPECT_EQ(take(roro_normalize_sentence("it is five kilometers away")), "it is 5 km away");
}

// The spoken-to-written taggers side by side in the whole-span chain: each span reaches
// the tagger meant for it, in the chain's order.
TEST(ItnEnglishChain, EachSpanReachesItsTagger) {
    const std::pair<const char*, const char*> cases[] = {
        {"five dollars and five cents", "$5.05"}, {"point five", ".5"}, {"one point oh five", "1.05"},
        {"five five five one two three four", "555-1234"}, {"nine one one", "911"}, {"double five five", "555"},
        {"plus forty four two zero seven nine four six zero nine five eight", "+44 207-946-0958"},
        {"one nine two dot one six eight dot one dot one", "192.168.1.1"}, {"a b c one two three", "abc 123"},
        {"nineteen oh five", "1905"}, {"twenty twenty four", "2024"}, {"nineteen eighties", "1980s"},
        {"march thirty first", "march 31"}, {"ten to four", "03:50"}, {"three P M", "03:00 P.M."},
        {"three thirty e s t", "03:30 est"}, {"alpha dot beta is great", "alpha.beta is great"},
        {"t o p at q mail dot beta", "t0p@qmail.beta"}, {"ten square meters", "10 m\u00B2"},
        {"three point five kilograms", "3.5 kg"}, {"twenty percent", "20 %"}, {"three hundredths", "3/100"},
        {"ten thirty", "40"}, {"seven", "7"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize(spoken)), written) << spoken;
}

}  // namespace
}  // namespace verbalith::itn::en
