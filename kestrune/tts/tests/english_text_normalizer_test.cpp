#include <gtest/gtest.h>

#include <tuple>

#include "kestrune/tts/shared/english_street_abbreviation.hpp"
#include "kestrune/tts/shared/english_text_normalizer.hpp"
#include "kestrune/tts/shared/english_title_abbreviation.hpp"

namespace kestrune::tts {
namespace {

// A finite-state stage that never changes anything, so our own rules run.
std::optional<std::string> unchanged(std::string_view text) { return std::string(text); }

struct NormalizeCase {
    std::string input;
    std::string expected;
};

TEST(EnglishTextNormalizer, SpellsNumericFormsTheGrammarLeft) {
    const NormalizeCase cases[] = {
        {"9:05 p.m.", "nine oh five p m"},
        {"9:05 pm", "nine oh five p m"},
        {"9:05PM", "nine oh five p m"},
        {"12:30 a.m.", "twelve thirty a m"},
        {"13:00 pm", "13:00 pm"},  // not a clock time, and digits touching a colon stay
        {"1990s", "nineteen nineties"},
        {"'90s", "nineties"},
        {"90s", "nineties"},
        {"1995s", "1995s"},
        {"00s", "00s"},
        {"3.14", "three point one four"},
        {"1.2.3", "1.2.3"},
        {"21st", "twenty first"},
        {"2nd 3rd 11th 12th 13th 112th", "second third eleventh twelfth thirteenth one hundred twelfth"},
        {"21th", "21th"},
        {"2th", "2th"},
        {"1ST", "1ST"},
        {"007", "zero zero seven"},
        {"0", "zero"},
        {"2024", "twenty twenty four"},
        {"1000", "one thousand"},  // read as a year
        {"2100", "two thousand one hundred"},
        {"999", "nine hundred ninety nine"},
        {"1,000", "1,000"},
        {"A4 4x", "A4 4x"},
        {"99999999999999999999", "99999999999999999999"},
        {"-12.5", "-twelve point five"},
        {"no digits here", "no digits here"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(c.input, unchanged), c.expected) << c.input;
    }
}

TEST(EnglishTextNormalizer, SaysAddressesAndEquationsBeforeTheGrammar) {
    const std::pair<const char*, const char*> cases[] = {
        {"Mail ops@lists.example.net.", "Mail ops at lists dot example dot net."},
        {"Go to www.kernel.org, then", "Go to WWW dot kernel dot org, then"},
        {"Open http://example.com/a now", "Open HTTP colon slash slash example dot com slash a now"},
        {"so 3x + 2 = 11 holds", "so three x plus two equals eleven holds"},
        {"then x\u00B2 \u2212 9 = 0.", "then x squared minus nine equals zero."},
        // A term's power outside an equation, which the readers after drop.
        {"The area is x\u00B2 and r\u00B3.", "The area is x squared and r cubed."},
        {"Compute a\u00B2 + b\u00B2 first", "Compute a squared + b squared first"},
        {"as reported earlier\u00B2 and later\u00B3.", "as reported earlier\u00B2 and later\u00B3."},
        {"See the notes\u00B2 below", "See the notes\u00B2 below"},
        {"in 4 cm\u00B2 and area\u00B2 + 1", "in 4 cm squared and area squared + 1"},
        // Letters alone as the terms, with "=" between spaces: algebra.
        {"so a + b = c holds", "so a plus b equals c holds"},
        // A ZIP code after a state is its digits, the four after a hyphen no range's end.
        {"Austin, TX 78701-1234", "Austin, TX seven eight seven zero one dash one two three four"},
        {"in Newark, NJ 07102.", "in Newark, NJ zero seven one zero two."},
        // Not after a word that is no state, nor without the comma of a city before it.
        {"Dial 555, NO 12345 or TX 78701.", "Dial 555, NO 12345 or TX 78701."},
        // A note or a language named after one is said with its sharp; a hash after more letters
        // or before a digit is none.
        {"Port it to C# or F#, in C# minor.", "Port it to C sharp or F sharp, in C sharp minor."},
        {"Tag AB# and C#5 stay.", "Tag AB# and C#5 stay."},
        // An address with AT and DOT for its signs is said as the address; AT among capitals
        // or before a word without a dot is no address.
        {"(djarvie AT kde.org)", "(djarvie at kde dot org)"},
        {"Mail andreas.nicolai AT gmx DOT net now", "Mail andreas dot nicolai at gmx dot net now"},
        {"Ask mte AT users DOT sourceforge DOT net.", "Ask mte at users dot sourceforge dot net."},
        {"Write kalarm-devel AT kde.org today", "Write kalarm dash devel at kde dot org today"},
        {"DO NOT DO IT AT ALL. Meet me AT noon.", "DO NOT DO IT AT ALL. Meet me AT noon."},
        // A square root written as a function in words, its bracket kept round more than one
        // term or before an operator but a slash, said "over"; not a method of a name.
        {"The diagonal is sqrt(2) times the side.", "The diagonal is the square root of 2 times the side."},
        {"Use SQRT(A2), Sqrt(n) or sqrt (x).", "Use the square root of A2, the square root of n or the square root of x."},
        {"so sqrt(b*b - 4*a*c) is real", "so the square root of (b*b - 4*a*c) is real"},
        {"and sqrt(3)/2 or 1/sqrt(n)", "and the square root of 3 over 2 or 1 over the square root of n"},
        {"as sqrt(var)/mean, sqrt (2)/3 and sqrt(x)/sqrt(y)",
         "as the square root of var over mean, the square root of 2 over 3 and the square root of x over the square root of y"},
        {"take sqrt(sqrt(2)) here", "take the square root of (the square root of 2) here"},
        {"so sqrt(1 + sqrt(x)) and x/sqrt(2)", "so the square root of (1 + the square root of x) and x over the square root of 2"},
        {"Call math.sqrt(2) or mysqrt(2) or sqrt()", "Call math.sqrt(2) or mysqrt(2) or sqrt()"},
        // Nothing to say here: a setting, no address; words are no algebra's terms.
        {"then total = price + tax", "then total = price + tax"},
        {"a=b and a well-known @ sign", "a=b and a well-known @ sign"},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::spellAddressesAndEquations(written), spoken) << written;
    // The whole front end: the grammar reads the words it is given.
    EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend("Write to jo@example.org by 5."),
              "Write to jo at example dot org by five.");
}

// Two numbers joined by a hyphen are a range, which the grammar reads as "five - twelve"; a
// telephone number, a date or an equation's minus is none.
TEST(EnglishTextNormalizer, ReadsANumberRangeWithTo) {
    const std::pair<const char*, const char*> cases[] = {
        {"Read pages 45-67 before class.", "Read pages forty five to sixty seven before class."},
        {"The store is open 9-5 on weekdays.", "The store is open nine to five on weekdays."},
        {"Take 2-3 tablets a day.", "Take two to three tablets a day."},
        {"Rooms 101-110 are on this floor.", "Rooms one hundred and one to one hundred and ten are on this floor."},
        {"Call me at (555) 123-4567 tonight.", "Call me at five five five, one two three, four five six seven tonight."},
        {"Dial 1-800-555-0199 for help.", "Dial one, eight zero zero, five five five, zero one nine nine for help."},
        {"Solve 10-3=7 quickly.", "Solve ten minus three equals seven quickly."},
        {"It runs from 9:00-17:00 daily.", "It runs from nine o'clock to seventeen o'clock daily."},
        {"Office hours are 10:30–12:00 on Fridays.", "Office hours are ten thirty to twelve o'clock on Fridays."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// A hyphen after a version of two points is the dash before its revision, and four digits after
// two points that no year has are a patch's number: neither a range nor a date.
TEST(EnglishTextNormalizer, ReadsAVersionsRevisionAndPatchNumberAsParts) {
    const std::pair<const char*, const char*> cases[] = {
        {"We shipped 3.2.1-4 to the archive.", "We shipped three point two point one dash four to the archive."},
        {"The kernel 6.5.13-1 boots fine.", "The kernel six point five point thirteen dash one boots fine."},
        {"It broke in 1.0.0-0.1 again.", "It broke in one point zero point zero dash zero point one again."},
        {"- 9.1.0123: the cursor jumps", "- nine point one point zero one two three: the cursor jumps"},
        {"They fixed it in 8.2.3795 today.", "They fixed it in eight point two point three thousand seven hundred ninety five today."},
        // In a change log's heading a version of one point has its revision after a dash too,
        // and an epoch is said with its colon.
        {"nettle (1.15-3) unstable; urgency=low", "nettle (one point one five dash three) unstable; urgency=low"},
        {"pyfoo (12:3.4-1) sid; urgency=medium", "pyfoo (twelve colon three point four dash one) sid; urgency=medium"},
        {"Take (1.5-3) daily; then stop.", "Take (one point five to three) daily; then stop."},
        // A year of four digits after two points stays a date, a range of decimals a range.
        {"Released on 3.4.2021 at noon.", "Released on April third twenty twenty one at noon."},
        {"Take 1.5-3 tablets.", "Take one point five to three tablets."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// A package's relation to a version, as its dependencies write it: the sign in words and the
// version by its parts, none of them a range, a date or a time.
TEST(EnglishTextNormalizer, ReadsAPackagesRelationToAVersion) {
    const std::pair<const char*, const char*> cases[] = {
        {"Depends: libc6 (>= 2.34)", "Depends: libc six (at least two point three four)"},
        {"Breaks: python3 (<< 3.7.7-1+b1)", "Breaks: python three (earlier than three point seven point seven dash one plus b one)"},
        {"Conflicts: foo (<= 1.2-3), bar (>> 2.0)", "Conflicts: foo (at most one point two dash three), bar (later than two point zero)"},
        {"Depends: zlib1g (>= 1:1.2.0), dpkg (>= 1.15.6~)",
         "Depends: zlib one g (at least one colon one point two point zero), dpkg (at least one point fifteen point six tilde)"},
        {"- libpg-query-dev (<= 13-2.1.2-2)", "- libpg-query-dev (at most thirteen dash two point one point two dash two)"},
        {"Recommends: ca-certificates (= 20230311)", "Recommends: ca-certificates (exactly two zero two three zero three one one)"},
        // Brackets with no sign are no relation.
        {"Take (1.5-3) daily; then stop.", "Take (one point five to three) daily; then stop."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// A date written with points is day first, in either dialect; with slashes American English
// reads the month first.
TEST(EnglishTextNormalizer, ReadsADateWithPointsDayFirst) {
    const std::tuple<const char*, EnglishDialect, const char*> cases[] = {
        {"On 1.2.2024 we met.", EnglishDialect::american, "On February first twenty twenty four we met."},
        {"Due by 10.3.2024.", EnglishDialect::american, "Due by March tenth twenty twenty four."},
        {"On 1.2.2024 we met.", EnglishDialect::british, "On the first of February twenty twenty four we met."},
        // Only the other order makes a date.
        {"It was 25.12.2023 then.", EnglishDialect::american, "It was December twenty fifth twenty twenty three then."},
        {"On 1/2/2024 we met.", EnglishDialect::american, "On January second twenty twenty four we met."},
        // The date alone, its digits at both ends of the text.
        {"1.2.2024", EnglishDialect::american, "February first twenty twenty four"},
    };
    for (const auto& [written, dialect, spoken] : cases)
        EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written, dialect), spoken) << written;
}

// A number sign glued to the word it numbers is "number", as one after a space; the grammar reads
// it as a name's "hash".
TEST(EnglishTextNormalizer, ReadsANumberSignGluedToAWordAsNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"This closes Bug#998877 at last.", "This closes Bug number nine nine eight eight seven seven at last."},
        {"See issue#12 first.", "See issue number twelve first."},
        {"(closes:Bug#62496)", "(closes:Bug number six two four nine six)"},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// A pressure in millimeters of mercury, which no reader after knows, glued to the reading or not.
TEST(EnglishTextNormalizer, SaysAPressureInMillimetersOfMercury) {
    const std::pair<const char*, const char*> cases[] = {
        {"It came back at 118/76mmHg.", "It came back at one hundred and eighteen over seventy six millimeters of mercury."},
        {"Keep it under 85 mm Hg.", "Keep it under eighty five millimeters of mercury."},
        {"The cuff inflates to 200 mmHg.", "The cuff inflates to two hundred millimeters of mercury."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// Type and screen sizes: points joined to the number, pixels; singular after an article, whose
// noun the size qualifies. A spaced "pt" is points too, but pints before "of" and stays.
TEST(EnglishTextNormalizer, SaysTypeSizesInPointsAndPixels) {
    const std::pair<const char*, const char*> cases[] = {
        {"Use a 12pt font.", "Use a twelve point font."},
        {"The margin is 0.5pt wide.", "The margin is zero point five points wide."},
        {"Go from 9pt to 11pt.", "Go from nine points to eleven points."},
        {"A line of 1pt is thin.", "a line of one point is thin."},
        {"The box is 300 px wide and has a 2px border.", "The box is three hundred pixels wide and has a two pixel border."},
        {"Add 2 pt of cream.", "Add two pt of cream."},
        {"Set the font to 14 pt.", "Set the font to fourteen points."},
        {"Lines (0.05 pt thick).", "Lines (zero point zero five points thick)."},
        {"Write 12 pt for a 12 point spacing.", "Write twelve points for a twelve point spacing."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// A level in decibels, glued to its number or not, below zero too; singular after an article,
// whose noun it qualifies. The unit without a number stays.
TEST(EnglishTextNormalizer, SaysLevelsInDecibels) {
    const std::pair<const char*, const char*> cases[] = {
        {"Set the threshold to -70dB.", "Set the threshold to minus seventy decibels."},
        {"The noise floor sits at -96 dB.", "The noise floor sits at minus ninety six decibels."},
        {"Apply a 3 dB cut.", "Apply a three decibel cut."},
        {"Raise it by 1 dB.", "Raise it by one decibel."},
        {"A step of 1.5 dB is enough.", "a step of one point five decibels is enough."},
        {"The dB scale is used.", "The dB scale is used."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// Milliseconds after a number and as a label's unit, which the phonemizer said as the title Ms.
TEST(EnglishTextNormalizer, SaysMilliseconds) {
    const std::pair<const char*, const char*> cases[] = {
        {"The ping was 35 ms on average.", "The ping was thirty five milliseconds on average."},
        {"Set it to 250ms, a 1 ms tick.", "Set it to two hundred and fifty milliseconds, a one millisecond tick."},
        {"Pulse Length (ms)", "Pulse Length (milliseconds)"},
        {"The rate is 3 ms/arcsec.", "The rate is three milliseconds/arcsec."},
        {"Ask Ms Jones, then msgs.", "Ask miss Jones, then msgs."},
        {"The timeout is 1,500 ms by default.", "The timeout is one thousand five hundred milliseconds by default."},
        {"Wait 2,000ms, not 1,50 ms.", "Wait two thousand milliseconds, not one, fifty ms."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// A unit's plural with an s the grammar lacks is its plural word; a glued m after an amount in
// millions or billions is more millions, and still meters without one.
TEST(EnglishTextNormalizer, SaysPluralUnitsAndMillionsAfterMoney) {
    const std::pair<const char*, const char*> cases[] = {
        {"He served 12 yrs in the navy.", "He served twelve years in the navy."},
        {"The drive is 300 kms long.", "The drive is three hundred kilometers long."},
        {"Only 1 yrs left.", "Only one yrs left."},
        {"It costs $4bn over 5 yrs, or 800m a year.",
         "It costs four billion dollars over five years, or eight hundred million a year."},
        {"The fund holds €2m, and 1.5m more is pledged.",
         "The fund holds two million euros, and one point five million more is pledged."},
        {"It cost $5, and the tower is 300m tall.", "It cost five dollars, and the tower is three hundred meters tall."},
        {"The tower is 300m tall.", "The tower is three hundred meters tall."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// A name's doubled plus is said; the phonemizers drop the signs.
TEST(EnglishTextNormalizer, SaysTheDoubledPlusOfAName) {
    const std::pair<const char*, const char*> cases[] = {
        {"Use C++ and C# for the API.", "Use C plus plus and C sharp for the API."},
        {"We rewrote the tool in C++, then in Rust.", "We rewrote the tool in C plus plus, then in Rust."},
        {"Compile it with g++ and link libstdc++.", "Compile it with g plus plus and link libstdc plus plus."},
        {"Notepad++ is a text editor.", "Notepad plus plus is a text editor."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// The full stop of a shortened word the grammar wrote out goes before a comma: it ended a sentence.
TEST(EnglishTextNormalizer, DropsAWrittenOutShorteningsFullStopBeforeAComma) {
    const std::pair<const char*, const char*> cases[] = {
        {"Send it by Fri., Jan. 9, and call.", "Send it by Friday, january ninth, and call."},
        {"The meeting is on Tue., Mar. 4.", "The meeting is on Tuesday, march fourth."},
        {"Bring apples, pears, etc., to the picnic.", "Bring apples, pears, et cetera, to the picnic."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// "w/" and "w/o" are "with" and "without", spaced from the word they take or glued to it, in
// brackets too; not in a path or an address.
TEST(EnglishTextNormalizer, SaysWithAndWithout) {
    const std::pair<const char*, const char*> cases[] = {
        {"Coffee w/ milk, tea w/o sugar.", "Coffee with milk, tea without sugar."},
        {"A room w/view (w/ breakfast) ships W/ keys", "a room with view (with breakfast) ships With keys"},
        {"Runs w/o a network", "Runs without a network"},
        {"Keep a/w/b, W/E and w/", "Keep a/w/b, W slash E and w/"},  // west and east, as the grammar reads them
        // One letter glued after the slash is a shortening of its own (w/e, the weekend or whatever).
        {"See you on the w/e, bye.", "See you on the w/e, bye."},
        {"Call me w/e you like", "Call me w/e you like"},
        {"Tea w/ice, w/o lemon", "Tea with ice, without lemon"},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// A rate's unit written alone is said in words, where its letters were said and its slash
// dropped, an acceleration with its power; after a number the grammar reads it, and a unit glued to a word stays.
TEST(EnglishTextNormalizer, SaysARatesUnitWrittenAlone) {
    const std::pair<const char*, const char*> cases[] = {
        {"Show the speed in km/h.", "Show the speed in kilometers per hour."},
        {"Rates in kB/s or MB/s", "Rates in kilobytes per second or megabytes per second"},
        {"(m/s) and Mb/s,", "(meters per second) and megabits per second,"},
        {"Enter 120 km/h here.", "Enter one hundred and twenty kilometers per hour here."},
        {"Use m/s² or xkm/h or km/hr", "Use meters per second squared or xkm/h or km/hr"},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// A position in degrees, minutes and seconds of arc, with its hemisphere and a declination's
// sign; zeros that lead a part are not said; degrees alone stay the grammar's.
TEST(EnglishTextNormalizer, SaysMinutesAndSecondsOfArc) {
    const std::pair<const char*, const char*> cases[] = {
        {"Its declination is +41° 16′ 09″ now.", "Its declination is plus forty one degrees sixteen minutes nine seconds now."},
        {"It sits at -16° 42′ 58″ south.", "It sits at minus sixteen degrees forty two minutes fifty eight seconds south."},
        {"Aim at 07° 08′ 01″ N first.", "Aim at seven degrees eight minutes one second north first."},
        {"The pole is at +90° 00′ 00″.", "The pole is at plus ninety degrees zero minutes zero seconds."},
        {"The town lies at 50°52′21.92″N.", "The town lies at fifty degrees fifty two minutes twenty one point nine two seconds north."},
        {"It sits at 33°52′S 151°12′E.",
         "It sits at thirty three degrees fifty two minutes south one hundred and fifty one degrees twelve minutes east."},
        {"Point it at 1°1′1″N.", "Point it at one degree one minute one second north."},
        {"It reads 12° 34′ 56″ S.", "It reads twelve degrees thirty four minutes fifty six seconds south."},
        {"The spot is at 50°52'21\"W.", "The spot is at fifty degrees fifty two minutes twenty one seconds west."},
        {"A bearing of 45°30′ is close.", "a bearing of forty five degrees thirty minutes is close."},
        {"Turn it 90° to the left.", "Turn it ninety degrees to the left."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// Hours, minutes and seconds of time after their numbers, as a right ascension or a duration is
// written: the minutes are no meters, and a part alone stays the grammar's.
TEST(EnglishTextNormalizer, SaysHoursMinutesAndSecondsOfTime) {
    const std::pair<const char*, const char*> cases[] = {
        {"Vega lies at 18h 36m 56.3s tonight.", "Vega lies at eighteen hours thirty six minutes fifty six point three seconds tonight."},
        {"It is at 06h 45m 08.9s now.", "It is at six hours forty five minutes eight point nine seconds now."},
        {"The film runs 1h 52m in total.", "The film runs one hour fifty two minutes in total."},
        {"Its period is 27m 43s exactly.", "Its period is twenty seven minutes forty three seconds exactly."},
        {"Wait 1h1m1s more.", "Wait one hour one minute one second more."},
        {"Walk 30m north.", "Walk thirty meters north."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// A number in scientific notation says its times and its exponent, raised or after a caret, below
// zero too.
TEST(EnglishTextNormalizer, SaysScientificNotation) {
    const std::pair<const char*, const char*> cases[] = {
        {"It is 6.022×10²³ per mole.", "It is six point zero two two times ten to the power of twenty three per mole."},
        {"The charge is 1.6 × 10⁻¹⁹ coulomb.", "The charge is one point six times ten to the power of minus nineteen coulomb."},
        {"Light moves at 3x10^8 meters per second.", "Light moves at three times ten to the power of eight meters per second."},
        {"It is 6.626x10^-34 joule seconds.", "It is six point six two six times ten to the power of minus thirty four joule seconds."},
        {"About 10²⁴ molecules are there.", "About ten to the power of twenty four molecules are there."},
        {"Take 2x10 boards.", "Take two by ten boards."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// A note's flat and sharp, as music or a keyboard writes them.
TEST(EnglishTextNormalizer, SaysANotesAccidental) {
    const std::pair<const char*, const char*> cases[] = {
        {"Horn in B♭ plays.", "Horn in B flat plays."},
        {"Play F♯ and C# now.", "Play F sharp and C sharp now."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// An amount of euros whatever side its sign stands on, its decimals after a comma or a dot and
// its thousands marked by dots, spaces or commas; a space that groups no thousands ends it.
TEST(EnglishTextNormalizer, SaysAnAmountOfEuros) {
    const std::pair<const char*, const char*> cases[] = {
        {"We spent 362,27€ on fuel.", "We spent three hundred and sixty two euros twenty seven cents on fuel."},
        {"The balance, 1.250,75 € remains.", "The balance, one thousand two hundred and fifty euros seventy five cents remains."},
        {"Only 0,99€ per song.", "Only ninety nine cents per song."},
        {"The fund got 250.000€ and 1\u202F000,5\u00A0€.",
         "The fund got two hundred fifty thousand euros and one thousand euros fifty cents."},
        {"We saved 45€ and 131.90€.", "We saved forty five euros and one hundred and thirty one euros ninety cents."},
        {"It costs €12,50 or € 1.250 each.", "It costs twelve euros fifty cents or one thousand two hundred and fifty euros each."},
        {"Spent 1,250€ in 2024 45€.", "Spent one thousand two hundred and fifty euros in twenty twenty four forty five euros."},
        {"It rose to €1,200 in March.", "It rose to one thousand two hundred euros in March."},
        {"Select € as the unit.", "Select € as the unit."},
        // A currency's code beside an amount is the currency, on either side; beside none, a code.
        {"It shows EUR 2,254.54 now.", "It shows two thousand two hundred and fifty four euros fifty four cents now."},
        {"The balance is 1,500.00 EUR today.", "The balance is one thousand five hundred euros today."},
        {"The fee is USD 25, or 20 GBP.", "The fee is twenty five dollars, or twenty pounds."},
        {"The rate is 1 EUR = 1.085 USD.", "The rate is one euro = one point zero eight five dollars."},
        {"It costs USD 2.125 today.", "It costs two point one two five dollars today."},
        {"Transfer JPY 50,000 now.", "Transfer fifty thousand yen now."},
        {"Convert USD to EUR at 11.0000 SEK/EUR.", "Convert USD to EUR at eleven point zero zero zero zero SEK slash EUR."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// Pi written as its letter is its name, set apart from a number beside it; in a Greek word it is a letter.
TEST(EnglishTextNormalizer, SaysPiByItsName) {
    const std::pair<const char*, const char*> cases[] = {
        {"The constant π is used.", "The constant pi is used."},
        {"Use 2π for a full turn.", "Use two pi for a full turn."},
        {"Multiply the radius by π.", "Multiply the radius by pi."},
        {"The Greek word πόλις stays.", "The Greek word πόλις stays."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// A numbered placeholder is said with its sign, read after the grammar has read around it: its
// number alone ran into the noun after it ("one minutes"), or was dropped.
TEST(EnglishTextNormalizer, SaysANumberedPlaceholderWithItsSign) {
    const std::pair<const char*, const char*> cases[] = {
        {"Snooze %1 minutes.", "Snooze percent one minutes."},
        {"Copied %1 of %2 files, %3$s left.", "Copied percent one of percent two files, percent three s left."},
        {"Battery at 50% now.", "Battery at fifty percent now."},
    };
    for (const auto& [written, spoken] : cases) {
        std::string said = EnglishTextNormalizer::normalizeForFrontend(written);
        for (std::size_t at = said.find("  "); at != std::string::npos; at = said.find("  ")) said.erase(at, 1);
        for (std::size_t at = said.find(" ,"); at != std::string::npos; at = said.find(" ,")) said.erase(at, 1);
        EXPECT_EQ(said, spoken) << written;
    }
}

// A score's octave marks, the keyboard's modifier signs and a formula's "=", which the grammar
// drops or reads apart.
TEST(EnglishTextNormalizer, SaysOctaveMarksModifierKeysAndFormulas) {
    const std::pair<const char*, const char*> cases[] = {
        {"Play it 8va, then 8vb.", "Play it ottava, then ottava bassa."},
        {"Set the 15ma alta line and 22mb.", "Set the quindicesima alta line and ventiduesima bassa."},
        {"Press ⇧F5 or ⌃⇧Z.", "Press Shift F five or Control Shift Z."},
        {"Use ⌥⌘I, hold ⌥ and press ⌘+C.", "Use Option Command I, hold Option and press Command+C."},
        {"Enter =AVERAGE(B2:B20) below.", "Enter equals average (B two to B twenty) below."},
        {"Write =VLOOKUP(C1) or =A1 there.", "Write equals VLOOKUP (C one) or equals A one there."},
        {"Then =ROW(B3) returns three.", "Then equals row (B three) returns three."},
        {"Set a=b and x = 3.", "Set a=b and x equals three."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

// A spreadsheet's range of cells is read as one: its corners joined by "to", not two cells.
TEST(EnglishTextNormalizer, ReadsARangeOfCellsByItsCorners) {
    const std::pair<const char*, const char*> cases[] = {
        {"Select A1:B5 first.", "Select A one to B five first."},
        {"Type =SUM(A1:A10) here.", "Type equals sum (A one to A ten) here."},
        {"The range $A$1:$C$20 is fixed.", "The range A one to C twenty is fixed."},
        {"Sort AA10:AB200 now.", "Sort AA ten to AB two hundred now."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(written), spoken) << written;
}

TEST(EnglishTextNormalizer, SpellsRomanListMarkers) {
    const NormalizeCase cases[] = {
        {"(iv)", "(four)"},
        {"(I)", "(I)"},
        {"(V) and (x)", "(five) and (ten)"},
        {"(iv) and (v)", "(four) and (five)"},
        {"I. Intro\nII. Body", "one. Intro\ntwo. Body"},
        {"  ii) first", "  two) first"},
        {"Chapter IV", "Chapter IV"},
        {"(iiii) (vv)", "(iiii) (vv)"},
        {"(iV)", "(iV)"},
        {"(iv)a", "(iv)a"},
        {"ii. x", "two. x"},
        {"see: iv. x", "see: four. x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EnglishTextNormalizer::spellRomanEnumerators(c.input), c.expected) << c.input;
    }
}

TEST(EnglishTextNormalizer, TakesTheGrammarsChangeAsFinal) {
    const auto grammar = [](std::string_view) -> std::optional<std::string> { return std::string("at 9 spoken"); };
    EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend("at 9:05 pm", grammar), "at 9 spoken");
    const auto nothing = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend("(ii) at 9:05 pm", nothing), "(two) at nine oh five p m");
}

TEST(EnglishTextNormalizer, WritesAStreetsAbbreviationBeforeTheGrammarReadsItAsSaint) {
    const NormalizeCase cases[] = {
        {"Main St. is closed.", "Main Street is closed."},
        {"We met on Baker St.", "We met on Baker Street."},
        {"Fifth Ave and Oak St, then home", "Fifth Avenue and Oak Street, then home"},
        {"Turn onto Elm Rd. at the light", "Turn onto Elm Road at the light"},
        {"We live on Elm Rd. Then it rained.", "We live on Elm Road. Then it rained."},  // the sentence's own
        {"Take Route 9 to Pine Ln, then Oak Ct.", "Take Route 9 to Pine Lane, then Oak Court."},
        {"Ask Dr. Smith", "Ask Dr. Smith"},  // Dr is a doctor's, never a drive's
        {"O'Connell St.", "O'Connell Street."},
        {"Visit St. Louis", "Visit St. Louis"},   // a name follows: the saint
        {"at St. Mary's", "at St. Mary's"},       // after a word in lower case
        {"St. Paul", "St. Paul"},
        {"Main Street", "Main Street"},
        {"Main Stone", "Main Stone"},
        {"Elm\tRd.", "Elm\tRoad."},  // after a tab, and ending the text
        {"Oak  Pkwy is wide", "Oak  Parkway is wide"},
    };
    for (const auto& c : cases) EXPECT_EQ(EnglishStreetAbbreviation::spell(c.input), c.expected) << c.input;
    // The grammar then reads the rest; the saint stays its own.
    EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend("Main St. near St. Louis"), "Main Street near saint Louis");
}

TEST(EnglishTextNormalizer, SpellsTitlesAndNumberedWordsTheGrammarLacks) {
    const NormalizeCase cases[] = {
        {"Col. Mustard left.", "Colonel Mustard left."},
        {"Lt. Col. Harris and Maj Brown", "Lt. Colonel Harris and Major Brown"},  // Lt. is the grammar's
        {"Ask Sen. Reyes or Rep. Okafor.", "Ask Senator Reyes or Representative Okafor."},
        {"We climbed Mt. Rainier.", "We climbed Mount Rainier."},
        {"Apt. 4B, Rm 12, Vol. 2, fig. 3, pp. 10-12, No. 9", "apartment 4B, room 12, volume 2, figure 3, pages 10-12, number 9"},
        {"the col. was empty", "the col. was empty"},  // no name follows
        {"I said no. 5 of them", "I said no. 5 of them"},
        {"Say p 5 or No 5.", "Say p 5 or No 5."},  // without a period these may be words
        {"Dr. Smith", "Dr. Smith"},
        {"Prof. Seager's Vol. XII", "Professor Seager's volume XII"},
        // Est before a capitalised word is estimated, not the lexicon's estate; alone it stays.
        {"4th Est Tax Quarter", "4th Estimated Tax Quarter"},
        {"The Est. Completion Time", "The Estimated Completion Time"},
        {"Est Size on Disk, est. 5 min, Est", "Estimated Size on Disk, est. 5 min, Est"},
        // A roman numeral follows only the words that number parts: "No. I" is the pronoun.
        {"No. I tell you. No. I'm fine, Fig. I think", "No. I tell you. No. I'm fine, Fig. I think"},
        {"Ch. II of Vol. I", "chapter II of volume I"},
        // After a bracket or a quotation mark, and at the text's ends; not inside a word.
        {"(Col. Mustard) and \"Vol. 3\"", "(Colonel Mustard) and \"volume 3\""},
        {"Apt 7", "apartment 7"},
        {"UFig. 3, stop. 5, XCol. Mustard, see p.", "UFig. 3, stop. 5, XCol. Mustard, see p."},
    };
    for (const auto& c : cases) EXPECT_EQ(EnglishTitleAbbreviation::spell(c.input), c.expected) << c.input;
}

TEST(EnglishTextNormalizer, ReadsTheAOpeningASentenceAsTheArticle) {
    const NormalizeCase cases[] = {
        {"A bird sang. A cat slept!", "a bird sang. a cat slept!"},
        {"He left. \"A friend,\" he said.", "He left. \"a friend,\" he said."},
        {"Plan A is fine.", "Plan A is fine."},  // the letter
        {"A. Smith wrote it.", "A. Smith wrote it."},
        {"A B C", "A B C"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(c.input, unchanged), c.expected) << c.input;
    }
}

TEST(EnglishTextNormalizer, TextHoldingNulKeepsEverythingAfterIt) {
    const std::string text("a\0 7", 4);
    EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend(text), "a seven");  // the NUL reads as a space
}

}  // namespace
}  // namespace kestrune::tts
