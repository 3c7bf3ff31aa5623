#include <gtest/gtest.h>

#include "kestrune/tts/shared/english_format_specifiers.hpp"

namespace kestrune::tts {
namespace {

struct FormatCase {
    const char* text;
    const char* said;
};

TEST(EnglishFormatSpecifiers, SaysEachConversionAsPercentAndItsLetters) {
    const FormatCase cases[] = {
        {"Use %s and %d here.", "Use  percent s  and  percent d  here."},
        {"The %ld and %llu forms differ.", "The  percent l d  and  percent l l u  forms differ."},
        {"Print %5.2f or %.3e.", "Print  percent five point two f  or  percent point three e ."},
        {"Group with %'d or pad with %-10s.", "Group with  percent d  or pad with  percent ten s ."},
        {"(%x)", "( percent x )"},
        // Not a conversion: a number's percent, a word after the sign, %a.
        {"It grew 50%d and 20% so.", "It grew 50%d and 20% so."},
        {"Set %PATH% and %done.", "Set %PATH% and %done."},
        {"The %a form is rare.", "The %a form is rare."},
        // A doubled sign is no conversion either: the letter after it is plain text.
        {"Write %%s for a sign.", "Write  percent percent s for a sign."},
    };
    for (const auto& [text, said] : cases) EXPECT_EQ(EnglishFormatSpecifiers::spell(text), said) << text;
}

// A numbered placeholder, or a conversion that takes its argument by number, is said with its
// sign as the conversions are: alone its number ran into the noun after it ("one minutes").
// An amount's percent, a sign glued to a word or number, or a width before a precision is none.
TEST(EnglishFormatSpecifiers, SaysANumberedPlaceholderWithItsSign) {
    const FormatCase cases[] = {
        {"Snooze %1 minutes.", "Snooze  percent one  minutes."},
        {"Copied %1 of %2 files", "Copied  percent one  of  percent two  files"},
        {"Error %12: no disk", "Error  percent twelve : no disk"},
        {"Moved %1$s to %2$s.", "Moved  percent one s  to  percent two s ."},
        {"Wait %1$lu ms", "Wait  percent one l u  ms"},
        {"(%1)", "( percent one )"},
        {"Up 5%1 and x%2 and %1st", "Up 5%1 and x%2 and %1st"},
        {"Print %5.2f", "Print %5.2f"},
        // As the grammar leaves it.
        {"Snooze %one minutes, move %two$s", "Snooze  percent one  minutes, move  percent two s "},
    };
    for (const auto& [text, said] : cases) EXPECT_EQ(EnglishFormatSpecifiers::spellNumberedPlaceholders(text), said) << text;
}

// The width and precision are said in words: as digits the grammar took the letter after them
// for a unit (ten seconds, three grams); a unit after a number's conversion is said as after a
// number, where alone ms was Ms and Hz its letters. Any other word after it stays.
TEST(EnglishFormatSpecifiers, SaysTheWidthInWordsAndAUnitAfterANumbersConversion) {
    const FormatCase cases[] = {
        {"Pad with %-10s here", "Pad with  percent ten s  here"},
        {"Seek took %3g ms", "Seek took  percent three g  milliseconds"},
        {"Wait %lu ms, at %d Hz", "Wait  percent l u  milliseconds, at  percent d  hertz"},
        {"%.1f dB and %d dpi", " percent point one f  decibels and  percent d  dots per inch"},
        {"%d kbps or %d MB", " percent d  kilobits per second or  percent d  megabytes"},
        // A word, not a unit; a unit after a string's conversion; a unit glued to the letter.
        {"%d files and %d of them", " percent d  files and  percent d  of them"},
        {"Name: %s ms", "Name:  percent s  ms"},
        {"At %dHz", "At %dHz"},
        // A width or precision too long to be one is no conversion: left as written, no
        // number read out of range.
        {"Pad %99999999999999999999d here", "Pad %99999999999999999999d here"},
        {"Cut %.12345678901234567890f off", "Cut %.12345678901234567890f off"},
    };
    for (const auto& [text, said] : cases) EXPECT_EQ(EnglishFormatSpecifiers::spell(text), said) << text;
}

// A field taken by name was read as its name and letter alone ("name s"): said as a plain
// conversion is, with the name between, words apart, and its width in words (it is said once the
// grammar, which keeps it as written, has read the rest).
TEST(EnglishFormatSpecifiers, SaysAFieldTakenByNameWithItsName) {
    const FormatCase cases[] = {
        {"Born %(birth_date)s in %(place)s.", "Born  percent birth date s  in  percent place s ."},
        {"%(count)d files", " percent count d  files"},
        {"Size %(total)5.1f MB", "Size  percent total five point one f  MB"},
        {"%(year)4d/%(month)02d", " percent year four d / percent month two d "},
        {"On %(day)s%(month)s", "On  percent day s  percent month s "},
        {"[%(id)s]", "[ percent id s ]"},
        {"Got %(value)r back", "Got  percent value r  back"},
        {"%(pct)d%% done", " percent pct d  percent percent  done"},
        {"Pad %(width)-8s|", "Pad  percent width eight s |"},
        {"Mixed %s and %(who)s", "Mixed  percent s  and  percent who s "},
        {"x%(n)ld", "x percent n l d "},
        // No field: an empty or unclosed name, no conversion after it, a word after it.
        {"Empty %()s here", "Empty %()s here"},
        {"Open %(name here", "Open %(name here"},
        {"About 50%(roughly) of it", "About 50%(roughly) of it"},
        {"A %(name)sx word", "A %(name)sx word"},
    };
    for (const auto& [text, said] : cases)
        EXPECT_EQ(EnglishFormatSpecifiers::spellNamedFields(EnglishFormatSpecifiers::spell(text)), said) << text;
}

// A report template's placeholder, kept as written by the grammar, is said with its hashes, its
// letters and its numbers; a hash glued to a word or before a number is no placeholder.
TEST(EnglishFormatSpecifiers, SaysATemplatesPlaceholder) {
    const FormatCase cases[] = {
        {"not contain '#V1S#'", "not contain ' hash V one S hash '"},
        {"=#ATT12#,#OP#", "= hash ATT twelve hash , hash OP hash "},
        {"Ticket #12 and C#D#", "Ticket #12 and C#D#"},
    };
    for (const auto& [text, said] : cases) EXPECT_EQ(EnglishFormatSpecifiers::spellPlaceholders(text), said) << text;
}

// A doubled sign prints one sign; it was dropped, where the format's reader says both.
TEST(EnglishFormatSpecifiers, SaysADoubledSignAsBothSigns) {
    const FormatCase cases[] = {
        {"Write %% to print the sign.", "Write  percent percent  to print the sign."},
        {"Show \"%d%%\" as a share.", "Show \" percent d  percent percent \" as a share."},
        {"printf(\"%s %%\\n\")", "printf(\" percent s   percent percent \\n\")"},
        {"Loop with %%i in a batch file.", "Loop with  percent percent i in a batch file."},
        // A run of three is no doubled sign, nor a number's percent and one more: left as they were.
        {"Then %%% follows.", "Then %%% follows."},
        {"It rose 3%% today.", "It rose 3%% today."},
    };
    for (const auto& [text, said] : cases) EXPECT_EQ(EnglishFormatSpecifiers::spell(text), said) << text;
}

}  // namespace
}  // namespace kestrune::tts
