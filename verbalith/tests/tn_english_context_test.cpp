// The English written-to-spoken step that reads a token by the words around it, before
// the taggers and the grammar see the text.
#include <gtest/gtest.h>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tn/en/sentence_context.hpp"

namespace verbalith::tn::en::context {
namespace {

// Two clock times a dash joins are said "to" on both routes, as the range reader says
// them: the en dash stayed glued to the first ("nine o'clock– seventeen o'clock") and the
// grammars kept the hyphen ("nine o'clock-seventeen o'clock", back as "9 o'clock-17 o'clock").
TEST(TnEnglishContext, ClockRangesAreSaidToOnBothRoutes) {
    const std::pair<const char*, const char*> cases[] = {
        {"The shop is open 09:00–17:00 on weekdays.", "The shop is open nine o'clock to seventeen o'clock on weekdays."},
        {"Quiet hours are 22:00–06:00.", "Quiet hours are twenty two o'clock to six o'clock."},
        {"Backups run 02:00-04:00 nightly.", "Backups run two o'clock to four o'clock nightly."},
        {"Early slot 05:45–06:15 only.", "Early slot five forty five to six fifteen only."},
    };
    verbalith::tests::expectSaidOnBothRoutes(cases);
    EXPECT_EQ(verbalith::tests::take(roro_normalize_sentence_lang(cases[0].second, "en")), "The shop is open 09:00 to 17:00 on weekdays.");
    EXPECT_EQ(verbalith::tests::take(roro_normalize_sentence_lang(cases[2].second, "en")), "Backups run 02:00 to 04:00 nightly.");
}

TEST(TnEnglishContext, RewritesWhatTheWordsAroundDecide) {
    const std::pair<const char*, const char*> cases[] = {
        {"The board is 12 in. wide.", "The board is 12 in wide."},  // the unit's own full stop
        {"Wait 10 min. Then go.", "Wait 10 min. Then go."},         // the sentence's
        {"Mix 1/2 oz. gin.", "Mix 1/2 oz. gin."},                    // no plain number before it
        {"Open Mon–Fri, 9–5.", "Open Monday to Friday, 9 to 5."},
        {"We close on Sat.", "We close on Saturday."},
        {"We looked at the Sun.", "We looked at the Sun."},
        {"Elm St. is closed.", "Elm Street is closed."},
        {"I visited St. Louis.", "I visited saint Louis."},
        // A numbered street: "St" after an ordinal's digits.
        {"Meet at 5th St, Fifth floor.", "Meet at 5th Street, Fifth floor."},
        {"He lives on 23rd St near the park.", "He lives on 23rd Street near the park."},
        {"The 2nd St Patrick's day.", "The 2nd saint Patrick's day."},
        {"Henry VIII and World War II", "Henry the eighth and World War two"},
        {"the book I read, Malcolm X, Class C", "the book I read, Malcolm X, Class C"},
        {"He is 5'11\" tall.", "He is 5 feet 11 inches tall."},
        {"It's 10' by 12'.", "It's 10 feet by 12 feet."},
        {"'Tis 10' said he.", "'Tis 10' said he."},
        {"A PDP-11/24 and an F-16.", "A PDP 11 slash 24 and an F 16."},
        {"1914–18 and 1970-2010", "1914 to 18 and 1970 to 2010"},
        {"Open 09:00–17:00 and 9:30-12:00:30.", "Open 09:00 to 17:00 and 9:30 to 12:00:30."},
        {"At 9:00–5 or 10:61–11:00", "At 9:00–5 or 10:61–11:00"},
        {"Salt & pepper", "Salt and pepper"},
        {"Just say No. No. 5 wins.", "Just say No. number 5 wins."},
        {"We are #1, *really*.", "We are number 1, really."},
        {"* * *", "* * *"},
        {"from _Repo_Man_, a film", "from Repo Man, a film"},
        {"x_1 and _LPA0", "x_1 and _LPA0"},
        {"Call 911 now; room 911 waits.", "Call 9 1 1 now; room 911 waits."},
        {"Dial 999 or 112 at once; ring 000.", "Dial 9 9 9 or 1 1 2 at once; ring 0 0 0."},
        {"Due on 10/14, dated 03/09.", "Due on October 14, dated March 9."},
        {"BP 142/91, then 75/40 and 3 90/60 or 100/100.", "BP 142 over 91, then 75 over 40 and 3 90/60 or 100/100."},
        {"Use 3/4 cup, 24/7 help and a 10/10 score.", "Use 3/4 cup, twenty four seven help and a 10/10 score."},
        {"Phone 111 if unsure, not 999 people.", "Phone 1 1 1 if unsure, not 999 people."},
        {"The 911 operator took a 999 call; the emergency number 112 works, as does emergency 000.",
         "The 9 1 1 operator took a 9 9 9 call; the emergency number 1 1 2 works, as does emergency 0 0 0."},
        {"Sold for 3/4 of the price, for 1/2 price, a total of 5/6 of it, booked for 3/4.",
         "Sold for 3/4 of the price, for 1/2 price, a total of 5/6 of it, booked for March 4."},
        // A word of emergencies just after the number, or another said digit by digit before it.
        {"Is 999 the right number? Across Europe, 112 reaches the emergency services.",
         "Is 9 9 9 the right number? Across Europe, 1 1 2 reaches the emergency services."},
        {"She called 911 and then 999; room 911 and 999 wait; 999 is the number of rooms.",
         "She called 9 1 1 and then 9 9 9; room 911 and 999 wait; 999 is the number of rooms."},
        {"The meeting is 12/11 at noon; the answer is 12/11 of it.",
         "The meeting is December 11 at noon; the answer is 12/11 of it."},
        {"", ""},
    };
    for (const auto& [written, prepared] : cases) {
        const Prepared out = prepare(written);
        EXPECT_EQ(out.text, prepared) << written;
        EXPECT_TRUE(out.cuts.empty()) << written;
    }
}

// Words joined by slashes keep their capitals on both routes ("RDMA slash hns", not
// "rdma slash hns"), and come back; words in lower case only are left to the taggers.
TEST(TnEnglishContext, SaysSlashedNamesWithTheirCapitals) {
    const std::pair<const char*, const char*> cases[] = {
        {"- RDMA/hns: Fix missing", "- RDMA slash hns: Fix missing"},
        {"handle a post-direct I/O invalidate", "handle a post-direct I slash O invalidate"},
        {"The Debian GNU/Linux FAQ", "The Debian GNU slash Linux FAQ"},
        {"Bump Breaks/Replaces on", "Bump Breaks slash Replaces on"},
        {"- PCI/PM: Increase wait time", "- PCI slash PM: Increase wait time"},
        {"[x86] CPU/AMD: Check vendor", "[x eighty six] CPU slash AMD: Check vendor"},
        {"a Yes/No question", "a Yes slash No question"},
        {"see KVM/VMX/SVM.", "see KVM slash VMX slash SVM."},
    };
    verbalith::tests::expectSaidOnBothRoutes(cases);
    EXPECT_EQ(tests::take(roro_normalize_sentence_lang("- RDMA slash hns: Fix missing", "en")), "- RDMA/hns: Fix missing");
    EXPECT_EQ(tests::take(roro_tn_normalize_sentence_lang("yes/no and And/Or", "en")), "yes slash no and And/Or");
}

TEST(TnEnglishContext, CutsBeforeInWhereNoUnitStands) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"1 in 3 agree", {"1", "in 3 agree"}},
        {"We had 2 in the car, 3 in London.", {"We had 2", "in the car, 3", "in London."}},
        {"The pipe is 2 in wide.", {"The pipe is 2 in wide."}},
        {"Count me in.", {"Count me in."}},
    };
    for (const auto& [written, pieces] : cases) {
        std::vector<std::string> read;
        read_in_context(written, [&](std::string_view piece) {
            read.emplace_back(piece);
            return std::string(piece);
        });
        for (std::string& piece : read) {
            while (!piece.empty() && piece.back() == ' ') piece.pop_back();
        }
        EXPECT_EQ(read, pieces) << written;
    }
}

// A standard's number after the body that issued it is said as its numbers a dash apart on
// both routes, and comes back; without a body before it, nothing changes.
TEST(TnEnglishContext, ReadsAStandardsNumberAfterItsBody) {
    const std::pair<const char*, const char*> cases[] = {
        {"It follows POSIX 1003.1-2001 closely.", "It follows POSIX one thousand three point one - two thousand one closely."},
        {"GOST 14289-88 is cited.", "GOST fourteen thousand two hundred eighty nine - eighty eight is cited."},
        {"See ISO 8601-1 for dates.", "See ISO eight thousand six hundred one - one for dates."},
        {"the ISO 3166-1 codes", "the ISO three thousand one hundred sixty six - one codes"},
        {"DIN 476-1 paper", "DIN four hundred seventy six - one paper"},
        {"IEEE 754-2008 floats", "IEEE seven hundred fifty four - two thousand eight floats"},
    };
    for (const auto& [written, spoken] : cases) {
        EXPECT_EQ(tests::take(roro_tn_normalize_sentence_lang(written, "en")), spoken) << written;
        EXPECT_EQ(tests::take(roro_tn_fst(written, "en")), spoken) << written;
        std::string back = tests::take(roro_normalize_sentence_lang(spoken, "en"));
        for (std::size_t at = back.find(" - "); at != std::string::npos; at = back.find(" - ")) back.replace(at, 3, "-");
        EXPECT_EQ(back, written) << spoken;
    }
    EXPECT_EQ(tests::take(roro_tn_normalize_sentence_lang("ISO 9660 discs", "en")), "ISO nine thousand six hundred and sixty discs");
}

// A number after a label's colon and a blank is the label's value: both routes say the
// two numbers apart, and they come back as written (a clock, "three oh two", came back 03:02).
TEST(TnEnglishContext, ANumberAfterALabelsColonIsNoClock) {
    const std::pair<const char*, const char*> cases[] = {
        {"Dimension 3: 2 ranks", "Dimension three: two ranks"},
        {"Ratio 4: 3 here.", "Ratio four: three here."},
        {"Level 2: 5 items remain.", "Level two: five items remain."},
        {"Step 1: 12 files copied.", "Step one: twelve files copied."},
        {"Chapter 7: 45 pages long.", "Chapter seven: forty five pages long."},
        {"Group 10: 14 members joined.", "Group ten: fourteen members joined."},
        {"Round 3: 18 points scored.", "Round three: eighteen points scored."},
        {"Stage 4: 40 workers left.", "Stage four: forty workers left."},
        {"Row 11: 7 cells empty.", "Row eleven: seven cells empty."},
        {"Phase 5: 30 tests pass.", "Phase five: thirty tests pass."},
    };
    tests::expectSaidOnBothRoutesAndBack(cases);
    // Without the blank it is still a clock.
    EXPECT_EQ(tests::take(roro_tn_normalize_sentence_lang("Meet at 3:20 today.", "en")), "Meet at three twenty today.");
}

// An appendix's section is said with "point" after its capital on both routes, and so
// comes back; one number after a capital ("A.3") is left alone.
TEST(TnEnglishContext, ReadsAnAppendixSectionOnBothRoutes) {
    const std::pair<const char*, const char*> cases[] = {
        {"Read section C.2.3 now.", "Read section C point two point three now."},
        {"Figure E.12.2 shows the layout.", "Figure E point twelve point two shows the layout."},
        {"Steps are in B.3.1, B.3.2 and B.3.3.",
         "Steps are in B point three point one, B point three point two and B point three point three."},
        {"Boot it (see F.5.1) and wait.", "Boot it (see F point five point one) and wait."},
        {"It is covered in H.2.15 of the guide.", "It is covered in H point two point one five of the guide."},
    };
    tests::expectSaidOnBothRoutesAndBack(cases);
}

// A complex number as a calculator writes it is said with its sign as a word on both
// routes and comes back whole; read as a code, "2-5i" was "two-five i".
TEST(TnEnglishContext, SaysAComplexNumbersSign) {
    const std::pair<const char*, const char*> cases[] = {
        {"Enter (2-5i) as a number.", "Enter (two minus five i) as a number."},
        {"The result is 3+4i here.", "The result is three plus four i here."},
        {"Use 1+2i or 4-3i.", "Use one plus two i or four minus three i."},
        {"It gives 1.5-0.5i now.", "It gives one point five minus zero point five i now."},
        {"Try -2+12i too.", "Try minus two plus twelve i too."},
        {"Roots are 7+1i, 7-1i.", "Roots are seven plus one i, seven minus one i."},
    };
    tests::expectSaidOnBothRoutesAndBack(cases);
    // A code that only ends in "i" stays the code's reading.
    const std::pair<const char*, const char*> codes[] = {
        {"Get the ABC-5i kit.", "Get the ABC-five i kit."},
        {"It is 2-5ii long.", "It is two-five ii long."},
    };
    tests::expectEachGives(roro_tn_normalize_sentence_lang, codes, "en");
}

// A standard's or a part's name, capitals and then groups a hyphen apart, keeps its
// hyphens on the sentence route and comes back as written; it was read as a lettered
// telephone number ("IPC D three hundred fifty six"), which opens on digits.
TEST(TnEnglishContext, SaysAStandardsNameOfCapitalsAndGroupsWithItsHyphens) {
    const std::pair<const char*, const char*> cases[] = {
        {"Export an IPC-D-356 netlist.", "Export an IPC-D-three hundred fifty six netlist."},
        {"The MIL-STD-810 test passed.", "The MIL-STD-eight hundred ten test passed."},
        {"Read IPC-SM-782 now.", "Read IPC-SM-seven hundred eighty two now."},
        {"See the MIL-PRF-38535 list.", "See the MIL-PRF-three eight five three five list."},
        {"Use the EIA-RS-232 link (IPC-D-350).", "Use the EIA-RS-two hundred thirty two link (IPC-D-three hundred fifty)."},
        // A character set's name: a group of digits said whole before the last.
        {"Greek (ISO-8859-7)", "Greek (ISO-eight thousand eight hundred fifty nine-seven)"},
        {"Use ISO-8859-15 here.", "Use ISO-eight thousand eight hundred fifty nine-fifteen here."},
        {"Western (ISO-8859-1), the default.", "Western (ISO-eight thousand eight hundred fifty nine-one), the default."},
        {"Arabic (ISO-8859-6-E)", "Arabic (ISO-eight thousand eight hundred fifty nine-six-E)"},
        {"Use ISO-2022-JP here.", "Use ISO-two thousand twenty two-JP here."},
    };
    tests::expectSaidByRouteAndBack(roro_tn_normalize_sentence_lang, cases);
    // Groups of digits before the last keep their readings: a number said whole before a
    // hyphen would come back as a compound ("two thousand twenty-one four three three one").
    const std::pair<const char*, const char*> groups[] = {
        {"Fixed in (CVE-2020-14331).", "Fixed in (CVE two zero two zero, one four three three one)."},
    };
    tests::expectSaidByRouteAndBack(roro_tn_normalize_sentence_lang, groups);
    const std::pair<const char*, const char*> phones[] = {
        {"Call 1-800-GOT-JUNK now.", "Call one, eight hundred, GOT JUNK now."},
    };
    tests::expectEachGives(roro_tn_normalize_sentence_lang, phones, "en");
}

// An ordinal with a plural "s" is said as the ordinal's plural on both routes ("fifty
// ths" was said); a suffix that does not fit the number is no ordinal's.
TEST(TnEnglishContext, SaysAnOrdinalsPlural) {
    const std::pair<const char*, const char*> cases[] = {
        {"cut into 16ths", "cut into sixteenths"},
        {"32nds of an inch", "thirty seconds of an inch"},
        {"measured in 64ths", "measured in sixty fourths"},
        {"split in 12ths", "split in twelfths"},
        {"the 3rds", "the thirds"},
        {"1sts and 2nds", "firsts and seconds"},
        {"21sts", "twenty firsts"},
        {"1000ths", "one thousandths"},
        {"13ths", "thirteenths"},
        {"in 8ths", "in eighths"},
        {"3ths", "three ths"},
        {"the 1990s", "the nineteen nineties"},
    };
    tests::expectSaidOnBothRoutes(cases);
}

// A range of a quantity with a unit is said with "to" on both routes (the grammar
// route read the second number as negative); a minus before a lone number stays.
TEST(TnEnglishContext, SaysAMeasuresRangeWithTo) {
    const std::pair<const char*, const char*> cases[] = {
        {"Range 5-10 km", "Range five to ten kilometers"},
        {"Set 200-250 kbps", "Set two hundred to two hundred and fifty kilobits per second"},
        {"Band 10-20 MHz", "Band ten to twenty megahertz"},
        {"Bags of 3-5 kg", "Bags of three to five kilograms"},
        {"Use 1-2 GB", "Use one to two gigabytes"},
        {"Cut 20-30%", "Cut twenty to thirty percent"},
        {"Span 0-100 Hz", "Span zero to one hundred hertz"},
        {"Pick 8-16 kHz", "Pick eight to sixteen kilohertz"},
        {"It is -5 km", "It is minus five kilometers"},
        {"Gain of -10 dB", "Gain of minus ten dB"},
    };
    tests::expectSaidOnBothRoutes(cases);
}

}  // namespace
// Numbers a comma apart that are no grouped thousands are a list or a point's
// coordinates: each is said apart and written back apart, not as one number
// ("1,1,1" was "one hundred and eleven").
TEST(TnEnglishContext, SaysNumbersListedByCommasApart) {
    const std::pair<const char*, const char*> cases[] = {
        {"Use 1,1,1 as weights", "Use one, one, one as weights"},
        {"Move to (12,34) now", "Move to (twelve, thirty four) now"},
        {"The range [1,31] of days", "The range [one, thirty one] of days"},
        {"Weights (2,3) and [7,11] are set", "Weights (two, three) and [seven, eleven] are set"},
        {"Colours 0,128,255 here", "Colours zero, one hundred and twenty eight, two hundred and fifty five here"},
        // Two outside brackets are two too ("0,0" was "zero", "3,4" "thirty four").
        {"Set 0,0 here.", "Set zero, zero here."},
        {"Pick 3,4 now.", "Pick three, four now."},
        {"The pair 10,20 is it.", "The pair ten, twenty is it."},
        // Grouped thousands, and lakhs, stay one number; so do a list alone, the cardinal
        // reader's span, and two numbers before a unit, which may be a decimal.
        {"It is 1,5 km away", "It is fifteen kilometers away"},
        {"1,2,3", "one hundred and twenty three"},
        {"Pay 1,250 dollars", "Pay one thousand two hundred and fifty dollars"},
        {"About 12,345,678 people", "About twelve million three hundred forty five thousand six hundred and seventy eight people"},
        {"Add 1,00,000 rupees", "Add one hundred thousand rupees"},
    };
    tests::expectSaidOnBothRoutes(cases);
    const std::pair<const char*, const char*> back[] = {
        {"Use one, one, one as weights", "Use 1, 1, 1 as weights"},
        {"Move to (twelve, thirty four) now", "Move to (12, 34) now"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, back, "en");
}

// A call's arguments are such a list: read as one number they were "f(twelve)" and
// "max(one thousand twenty)". A thousands group stays one number there too.
TEST(TnEnglishContext, SaysTheNumbersACallTakesApart) {
    const std::pair<const char*, const char*> cases[] = {
        {"Call f(1,2) now", "Call f(one, two) now"},
        {"hexagons (Point(0,0), Point(1,0), 5)", "hexagons (Point(zero, zero), Point(one, zero), five)"},
        {"max(10,20) is 20", "max(ten, twenty) is twenty"},
        {"Plot g(0,1) and h(2,3).", "Plot g(zero, one) and h(two, three)."},
        {"The call atan2(1,1) returns", "The call atan two(one, one) returns"},
        {"Set rgb(255,128,0) as colour.", "Set rgb(two hundred and fifty five, one hundred and twenty eight, zero) as colour."},
        {"Pay f(1,000) now", "Pay f(one thousand) now"},
        // A call inside a call, and a number after the inner call.
        {"Minute(TimeSerial(12,30,41)) returns", "Minute(TimeSerial(twelve, thirty, forty one)) returns"},
        {"Call f(g(1,2),3) now", "Call f(g(one, two), three) now"},
        {"Try max(min(10,20),5) once", "Try max(min(ten, twenty), five) once"},
        {"Set pos(Point(5,6)) again", "Set pos(Point(five, six)) again"},
    };
    tests::expectSaidOnBothRoutes(cases);
    const std::pair<const char*, const char*> back[] = {
        {"Call f(one, two) now", "Call f(1, 2) now"},
        {"max(ten, twenty) is twenty", "max(10, 20) is 20"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, back, "en");
}

// An amount keeps the sign written before it, and a currency written after the amount is
// said as the one written before it; a plus before a measure or a decimal leaves their
// readings whole ("-250€" was "-two hundred fifty euro", "+1200 m" "plus ... m").
TEST(TnEnglishContext, SaysASignedAmountAndACurrencyAfterIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"The balance fell to -250€ after rent.", "The balance fell to minus two hundred and fifty euros after rent."},
        {"A refund of +40€ was credited.", "A refund of plus forty euros was credited."},
        {"The transfer was -$80 in March.", "The transfer was minus eighty dollars in March."},
        {"Each ticket costs 12.50€ at the door.", "Each ticket costs twelve euros fifty cents at the door."},
        {"Worth 31.2$ today", "Worth thirty one dollars twenty cents today"},
        {"Pay 1€ now", "Pay one euro now"},
        {"The altitude is +1200 m above sea level.", "The altitude is plus one thousand two hundred meters above sea level."},
        {"Use +0.5 as the bias.", "Use plus zero point five as the bias."},
        {"A change of +2.5 kg", "A change of plus two point five kilograms"},
        // A telephone number holds its own plus.
        {"Call +44 20 7946 0958 today.", "Call plus four four, two zero, seven nine four six, zero nine five eight today."},
        // Marks alone are no amount.
        {"Type -€ here", "Type -€ here"},
    };
    tests::expectEachGives(roro_tn_normalize_sentence_lang, cases, "en");
}

// Degrees with their minutes and seconds, arcminutes written with primes, and an hour
// angle are said field by field ("48°51'24\"" was "four eight degree five one'twenty four\"",
// "34m" "thirty four meters"); degrees alone stay the measure's, and a lone typewriter
// quote is feet.
TEST(TnEnglishContext, SaysAnglesByTheirFields) {
    const std::pair<const char*, const char*> cases[] = {
        {"At declination +22° 00′ 52″ tonight.", "At declination plus twenty two degrees zero minutes fifty two seconds tonight."},
        {"Latitude 48°51'24\" north", "Latitude forty eight degrees fifty one minutes twenty four seconds north"},
        {"Turn to 12°30' now", "Turn to twelve degrees thirty minutes now"},
        {"Declination -05° 23′ 28″ here", "Declination minus five degrees twenty three minutes twenty eight seconds here"},
        {"Tilt 1° 1′ 1″", "Tilt one degree one minute one second"},
        {"RA 05h 34m 31.9s is it", "RA five hours thirty four minutes thirty one point nine seconds is it"},
        {"A view 45′ wide", "A view forty five minutes wide"},
        {"An offset of 30″ only", "An offset of thirty seconds only"},
        {"Set it to 270° and wait", "Set it to two hundred and seventy degrees and wait"},
        {"A board 5' long", "A board five feet long"},
        {"At 40°26′46″N 79°58′56″W", "At forty degrees twenty six minutes forty six seconds north seventy nine degrees fifty eight minutes fifty six seconds west"},
        {"Set 12°30'S", "Set twelve degrees thirty minutes south"},
    };
    tests::expectEachGives(roro_tn_normalize_sentence_lang, cases, "en");
}

// An angle and a size on the sky read the same on both routes, and an hour led by a zero keeps
// its seconds: the duration reader took "35m 17s" and left "zero five h", the grammar said
// "sixteen ′", and "6′×3′" kept its digits.
TEST(TnEnglishContext, SaysAnAngleAlikeOnBothRoutes) {
    const std::pair<const char*, const char*> cases[] = {
        {"The target is at 05h 35m 17s, low.", "The target is at five hours thirty five minutes seventeen seconds, low."},
        {"It transits at 00h 42m 44s.", "It transits at zero hours forty two minutes forty four seconds."},
        {"Sirius, 06h 45m 09s, −16° 42′ 58″", "Sirius, six hours forty five minutes nine seconds, minus sixteen degrees forty two minutes fifty eight seconds"},
        {"Dec +07° 24′ 25″ at epoch", "Dec plus seven degrees twenty four minutes twenty five seconds at epoch"},
        {"Greenwich is at 51°28′38″N 0°0′5″W.",
         "Greenwich is at fifty one degrees twenty eight minutes thirty eight seconds north zero degrees zero minutes five seconds west."},
        {"Latitude 48°51'24\" north", "Latitude forty eight degrees fifty one minutes twenty four seconds north"},
        {"Vega lies at RA 18h 36m 56s.", "Vega lies at RA eighteen hours thirty six minutes fifty six seconds."},
        {"A view 45′ wide", "A view forty five minutes wide"},
        // A size on the sky, its primes after both numbers.
        {"The galaxy spans 178′ × 63′ on the sky.", "The galaxy spans one hundred and seventy eight by sixty three arc minutes on the sky."},
        {"A nebula of 6′×3′ near the star.", "A nebula of six by three arc minutes near the star."},
        {"The cluster is 12.5′ x 8′ wide.", "The cluster is twelve point five by eight arc minutes wide."},
        {"A disc of 15″×12″ in the eyepiece.", "A disc of fifteen by twelve arc seconds in the eyepiece."},
        // Fewer fields than an angle has stay a duration's and a measure's.
        {"A run of 2h 30m total", "A run of two hours thirty minutes total"},
        {"Set it to 270° and wait", "Set it to two hundred and seventy degrees and wait"},
    };
    tests::expectSaidOnBothRoutes(cases);
}

// An IPv4 address with its port is said as a URL says them, on both routes: the sentence kept
// the digits and the grammar read "point one six august first fifty".
TEST(TnEnglishContext, SaysAnAddressAndItsPort) {
    const std::pair<const char*, const char*> cases[] = {
        {"Connect to 10.0.0.7:7624 first.", "Connect to one zero dot zero dot zero dot seven colon seven six two four first."},
        {"The server listens on 127.0.0.1:8080 now.", "The server listens on one two seven dot zero dot zero dot one colon eight zero eight zero now."},
        {"@192.168.1.50:8000", "at one nine two dot one six eight dot one dot five zero colon eight zero zero zero"},
        {"Use 192.168.1.50, port 8000.", "Use one nine two dot one six eight dot one dot five zero, port eight thousand."},
    };
    tests::expectSaidOnBothRoutes(cases);
}

// A colour and a code point are said digit by digit on both routes ("#ff8800" was "hash ff
// eight eight zero zero", "U+2423" in the grammar "U+two thousand four hundred ..."), and a
// menu's doubled ampersand is one "and" (it was "and and").
TEST(TnEnglishContext, SaysColoursCodePointsAndADoubledAmpersand) {
    const std::pair<const char*, const char*> cases[] = {
        {"Use #ff8800 as the background.", "Use hash f f eight eight zero zero as the background."},
        {"The link colour is #0a0 on white.", "The link colour is hash zero a zero on white."},
        {"Set the border to #1E90FF now.", "Set the border to hash one E nine zero F F now."},
        {"Spaces are U+2423 and U+00a0 here.", "Spaces are U plus two four two three and U plus zero zero a zero here."},
        {"Other spaces: U+2000–200b, U+202f.", "Other spaces: U plus two zero zero zero to two zero zero b, U plus two zero two f."},
        {"The sign U+1F600 is a face.", "The sign U plus one F six zero zero is a face."},
        {"Time && Location Updates", "Time and Location Updates"},
        {"Load && Slew...", "Load and Slew..."},
        // A number after the hash is a number, a word a tag.
        {"Closes #123456 in the tracker.", "Closes number one two three four five six in the tracker."},
    };
    tests::expectSaidOnBothRoutes(cases);
}

// A plus sign before a number is "plus" on the grammar route as on the sentence route (the
// grammar kept "+four point five"); before another number it opens a telephone number.
TEST(TnEnglishContext, SaysAPlusSignBeforeANumberOnBothRoutes) {
    const std::pair<const char*, const char*> cases[] = {
        {"The star has magnitude +4.5 in V.", "The star has magnitude plus four point five in V."},
        {"Gain +12 dB on the left.", "Gain plus twelve dB on the left."},
        {"A rise of +1,200 m in a day.", "A rise of plus one thousand two hundred meters in a day."},
        {"It was +0.25 in the end.", "It was plus zero point two five in the end."},
        {"Dial +14155552671 now.", "Dial plus one four one five five five five two six seven one now."},
        {"Call +44 20 7946 0958 today.", "Call plus four four, two zero, seven nine four six, zero nine five eight today."},
    };
    tests::expectSaidOnBothRoutes(cases);
}

// Versions joined by slashes and a range written with two dots are said on both routes (the
// sentence kept "1.0/1.1/2.0" and "[0..150]", the grammar said "zero. point one five zero").
TEST(TnEnglishContext, SaysSlashedVersionsAndDottedRanges) {
    const std::pair<const char*, const char*> cases[] = {
        {"For Video CD 1.0/1.1/2.0 the margin is long.",
         "For Video CD one point zero slash one point one slash two point zero the margin is long."},
        {"It works on 2.4/2.6/3.0 kernels.", "It works on two point four slash two point six slash three point zero kernels."},
        {"Allowed value content: [0..150].", "Allowed value content: [zero to one hundred and fifty]."},
        {"Pick a number in 1..10 here.", "Pick a number in one to ten here."},
        {"The index runs -5..5 in the loop.", "The index runs minus five to five in the loop."},
    };
    tests::expectSaidOnBothRoutes(cases);
}

// A unit's full stop before a number ends the sentence, and stays; it was taken for the
// abbreviation's ("five kilometers seven hundred and twenty people"). Before a word it is the
// abbreviation's.
TEST(TnEnglishContext, KeepsTheFullStopAfterAUnitBeforeANumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"It is 5 km. 720 people live there.", "It is five kilometers. seven hundred and twenty people live there."},
        {"The link runs at 10 Mbps. 20 hosts share it.", "The link runs at ten megabits per second. twenty hosts share it."},
        {"It weighs 3 kg. 2 of them are spare.", "It weighs three kilograms. two of them are spare."},
        {"The disk holds 4 GB. 3 copies fit.", "The disk holds four gigabytes. three copies fit."},
        {"Add 8 oz. of milk.", "Add eight ounces of milk."},
    };
    tests::expectSaidOnBothRoutes(cases);
}

// A letter with a superscript power outside an equation is said with its power, and pi by
// its name; both stayed as written. After a number the letter is a unit.
TEST(TnEnglishContext, SaysALetterPowerAndPi) {
    const std::pair<const char*, const char*> cases[] = {
        {"Its area grows as r² and more.", "Its area grows as r squared and more."},
        {"The fit has an R² of one.", "The fit has an R squared of one."},
        {"Volume goes with a³ here", "Volume goes with a cubed here"},
        {"The ratio is π exactly.", "The ratio is pi exactly."},
        {"A turn is 2π radians", "A turn is two pi radians"},
        {"A room of 65 m\u00B2 today", "A room of sixty five m\u00B2 today"},
        {"x² + 3x − 4 = 0", "x squared plus three x minus four equals zero"},
        {"Its mass is 6.022×10²³ and r² grows.",
         "Its mass is six point zero two two times ten to the power of twenty three and r squared grows."},
        // Beside a power no reader says, the squares stay as written too, or half the formula is read.
        {"Terms a² b³ x⁴ appear in the fit.", "Terms a² b³ x⁴ appear in the fit."},
        {"Fit with R² and x⁵ terms.", "Fit with R² and x⁵ terms."},
        {"Expand (x + y)² and then add z².", "Expand (x plus y)² and then add z²."},
    };
    tests::expectEachGives(roro_tn_normalize_sentence_lang, cases, "en");
}

// Scientific notation is said as a number times a power of ten ("1.2e-5" stayed as
// written, "10^6" was "one zero circumflex six"); an exponent without a point or a sign
// may be a code's and stays as before, and so does a power of another base.
TEST(TnEnglishContext, SaysScientificNotation) {
    const std::pair<const char*, const char*> cases[] = {
        {"A rate of 1.2e-5 per second", "A rate of one point two times ten to the power of minus five per second"},
        {"It is 6.022×10²³ per mole.", "It is six point zero two two times ten to the power of twenty three per mole."},
        {"A factor of 10^6 apart", "A factor of ten to the power of six apart"},
        {"Use 10^(-3) here.", "Use ten to the power of minus three here."},
        {"The mass is 5.97 × 10^24 kg.", "The mass is five point nine seven times ten to the power of twenty four kilograms."},
        {"Write 3.0E8 here", "Write three point zero times ten to the power of eight here"},
        {"Set it to 1e-9 first", "Set it to one times ten to the power of minus nine first"},
        {"A density of 1.5×10⁻³ was seen", "A density of one point five times ten to the power of minus three was seen"},
        {"It is 3 x 10^8 m/s", "It is three times ten to the power of eight meters per second"},
        {"Value -2.5e-4 ok", "Value minus two point five times ten to the power of minus four ok"},
        {"Color 1e5 here", "Color one e five here"},
    };
    tests::expectEachGives(roro_tn_normalize_sentence_lang, cases, "en");
}

// The sign of an amount of money, before it, after a currency sign before it or before
// an amount with its currency sign after it, is said as its word on both routes; it
// stayed a hyphen glued to the words ("-four hundred euro", "dollar-five").
TEST(TnEnglishContext, SaysTheSignOfAnAmountOfMoney) {
    struct Row {
        const char *written, *sentence, *grammar;
    };
    const Row rows[] = {
        {"The delta came to -250\xE2\x82\xAC in May.", "The delta came to minus two hundred and fifty euros in May.",
         "The delta came to minus two hundred and fifty \xE2\x82\xAC in May."},
        {"Our fund lost -1,200\xE2\x82\xAC last year.", "Our fund lost minus one thousand two hundred euros last year.",
         "Our fund lost minus one thousand two hundred \xE2\x82\xAC last year."},
        {"A refund of +80\xE2\x82\xAC was made.", "A refund of plus eighty euros was made.", "A refund of plus eighty \xE2\x82\xAC was made."},
        {"The loss (-999\xE2\x82\xAC) was written off.", "The loss (minus nine hundred and ninety nine euros) was written off.",
         "The loss (minus nine hundred and ninety nine \xE2\x82\xAC) was written off."},
        {"The bill was -19.99\xE2\x82\xAC in total.", "The bill was minus nineteen euros ninety nine cents in total.",
         "The bill was minus nineteen point nine nine \xE2\x82\xAC in total."},
        {"Set a budget of -60\xE2\x82\xAC.", "Set a budget of minus sixty euros.", "Set a budget of minus sixty \xE2\x82\xAC."},
        {"The fine is -$35 per day.", "The fine is minus thirty five dollars per day.", "The fine is minus thirty five dollars per day."},
        {"The balance showed $-120 at noon.", "The balance showed minus one hundred and twenty dollars at noon.",
         "The balance showed minus one hundred and twenty dollars at noon."},
        {"Rent went to \xC2\xA3-40 after the fee.", "Rent went to minus forty pounds after the fee.",
         "Rent went to minus forty pounds after the fee."},
        {"The stake fell to \xC2\xA5-3000 overnight.", "The stake fell to minus three thousand yen overnight.",
         "The stake fell to minus three thousand yen overnight."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(tests::take(roro_tn_normalize_sentence_lang(row.written, "en")), row.sentence) << row.written;
        EXPECT_EQ(tests::take(roro_tn_fst(row.written, "en")), row.grammar) << row.written;
    }
    // A hyphen between words and a currency sign alone stay as they were.
    EXPECT_EQ(tests::take(roro_tn_normalize_sentence_lang("a well-known $-sign", "en")), "a well-known $-sign");
    // The words come back with the sign before the amount.
    EXPECT_EQ(tests::take(roro_normalize_sentence_lang("minus two hundred and fifty euro", "en")), "-250 euro");
}

// A currency sign after an amount at a sentence's end keeps the full stop: the sign and
// the stop were read as an amount of nothing ("sixty zero dollars").
TEST(TnEnglishContext, ACurrencySignBeforeAFullStopIsNoAmount) {
    const std::pair<const char*, const char*> cases[] = {
        {"The ticket costs 60 $.", "The ticket costs sixty dollar."},
        {"We paid 45 \xE2\x82\xAC.", "We paid forty five euro."},
        {"It was 12 \xC2\xA3. Then it rose.", "It was twelve pound. Then it rose."},
        {"Donate 5 $. Thank you.", "Donate five dollar. Thank you."},
        {"It came to 1,000 \xE2\x82\xAC.", "It came to one thousand euro."},
    };
    tests::expectEachGives(roro_tn_normalize_sentence_lang, cases, "en");
    // Digits after the full stop still make cents.
    EXPECT_EQ(tests::take(roro_tn_normalize_sentence_lang("It costs $.50 now.", "en")), "It costs fifty cents now.");
}

// After a number, "in" before things seen or kept in them is the preposition ("mag 8.4 in
// binoculars" was "eight point four inches binoculars"); before a side measured or one
// thing it stays inches.
TEST(TnEnglishContext, TellsInchesFromInBeforePluralNouns) {
    const std::pair<const char*, const char*> cases[] = {
        {"The star is mag 8.4 in binoculars.", "The star is mag eight point four in binoculars."},
        {"It shines at 6.5 in small telescopes.", "It shines at six point five in small telescopes."},
        {"She found 3 in boxes upstairs.", "She found three in boxes upstairs."},
        {"We saw 12 in cars and 4 in buses.", "We saw twelve in cars and four in buses."},
        {"Get 2 in packs of ten.", "Get two in packs of ten."},
        {"Cut 4 in strips.", "Cut four in strips."},
        {"The pipe is 12 in long", "The pipe is twelve inches long"},
        {"Buy 5 in wide boards", "Buy five inches wide boards"},
        {"It is 3 in across and 2 in deep.", "It is three inches across and two inches deep."},
    };
    tests::expectEachGives(roro_tn_normalize_sentence_lang, cases, "en");
}

// Light years, parsecs and astronomy's other units are said in full on both routes ("2500 ly" was "two thousand five
// hundred ly"); written back they stay words, as the texts that use them mostly write them.
TEST(TnEnglishContext, SaysLightYearsAndParsecs) {
    const std::pair<const char*, const char*> cases[] = {
        {"A cluster 2500 ly away.", "A cluster two thousand five hundred light years away."},
        {"It is 1 ly wide.", "It is one light year wide."},
        {"Some 4.2 ly from the Sun", "Some four point two light years from the Sun"},
        {"At 2000 pc it fades.", "At two thousand parsecs it fades."},
        {"About 1 pc across", "About one parsec across"},
        {"The group is 0.5 pc wide.", "The group is zero point five parsecs wide."},
        // Astronomy's other units, and a year.
        {"The planet orbits at 5.2 AU from the Sun.", "The planet orbits at five point two astronomical units from the Sun."},
        {"Its parallax is 0.77 arcsec today.", "Its parallax is zero point seven seven arc seconds today."},
        {"A nebula 30 arcmin across.", "A nebula thirty arc minutes across."},
        {"A baseline of 1 AU and a parallax of 1 arcsec.", "A baseline of one astronomical unit and a parallax of one arc second."},
        {"A period of 11 yr in all.", "A period of eleven years in all."},
        // A network's rate written with a capital.
        {"Set the bitrate to 8 Mbps for the upload.", "Set the bitrate to eight megabits per second for the upload."},
    };
    tests::expectSaidOnBothRoutes(cases);
}

// A version that looks like a power of ten stays as written: in a changelog's heading, and
// where more than one digit, or a zero, stands before the point ("2.2e-4" was "two point
// two times ten to the power of minus four"); the same shapes elsewhere keep the reading.
TEST(TnEnglishContext, KeepsVersionsThatLookLikePowersOfTen) {
    const std::pair<const char*, const char*> cases[] = {
        {"rtmpdump (2.2e-4) unstable; urgency=low", "rtmpdump (2.2e-4) unstable; urgency=low"},
        {"libxyz (3.1e-2) experimental; urgency=medium", "libxyz (3.1e-2) experimental; urgency=medium"},
        {"zsh (5.0e+1) unstable; urgency=low", "zsh (5.0e+1) unstable; urgency=low"},
        {"Use versions 0.9e1 or 12.4e3 now.", "Use versions 0.9e1 or 12.4e3 now."},
        {"Releases 0.5e-2 and 0.6e1 are old", "Releases 0.5e-2 and 0.6e1 are old"},
        {"Try 10.2e-1 first", "Try 10.2e-1 first"},
        {"A rate of (1.2e-5) here.", "A rate of (one point two times ten to the power of minus five) here."},
        {"Foo (2.5e3) is large", "Foo (two point five times ten to the power of three) is large"},
        {"Set 9.99e-1 now.", "Set nine point nine nine times ten to the power of minus one now."},
    };
    tests::expectEachGives(roro_tn_normalize_sentence_lang, cases, "en");
}

// Signs of tolerance, comparison and arithmetic are said as words on both routes: left as
// signs they were not said at all, nor was a number glued to one ("±5%" stayed as
// written). A tolerance comes back with its sign.
TEST(TnEnglishContext, SaysSignsOfToleranceAndComparison) {
    struct Row {
        const char *written, *spoken, *back;
    };
    const Row rows[] = {
        {"The tolerance is \xC2\xB1" "5% at most.", "The tolerance is plus or minus five percent at most.",
         "The tolerance is \xC2\xB1" "5 % at most."},
        {"Hold it to \xC2\xB1" "0.1 mm.", "Hold it to plus or minus zero point one millimeters.", "Hold it to \xC2\xB1" "0.1 mm."},
        {"Use 5 \xC2\xB1 2 mm here.", "Use five plus or minus two millimeters here.", "Use 5 \xC2\xB1" "2 mm here."},
        {"We take pi \xE2\x89\x88 3.14 here.", "We take pi approximately equal to three point one four here.", nullptr},
        {"It weighs \xE2\x89\x88" "5 kg.", "It weighs approximately five kilograms.", nullptr},
        {"Stop if x \xE2\x89\xA4 5 now.", "Stop if x less than or equal to five now.", nullptr},
        {"Keep n \xE2\x89\xA5 10 always.", "Keep n greater than or equal to ten always.", nullptr},
        {"So a \xE2\x89\xA0 b here.", "So a not equal to b here.", nullptr},
        {"Then \xE2\x88\x9A" "2 is irrational.", "Then the square root of two is irrational.", nullptr},
        {"Take \xE2\x88\x9Ax instead.", "Take the square root of x instead.", nullptr},
        {"It is 10 \xC3\xB7 2 here.", "It is ten divided by two here.", nullptr},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(tests::take(roro_tn_normalize_sentence_lang(row.written, "en")), row.spoken) << row.written;
        EXPECT_EQ(tests::take(roro_tn_fst(row.written, "en")), row.spoken) << row.written;
        if (row.back) {
            EXPECT_EQ(tests::take(roro_normalize_sentence_lang(row.spoken, "en")), row.back) << row.spoken;
        }
    }
    // A sign named, not standing between terms, stays; words alone keep theirs.
    const std::pair<const char*, const char*> named[] = {
        {"Use the \xE2\x88\x9A symbol.", "Use the \xE2\x88\x9A symbol."},
        {"Square root (\xE2\x88\x9A)", "Square root (\xE2\x88\x9A)"},
        {"Type the \xE2\x89\xA4 sign", "Type the \xE2\x89\xA4 sign"},
    };
    tests::expectEachGives(roro_tn_normalize_sentence_lang, named, "en");
    EXPECT_EQ(tests::take(roro_normalize_sentence_lang("x plus or minus y", "en")), "x plus or minus y");
}

// Two years joined by a slash are each said as a year, and come back as they were; as a
// fraction they were "two thousand seven two thousand tenths" and came back "11000/10".
TEST(TnEnglishContext, SaysTwoYearsJoinedByASlash) {
    const std::pair<const char*, const char*> cases[] = {
        {"For Exchange 2007/2010 servers.", "For Exchange two thousand seven slash twenty ten servers."},
        {"Windows 2000/2003 servers", "Windows two thousand slash two thousand three servers"},
        {"the 2022/2023 budget", "the twenty twenty two slash twenty twenty three budget"},
        {"records from 1914/1918", "records from nineteen fourteen slash nineteen eighteen"},
        {"the 1990/1991 data", "the nineteen ninety slash nineteen ninety one data"},
    };
    tests::expectSaidOnBothRoutes(cases);
    for (const auto& [written, spoken] : cases)
        EXPECT_EQ(tests::take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
    // A fraction keeps its reading.
    EXPECT_EQ(tests::take(roro_tn_normalize_sentence_lang("It is 1001/1000 here", "en")), "It is one thousand one one thousandths here");
}

// Before a sign of arithmetic two numbers joined by a slash are a quotient, even after a
// word that asks for a date ("On: 1/2 × pi" was "On: january second × pi"); the signs
// ÷ and − between terms are said.
TEST(TnEnglishContext, AQuotientBeforeArithmeticIsNoDate) {
    const std::pair<const char*, const char*> cases[] = {
        {"On: 1/2 \xC3\x97 pi = 0.5 pi", "On: one divided by two times pi equals zero point five pi"},
        {"Before: 1/4 \xC3\x97 8 = 2", "Before: one divided by four times eight equals two"},
        {"Until: 1/6 + 1/6", "Until: one sixth plus one sixth"},
        {"by 2/5 \xE2\x88\x92 1/5", "by two fifths minus one fifth"},
        {"after 1/8 \xC3\xB7 2", "after one eighth divided by two"},
        {"since 5/6 - 1/6", "since five sixths - one sixth"},
        {"on 1/2 we meet", "on january second we meet"},
    };
    tests::expectEachGives(roro_tn_normalize_sentence_lang, cases, "en");
}

// After a number, "in" before the name of a base is the preposition ("12 in hex" was
// "twelve inches hex"); before a mark or a side measured it stays inches.
TEST(TnEnglishContext, TellsInchesFromInBeforeABase) {
    const std::pair<const char*, const char*> cases[] = {
        {"12 in hex", "twelve in hex"},
        {"5 in binary", "five in binary"},
        {"255 in hexadecimal is ff", "two hundred and fifty five in hexadecimal is ff"},
        {"8 in octal", "eight in octal"},
        {"42 in decimal", "forty two in decimal"},
        {"10 in base 3", "ten in base three"},
        {"100 in hex is 64", "one hundred in hex is sixty four"},
        {"15 in = 1 ft + 3 in", "fifteen inches equals one ft plus three inches"},
        {"boards 5 in wide", "boards five inches wide"},
    };
    tests::expectEachGives(roro_tn_normalize_sentence_lang, cases, "en");
}

// A range of decimals before a unit is said on the sentence route as on the grammar route;
// it was left as written, digits and all.
TEST(TnEnglishContext, SaysARangeOfDecimalsBeforeAUnit) {
    const std::pair<const char*, const char*> cases[] = {
        {"It weighs 1.5-2.5 kg.", "It weighs one point five to two point five kilograms."},
        {"It weighs 1.5-2 kg.", "It weighs one point five to two kilograms."},
        {"a 0.5-1.0 mm gap", "a zero point five to one point zero millimeters gap"},
        {"It is 0.1-0.2 m long.", "It is zero point one to zero point two meters long."},
        {"It takes 2.5-3 h.", "It takes two point five to three hours."},
        {"at 36.5-37.5 \xC2\xB0" "C", "at thirty six point five to thirty seven point five degrees Celsius"},
        {"It weighs 1-2 kg.", "It weighs one to two kilograms."},
    };
    tests::expectEachGives(roro_tn_normalize_sentence_lang, cases, "en");
    EXPECT_EQ(tests::take(roro_normalize_sentence_lang("It weighs one point five to two point five kilograms.", "en")),
              "It weighs 1.5 to 2.5 kg.");
}

// "©" after the word "Copyright" was said a second time ("Copyright copyright"), and glued
// to a year it read the year digit by digit ("copyright two zero one two").
TEST(TnEnglishContext, SaysTheCopyrightSignOnceAndItsYearAsAYear) {
    const std::pair<const char*, const char*> cases[] = {
        {"Copyright \u00A9 2012 The Authors", "Copyright twenty twelve The Authors"},
        {"COPYRIGHT \u00A9 2001 Acme", "COPYRIGHT two thousand one Acme"},
        {"Copyright \u00A92010 Foo", "Copyright twenty ten Foo"},
        {"Copyright \u00A9 the contributors", "Copyright the contributors"},
        {"Copyright \u00A9 1998-2005 Jane Doe", "Copyright nineteen ninety eight to two thousand five Jane Doe"},
        {"\u00A92012 Free Software Foundation", "copyright twenty twelve Free Software Foundation"},
        {"All text \u00A92018 by Jo.", "All text copyright twenty eighteen by Jo."},
        {"\u00A91999-2003 the team", "copyright nineteen ninety nine to two thousand three the team"},
        {"\u00A92007, \u00A92008 Baz", "copyright two thousand seven, copyright two thousand eight Baz"},
        // Named, the sign is said; after another word it is too.
        {"The \u00A9 sign stands alone.", "The copyright sign stands alone."},
        {"Text \u00A9 2020 Jo", "Text copyright twenty twenty Jo"},
        {"Copyright \u00A91998-2005 Jane", "Copyright nineteen ninety eight to two thousand five Jane"},
    };
    tests::expectEachGives(roro_tn_normalize_sentence_lang, cases, "en");
    // The grammar route, which keeps a lone sign, reads the glued years as years too.
    const std::pair<const char*, const char*> grammar[] = {
        {"Copyright \u00A9 2012 The Authors", "Copyright twenty twelve The Authors"},
        {"\u00A91999-2003 the team", "\u00A9 nineteen ninety nine to two thousand three the team"},
    };
    tests::expectEachGives(roro_tn_fst, grammar, "en");
}

// A decimal glued to "k" (a resistor's value) is read and the letter said after it, as
// "10k" is on both routes; the sentence route left it as written. "K" spaced is kelvin, so
// "3.3K" stays.
TEST(TnEnglishContext, SaysADecimalGluedToK) {
    const std::pair<const char*, const char*> said[] = {
        {"Change the resistor to 4.7k now.", "Change the resistor to four point seven k now."},
        {"Values: 6.8k, 8.2k and 10k.", "Values: six point eight k, eight point two k and ten k."},
        {"Set R5 to 2.7k.", "Set R five to two point seven k."},
        {"Pick 0.5k.", "Pick zero point five k."},
    };
    tests::expectSaidOnBothRoutes(said);
    EXPECT_EQ(tests::take(roro_tn_normalize_sentence_lang("The 5.6K part.", "en")), "The 5.6K part.");
    EXPECT_EQ(tests::take(roro_normalize_sentence_lang("Change the resistor to four point seven k now.", "en")),
              "Change the resistor to 4.7 k now.");
}

// A duration written short is said by its units ("1h 30m" was "one h thirty meters");
// a lone "Nm" stays meters and "Ns" ending in a zero a decade.
TEST(TnEnglishContext, SaysAShortDurationByItsUnits) {
    const std::pair<const char*, const char*> cases[] = {
        {"The timer ran for 1h 30m.", "The timer ran for one hour thirty minutes."},
        {"Set it to 2h and then 45s.", "Set it to two hours and then forty five seconds."},
        {"A lap of 1m30s is good.", "A lap of one minute thirty seconds is good."},
        {"Rest for 5m 20s between sets.", "Rest for five minutes twenty seconds between sets."},
        {"Cook 3h 45m at low heat.", "Cook three hours forty five minutes at low heat."},
        {"Wait 1h.", "Wait one hour."},
        {"It took 2h15m10s in all.", "It took two hours fifteen minutes ten seconds in all."},
        {"A 5m cable.", "A five meters cable."},
        {"Music of the 60s and 70s.", "Music of the sixties and seventies."},
        {"Go 1m 30m on.", "Go one meter thirty meters on."},
    };
    tests::expectEachGives(roro_tn_normalize_sentence_lang, cases, "en");
}

// A range of money with one currency sign is said with the currency once, after the
// range; it kept its hyphen and the sign went with one end ("ten-twenty euro", "dollar
// ten-twenty").
TEST(TnEnglishContext, SaysARangeOfMoneyWithOneSign) {
    const std::pair<const char*, const char*> cases[] = {
        {"Tickets cost 10-20\u20AC each.", "Tickets cost ten to twenty euros each."},
        {"Tickets cost \u20AC10-20 each.", "Tickets cost ten to twenty euros each."},
        {"It costs $10-20 each.", "It costs ten to twenty dollars each."},
        {"Rooms are \u00A350-80 a night.", "Rooms are fifty to eighty pounds a night."},
        {"Budget: $1,000-2,000.", "Budget: one thousand to two thousand dollars."},
        {"A meal is \u00A5800-1200.", "A meal is eight hundred to one thousand two hundred yen."},
        {"Prices of $2.50-3.75 apply.", "Prices of two dollars fifty cents to three dollars seventy five cents apply."},
        {"It costs $10-$20 each.", "It costs ten dollars to twenty dollars each."},
        {"Pay $-5 now.", "Pay minus five dollars now."},
    };
    tests::expectEachGives(roro_tn_normalize_sentence_lang, cases, "en");
}

// A dash spaced between two years reads "to" on both routes; the grammar route read the
// years digit by digit ("one nine nine eight, two zero zero three").
TEST(TnEnglishContext, SaysASpacedRangeOfYears) {
    const std::pair<const char*, const char*> said[] = {
        {"Copyright \u00A9 1998 - 2003 Adam", "Copyright nineteen ninety eight to two thousand three Adam"},
        {"Copyright \u00A9 2004 \u2013 2023 the team", "Copyright two thousand four to twenty twenty three the team"},
        {"From 1914 - 1918 it raged.", "From nineteen fourteen to nineteen eighteen it raged."},
        {"(1990 - 1995)", "(nineteen ninety to nineteen ninety five)"},
        {"The 2010 - 2015 plan.", "The twenty ten to twenty fifteen plan."},
        {"Value can be 0 - 22", "Value can be zero - twenty two"},
    };
    tests::expectSaidOnBothRoutes(said);
}

// Two shares of a whole are said as their numbers ("fifty fiftieths", "sixty over forty"), a
// ratio before "in" leaves it a preposition ("three to two inches favour"), a size in
// kilobytes alone or after a file's name is no temperature, and a temperature's unit without
// its number is named ("degree C").
TEST(TnEnglishContext, SaysSharesRatiosFileSizesAndLoneTemperatureUnits) {
    const std::pair<const char*, const char*> said[] = {
        {"The estate was divided 50/50 among the heirs.", "The estate was divided fifty fifty among the heirs."},
        {"A 60/40 mix of sand and clay.", "A sixty forty mix of sand and clay."},
        {"The bike has a 45/55 weight split.", "The bike has a forty five fifty five weight split."},
        {"The vote went 7:3 in favour of it.", "The vote went seven to three in favour of it."},
        {"A 16:9 in landscape mode.", "A sixteen to nine in landscape mode."},
        {"The pipe is 2 in wide.", "The pipe is two inches wide."},
        {"(141 K)", "(one hundred and forty one kilobytes)"},
        {"The surface (5800 K) glows.", "The surface (five thousand eight hundred kelvin) glows."},
    };
    tests::expectSaidOnBothRoutes(said);
    const std::pair<const char*, const char*> temperatureUnits[] = {
        {"Set Temp to %1 \u00B0C...", "Set Temp to %1 degrees Celsius..."},
        {"Temperature (\u00B0F)", "Temperature (degrees Fahrenheit)"},
        {"It is 5 \u00B0C now.", "It is five degrees Celsius now."},
    };
    tests::expectSaidOnBothRoutes(temperatureUnits);
    EXPECT_EQ(prepare("screenshot.png (242 K)").text, "screenshot.png (242 KB)");
    EXPECT_EQ(prepare("Heat it (300 K) first").text, "Heat it (300 K) first");
}

// A video's timecode is said by its fields on both routes: the grammar read a clock and two
// numbers ("zero oh one: twenty three twelve"), the sentence kept the digits.
TEST(TnEnglishContext, SaysATimecodeByItsFields) {
    const std::pair<const char*, const char*> said[] = {
        {"The clip starts at 00:01:23:12 in the timeline.", "The clip starts at one minute twenty three seconds twelve frames in the timeline."},
        {"Set the in point to 01:00:00:00 exactly.", "Set the in point to one hour exactly."},
        {"The drop-frame timecode 00:10:00;02 follows.", "The drop-frame timecode ten minutes two frames follows."},
        {"Seek to (00:05:12:01) first.", "Seek to (five minutes twelve seconds one frame) first."},
        {"Start at 00:00:00:00.", "Start at zero frames."},
    };
    tests::expectSaidOnBothRoutes(said);
    // No day has 25 hours: left to the readers after.
    EXPECT_EQ(prepare("Try 25:00:00:00").text, "Try 25:00:00:00");
}

}  // namespace verbalith::tn::en::context
