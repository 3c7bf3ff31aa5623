// English spoken-to-written telephone numbers, dotted numbers, social security numbers
// and spelled codes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/en/telephone.hpp"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tests/tagger_cases.hpp"

namespace verbalith::itn::en {
namespace {

using verbalith::tests::take;

TEST(ItnEnglishTelephone, WritesNumbersAndCodes) {
    const SpokenCase cases[] = {
        {"five five five one two three four", "555-1234"},
        {"nine one one", "911"},
        {"double five five", "555"},
        {"triple seven", "777"},
        {"five five five twenty three", "555-23"},
        // Numbers said in pairs keep their digits: grouped only where the groups keep them.
        {"five five five twelve thirty four", "555-1234"},
        {"four one five five five five twelve thirty four", "415-555-1234"},
        {"thirty one forty five", "3145"},
        {"forty two sixty one", "4261"},
        {"one two thirty four", "1234"},
        {"seventy seven eighty eight ninety nine", "778899"},
        {"twenty twenty twenty", "202020"},
        {"nineteen one twenty", "19120"},
        {"call five five five one two three four", "555-1234"},
        {"five five five one two three four five six seven", "555-123-4567"},
        {"one eight zero zero five five five one two three four", "1 800-555-1234"},
        {"one two three four five six seven eight nine zero one two", "123 4567 8 9012"},
        {"plus four four two zero seven nine four six zero nine five eight", "+44 207-946-0958"},
        {"plus forty four two zero seven nine four six zero nine five eight", "+44 207-946-0958"},
        {"plus one two three four", "+12 34"},
        {"one nine two dot one six eight dot one dot one", "192.168.1.1"},
        {"one ninety two dot one six eight dot zero dot one", "192.168.0.1"},
        {"SSN is one two three four five six seven eight nine", "SSN is 123-45-6789"},
        {"my ssn one two three four five six seven eight nine zero", "my ssn is 123-45-6789"},
        {"g t x ten eighty", "GTX 1080"},
        {"a b c one two three", "abc 123"},
        {"one two a b three", "12ab3"},
        {"x twenty twenty", "x2020"},
        {"i seven", "i 7"},
        {"r t x thirty eighty", "rtx 3080"},
        // A number after a plain word keeps a space before it.
        {"i have a dog and two cats", "i have a dog and 2 cats"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(telephone::parse(spoken), written) << spoken;
    const SpokenCase declined[] = {
        {"one one", declines},
        {"one eight hundred five five five one two three four", declines},
        {"plus one eight hundred five five five", declines},
        {"ssn is one two three", declines},
        {"one nine two dot one six eight dot example dot one", declines},
        {"five point five", declines},
        {"one, two", declines},
        {"plus one two", declines},
        {"meet me at noon", declines},
    };
    for (const auto& [spoken, written] : declined) EXPECT_EQ(telephone::parse(spoken), written) << spoken;
    EXPECT_EQ(telephone::parse_digit_sequence_with_double("double ten"), "1010");
}

TEST(ItnEnglishTelephone, WholeSpans) {
    EXPECT_EQ(take(roro_normalize("five five five one two three four")), "555-1234");
    EXPECT_EQ(take(roro_normalize("SSN is one two three four five six seven eight nine")), "SSN is 123-45-6789");
    EXPECT_EQ(take(roro_normalize("g t x ten eighty")), "GTX 1080");
}

// In a sentence digits said one by one are one string of digits, and a telephone number
// only where it has the shape of one.
TEST(ItnEnglishTelephone, DigitsInSentences) {
    const SpokenCase cases[] = {
        {"loaded cfg eight zero two one one", "loaded cfg 80211"},
        {"build two zero two zero zero one three one is out", "build 20200131 is out"},
        {"timestamp one five eight eight two nine one two three four", "timestamp 1588291234"},
        {"room four oh five one", "room 4051"},
        {"zero zero seven", "007"},
        {"we met at one oh five", "we met at 01:05"},
        // Ten digits with an area code, and a 1 before them.
        {"five five five one two three four five six seven", "555-123-4567"},
        {"one eight zero zero five five five one two three four", "1 800-555-1234"},
        // After a telephone word.
        {"call five five five one two three four", "call 555-1234"},
        {"my phone number is five five five one two three four", "my phone number is 555-1234"},
        {"Fax nine eight seven six five four three now", "Fax 987-6543 now"},
        {"call one two three", "call 123"},
        // Groups a comma apart, as a number written with dashes is read aloud.
        {"Call five five five, one two three, four five six seven today.", "Call 555-123-4567 today."},
        {"dial one, eight zero zero, five five five, one two three four", "dial 1-800-555-1234"},
        {"CVE two zero two zero, one three nine zero four", "CVE-2020-13904"},
        {"plus four four, two zero, seven nine four six, zero nine five eight", "+44 20 7946 0958"},
        // A 1 before ten digits with an area code is North America's code, not the 12 of a code of two.
        {"plus one two one two five five five one two three four", "+1 212-555-1234"},
        {"plus one eight zero zero five five five zero one nine nine", "+1 800-555-0199"},
        {"call plus one six five zero five five five one two three four", "call +1 650-555-1234"},
        {"plus one four one five five five five two six seven one today", "+1 415-555-2671 today"},
        // No code of two digits opens with a 7: before ten digits it is the code 7.
        {"plus seven four nine five one two three four five six seven", "+7 495-123-4567"},
        {"call plus seven nine one six five five five one two one two", "call +7 916-555-1212"},
        {"plus seven seven one seven two one two three four five six", "+7 717-212-3456"},
        {"plus four four two zero seven nine four six zero zero zero zero", "+44 207-946-0000"},
        {"plus three three one four two six eight five three zero zero", "+33 142-685300"},
        {"plus one two three four", "+12 34"},
        {"the office number is two one two, five five five, zero one four seven", "the office number is 212-555-0147"},
        // Lists: too few digits, single digits, groups longer than a telephone number's.
        {"one two, three four", "12, 34"},
        {"one, two and three", "1, 2 and 3"},
        {"one, two, three, four, five, six, seven", "1, 2, 3, 4, 5, 6, 7"},
        {"fixes three eight six six six, three eight six eight three", "fixes 38666, 38683"},
        // A number ends at its four-digit line where a three-digit group opens the next.
        {"try five five five, zero one two one, five five five, zero one four five.", "try 555-0121, 555-0145."},
        {"two one two, five five five, zero one nine zero, three zero three, five five five, zero one four two",
         "212-555-0190, 303-555-0142"},
        {"reception is zero two zero, seven nine four six, zero three two one", "reception is 020-7946-0321"},
        // "oh" opens a long digit string as its zero, as "zero" does; before a short one it
        // stays the interjection.
        {"call oh two zero seven nine four six one two three four", "call 0 207-946-1234"},
        {"my number is oh seven seven zero nine double one two three", "my number is 077091123"},
        {"the office line is oh one six one four nine six zero seven five seven", "the office line is 01614960757"},
        {"Oh seven seven zero nine one two three four five six is my number", "07709123456 is my number"},
        {"oh two of them are broken", "oh 2 of them are broken"},
        {"oh one two three four five", "oh 12345"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence(spoken)), written) << spoken;
}

// A vulnerability's identifier keeps the dash after "CVE", on both routes' readings.
TEST(ItnEnglishTelephone, VulnerabilityIdentifiersKeepTheirDashes) {
    const SpokenCase cases[] = {
        {"security fix (CVE two zero two five, three one three three seven)", "security fix (CVE-2025-31337)"},
        {"see CVE two zero one one, four eight six two: buffer overflow", "see CVE-2011-4862: buffer overflow"},
        {"patched CVE two zero two zero, one two three four five six, CVE two zero two one, seven seven seven seven.",
         "patched CVE-2020-123456, CVE-2021-7777."},
        {"backport fix for CVE two zero two two, zero eight four seven", "backport fix for CVE-2022-0847"},
        // No identifier: a year alone, a short second group, other groups beside the word.
        {"CVE two zero two four was a busy year", "CVE 2024 was a busy year"},
        {"CVE two zero two four, one two three", "CVE 2024-123"},
        {"the CVE list, five five five, one two three, four five six seven", "the CVE list, 555-123-4567"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence(spoken)), written) << spoken;
    for (const char* written : {"Fixes CVE-2017-1000 in the parser", "[CVE-2009-3555] TLS renegotiation"}) {
        const std::string spoken = take(roro_tn_normalize_sentence(written));
        EXPECT_EQ(take(roro_normalize_sentence(spoken.c_str())), written) << spoken;
        EXPECT_EQ(take(roro_tn_fst(written, "en")), spoken) << written;
    }
}

// The bugs an upload closes, "#" read "number", come back as the tracker writes them.
TEST(ItnEnglishTelephone, BugListsAfterTheirTagKeepTheirHashes) {
    const SpokenCase cases[] = {
        {"* Fix crash on startup (Closes: number one zero zero one five zero nine).", "* Fix crash on startup (Closes: #1001509)."},
        {"Closes: number one two three four five six, number two three four five six seven", "Closes: #123456, #234567"},
        {"* Fix build (LP: number one nine eight seven six five four)", "* Fix build (LP: #1987654)"},
        {"* mktemp manpage corrections. fixes: number two zero two two four, number two zero two two five.", "* mktemp manpage corrections. fixes: #20224, #20225."},
        {"* Fix typo. (closes: number forty two)", "* Fix typo. (closes: #42)"},
        {"drop it, closes: number nine nine eight eight seven seven, number one one two two three three, number seven.",
         "drop it, closes: #998877, #112233, #7."},
        {"(Closes: number one zero zero one five zero nine, LP: number two zero zero zero one two three)",
         "(Closes: #1001509, LP: #2000123)"},
        // Without the tag "number" stays a word.
        {"see number forty two for details", "see number 42 for details"},
        {"the closes: five", "the closes: 5"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence(spoken)), written) << spoken;
    for (const char* written : {"* Update (Closes: #803220)", "Closes: #12345, #67890"}) {
        const std::string spoken = take(roro_tn_normalize_sentence(written));
        EXPECT_EQ(take(roro_normalize_sentence(spoken.c_str())), written) << spoken;
    }
}

// A code's number read aloud beside a slash ("target/91289" is "target/nine one two
// eight nine", "x86/mce" "x eighty six/mce") is written back whole, the number word
// glued to the slash included.
TEST(ItnEnglishTelephone, CodeNumbersBesideASlash) {
    const SpokenCase cases[] = {
        {"Fix PR middle-end/eight four two three one and PR lto/nine zero zero one two",
         "Fix PR middle-end/84231 and PR lto/90012"},
        {"see bug sparc/seven zero four one five for the crash", "see bug sparc/70415 for the crash"},
        {"PR tree-ssa/six two zero one eight, PR c/three one one zero seven.", "PR tree-ssa/62018, PR c/31107."},
        {"the fix for ipa/four zero four one seven", "the fix for ipa/40417"},
        {"- x eighty six/mce: fix the handler", "- x86/mce: fix the handler"},
        {"see drm/i nine six five/gvt: for details", "see drm/i 965/gvt: for details"},
        {"the JMB five eight two/JMB five eight five bridges", "the JMB582/JMB585 bridges"},
        // A colon glues the word as a slash does, as a table's "I:439" is read.
        {"│ │I:four hundred and thirty nine │ │", "│ │I:439 │ │"},
        {"│curl │V:one hundred and twenty three, │ three hundred │", "│curl │V:123, │ 300 │"},
        {"I:nine hundred and ninety nine packages", "I:999 packages"},
        {"│I:seventy one │", "│I:71 │"},
        // A hyphen glues the word a number describes, as "32-bit" is read.
        {"calculate timeout with sixty four-bit math", "calculate timeout with 64-bit math"},
        {"the seventy four-year-old captain", "the 74-year-old captain"},
        {"thirty two-round clips of one hundred twenty five-grain ammunition", "32-round clips of 125-grain ammunition"},
        {"drop zero zero zero four-MODSIGN-Import.patch", "drop 0004-MODSIGN-Import.patch"},
        {"twenty one-year-old twins", "21-year-old twins"},
        // "one-time" and its like are words: twenty of them, not a 21-time.
        {"twenty one-time fees", "20 one-time fees"},
        {"three one-way tickets and forty one-off jobs", "3 one-way tickets and 40 one-off jobs"},
        {"seventy one-liners", "70 one-liners"},
        // After a scale word a ones word glued to a noun starts a word of its own.
        {"nine million six-packs have been sold", "9 million six-packs have been sold"},
        {"two hundred five-year plans", "200 five-year plans"},
        {"a hundred three-legged races", "100 three-legged races"},
        // A lone number word after a table's label and colon, before a mark or at the end.
        {"│dpkg │V:zero, │ thirty six │", "│dpkg │V:0, │ 36 │"},
        {"│V:seven, │ two thousand │", "│V:7, │ 2000 │"},
        {"│ifupdown │I:one │ one hundred │", "│ifupdown │I:1 │ 100 │"},
        {"I:eight", "I:8"},
        // A plus glues its number as a colon does: a sum's, an offset's.
        {"loop until k+one", "loop until k+1"},
        {"N+one: the next", "N+1: the next"},
        {"changes from +zero three to +zero two on", "changes from +03 to +02 on"},
        {"+five points", "+5 points"},
        {"`_n+one'", "`_n+1'"},
        {"C++ and C plus plus", "C++ and C++"},
        // A hyphen glues a package's number to its name.
        {"llvm-toolchain-fifteen (1:15.0.7-1) unstable; urgency=medium", "llvm-toolchain-15 (1:15.0.7-1) unstable; urgency=medium"},
        {"build with gcc-eleven and policykit-one", "build with gcc-11 and policykit-1"},
        {"in utf-eight", "in utf-8"},
        {"gcc-twenty one", "gcc-21"},
        // A prefix in capitals is a code's, even where its letters spell a word of prose
        // ("TO-92"), and so is a single capital ("X-15").
        {"the TO-ninety two case", "the TO-92 case"},
        {"the TO-two hundred and twenty case", "the TO-220 case"},
        {"the IPC-D-three hundred and fifty six file", "the IPC-D-356 file"},
        {"the X-fifteen plane and the F-sixteen", "the X-15 plane and the F-16"},
        {"an ON-two switch", "an ON-2 switch"},
        // The last part of a dotted or underscored name glues it too: a locale's charset.
        {"your locale is de_DE.UTF-eight here", "your locale is de_DE.UTF-8 here"},
        {"the \"C.UTF-eight\" locale", "the \"C.UTF-8\" locale"},
        // A hyphen alone before the word is a command line's option.
        {"with value \xE2\x80\x98-one\xE2\x80\x99 to drop it", "with value \xE2\x80\x98-1\xE2\x80\x99 to drop it"},
        {"the \xE2\x80\x98-zero\xE2\x80\x99 option", "the \xE2\x80\x98-0\xE2\x80\x99 option"},
        {"use -three dfx", "use -3 dfx"},
        {"is non -zero, minus one", "is non -zero, -1"},
        {"an off-by-one error", "an off-by-one error"},
        {"no-one gave a high-five", "no-one gave a high-five"},
        {"exits non-zero when it fails", "exits non-zero when it fails"},
        {"a near-zero value and sub-zero weather", "a near-zero value and sub-zero weather"},
        // A slash that ends a folder's name glues the number word before it.
        {"put them in the m four/ folder", "put them in the m 4/ folder"},
        {"link with lib thirty two/ and go", "link with lib 32/ and go"},
        {"read /usr/share/man/man eight/ now", "read /usr/share/man/man 8/ now"},
        {"the zero/ folder", "the zero/ folder"},
        // No number after the glued word, or no number word glued.
        {"a two-bit player", "a two-bit player"},
        {"at ten:thirty", "at ten:thirty"},
        {"and/or five dollars", "and/or $5"},
        {"Note:one of them", "Note:one of them"},
        {"Romans thirteen:eight,", "Romans thirteen:eight,"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence(spoken)), written) << spoken;
}

// One number word glued to a word by a hyphen, or after a name's slash, is a compound
// of its own ("9-pin", "KOI8-U", "PS/2" are read so); prose's compounds keep their word.
TEST(ItnEnglishTelephone, ALoneNumberWordGluedToAWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"the nine-pin connector is gone", "the 9-pin connector is gone"},
        {"a four-way switch and a seven-segment display", "a 4-way switch and a 7-segment display"},
        {"a twelve-hour clock on an eighty-column terminal", "a 12-hour clock on an 80-column terminal"},
        {"older KOI eight-U tables", "older KOI8-U tables"},
        {"an IPv four-on-IPv six tunnel", "an IPv 4-on-IPv 6 tunnel"},
        {"the V six-style archive", "the V 6-style archive"},
        {"a PS/two keyboard for OS/two users", "a PS/2 keyboard for OS/2 users"},
        {"the ExplorerPS/two protocol", "the ExplorerPS/2 protocol"},
        {"a one-bit flag", "a 1-bit flag"},
        {"in five hundred and twelve-byte units", "in 512-byte units"},
        // Prose: "one" as "single", a share, an ordinal, a span of hours, a word's slash.
        {"a one-time fee", "a one-time fee"},
        {"two-thirds of them", "two-thirds of them"},
        {"a two-sided three-dimensional plot", "a two-sided three-dimensional plot"},
        {"the twenty-first century", "the twenty-first century"},
        {"working nine-to-five", "working nine-to-five"},
        {"either/one will do", "either/one will do"},
        // A test's tails, in prose and in a table's labels after a slash.
        {"a one-tailed test", "a one-tailed test"},
        {"use the two-tailed p value", "use the two-tailed p value"},
        {"P two-tail/F", "P two-tail/F"},
        {"the one-tail/P row", "the one-tail/P row"},
        {"right-tail and two-tail tests", "right-tail and two-tail tests"},
        {"a one-tail probability", "a one-tail probability"},
        {"the nine-tailed fox", "the nine-tailed fox"},
        {"two-tailed/P(T<=t)", "two-tailed/P(T<=t)"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence(spoken)), written) << spoken;
}

// A number word between two hyphens of a package's name is written in digits, as the
// one at its end is; prose compounds keep theirs.
TEST(ItnEnglishTelephone, NumberWordsInsideHyphenatedNames) {
    const SpokenCase cases[] = {
        {"from the gcc-nine-branch.", "from the gcc-9-branch."},
        {"install llvm-fourteen-linker-tools now", "install llvm-14-linker-tools now"},
        {"the llvm-nine-dev package", "the llvm-9-dev package"},
        {"add libfoo-two-dev here", "add libfoo-2-dev here"},
        {"see the gtk-three-examples", "see the gtk-3-examples"},
        {"a postgresql-fifteen-client", "a postgresql-15-client"},
        {"the python-three-yaml module", "the python-3-yaml module"},
        {"qt-six-base-dev", "qt-6-base-dev"},
        {"a one-two-three punch", "a one-two-three punch"},
        {"a well-one-sided deal", "a well-one-sided deal"},
        {"the off-by-one-error", "the off-by-one-error"},
        {"a two-by-four-inch board", "a two-by-four-inch board"},
        // A lone "zero" names a model; a number said before is read whole.
        {"the rpi-zero-w board", "the rpi-zero-w board"},
        {"dts: bcm two eight three five-rpi-zero-w: Fix", "dts: bcm 2835-rpi-zero-w: Fix"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence(spoken)), written) << spoken;
}

// The "and" of a number said with a scale word belongs to it when the number's last word
// is glued to a slash ("nine hundred and fifteen/gt", as "915/gt" is read).
TEST(ItnEnglishTelephone, NumbersWithTheirAndBeforeASlash) {
    const SpokenCase cases[] = {
        {"fix drm/i nine hundred and fifteen/display now", "fix drm/i 915/display now"},
        {"port two hundred and one/udp is open", "port 201/udp is open"},
        {"the rtl eight hundred and twelve/usb driver", "the rtl 812/usb driver"},
        {"use sm eight hundred and fifty/dts files", "use sm 850/dts files"},
        {"four hundred and four/not found", "404/not found"},
        {"see bug seven hundred and two/a here", "see bug 702/a here"},
        {"in ext two hundred and six/inode", "in ext 206/inode"},
        {"model six hundred and one/b works", "model 601/b works"},
        // No scale word before the "and": two numbers.
        {"one hundred and ten and twelve/x", "110 and twelve/x"},
        {"three hundred and twenty one/foo", "321/foo"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence(spoken)), written) << spoken;
}

}  // namespace
}  // namespace verbalith::itn::en
