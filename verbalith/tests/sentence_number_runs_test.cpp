// Where a sentence holds its spoken numbers, and (in English) which of them read as
// one cardinal.
#include <gtest/gtest.h>

#include "verbalith/api/normalize.hpp"
#include "verbalith/core/sentence_scanner.hpp"
#include "verbalith/itn/de/cardinal.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/es/cardinal.hpp"
#include "verbalith/itn/fr/cardinal.hpp"
#include "verbalith/itn/language_chains.hpp"
#include "verbalith/itn/shared/spelled_digits.hpp"

namespace verbalith {
namespace {

TEST(EnglishSpokenNumbers, WellFormedNumbersAreThoseSaidInOrder) {
    const std::pair<const char*, bool> cases[] = {
        {"two hundred and fifty four", true},
        {"forty six thousand six hundred sixty four", true},
        {"a hundred", true},
        {"a thousand and one", true},
        {"two thousand and five", true},
        {"fifteen hundred", true},
        {"twenty five hundred", true},
        {"one million two hundred thousand", true},
        {"one sextillion two hundred", true},  // the largest scale
        {"one sextillion sextillion", false},
        {"minus forty", true},
        {"five five five one two three four", true},
        {"two oh double five", true},
        {"zero", true},
        // Words a reader would add up whatever their order.
        {"ten thirty", false},
        {"nine ninety nine", false},
        {"twenty twenty", false},
        {"twenty one two", false},
        {"thousand million", false},
        {"one hundred hundred", false},
        {"one and two", false},
        {"two hundred and", false},
        {"a", false},
        {"double", false},
        {"", false},
    };
    for (const auto& [text, wellFormed] : cases) EXPECT_EQ(itn::en::spoken_numbers::is_well_formed(text), wellFormed) << text;
}

TEST(EnglishSpokenNumbers, RunsHoldNumberWordsWithTheirJoinersOnly) {
    struct Case {
        const char* text;
        std::vector<WholeRun> runs;
    };
    const Case cases[] = {
        {"i paid two hundred and fifty dollars", {{2, 6}}},
        {"between one and two hours", {{1, 2}, {3, 4}}},
        {"a hundred people and a dog", {{0, 2}}},
        {"call five five five, one two", {{1, 4}, {5, 7}}},
        {"minus five and five minus three", {{0, 2}, {3, 4}, {5, 6}}},
        {"nineteen oh five oh", {{0, 3}}},
        // "o'clock" is one word; "no one" and "one of" hold the pronoun.
        {"five o'clock", {{0, 1}}},
        {"no one came but one of them", {}},
        {"he is one who knows, some one whose name", {}},
        {"the one hundred", {{1, 3}}},
        // A verb after it where a clause opens makes it the subject.
        {"when one had less, one must go", {}},
        {"one can tell if one knows", {}},
        {"chapter one was long", {{1, 2}}},
        // A mark's name after a determiner is kept with it as a word.
        {"a period of two weeks", {{0, 2}, {3, 4}}},
    };
    for (const Case& c : cases) EXPECT_EQ(find_en_whole_runs(pretokenize(c.text)), c.runs) << c.text;
}

// The pronoun "one" is a subject before its verb, or an object before an adverb of how a
// thing is done; a count before a noun or a dose's adverb is the number.
TEST(EnglishSpokenNumbers, TheSubjectOneStaysAWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"When one has nothing, one has nothing to lose.", "When one has nothing, one has nothing to lose."},
        {"One must always be careful.", "One must always be careful."},
        {"The more one learns, the less one knows.", "The more one learns, the less one knows."},
        {"step one is done", "step 1 is done"},
        {"twenty one is old", "21 is old"},
        {"It will replace the outdated one automatically.", "It will replace the outdated one automatically."},
        {"Please select one manually in the settings.", "Please select one manually in the settings."},
        {"let the program choose one randomly", "let the program choose one randomly"},
        {"then add one later", "then add one later"},
        {"create one first", "create one 1st"},
        // After an ordinal it stands for the thing ranked.
        {"the first one", "the 1st one"},
        {"click the second one", "click the 2nd one"},
        {"chapter one first paragraph", "chapter 1 1st paragraph"},
        {"Take one daily with food.", "Take 1 daily with food."},
        {"one only", "1 only"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(normalize_sentence(spoken), written) << spoken;
}

// After a determiner "point" is the noun where a number said whole follows it, and that
// number is read alone; a decimal's digits after "point" come one by one.
TEST(EnglishSpokenNumbers, APointAfterADeterminerIsTheNoun) {
    const std::pair<const char*, const char*> cases[] = {
        {"to a point thirty nine point three degrees above the Equator", "to a point 39.3 degrees above the Equator"},
        {"Move to a point twenty meters away", "Move to a point 20 m away"},
        {"Each point ten pixels apart is marked", "Each point 10 pixels apart is marked"},
        {"It's a point eight eight magnum", "It's a .88 magnum"},
        {"the score rose by one point five points", "the score rose by 1.5 points"},
        {"the value is zero point five", "the value is 0.5"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(normalize_sentence(spoken), written) << spoken;
}

// Straight single quotes around a name or a command quote it; only an apostrophe
// between two glued words ("one's", "o'clock") keeps the number word a word.
TEST(EnglishSpokenNumbers, ANumberInsideSingleQuotesIsRead) {
    const std::pair<const char*, const char*> cases[] = {
        {"type 'exit one' to leave", "type 'exit 1' to leave"},
        {"compress it with 'bzip two' now", "compress it with 'bzip2' now"},
        {"the 'one hundred and two' dalmatians", "the '102' dalmatians"},
        {"read 'page seven' of it", "read 'page 7' of it"},
        {"the names 'gcc nine' and 'gcc ten'", "the names 'gcc 9' and 'gcc 10'"},
        {"it is one's own fault", "it is one's own fault"},
        {"rock 'n' roll at nine", "rock 'n' roll at 9"},
        {"we met at five o'clock", "we met at 05:00"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(normalize_sentence(spoken), written) << spoken;
}

TEST(EnglishSpokenNumbers, ARunReadsAsTheOneSpanChainReadsAWellFormedNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"two hundred and fifty four", "254"},
        {"five five five one two three four five six seven", "555-123-4567"},
        {"a hundred", "100"},
        {"nineteen eighty four", "1984"},
        {"three thirty", "03:30"},
        {"minus five", "-5"},
    };
    for (const auto& [run, written] : cases) {
        const std::optional<RankedResult> read = read_en_number_run(run, false, false);
        ASSERT_TRUE(read) << run;
        EXPECT_EQ(read->text, written) << run;
        EXPECT_EQ(read->text, normalize_inner(run, false)) << run;
    }
    for (const char* run : {"ten thirty", "twenty twenty", "nine ninety hundred"}) {
        EXPECT_FALSE(read_en_number_run(run, false, false)) << run;
    }
    EXPECT_EQ(read_en_number_run("seven forty seven", true, false)->text, "747");
}

TEST(LanguageNumberRuns, RunsHoldOneNumberEachWithItsJoiners) {
    struct Case {
        const char* code;
        const char* text;
        std::vector<WholeRun> runs;
    };
    const Case cases[] = {
        {"de", "vier und f\xC3\xBCnfzig euro und zwei cent", {{0, 3}, {5, 6}}},
        {"de", "minus zehn grad", {{0, 2}}},
        {"es", "treinta y cinco y dos", {{0, 3}, {4, 5}}},
        {"es", "entre cinco y diez", {{1, 2}, {3, 4}}},
        {"fr", "vingt et un et deux", {{0, 3}, {4, 5}}},
        {"fr", "moins quatre-vingt-dix", {{0, 2}}},
        // A number written in digits joins the scale word after it, and only that.
        {"es", "3 millones de personas", {{0, 2}}},
        {"de", "1,5 Milliarden und 3 Euro", {{0, 2}}},
        {"fr", "20 mille et 3 cent", {{0, 2}, {4, 5}}},
        // A run holds one number: a second number after it opens a run of its own.
        {"es", "diecisiete cuarenta y cinco sillas", {{0, 1}, {1, 4}}},
        // Two alone that read as an hour and its minutes are one clock.
        {"es", "diecisiete cuarenta y cinco", {{0, 4}}},
        {"es", "diez veinte treinta", {{0, 1}, {1, 2}, {2, 3}}},
        {"es", "mil novecientos noventa y nueve", {{0, 5}}},
        {"es", "menos cinco seis", {{0, 2}, {2, 3}}},
        // Of two cuts, the later number does not open with a word that multiplies.
        {"es", "mil dos mil", {{0, 1}, {1, 3}}},
        {"fr", "deux cents trois cents", {{0, 2}, {2, 4}}},
        {"de", "zweihundert dreihundert", {{0, 1}, {1, 2}}},
        // A word no number holds stands alone.
        {"de", "hundert zweihundert", {{0, 1}, {1, 2}}},
        // An article is the number one only inside a number or before a scale word it counts.
        {"de", "ein zwanzig euro schein", {{1, 2}}},
        {"de", "ein und zwanzig", {{0, 3}}},
        {"de", "ein hundert und eine million", {{0, 2}, {3, 5}}},
        {"de", "eine hundert", {{1, 2}}},
        {"fr", "un vingt pour cent", {{1, 2}, {3, 4}}},
        {"fr", "un cent m\xC3\xA8tres", {{1, 2}}},
        {"fr", "vingt et un", {{0, 3}}},
        {"fr", "un million", {{0, 2}}},
    };
    for (const Case& c : cases) EXPECT_EQ(itn_number_runs_for(c.code)(pretokenize(c.text)), c.runs) << c.text;
    EXPECT_EQ(find_en_whole_runs(pretokenize("the city has 8 million people")), (std::vector<WholeRun>{{3, 5}}));
    EXPECT_EQ(find_en_whole_runs(pretokenize("1500 million and 3 people")), (std::vector<WholeRun>{{0, 2}}));
    EXPECT_EQ(normalize_sentence("1500 million and 3 people"), "1500 million and 3 people");
}

// The readers add words up only in the order one number is said in: a second number
// after the first is no part of it.
// An hour and minutes before a plural noun count it, unless a word before them names
// a time or the noun is a unit or what is said of a time.
TEST(EnglishSpokenNumbers, AClockNeedsATimeCueBeforeACountedNoun) {
    const std::pair<const char*, const char*> cases[] = {
        {"one twenty five people", "125 people"},
        {"three fifteen cars waited", "315 cars waited"},
        {"two forty five students", "245 students"},
        {"we sold six fifty tickets", "we sold 650 tickets"},
        {"nine twenty one votes", "921 votes"},
        {"four ten pages", "410 pages"},
        {"at one twenty five people left", "at 01:25 people left"},
        {"until four ten things were fine", "until 04:10 things were fine"},
        {"meet at three fifteen", "meet at 03:15"},
        {"three thirty p m buses", "03:30 p.m. buses"},
        {"seven thirty works for me", "07:30 works for me"},
        {"one twenty five meters", "125 m"},
        {"three fifty dollars", "$350"},
        {"one twenty five", "01:25"},
        {"he has two hundred people", "he has 200 people"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(normalize_sentence(spoken), written) << spoken;
}

// A year said in pairs and a number said after it are two numbers, not glued digits.
TEST(EnglishSpokenNumbers, AYearAndTheNumberAfterItStayTwo) {
    const std::pair<const char*, const char*> cases[] = {
        {"nineteen seventy five three", "1975 3"},
        {"in nineteen seventy five three people came", "in 1975 3 people came"},
        {"nineteen ninety nine seven", "1999 7"},
        {"twenty ten four", "2010 4"},
        {"nineteen eighty four twenty", "1984 20"},
        {"nineteen eighty four", "1984"},
        {"twenty twenty one", "2021"},
        {"nineteen oh five", "1905"},
        {"in nineteen seventy five they came", "in 1975 they came"},
        {"twenty twenty twenty", "202020"},
        {"nineteen seventy five three two one", "1975321"},
        {"twenty fourteen twenty hours fifteen minutes and twelve seconds", "2014 20:15:12"},
        // A year said whole, and the words after a year that no year reads, are no sum.
        {"in two thousand one four people came", "in 2001 4 people came"},
        {"one thousand two three", "1002 3"},
        {"two thousand and five six", "2005 6"},
        {"two thousand twenty one four", "2021 4"},
        {"two thousand oh five", "2005"},
        {"two thousand five hundred people", "2500 people"},
        {"by twenty twenty five two hundred people", "by 2025 200 people"},
        {"twenty ten four hundred cars", "2010 400 cars"},
        {"nineteen eighty four two thousand", "1984 2000"},
        {"in twenty nineteen five thousand people came", "in 2019 5 thousand people came"},
        {"nineteen hundred and five", "1905"},
        {"twenty five thousand", "25 thousand"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(normalize_sentence(spoken), written) << spoken;
}

TEST(EnglishSpokenNumbers, AHyphenatedTensWordEndsTheNumberSaidBeforeIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"three hundred twenty-one", "321"},
        {"three hundred and twenty-one people", "321 people"},
        {"two thousand three hundred forty-five", "2345"},
        {"one hundred twenty-first", "121st"},
        {"nineteen eighty-four", "1984"},
        {"Twenty-one hundred people", "2100 people"},
        {"forty-two thousand three hundred twenty-one", "42321"},
        {"nine hundred ninety-nine dollars", "$999"},
        {"four hundred twenty-two kilograms", "422 kg"},
        // Alone, or after a number it does not end, it is prose.
        {"I have twenty-one cats", "I have twenty-one cats"},
        {"the twenty-first century", "the twenty-first century"},
        {"seven and twenty-one", "7 and twenty-one"},
        {"sixty four-bit", "64-bit"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(normalize_sentence(spoken), written) << spoken;
}

// A hyphen that joins no tens word to its unit stands between two numbers, as a
// machine's name or a range is read ("x86-64", "49-50").
TEST(EnglishSpokenNumbers, AHyphenBetweenTwoNumbersKeepsThemApart) {
    const std::pair<const char*, const char*> cases[] = {
        {"the x eighty six-sixty four port", "the x 86-64 port"},
        {"the amd sixty four-thirty two ABI", "the amd 64-32 ABI"},
        {"the i three eight six-sixty four kernel", "the i 386-64 kernel"},
        {"scores of twenty one-seventeen", "scores of 21-17"},
        {"pages one hundred and twelve-one hundred eighteen", "pages 112-118"},
        {"lines forty-forty five", "lines 40-45"},
        // One word alone is prose: a punch, a time of day.
        {"a one-two punch", "a one-two punch"},
        {"meet at nine-thirty", "meet at nine-thirty"},
        // A version's revision after its hyphen stays the version's.
        {"i acpid one point zero point three-nineteen one point zero point three-nineteen", "i acpid 1.0.3-19 1.0.3-19"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(normalize_sentence(spoken), written) << spoken;
}

TEST(LanguageNumberRuns, ReadersReadOneNumberNeverASum) {
    using Reader = std::optional<Int128> (*)(std::string_view);
    struct Case {
        Reader reader;
        const char* words;
        std::optional<Int128> value;
    };
    const Reader es = &itn::es::cardinal::words_to_number, de = &itn::de::cardinal::words_to_number,
                 fr = &itn::fr::cardinal::words_to_number;
    const Case cases[] = {
        {es, "diecisiete cuarenta y cinco", std::nullopt}, {es, "veinte treinta", std::nullopt},
        {es, "cien doscientos", std::nullopt},             {es, "mil mil", std::nullopt},
        {es, "tres mil cuatrocientos millones", 3'400'000'000}, {es, "dos mil millones trescientos millones", 2'300'000'000},
        {es, "un millón millones", std::nullopt},          {es, "veinte y cinco", 25},
        {de, "hundert zwei hundert", std::nullopt},        {de, "zehn und zwanzig", std::nullopt},
        {de, "zwanzig drei", std::nullopt},                {de, "drei und vierzig", 43},
        {de, "hundert und eins", 101},                     {de, "neunzehnhundertneunzig", 1990},
        {fr, "cent deux cents", std::nullopt},             {fr, "vingt trente", std::nullopt},
        {fr, "un et deux", std::nullopt},                  {fr, "quatre vingt dix neuf", 99},
        {fr, "soixante et onze", 71},                      {fr, "mille neuf cent quatre-vingts", 1980},
    };
    for (const Case& c : cases) EXPECT_EQ(c.reader(c.words), c.value) << c.words;
}

// A window of a sentence that opens or ends with a word the readers would take into a
// number it is no part of is the sentence's, not a number's.
TEST(LanguageNumberRuns, AnArticleOrJoinerAtAWindowsEdgeStaysTheSentences) {
    const itn::SpokenNumberRules& es = itn::es::cardinal::number_rules();
    const itn::SpokenNumberRules& de = itn::de::cardinal::number_rules();
    const itn::SpokenNumberRules& fr = itn::fr::cardinal::number_rules();
    struct Case {
        const itn::SpokenNumberRules& rules;
        const char* window;
        bool strays;
    };
    const Case cases[] = {
        {es, "un doce por ciento", true},  {es, "un mill\xC3\xB3n de euros", false}, {es, "doce y", true},
        {es, "y dos l\xC3\xA1pices", true}, {es, ", un", true},                      {es, "un perro", false},
        {de, "ein zwanzig Euro", true},    {de, "ein hundert Meter", false},        {de, "Eine Million", false},
        {de, "eine hundert Jahre", true},  {fr, "un vingt pour cent", true},        {fr, "un million", false},
        {fr, "un cent m\xC3\xA8tres", true}, {fr, "vingt et", true},              {fr, "vingt et un", false},
    };
    for (const Case& c : cases) EXPECT_EQ(itn::strays_into_number(c.rules, c.window), c.strays) << c.window;
}

// Each whole number below a thousand, said by a language's speller, reads back through
// that language's reader; only 0, which the readers never give, is left out.
TEST(SpelledDigits, EveryWholeNumberBelowAThousandReadsBack) {
    using Reader = std::optional<Int128> (*)(std::string_view);
    const std::pair<const char*, Reader> languages[] = {
        {"en", &itn::en::cardinal::words_to_number}, {"de", &itn::de::cardinal::words_to_number},
        {"es", &itn::es::cardinal::words_to_number}, {"fr", &itn::fr::cardinal::words_to_number},
    };
    for (const auto& [code, reader] : languages) {
        for (int n = 1; n < 1000; ++n) {
            const std::optional<std::string> spoken = itn::spell_written_number(std::to_string(n), *itn_digit_speller_for(code));
            ASSERT_TRUE(spoken) << code << " " << n;
            EXPECT_EQ(reader(*spoken), Int128(n)) << code << " " << *spoken;
        }
    }
}

TEST(SpelledDigits, ANumberBeforeAScaleWordIsSaidInWords) {
    struct Case {
        const char* code;
        const char* window;
        std::optional<std::string> spoken;
    };
    const Case cases[] = {
        {"en", "2.5 million dollars", "two point five million dollars"},
        {"en", "371 thousand", "three hundred seventy one thousand"},
        {"en", "3 people and 4 hundred", "3 people and four hundred"},
        {"en", "2,5 million", std::nullopt},  // no decimal comma in English
        {"en", "1500 million", std::nullopt},
        {"en", "3. million", std::nullopt},
        {"en", "5 million.", std::nullopt},  // a mark glued to the scale word
        {"es", "21 mil euros", "veinti\xC3\xBAn mil euros"},
        {"es", "2,5 millones", "dos coma cinco millones"},
        {"fr", "71 millions", "soixante et onze millions"},
        {"fr", "3 cent", std::nullopt},  // "cent" is no scale word of a written number
        {"de", "1,2 Millionen", "ein komma zwei Millionen"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(itn::spell_digits_before_scale(c.window, *itn_digit_speller_for(c.code)), c.spoken) << c.window;
    }
}

TEST(LanguageNumberRuns, ANumberLongerThanTheWindowIsReadWhole) {
    // Eighteen to twenty-two words: beyond the window of sixteen.
    const std::pair<const char*, const char*> cases[] = {
        {"de", "neun hundert neun und neunzig millionen neun hundert neun und neunzig tausend neun hundert neun und neunzig"},
        {"es", "novecientos noventa y nueve mil millones novecientos noventa y nueve millones novecientos noventa y "
               "nueve mil novecientos noventa y nueve"},
        {"fr", "neuf cent quatre vingt dix neuf millions neuf cent quatre vingt dix neuf mille neuf cent quatre vingt "
               "dix neuf"},
    };
    EXPECT_EQ(normalize_sentence_lang(cases[0].second, "de"), "999999999");
    EXPECT_EQ(normalize_sentence_lang(cases[1].second, "es"), "999999999999");
    EXPECT_EQ(normalize_sentence_lang(cases[2].second, "fr"), "999999999");
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(normalize_sentence_with_max_span_lang(text, code, 4), normalize_with_lang(text, code)) << text;
    }
}

TEST(LanguageNumberRuns, ALongRunOfNumberWordsIsCutIntoNumbers) {
    // 2,500 words that each read alone, and the number after them.
    std::string run;
    for (int i = 0; i < 2500; ++i) run += "vier ";
    const std::string after = normalize_sentence_lang(run + "und dann dreihundertzwanzig", "de");
    EXPECT_TRUE(after.ends_with(" und dann 320")) << after.substr(after.size() - 40);
    // A number of 22 words before another stays whole.
    EXPECT_EQ(normalize_sentence_lang("neun hundert neun und neunzig millionen neun hundert neun und neunzig tausend "
                                      "neun hundert neun und neunzig vier",
                                      "de"),
              "999999999 vier");
}

}  // namespace
}  // namespace verbalith
