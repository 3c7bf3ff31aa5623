// A code's head and the number the written-to-spoken side reads apart from it (a cell, a
// key, a macro's variable, a drawing's dimensions): read aloud on both routes, each comes
// back as the one word it is, while prose before a number keeps its space.
#include <gtest/gtest.h>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/en/code_number.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace {

using verbalith::tests::take;

TEST(CodeNumber, CodesComeBackAsOneWordOnBothRoutes) {
    const char* const cases[] = {
        // Cells and keys.
        "Press F7 to start the spelling check.",
        "Enter the value in cell B7 and then C9.",
        "The formula in cell D12 sums the column.",
        "Move the cursor to E14 before you paste.",
        "Put the total into G20 of the sheet.",
        "Hit Shift+F9 to recalculate.",
        "Use Ctrl+Shift+F10 to open the menu.",
        // Ranges of cells.
        "Select the range A3:C8 and press Enter.",
        "Type SUM(B2:B9) to add the column.",
        "Copy D10:F12 to the clipboard.",
        "A5:B6 is the range we need.",
        // A macro's variables.
        "Dim oCell1 As Object",
        "The variable iCount3 holds the count.",
        "Pass oRange5 to the routine.",
        "Close oDoc9 when done.",
        // Dimensions.
        "Insert a 2D chart into the sheet.",
        "Rotate the 3D scene with the mouse.",
        "Convert the shape to 3D.",
        // A score's octave marks, alone and in a list.
        "Add an 8va line above bar 12.",
        "The 15ma bassa sign ends the piece.",
        "Ottava lines: 8va, 8vb, 15ma, 15mb, 22ma and 22mb.",
        // A folder numbered with a leading zero.
        "This page is: /text/schart/01/type_area.xhp",
        "The file /text/swriter/guide/02/main.xhp is old.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
}

// A capital and a number spaced from it that the spoken text tells apart ("and" is said
// only in a number of its own) keep their space on both routes; glued, the digits are
// said one by one or without "and", and stay glued.
TEST(CodeNumber, ACapitalSpacedFromItsNumberKeepsItsSpace) {
    const char* const cases[] = {
        "The M 101 galaxy is large.", "See M 104 tonight.", "Cell B 105 holds it.",  "Find M 106 and M 108.",
        "Zone K 121 ends.",           "The M101 galaxy is large.", "Cell B200 holds it.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
}

// An article, a pronoun, the sign of a count and prose before a number keep their space,
// as do digits that go on as an address or a version.
TEST(CodeNumber, ProseBeforeANumberKeepsItsSpace) {
    const std::pair<const char*, const char*> cases[] = {
        {"A five dollar bill is enough", "A $5 bill is enough"},
        {"A two step plan", "A 2 step plan"},
        {"I one day went", "I 1 day went"},
        {"Sheet two is empty", "Sheet 2 is empty"},
        {"Chapter two begins here", "Chapter 2 begins here"},
        {"two x four boards", "2 x 4 boards"},
        {"guile> (define b five)", "guile> (define b 5)"},
        {"pcc: don't zero the register", "pcc: don't zero the register"},
        {"hash define MAX underscore EVENTS ten", "# define MAX_EVENTS 10"},
        {"take B one nine two dot zero dot two dot one", "take B 192.0.2.1"},
        {"chapter F four point five", "chapter F 4.5"},
        {"use the v two point six point one zero tag", "use the v2.6.10 tag"},
        {"the three D-printed part", "the 3 D-printed part"},
        {"the iOS four update", "the iOS 4 update"},
        {"a single JIS X four thousand eighty one format", "a single JIS X 4081 format"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
    using verbalith::itn::en::code_number::parse;
    EXPECT_EQ(parse("F twelve"), "F12");
    EXPECT_EQ(parse("Ctrl+F twelve"), "Ctrl+F12");
    EXPECT_EQ(parse("Ctrl+F thirty"), std::nullopt);
    EXPECT_EQ(parse("B zero seven"), std::nullopt);
    EXPECT_EQ(parse("B one two three four five"), std::nullopt);
    EXPECT_EQ(parse("five D"), std::nullopt);
    EXPECT_EQ(parse("twenty two mb"), "22mb");
    EXPECT_EQ(parse("eight ma"), std::nullopt);
    EXPECT_EQ(parse("fifteen va"), std::nullopt);
    EXPECT_EQ(parse("A one:E"), std::nullopt);
    EXPECT_EQ(parse("Sheet two"), std::nullopt);
}

// A name that opens on a word ("theNum", "lastValue") is Scheme's, written apart from
// the value after it; a macro's variable with its type's letters takes its number.
TEST(CodeNumber, NamesThatOpenOnAWordKeepTheirValueApart) {
    const char* const cases[] = {
        "(define (square x) (* x x)) (theWidth 20)",
        "(gimp-image-new theWidth 400 RGB)",
        "(lastValue 7)",
        "(define theHeight 12)",
        "(script-fu-register \"myScript\" theLayer 4)",
        "(baseSize 16)",
        "Dim myDoc1 As Object",
        "Print(oStudent2)",
        "Dim ppMth4 As Double",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
}

// The grammar route reads a cell's absolute row as money ("$B$4" is "$ B four
// dollars"): the amount is written back as money, not glued to the column.
TEST(CodeNumber, AnAmountAfterACellsColumnStaysMoney) {
    const std::pair<const char*, const char*> cases[] = {
        {"The reference ($ B four dollars) stays fixed.", "The reference ($ B $4) stays fixed."},
        {"It returns $E:$ F nine dollars here.", "It returns $E:$ F $9 here."},
        {"Copy the cell ($ D twelve dollars) down.", "Copy the cell ($ D $12) down."},
        {"A mixed reference like B five dollars keeps the row.", "A mixed reference like B $5 keeps the row."},
        {"absolute ($ A one dollar)", "absolute ($ A $1)"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// A number said between a name and a bracket glued to it ends a function's or an
// array's name, which prose never writes; a section's letter in brackets, a sum said
// aloud and an optional argument's placeholder keep their space.
TEST(CodeNumber, ANameBeforeItsBracketTakesItsNumber) {
    const char* const trips[] = {
        "Call Join3() to merge the lists.",
        "The function LOG2(Number) returns the logarithm.",
        "Use ROT47(Text) to encode.",
        "Print buf3[i] here.",
        "The result is in cells8[i].",
        "Use MD4(data) and FLOOR_PRECISE2(x).",
        "Close Label1[, more] now.",
        "See section 5(a) of the act.",
        "The IRS 501(c)(3) status.",
        // A number after an underscore joins its name by the underscore's own pass;
        // an optional argument's placeholder is written either way.
        "The same as http_error_301(), but later.",
        "TEXTJOIN( delimiter, String 1[; String 2] )",
    };
    verbalith::tests::expectBothRoutesComeBack(trips, false);
    const std::pair<const char*, const char*> cases[] = {
        {"the old GCD underscore EXCEL two thousand three(x) form", "the old GCD_EXCEL2003(x) form"},
        {"call svc.Split three(aText)", "call svc.Split3(aText)"},
        {"multiply x by two(three plus four)", "multiply x by 2(3 + 4)"},
        {"the chord C and six(add nine)", "the chord C and 6(add 9)"},
        {"see Section three(b) and Chapter two", "see Section 3(b) and Chapter 2"},
        {"call Join zero one()", "call Join 01()"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// An ordinal in capitals, in a sentence in lower case, is a name (a
// function's, a constant's); in a sentence all in capitals it is read as ever.
TEST(CodeNumber, OrdinalsInCapitalsAreNames) {
    const char* const cases[] = {
        "SECOND(Time) returns the seconds.",
        "The function SECOND returns a number.",
        "FIRST and SECOND are columns.",
        "Pick the THIRD option here.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
    const std::pair<const char*, const char*> spoken[] = {
        {"it is the SECOND time", "it is the SECOND time"},
        {"PAGE TWO OF THREE", "PAGE 2 OF 3"},
        {"ONE TWO THREE", "123"},
        {"Implies MMAP underscore PAGE underscore ZERO; otherwise nothing.", "Implies MMAP_PAGE_ZERO; otherwise nothing."},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, spoken, "en");
}

// A spreadsheet's error values and a help text's placeholders keep their marks glued.
TEST(CodeNumber, ErrorValuesAndPlaceholdersKeepTheirMarks) {
    const char* const cases[] = {
        "The cell shows #VALUE! when text is added.",
        "Calc reports a #NAME? error here.",
        "You get #REF! after deleting the row.",
        "A #NULL! error means no intersection.",
        "Dividing by zero gives #DIV/0! in the cell.",
        "The lookup returns #N/A if nothing matches.",
        "Welcome to $[officename] Help.",
        "In $[officename] Impress you can draw.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
    const std::pair<const char*, const char*> spoken[] = {
        {"the hash sign is here", "the hash sign is here"},
        {"press hash NOW", "press # NOW"},
        {"pay a dollar [note] now", "pay a dollar [note] now"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, spoken, "en");
}

// A help text writes its modifier for Command or Ctrl as one word.
TEST(CodeNumber, ChordsOfTheSystemsModifierComeBackWhole) {
    const std::pair<const char*, const char*> cases[] = {
        {"Press CommandCtrl plus F four now.", "Press CommandCtrl+F4 now."},
        {"Use CommandCtrl plus Shift plus F twelve.", "Use CommandCtrl+Shift+F12."},
        {"Then CommandCtrl plus A selects all.", "Then CommandCtrl+A selects all."},
        // A help text's modifier glued to a digit key; a longer number stays apart.
        {"press Ctrl one to scan", "press Ctrl1 to scan"},
        {"zoom to fit with Ctrl zero.", "zoom to fit with Ctrl0."},
        {"Alt two switches tabs", "Alt2 switches tabs"},
        {"Ctrl twelve", "Ctrl 12"},
        {"Shift two places", "Shift 2 places"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

}  // namespace
