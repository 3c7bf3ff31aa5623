// English spoken-to-written dates and clock times.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/en/date.hpp"
#include "verbalith/itn/en/time.hpp"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tests/tagger_cases.hpp"

namespace verbalith::itn::en {
namespace {

using verbalith::tests::take;

TEST(ItnEnglishDate, WritesDates) {
    const SpokenCase cases[] = {
        {"first quarter of twenty twenty four", "Q1 2024"},
        {"nineteen eighty four b c", "1984BC"},
        {"five hundred a d", "500AD"},
        {"twenty b c", "20BC"},
        {"twenty five b c", "2005BC"},
        {"eighties", "80s"},
        {"nineteen eighties", "1980s"},
        {"twenty twenties", "2020s"},
        {"the fifth of January twenty twenty four", "5 January 2024"},
        {"the fifth of january", "5 january"},
        {"january twenty twenty", "january 2020"},
        {"January fifth twenty twenty four", "January 5 2024"},
        {"january fifth", "january 5"},
        {"march five", "march 5"},
        {"march thirty first", "march 31"},
        {"nineteen eighty four", "1984"},
        {"nineteen oh five", "1905"},
        {"twenty twenty four", "2024"},
        {"twenty ten", "2010"},
        {"twenty one thirty nine", "2139"},
        {"twenty two fifteen", "2215"},
        {"twenty nine ninety nine", "2999"},
        {"twenty one oh five", "2105"},
        {"twenty one twenty", "2120"},
        {"january twenty one thirty nine", "january 2139"},
        {"twenty twenty one", "2021"},
        {"twenty one hundred", "2100"},
        {"two thousand five", "2005"},
        {"two thousand and five", "2005"},
        {"may", declines},
        {"twenty twenty", declines},
        // Words after the century that only add up are no year.
        {"nineteen one twenty", declines},
        {"twenty twenty twenty", declines},
        {"twenty oh one thirty", declines},
        {"nineteen forty forty", declines},
        {"fifteen one fifty", declines},
        {"eighteen twelve thirty", declines},
        {"twenty twenty twenty one", declines},
        {"seventeen oh five ten", declines},
        {"may nineteen one twenty", declines},
        {"nineteen five", declines},
        {"the nineteen eighties", declines},
        {"march thirty one", declines},
        {"march thirty two", declines},
        {"hello there", declines},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(date::parse(spoken), written) << spoken;
    EXPECT_EQ(date::parse_year_number("fifteen hundred"), 1500);
    EXPECT_EQ(date::parse_year_number("one thousand nine hundred"), 1900);
    EXPECT_EQ(date::parse_year_number("twenty"), std::nullopt);
}

TEST(ItnEnglishTime, WritesClockTimes) {
    const SpokenCase cases[] = {
        {"quarter past three", "03:15"},
        {"half past seven p m", "07:30 p.m."},
        {"five o'clock", "05:00"},
        {"quarter to one", "12:45"},
        {"ten to four", "03:50"},
        {"five to one", "12:55"},
        {"twenty minutes to six", "05:40"},
        {"three p m", "03:00 p.m."},
        {"three P M", "03:00 P.M."},
        {"seven in the evening", "07:00 p.m."},
        {"seven in the morning", "07:00 a.m."},
        {"three in the afternoon", "03:00 p.m."},
        {"three oh five", "03:05"},
        {"ten oh five", "10:05"},
        {"three thirty", "03:30"},
        {"eleven forty five a m", "11:45 a.m."},
        {"ten thirty p m", "10:30 p.m."},
        {"three thirty e s t", "03:30 est"},
        {"three pm gmt", "03:00 p.m. gmt"},
        {"THREE PM GMT", "03:00 P.M. GMT"},
        {"thirteen p m", "13:00 p.m."},
        {"at ten to three p m", "at 02:50 p.m."},
        {"ten thirty", declines},
        {"seven", declines},
        {"thirty p m", declines},
        {"twenty five p m", declines},
        // Midnight's hour, as "00:00" is said.
        {"zero o'clock", "00:00"},
        {"zero oclock a m", "00:00 a.m."},
        {"quarter past zero", "00:15"},
        {"half past zero", "00:30"},
        {"zero fifteen", "00:15"},
        {"zero oh five", "00:05"},
        {"zero forty five", "00:45"},
        {"zero five", declines},
        // A clock's hours and minutes with a sign are an offset.
        {"minus zero thirty", "-00:30"},
        {"minus one fifteen", "-01:15"},
        {"plus zero forty five", "+00:45"},
        {"minus three", declines},
        {"plus zero two zero zero", declines},
        // An hour of 0 before "to" or a count of minutes above 60 has no written time.
        {"quarter to zero", declines},
        {"five to zero", declines},
        {"seventy to ten", declines},
        // Only a clock hour, and minutes below an hour, make a time: these are ranges.
        {"twenty five to thirty", declines},
        {"quarter past forty", declines},
        {"zero to five", declines},
        // Without "minutes", only the minutes said before an hour of the dial: the rest are ranges.
        {"twelve to eighteen", declines},
        {"three to five", declines},
        {"fifty nine to twenty four", declines},
        {"fifty nine minutes to twenty four", "23:01"},
        {"twenty five to eleven", "10:35"},
        {"twenty to nine p m", "08:40 p.m."},
        // Minutes under ten come after "oh": two digit words are digits, of a version or a
        // telephone number.
        {"three nine", declines},
        {"two zero", declines},
        {"four four", declines},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(time::parse(spoken), written) << spoken;
}

// Midnight said as the clock says it comes back as written.
TEST(ItnEnglishTime, MidnightComesBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"The job runs at 00:00 every night.", "The job runs at zero o'clock every night."},
        {"Times from 00:00 to 06:00 are quiet.", "Times from zero o'clock to six o'clock are quiet."},
        {"Reports close at 00:00 UTC.", "Reports close at zero o'clock UTC."},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(cases);
}

// A time in midnight's hour and an offset of a sign and a clock keep their values on the
// way back: they came back as digits ("015", "030"), the sign lost.
TEST(ItnEnglishTime, MidnightsHourAndSignedClocksKeepTheirValues) {
    const std::pair<const char*, const char*> cases[] = {
        {"The backup starts at zero fifteen every night.", "The backup starts at 00:15 every night."},
        {"Trains stop between zero thirty and five o'clock.", "Trains stop between 00:30 and 05:00."},
        {"The job ran at zero oh five today.", "The job ran at 00:05 today."},
        {"The reminder fires at minus zero thirty before the event.", "The reminder fires at -00:30 before the event."},
        {"Shift the subtitles by minus one fifteen now.", "Shift the subtitles by -01:15 now."},
        {"Set the offset to plus zero forty five for this track.", "Set the offset to +00:45 for this track."},
        // Digits said one by one, and a zone's offset, stay what they were.
        {"the code is zero one five", "the code is 015"},
        {"sent at nine hours plus zero two zero zero", "sent at 9 h +0200"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
}

TEST(ItnEnglishDates, WholeSpansAndSentences) {
    EXPECT_EQ(take(roro_normalize("the fifth of January twenty twenty four")), "5 January 2024");
    EXPECT_EQ(take(roro_normalize("quarter past three")), "03:15");
    EXPECT_EQ(take(roro_normalize_sentence("we met in the nineteen eighties")), "we met in the 1980s");
    EXPECT_EQ(take(roro_normalize_sentence("in twenty one thirty nine we")), "in 2139 we");
    EXPECT_EQ(take(roro_normalize_sentence("in nineteen one twenty we")), "in 19120 we");
    // The year and the number said after it are two numbers.
    EXPECT_EQ(take(roro_normalize_sentence("in twenty oh one thirty we")), "in 2001 30 we");
}

// A changelog's or mail header's date: the year, then the clock time with its seconds.
TEST(ItnEnglishDate, WritesTheYearAndTheClockTimeAfterIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"on the third of february twenty fourteen twenty hours fifteen minutes and twelve seconds",
         "on 3 february 2014 20:15:12"},
        {"built twenty twenty one zero hours thirty minutes and fifteen seconds plus zero zero zero zero",
         "built 2021 00:30:15 +0000"},
        {"in nineteen ninety nine twenty three hours fifty nine minutes and fifty nine seconds ok",
         "in 1999 23:59:59 ok"},
        {"twenty thirteen seven hours zero minutes and zero seconds minus zero four zero zero", "2013 07:00:00 -0400"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
    // Without a year the words are a duration; an hour past 23 is none.
    EXPECT_EQ(time::parse_year_and_clock("two hours thirty minutes and ten seconds"), std::nullopt);
    EXPECT_EQ(time::parse_year_and_clock("twenty fourteen thirty hours ten minutes"), std::nullopt);
    EXPECT_EQ(time::parse_year_and_clock("twenty fourteen twenty hours sixty minutes"), std::nullopt);
    EXPECT_EQ(time::parse_year_and_clock("twenty fourteen nine hours five minutes"), "2014 09:05");
    // The unit of a tens word is no hour of its own: "thirty nine hours" is not 2130 09:...
    const std::pair<const char*, const char*> pairedHours[] = {
        {"twenty one thirty nine hours thirty minutes", "2139 hours 30 minutes"},
        {"nineteen forty five hours ten minutes", "1945 hours 10 minutes"},
        {"twenty one fifty five hours one minute", "2155 hours 1 minute"},
        {"nineteen eighty four twenty one hours thirty minutes", "1984 21:30"},
        {"nineteen ninety nine nine hours five minutes", "1999 09:05"},
        {"twenty twenty nine hours twenty five minutes and eight seconds", "2020 09:25:08"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, pairedHours, "en");
}

// A year after a day and its comma is written even where it alone would stay in words
// ("twenty twenty"); a month alone or with its year before the comma is no such date.
TEST(ItnEnglishDate, WritesTheYearAfterADayAndItsComma) {
    const std::pair<const char*, const char*> cases[] = {
        {"It shipped on march third, twenty twenty.", "It shipped on march 3, 2020."},
        {"due by May first, twenty thirty", "due by May 1, 2030"},
        {"opens on october twelfth, twenty fifty, at noon", "opens on october 12, 2050, at noon"},
        {"rose on february twenty eighth, twenty sixty; nobody paid", "rose on february 28, 2060; nobody paid"},
        {"the patch of november twenty second, twenty eighty (signed)", "the patch of november 22, 2080 (signed)"},
        {"The fifth of May, twenty twenty was sunny.", "5 May, 2020 was sunny."},
        {"since january twenty first, twenty ninety we wait", "since january 21, 2090 we wait"},
        {"on september third, twenty twenty, twenty five people came", "on september 3, 2020, 25 people came"},
        {"from june thirtieth, nineteen twenty on", "from june 30, 1920 on"},
        // The year goes on past "twenty twenty": the plain reader has it whole.
        {"on may first, twenty twenty five people came", "on may 1, 2025 people came"},
        {"it was March, twenty twenty then", "it was March, twenty twenty then"},
        {"in may nineteen ninety, twenty twenty came", "in may 1990, twenty twenty came"},
        {"scores of twenty, twenty twenty", "scores of 20, twenty twenty"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
    EXPECT_EQ(date::parse_day_comma_year("may first, twenty twenty"), "may 1, 2020");
    EXPECT_EQ(date::parse_day_comma_year("may first, twenty sixteen"), std::nullopt);
    EXPECT_EQ(date::parse_day_comma_year("may first twenty twenty"), std::nullopt);
}

// A quarter or a half year said by its letter is written as "fourth quarter of ..." is:
// the letter glued to its number, the year apart.
TEST(ItnEnglishDate, WritesAQuarterByItsLetterBeforeTheYear) {
    const std::pair<const char*, const char*> cases[] = {
        {"Q four twenty twenty four", "Q4 2024"},
        {"revenue grew in Q two twenty twenty three", "revenue grew in Q2 2023"},
        {"the Q three twenty nineteen report", "the Q3 2019 report"},
        {"sales in Q four two thousand twenty two", "sales in Q4 2022"},
        {"H one twenty twenty four", "H1 2024"},
        // No fifth quarter.
        {"Q five twenty twenty four", "Q 52024"},
        {"Q four", "Q4"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// Two numbers joined by "to" after a word that names a ratio or odds are the ratio, no
// clock time; without such a word "ten to one" is the time and a score stays as said.
TEST(ItnEnglishTime, WritesARatioAfterTheWordThatNamesIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"the ratio was three to two in favour", "the ratio was 3:2 in favour"},
        {"mix water and flour in a ratio of two to one", "mix water and flour in a ratio of 2:1"},
        {"an aspect ratio of sixteen to nine", "an aspect ratio of 16:9"},
        {"the odds are ten to one", "the odds are 10:1"},
        {"odds of a hundred to one", "odds of 100:1"},
        {"meet at ten to one", "meet at 12:50"},
        {"we won three to two", "we won 3 to 2"},
        {"the ratio to two people", "the ratio to 2 people"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// A version's or a telephone number's digits said in pairs are no clock times.
// Two years joined by "to" that are all a bracket holds are written as a range; elsewhere
// the "to" stays.
TEST(ItnEnglishDate, WritesTheYearsABracketHoldsAsARange) {
    const std::pair<const char*, const char*> cases[] = {
        {"-- Ada Lovelace (eighteen fifteen to eighteen fifty two)", "-- Ada Lovelace (1815-1852)"},
        {"Mozart (seventeen fifty six to ninety one) wrote", "Mozart (1756-91) wrote"},
        {"the war (nineteen thirty nine to nineteen forty five) ended", "the war (1939-1945) ended"},
        {"Second Edition (two thousand one to two thousand nine),", "2nd Edition (2001-2009),"},
        {"the reign (fifteen fifty eight to sixteen oh three)", "the reign (1558-1603)"},
        {"Turing (nineteen twelve to fifty four).", "Turing (1912-54)."},
        {"the project (twenty ten to twenty twenty) was", "the project (2010-2020) was"},
        {"(nineteen ninety to two thousand)", "(1990-2000)"},
        // Not a bracket of two years, or no later second year.
        {"from nineteen ninety to two thousand", "from 1990 to 2000"},
        {"(nineteen ninety to nineteen eighty)", "(1990 to 1980)"},
        {"(see nineteen ninety to two thousand)", "(see 1990 to 2000)"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
    EXPECT_EQ(date::parse_bracketed_range("(eighteen thirty three to seventy)"), "(1833-70)");
    EXPECT_EQ(date::parse_bracketed_range("(eighteen thirty three to twenty)"), std::nullopt);
    EXPECT_EQ(date::parse_bracketed_range("nineteen ninety to two thousand"), std::nullopt);
}

TEST(ItnEnglishTime, DigitsSaidInPairsStayDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"version two, three nine, five zero", "version 2, 39, 50"},
        {"gcc four point eight or four four", "gcc 4.8 or 44"},
        {"at three oh nine or two o'clock", "at 03:09 or 02:00"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// Minutes before an hour said before a plural noun count the noun: a range, no clock time.
TEST(ItnEnglishTime, WritesARangeBeforeAPluralNounAsCounts) {
    const std::pair<const char*, const char*> cases[] = {
        {"a team of five to ten people", "a team of 5 to 10 people"},
        {"(five to ten people)", "(5 to 10 people)"},
        {"it takes five to ten minutes", "it takes 5 to 10 minutes"},
        {"ten to twelve years ago", "10 to 12 years ago"},
        {"twenty to one odds", "20 to 1 odds"},
        {"it is five to ten now", "it is 09:55 now"},
        {"five to ten is late", "09:55 is late"},
        {"three to five people", "3 to 5 people"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
    for (const char* written : {"We need 25 to 30 volunteers.", "Groups of 5 to 6 students work best."}) {
        for (const std::string& spoken : {take(roro_tn_normalize_sentence_lang(written, "en")), take(roro_tn_fst(written, "en"))}) {
            EXPECT_EQ(take(roro_normalize_sentence_lang(spoken.c_str(), "en")), written) << spoken;
        }
    }
}

// A lone "zero" stays a word; as the start of a range it is a figure, like the range's end.
TEST(ItnEnglishTime, WritesAZeroOpeningARangeAsAFigure) {
    const std::pair<const char*, const char*> cases[] = {
        {"Track rear margin (zero to one hundred and fifty):", "Track rear margin (0 to 150):"},
        {"Allowed value content: [zero to three hundred]", "Allowed value content: [0 to 300]"},
        {"from zero to sixty in four seconds", "from 0 to 60 in 4 seconds"},
        {"set the index from zero to nine", "set the index from 0 to 9"},
        {"from zero to hero", "from zero to hero"},
        {"zero to zero", "zero to zero"},
        {"there were zero to report", "there were zero to report"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// date(1) and old changelogs: the clock time with its seconds after the month and day,
// or before the zone's name, and the year after it.
TEST(ItnEnglishDate, WritesTheClockTimeAfterAMonthAndDayOrBeforeAZone) {
    const std::pair<const char*, const char*> cases[] = {
        {"Thu april sixth twenty two hours forty seven minutes and forty six seconds PDT twenty seventeen",
         "Thu april 6 22:47:46 PDT 2017"},
        {"on june twenty first nine hours five minutes and zero seconds it broke", "on june 21 09:05:00 it broke"},
        {"from ten hours fifteen minutes and thirty seconds CET on", "from 10:15:30 CET on"},
        {"zero hours zero minutes and one second GMT", "00:00:01 GMT"},
        {"on june twenty first nine oh five hours it broke", "on june 21 09:05 it broke"},
        {"march third twenty hundred hours", "march 3 20:00"},
        {"it took twenty one thirty nine hours", "it took 2139 hours"},
        // After "at", hours no year is said in.
        {"we met at twenty one thirty nine", "we met at 21:39"},
        {"At twenty three fifteen we left", "At 23:15 we left"},
        {"at twenty two forty, then", "at 22:40, then"},
        {"at ten thirty, then", "at ten thirty, then"},
        {"look at nineteen eighty four", "look at 1984"},
        {"at twenty twenty five", "at 2025"},
        {"at twenty one", "at 21"},
        {"aimed at twenty two thirty two people", "aimed at 2232 people"},
        {"at twenty two oh five", "at 22:05"},
        {"at thirteen oh eight sharp", "at 13:08 sharp"},
        {"landed at nineteen oh four local time", "landed at 19:04 local time"},
        {"at twenty oh five", "at 2005"},
        // After a label's "at:", every hour: no year or count is said there.
        {"Rises at: twenty two twelve", "Rises at: 22:12"},
        {"Sets at: nineteen fifteen", "Sets at: 19:15"},
        {"Transit at: thirteen nineteen", "Transit at: 13:19"},
        {"Rises at: twenty two twelve kilograms", "Rises at: 2212 kilograms"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
    // Read aloud on both routes and written back (the month comes back as its name).
    const std::pair<const char*, const char*> trips[] = {
        {"Thu Apr 6 22:47:46 PDT 2017", "Thu april 6 22:47:46 PDT 2017"},
        {"Built Sun Jun 1 23:02:07 EDT 1986 here.", "Built Sun june 1 23:02:07 EDT 1986 here."},
        {"Started at 10:15:30 CET and ended at 11:00:05 CET.", "Started at 10:15:30 CET and ended at 11:00:05 CET."},
        // ls -l: a clock time without seconds after the month and day, a file's size before them.
        {"-rw-r--r-- 1 bozo bozo 4 Oct 16 21:39 bar", "-rw-r--r-- 1 bozo bozo 4 october 16 21:39 bar"},
        {"drwxr-xr-x 2 root root 4096 Jan 3 09:05 etc", "drwxr-xr-x 2 root root 4096 january 3 09:05 etc"},
        {"Dec 31 23:59 was the last change", "december 31 23:59 was the last change"},
        {"-rw-r--r-- 1 root root 220 May 1 01:01 .profile", "-rw-r--r-- 1 root root 220 may 1 01:01 .profile"},
        {"Oct 16 2019", "october 16 2019"},
        {"Mar 3 20:00 and Apr 1 00:15", "march 3 20:00 and april 1 00:15"},
        {"The backup runs at 21:39 daily.", "The backup runs at 21:39 daily."},
        {"at 23:15 or at 22:05", "at 23:15 or at 22:05"},
        {"Call me at 17:02, please.", "Call me at 17:02, please."},
        // A listing's clock after a day written year first: said with its year before it,
        // as hours; its file modes stay as written.
        {"drwxr-xr-x 2 root root 4096 2008-05-11 10:38 bin", "drwxr-xr-x 2 root root 4096 may 11 2008 10:38 bin"},
        {"-rw-r--r-- 1 joe staff 512 2019-11-02 23:47 notes.txt", "-rw-r--r-- 1 joe staff 512 november 2 2019 23:47 notes.txt"},
        {"lrwxrwxrwx 1 root root 7 2021-03-14 22:05 lib", "lrwxrwxrwx 1 root root 7 march 14 2021 22:05 lib"},
        {"drwx------ 3 bob bob 4096 2020-12-31 18:20 Mail", "drwx------ 3 bob bob 4096 december 31 2020 18:20 Mail"},
        {"2012-01-09 12:16 backup.tar", "january 9 2012 12:16 backup.tar"},
        {"2010-05-05 16:22 build ended", "may 5 2010 16:22 build ended"},
        {"-rw-r--r-- 1 lee lee 20 2022-09-12 00:30 empty", "-rw-r--r-- 1 lee lee 20 september 12 2022 00:30 empty"},
        {"-rw-r--r-- 1 sam sam 333 2003-10-04 09:05 todo", "-rw-r--r-- 1 sam sam 333 october 4 2003 09:05 todo"},
    };
    for (const auto& [written, back] : trips) {
        for (const std::string& spoken : {take(roro_tn_normalize_sentence_lang(written, "en")), take(roro_tn_fst(written, "en"))}) {
            EXPECT_EQ(take(roro_normalize_sentence_lang(spoken.c_str(), "en")), back) << spoken;
        }
    }
    // Said like a year, "twenty one thirty nine" would come back as 2139.
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("4 Oct 16 21:39 bar", "en")),
              "four october sixteenth twenty one thirty nine hours bar");
    // Alone, or with an hour past 23 or no seconds, the words stay a duration.
    EXPECT_EQ(time::parse_clock_and_zone("two hours thirty minutes and ten seconds"), std::nullopt);
    EXPECT_EQ(time::parse_clock_and_zone("thirty hours ten minutes and one second GMT"), std::nullopt);
    EXPECT_EQ(time::parse_date_and_clock("june first two hours thirty minutes"), std::nullopt);
    EXPECT_EQ(time::parse_date_and_clock("may be two hours thirty minutes and ten seconds"), std::nullopt);
    // A year between the day and the clock; without "hours" the words are no clock.
    EXPECT_EQ(time::parse_date_and_clock("may eleventh two thousand eight ten thirty eight hours"), "may 11 2008 10:38");
    EXPECT_EQ(time::parse_date_and_clock("june second nineteen ninety nine nine oh five hours"), "june 2 1999 09:05");
    EXPECT_EQ(time::parse_date_and_clock("may eleventh two thousand eight ten thirty eight"), std::nullopt);
}

}  // namespace
}  // namespace verbalith::itn::en
