// The English chains end to end through the C interface.
#include <gtest/gtest.h>

#include <memory>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"

namespace {

using verbalith::tests::take;

TEST(EnglishChains, SpokenToWrittenSpans) {
    const std::pair<const char*, const char*> cases[] = {
        {"doctor office", "dr. office"},
        {"Doctor Office", "Dr. Office"},
        {"the doctor and the mister", "the dr. and the mr."},
        {"question mark", "?"},
        {"twenty first", "21st"},
        {"one hundredth", "100th"},
        {"one second", "one second"},
        {"five lakh", "500000"},
        {"Twelve", "Twelve"},
        {"  twenty one  ", "21"},
        {"Second", "2nd"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize(spoken)), written) << spoken;
    EXPECT_EQ(take(roro_normalize_with_options("Second", 0, 1)), "Second");
    EXPECT_EQ(take(roro_normalize_with_options("SECOND", 0, 0)), "2nd");
    EXPECT_EQ(take(roro_normalize_with_options("seven forty seven", 1, 0)), "747");
    // Without the aviation reading an hour word and minutes are a clock time, in the
    // whole-span chain and in the window chain alike.
    EXPECT_EQ(take(roro_normalize_with_options("seven forty seven", 0, 0)), "07:47");
    EXPECT_EQ(take(roro_normalize_sentence_with_options("seven forty seven", 0, 0, 0)), "07:47");
}

TEST(EnglishChains, SpokenToWrittenSentences) {
    EXPECT_EQ(take(roro_normalize_sentence("twenty one")), "21");
    // A spoken number is read whole even when it is longer than the longest window.
    EXPECT_EQ(take(roro_normalize_sentence_with_options("twenty one", 0, 1, 0)), "21");
    EXPECT_EQ(take(roro_normalize_sentence_with_options("seven forty seven", 1, 0, 0)), "747");
    // The flag keeps "second" a word; "one" after it is the pronoun either way.
    EXPECT_EQ(take(roro_normalize_sentence_with_options("the second one", 0, 0, 1)), "the second one");
    EXPECT_EQ(take(roro_normalize_sentence_with_options("the second one", 0, 0, 0)), "the 2nd one");
    EXPECT_EQ(take(roro_normalize_sentence("we met on the twenty first")), "we met on the 21st");
    // A whitelist phrase is replaced as a window of its own, so the rest is still read.
    EXPECT_EQ(take(roro_normalize_sentence("i met the doctor on the twenty first")),
              "i met the dr. on the 21st");
    // A run of digit words is read whole; the one-span route groups it as a telephone
    // number, a sentence only where it has a telephone number's shape.
    EXPECT_EQ(take(roro_normalize_sentence("one two three four five")), "12345");
    EXPECT_EQ(take(roro_normalize("one two three four five")), "123-45");
    EXPECT_EQ(take(roro_normalize_sentence_with_options("one two three", 0, 0, 0)),
              take(roro_normalize_sentence("one two three")));
}

// "second" after a number it makes no ordinal with is the time unit.
// "double" or "triple" before "oh" opens a digit string; before another digit it may be
// a word of its own.
TEST(EnglishChains, SpokenToWrittenRepeatedDigitsOpeningANumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"agent double oh seven drinks", "agent 007 drinks"},
        {"triple oh one", "0001"},
        {"call five five double oh seven", "call 55007"},
        {"roll a double six", "roll a double 6"},
        {"double oh", "double oh"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence(spoken)), written) << spoken;
}

TEST(EnglishChains, SpokenToWrittenCountsOfSeconds) {
    const std::pair<const char*, const char*> cases[] = {
        {"wait one second.", "wait 1 second."},
        {"a ten second delay", "a 10 second delay"},
        {"twelve second timeout", "12 second timeout"},
        {"one minute and one second", "1 minute and 1 second"},
        {"one hundred ten second", "110 second"},
        {"one second's delay", "1 second's delay"},
        // After "a" even a count that makes an ordinal with "second" is a count.
        {"set a thirty second timeout.", "set a 30 second timeout."},
        {"An eighty second wait", "An 80 second wait"},
        {"a hundred second", "a 100 second"},
        // Ordinals stay ordinals, and "a second" a word.
        {"the twenty second of may", "22 may"},
        {"the thirty second floor", "the 32nd floor"},
        {"one hundred and second", "102nd"},
        {"give me a second", "give me a second"},
        {"two seconds", "2 seconds"},
        // A rate's unit after "per" is no ordinal.
        {"twenty five frames per second", "25 frames per second"},
        {"count the beats per second here", "count the beats per second here"},
        {"the second run, billed per second.", "the 2nd run, billed per second."},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence(spoken)), written) << spoken;
}

// "a" before a hundred or a scale word says "one" and is dropped; before any other word
// it is the article.
TEST(EnglishChains, SpokenToWrittenNumbersOpenedByA) {
    const std::pair<const char*, const char*> cases[] = {
        {"a hundred twenty five", "125"},
        {"a thousand two hundred", "1200"},
        {"a hundred and five", "105"},
        {"a hundred fifty thousand", "150000"},
        {"a million two hundred thousand", "1200000"},
        {"a thousand and one nights", "1001 nights"},
        {"a hundred thousand people", "100000 people"},
        {"a thousand nine hundred ninety nine", "1999"},
        {"about a hundred and ten", "about 110"},
        {"a million and one reasons", "1000001 reasons"},
        {"half a million", "half a million"},
        {"half a hundred", "half a hundred"},
        {"a quarter of a million people", "a quarter of a million people"},
        {"one of a hundred people", "one of 100 people"},
        {"a hundred people", "100 people"},
        {"a hundred twenty five dollars", "$125"},
        {"a third of the cake", "a third of the cake"},
        {"a second chance", "a second chance"},
        {"a dozen eggs", "a dozen eggs"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence(spoken)), written) << spoken;
}

// A count of quarters of a scale word stays in words, as "a quarter of a million" does;
// quarters of anything else are a fraction.
TEST(EnglishChains, SpokenToWrittenQuartersOfAScaleWordStayWords) {
    const char* const kept[] = {
        "three quarters of a million",
        "about three quarters of a million people",
        "two quarters of a billion",
        "some three quarters of a million dollars",
        "nearly three quarters of a million votes",
        "twenty three quarters of a million",
        "three quarters of a trillion",
        "Three quarters of a million",
    };
    for (const char* spoken : kept) EXPECT_EQ(take(roro_normalize_sentence(spoken)), spoken);
    const std::pair<const char*, const char*> read[] = {
        {"three quarters of a hundred", "3/4 of 100"},
        {"three quarters of a mile", "3/4 of a mile"},
        {"three quarters of the cake", "3/4 of the cake"},
    };
    for (const auto& [spoken, written] : read) EXPECT_EQ(take(roro_normalize_sentence(spoken)), written) << spoken;
}

// "one by one" says one at a time and stays in words on every route; it came back "1 by
// 1". A size said "by" is still written.
TEST(EnglishChains, OneByOneStaysWords) {
    const char* const kept[] = {
        "They left the room one by one.",
        "One by one, the lights went out.",
        "Tracks are ripped one by one from the disc.",
        "We fixed the bugs one by one until none were left.",
    };
    verbalith::tests::expectKeptOnEveryRoute(kept);
    EXPECT_EQ(take(roro_normalize_sentence("a one by four board")), "a 1 by 4 board");
    EXPECT_EQ(take(roro_normalize_sentence("increase it by one")), "increase it by 1");
    EXPECT_EQ(take(roro_normalize_sentence("one point one by one point one")), "1.1×1.1");
}

// A duration in hours and minutes writes its hours as it writes its minutes; hours alone
// are a measure.
TEST(EnglishChains, SpokenToWrittenDurations) {
    const std::pair<const char*, const char*> cases[] = {
        {"it took two hours thirty minutes and ten seconds", "it took 2 hours 30 minutes and 10 seconds"},
        {"allow one hour and thirty minutes", "allow 1 hour and 30 minutes"},
        {"two hours, three minutes and four seconds", "2 hours, 3 minutes and 4 seconds"},
        {"for two hours", "for 2 h"},
        {"two hours later, ten minutes", "2 h later, 10 minutes"},
        {"twenty fourteen twenty hours fifteen minutes and twelve seconds", "2014 20:15:12"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence(spoken)), written) << spoken;
}

TEST(EnglishChains, WrittenToSpoken) {
    const std::pair<const char*, const char*> cases[] = {
        {"Dr.", "doctor"},
        {"U.S.A.", "USA"},
        {"J. R. R.", "JRR"},
        {"401(k)", "four oh one k"},
        {"dr.", "dr."},
        {"1,234", "one thousand two hundred and thirty four"},
        {"10000", "one zero zero zero zero"},
        {"10,000", "ten thousand"},
        {"-05", "minus five"},
    };
    for (const auto& [written, spoken] : cases) {
        EXPECT_EQ(take(roro_tn_normalize(written)), spoken) << written;
        EXPECT_EQ(take(roro_tn_normalize_lang(written, "ko")), spoken) << written;
    }
    // "in" before a number is the preposition, and a bare year reads as a year.
    EXPECT_EQ(take(roro_tn_normalize_sentence("Dr. Smith paid 1,234 in 2024.")),
              "doctor Smith paid one thousand two hundred and thirty four in twenty twenty four.");
}

// A size said "by" comes back with its times sign where its numbers are long, a unit
// follows or there are three of them; numbers of one digit alone and "by" in prose stay
// words; so does a product outside an equation. A power said "to the power of" comes
// back with its caret.
TEST(EnglishChains, SpokenToWrittenSizesAndPowers) {
    const std::pair<const char*, const char*> cases[] = {
        {"the photo is one thousand twenty four by seven hundred and sixty eight large", "the photo is 1024\u00D7768 large"},
        {"metric wallet (nine by thirteen centimeters)", "metric wallet (9\u00D713 cm)"},
        {"the box is ten by twenty by thirty centimeters", "the box is 10\u00D720\u00D730 cm"},
        {"print on eight point five by eleven inches paper", "print on 8.5\u00D711 inches paper"},
        {"a grid of sixteen by sixteen, then more", "a grid of 16\u00D716, then more"},
        {"divide ten by two", "divide 10 by 2"},
        {"it solves to eight (four times two equals eight)", "it solves to 8 (4\u00D72 = 8)"},
        {"three times a day, two times two is four", "3 times a day, 2 times 2 is 4"},
        {"a five by eight card", "a 5 by 8 card"},
        {"step by step", "step by step"},
        {"increase it by twenty five percent", "increase it by 25 %"},
        {"all possible two to the power of thirty one codes", "all possible 2^31 codes"},
        {"the function e to the power of x here", "the function e^x here"},
        {"ten to the power of minus fourteen", "10^-14"},
        {"the term x to the power of minus one is the inverse", "the term x^-1 is the inverse"},
        {"he went to the power of love", "he went to the power of love"},
        {"it rose to the power of a king", "it rose to the power of a king"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
}

}  // namespace
