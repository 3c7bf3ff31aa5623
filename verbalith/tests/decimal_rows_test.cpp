// Rows of decimals in English text ("1.148 0.000 0.035"): each is read as a decimal of its
// own on both routes, never as the groups of one telephone number; the way back writes a
// row apart where a number word after the digits shows where the next decimal begins.
#include <gtest/gtest.h>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"

namespace {

using verbalith::tests::take;

TEST(DecimalRows, SaysEachDecimalOfARowOnBothRoutes) {
    const std::pair<const char*, const char*> cases[] = {
        {"load 1.148 0.000 0.035 here", "load one point one four eight zero point zero zero zero zero point zero three five here"},
        {"Load average: 0.52 0.58 0.59", "Load average: zero point five two zero point five eight zero point five nine"},
        {"scale 1.5 2.25 3.0 and 4.75.", "scale one point five two point two five three point zero and four point seven five."},
        {"Times 12.5 13.75 9.0", "Times twelve point five thirteen point seven five nine point zero"},
        {"ratio 10.5 20.25", "ratio ten point five twenty point two five"},
        {"The weights were 0.25 0.50 0.25 in all.", "The weights were zero point two five zero point five zero zero point two five in all."},
        {"Columns 3.1 4.1 5.9 2.6 line up.", "Columns three point one four point one five point nine two point six line up."},
        // Blanks of any kind between; no rows: a unit after the last, a telephone number's
        // groups, one decimal.
        {"x  7.5\t8.5   y", "x seven point five eight point five y"},
        {"at 1.5  2.25 3 kg", "at one point five two point two five three kilograms"},
        {"call 555 123 4567 now", "call five five five, one two three, four five six seven now"},
        {"it is 3.14 today", "it is three point one four today"},
    };
    verbalith::tests::expectSaidOnBothRoutes(cases);
}

TEST(DecimalRows, WritesARowBackApartWhereATenOrATeenFollowsTheDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"twelve point five thirteen point seven five", "12.5 13.75"},
        {"ratio ten point five twenty point two five", "ratio 10.5 20.25"},
        {"at one point five twenty point two five and", "at 1.5 20.25 and"},
        {"scores of eight point five eleven point two and nine", "scores of 8.5 11.2 and 9"},
        {"between two point five fifteen point five", "between 2.5 15.5"},
        {"three point seven five forty two point one", "3.75 42.1"},
        {"the range nine point five ninety point five wide", "the range 9.5 90.5 wide"},
        // Versions and decimals that are no rows keep their readings.
        {"four point two point one", "4.2.1"},
        {"two point six point thirty two", "2.6.32"},
        {"one hundred point five", "100.5"},
        {"XFree eighty six four point three point zero", "XFree 86 4.3.0"},
        {"five thirteen main street", "513 main street"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
}

// A row of decimals, some signed, is said number by number on both routes (read as one
// telephone number it was "zero, two, zero, nine"), and comes back: after a signed one the
// digit before the next point opens the next decimal (it came back -2.53 .5).
TEST(DecimalRows, SignedDecimalsInARowAreSaidAndComeBackOneByOne) {
    const char* const cases[] = {
        "(make-line-stencil 0.2 -0.9 -0.4 0.9 -0.4)", "Offsets 1.5 -2.5 3.5 -4.5 are used.",
        "Move it -0.3 0.7 now.",                      "The values 2.25 -1.75 came out.",
        "Shift by -1.2 -3.4 5.6 here.",               "Points -0.5 0.5 -0.5 0.5 close it.",
        "Set 12.5 -7.25 on the axis.",                "Scale -2.5 3.5 both ways.",
        "Use 0.125 -0.25 0.5 for it.",                "Try -9.5 8.5 -7.5 again.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, true);
    EXPECT_EQ(take(roro_tn_fst("Shift by -1.2 -3.4", "en")), "Shift by minus one point two minus three point four");
    // Unsigned, the same words may be a version.
    EXPECT_EQ(take(roro_normalize_sentence_lang("zero point three zero point seven", "en")), "0.30.7");
}

// A decimal of hundreds after one with two digits or more: the digit before "hundred"
// counts the hundreds of the next number (it came back "6 point 1403.764 .5").
TEST(DecimalRows, HundredsAfterADecimalOpenTheNextNumber) {
    const char* const cases[] = {
        "Values: 6.57 203.76 4.5 12.25",   "Read 1.25 304.5 from the table.",
        "Sizes 0.75 150.2 3.3 are common.", "Coordinates 12.5 340.25 18.75 here.",
        "Set 2.5 1200.5 here.",            "Gravity 9.81 100.5 2.2 in the log.",
        "We saw 7.25 2500.75 8.5 again.",  "Scale 4.4 44.4 444.4 up.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, true);
    // A scale that ends the number is the decimal's own.
    EXPECT_EQ(take(roro_normalize_sentence_lang("one point two five thousand people came", "en")), "1.25 thousand people came");
    EXPECT_EQ(take(roro_normalize_sentence_lang("about one point two five million dollars", "en")), "about $1.25 million");
    // A package version with hundreds before its point and a Debian revision after it.
    const char* const versions[] = {"systemd (252.5-2) unstable; urgency=medium", "google-cloud-cli (528.0.0-0) xenial",
                                    "udev (247.3-4) stable"};
    verbalith::tests::expectBothRoutesComeBack(versions, true);
}

// After a decimal, a small one and the next read as one version ("0.33 25.5 1.2" came back
// 0.33 25.51.2): the digit before the second point opens the next decimal of the row.
TEST(DecimalRows, ASmallDecimalAfterAnotherOneIsNoVersion) {
    const char* const cases[] = {
        "The readings were 0.42 35.5 2.7 at noon.", "Set alpha to 0.05 62.5 4.4 for the fit.",
        "Columns 7.25 91.5 6.5 and more.",          "Offsets 2.125 33.3 1.1 are applied.",
        "Ratios 0.66 27.75 5.25 held.",             "We measured 4.85 56.5 8.5 9.25 there.",
        "Scores 3.33 44.4 2.2 overall.",            "Use 0.9 71.5 1.5 as limits.",
        "Fields 5.05 80.5 3.5 apply.",              "Thresholds 0.12 25.5 9.75 follow.",
        "Gains 6.75 20.5 7.5 were small.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, true);
    // A version written as such after a decimal stays, and so does one after a word.
    EXPECT_EQ(take(roro_normalize_sentence_lang("a 0.5 192.168.10.1 b", "en")), "a 0.5 192.168.10.1 b");
    EXPECT_EQ(take(roro_normalize_sentence_lang("Python 3.11 2.7.18", "en")), "Python 3.11 2.7.18");
    EXPECT_EQ(take(roro_normalize_sentence_lang("release twenty five point five one point two", "en")), "release 25.51.2");
}

// Two versions side by side are said as one row of points, the part where they meet digit
// by digit: both routes' readings come back as two versions, not one of five parts.
TEST(DecimalRows, TwoVersionsSideBySideComeBackApart) {
    const char* const cases[] = {
        "Versions 2.18.2 2.19.15 are out.",     "Compare 1.2.3 1.5.6 today.",
        "The tags 0.9.7 0.9.8 were moved.",     "Between 3.34.0 3.36.1 little changed.",
        "Builds 5.10.4 5.11.2 both pass.",      "Tested on 7.0.1 7.1.0 here.",
        "Ranges 10.2.3 10.4.1 were kept.",      "Ship 4.4.2 4.6.0 together.",
        "We pinned 2.26.1 2.27.3 as well.",     "Release 6.2.1 6.3.0 notes.",
        "Both 3.34.0 3.36.1-2 here.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
    // One version of three parts, four or five (no second of the same major), is read whole.
    EXPECT_EQ(take(roro_normalize_sentence_lang("version two point one three point nine zero point zero point one eight", "en")),
              "version 2.13.90.0.18");
    EXPECT_EQ(take(roro_normalize_sentence_lang("only two point one eight point two two here", "en")), "only 2.18.22 here");
    EXPECT_EQ(take(roro_normalize_sentence_lang("only one point two point three point four five", "en")), "only 1.2.3.45");
}

// A count said just before a version is a number of its own: a major is never said digit
// by digit (it came back "41.2.3").
TEST(DecimalRows, ACountBeforeAVersionStaysApart) {
    const std::pair<const char*, const char*> cases[] = {
        {"Three one point zero point zero", "3 1.0.0"},
        {"the four one point two point three packages failed", "the 4 1.2.3 packages failed"},
        {"only one three point zero point two tag exists", "only 1 3.0.2 tag exists"},
        {"all three zero point one point two betas broke", "all 3 0.1.2 betas broke"},
        {"pick eight two point zero point five nodes", "pick 8 2.0.5 nodes"},
        // A major said in pairs is one number.
        {"eight ten point two point one", "810.2.1"},
        {"XFree eighty six four point three point zero", "XFree 86 4.3.0"},
        {"version two point one three point nine zero", "version 2.13.90"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
}

}  // namespace
