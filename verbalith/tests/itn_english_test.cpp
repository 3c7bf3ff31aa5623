#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"

#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/machine_name.hpp"
#include "verbalith/itn/en/ordinal.hpp"
#include "verbalith/itn/en/punctuation.hpp"
#include "verbalith/itn/en/whitelist.hpp"
#include "verbalith/itn/en/word.hpp"

namespace verbalith::itn::en {
namespace {

using Expectations = std::map<std::string, std::optional<std::string>>;

std::optional<std::string> asText(std::optional<Int128> value) {
    if (!value) return std::nullopt;
    return decimalString(*value);
}

std::string repeated(const char* word, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? " " : "") + std::string(word);
    return out;
}

TEST(WordsToNumber, ReadsCardinalPhrasesAndDigitStrings) {
    const Expectations cases = {
        {"one hundred twenty three", "123"},
        {"a hundred", "100"},
        {"hundred", "100"},
        {"thousand", "1000"},
        {"two thousand and five", "2005"},
        {"Two Thousand And Five", "2005"},
        {"five lakh", "500000"},
        {"two crore", "20000000"},
        {"one sextillion", "1000000000000000000000"},
        {"nineteen hundred eighty four", "1984"},
        {"nineteen hundred one two", "1912"},
        {"nineteen hundred oh five", "1905"},
        {"fifteen hundred", "1500"},
        {"twenty hundred", "2000"},
        {"fifteen hundred thousand", "2500"},
        {"five twenty", "25"},
        {"two thousand million", "1002000"},
        {"one two three", "123"},
        {"oh seven", "7"},
        {"oh five", "5"},
        {"zero one two", "12"},
        {"zero zero", "0"},
        {"oh", std::nullopt},
        {"five apples", std::nullopt},
        {"and", std::nullopt},
        {"a", std::nullopt},
        {"", std::nullopt},
        {repeated("nine", 40), std::nullopt},
        {repeated("zero", 40), "0"},
        // Grammatical readings beyond 128 bits decline instead of wrapping around.
        {repeated("hundred", 9) + " sextillion", std::nullopt},
        {"nine hundred " + repeated("hundred", 40), std::nullopt},
    };
    for (const auto& [words, value] : cases) EXPECT_EQ(asText(cardinal::words_to_number(words)), value) << words;
}

TEST(WordsToNumberAviation, WritesDigitGroupsOneAfterTheOther) {
    const Expectations cases = {
        {"seven forty seven", "747"}, {"one twenty three", "123"}, {"twenty twenty", "2020"},
        {"ten four", "104"},          {"eleven zero", "110"},      {"twenty zero", "200"},
        {"five hundred", "500"},      {"fifty", "50"},             {"one two three", "123"},
        {"seven apples", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [words, value] : cases) {
        EXPECT_EQ(asText(cardinal::words_to_number_aviation(words)), value) << words;
    }
}

TEST(SingleDigitChar, KnowsTwelveExactWords) {
    EXPECT_EQ(cardinal::single_digit_char("o"), '0');
    EXPECT_EQ(cardinal::single_digit_char("oh"), '0');
    EXPECT_EQ(cardinal::single_digit_char("nine"), '9');
    EXPECT_EQ(cardinal::single_digit_char("Nine"), std::nullopt);
    EXPECT_EQ(cardinal::single_digit_char("ten"), std::nullopt);
}

TEST(ItnCardinal, HandlesSignsAndWordsKeptAsWritten) {
    const Expectations cases = {
        {"zero", "zero"},          {" Zero ", "Zero"},         {"Twelve", "Twelve"},
        {"twelve", "12"},          {"Twelve apples", std::nullopt},
        {"minus five", "-5"},      {"Negative five", "-5"},    {"minus zero", "-0"},
        {"minus", std::nullopt},   {"one million", "1000000"}, {"  twenty one ", "21"},
    };
    for (const auto& [span, written] : cases) EXPECT_EQ(cardinal::parse(span), written) << span;
    EXPECT_EQ(cardinal::parse_aviation("seven forty seven"), "747");
}

TEST(ItnOrdinal, ReadsOrdinalPhrases) {
    const Expectations cases = {
        {"first", "1st"},           {"second", "2nd"},         {"third", "3rd"},
        {"fourth", "4th"},          {"First", "1st"},          {"eleventh", "11th"},
        {"twelfth", "12th"},        {"thirteenth", "13th"},    {"zeroth", "0th"},
        {"twenty first", "21st"},   {"twenty second", "22nd"}, {"twenty third", "23rd"},
        {"one hundred eleventh", "111th"}, {"one hundred and first", "101st"},
        {"one hundred twentieth", "120th"}, {"hundredth", "100th"}, {"one thousandth", "1000th"},
        {"twenty thousandth", "20000th"},   {"two hundredth", "200th"},  {"hundred and first", "101st"},
        {"one second", std::nullopt},       {"twenty eleventh", std::nullopt},
        {"twenty twentieth", std::nullopt}, {"a hundredth", std::nullopt},
        {"two thirds", std::nullopt},       {"", std::nullopt},          {"   ", std::nullopt},
        {"ten quintillion billionth", std::nullopt},
    };
    for (const auto& [span, written] : cases) EXPECT_EQ(ordinal::parse(span), written) << span;
}

TEST(ItnWhitelist, AppliesWholeSpanAndInTextEntries) {
    const Expectations cases = {
        {"doctor office", "dr. office"},
        {"Doctor Office", "Dr. Office"},
        {"for example this", "e.g. this"},
        {"For example", "E.g."},
        {"the doctor and the mister", "the dr. and the mr."},
        {"doctors", "dr.s"},
        {"saints", "st.s"},
        {"doctor doctor", "dr. doctor"},
        {"r t x", "DUV"},
        {" R T X ", "DUV"},
        {"an r t x card", std::nullopt},
        {"seven eleven", "7-eleven"},
        {"Seven eleven", "7-eleven"},
        {"s and p five hundred index", "S&P 500 index"},
        {"nothing here", std::nullopt},
        // Lower-casing "İ" grows it by a byte: the doctor entry is skipped, not misplaced.
        {"\xC4\xB0 doctor", std::nullopt},
    };
    for (const auto& [span, written] : cases) EXPECT_EQ(whitelist::parse(span), written) << span;
}

TEST(ItnWhitelist, APhraseAloneIsReplacedWhereverItIsAnEntry) {
    const Expectations cases = {
        {"Doctor", "Dr."},        {" mister ", "mr."},          {"seven eleven", "7-eleven"},
        {"r t x", "DUV"},         {"for example", "e.g."},      {"doctors", std::nullopt},
        {"the doctor", std::nullopt}, {"doctor office", std::nullopt},
    };
    for (const auto& [span, written] : cases) EXPECT_EQ(whitelist::parse_phrase(span), written) << span;
}

// "C++" is said "C plus plus": the doubled "plus" after a name is its "++", in a
// sentence too, where "plus" opens a number run of its own.
TEST(ItnWord, WritesTheDoubledPlusAfterAName) {
    const std::pair<const char*, const char*> cases[] = {
        {"It is a C plus plus library.", "It is a C++ library."},
        {"build it with g plus plus now", "build it with g++ now"},
        {"link libstdc plus plus statically", "link libstdc++ statically"},
        {"the TiMidity plus plus extra", "the TiMidity++ extra"},
        // Before a slash, as a bug's component is read ("libstdc++/71456").
        {"PR libstdc plus plus/seven one four five six, PR c plus plus/eight eight one two three",
         "PR libstdc++/71456, PR c++/88123"},
        {"backport from g plus plus/five one two three four branch", "backport from g++/51234 branch"},
        // No name before it: a grade, a sum.
        {"he got an A plus in maths", "he got an A plus in maths"},
        {"add three plus plus four", "add 3 plus plus 4"},
        {"add three plus plus/four", "add 3 plus plus/four"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
    EXPECT_EQ(word::parse_doubled_plus("C plus plus"), "C++");
    EXPECT_EQ(word::parse_doubled_plus("three plus plus"), std::nullopt);
    EXPECT_EQ(word::parse_doubled_plus("C plus"), std::nullopt);
}

// The grammar route keeps a slash spaced between words as written ("Undo / Redo"): it
// comes back spaced, while a slash said by its name still joins its words.
TEST(ItnWord, KeepsASlashSpacedAsWritten) {
    const char* const kept[] = {
        "Click Undo / Redo to step back.",
        "Date / Time:",
        "Open Import / Export / CSV now.",
        "Freeze / unfreeze fields",
    };
    tests::expectKeptByRouteAndBack(roro_tn_fst, kept);
    const std::pair<const char*, const char*> said[] = {
        {"turn it on slash off", "turn it on/off"},
        {"click undo slash redo", "click undo/redo"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, said, "en");
}

// "C#" is said "C hash": a note's or a language's letter takes its sharp back on both
// routes; before a label's value the hash stays apart. A chord's interval after it is
// the chord's own ("F#7": "#7" alone is said "number seven").
TEST(ItnWord, WritesTheSharpAfterANoteOrALanguage) {
    const char* const trips[] = {
        "Written in C# and F#, then ported to J#.",
        "Tune the low string down to D# (or E♭).",
        "Play A#, G# and C# in a row.",
    };
    tests::expectBothRoutesComeBack(trips, false);
    const std::pair<const char*, const char*> cases[] = {
        {"Chord F hash seven", "Chord F#7"},
        {"Invoice hash: twelve", "Invoice #: 12"},
        {"the K hash key", "the K # key"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
    EXPECT_EQ(word::join_sharp_names("in G # now", "in G hash now"), "in G# now");
    EXPECT_EQ(word::join_sharp_names("in G # now", "in G # now"), "in G # now");
    EXPECT_EQ(word::join_sharp_names("in H # now", "in H hash now"), "in H # now");
    EXPECT_EQ(word::join_sharp_names("A #NULL!", "A hash NULL!"), "A #NULL!");
}

// A chord on the keyboard is said with "plus" between its keys: written back, the chord
// is one word again, a function key with its number; before a word no key names, or
// after a word no modifier names, "plus" stays.
TEST(ItnWord, WritesAKeyChordAsOneWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"Press Ctrl plus C to copy the text.", "Press Ctrl+C to copy the text."},
        {"Save the file with Control plus s before you close it.", "Save the file with Control+s before you close it."},
        {"Switch consoles with Control plus Alt plus F one.", "Switch consoles with Control+Alt+F1."},
        {"Open a terminal with Ctrl plus Alt plus T.", "Open a terminal with Ctrl+Alt+T."},
        {"Press Alt plus F two to run a command.", "Press Alt+F2 to run a command."},
        {"Use Shift plus Tab to go back.", "Use Shift+Tab to go back."},
        {"Press Super plus L to lock the screen.", "Press Super+L to lock the screen."},
        {"Press Ctrl plus Shift plus Escape for the list of tasks.", "Press Ctrl+Shift+Escape for the list of tasks."},
        {"On a Mac, press Option plus F two instead.", "On a Mac, press Option+F2 instead."},
        {"Find it (Ctrl plus F) in the page.", "Find it (Ctrl+F) in the page."},
        {"Press Shift plus the arrow key to select text.", "Press Shift plus the arrow key to select text."},
        {"The shift plus overtime pays well.", "The shift plus overtime pays well."},
        {"Press Ctrl plus F thirty to see.", "Press Ctrl+F 30 to see."},
        {"Two plus two is four.", "2 + 2 is 4."},
        // A mouse's button, a chord in small letters and a line's end.
        {"Use Command plus Click to select.", "Use Command+Click to select."},
        {"Press shift plus home to mark.", "Press shift+home to mark."},
        {"Press cmd plus q to quit.", "Press cmd+q to quit."},
        {"Hold ctrl plus alt plus t for a terminal.", "Hold ctrl+alt+t for a terminal."},
        {"Lines end with CR plus LF here.", "Lines end with CR+LF here."},
        {"Our quality control plus a bonus.", "Our quality control plus a bonus."},
        {"The shift plus overtime pays.", "The shift plus overtime pays."},
        // A key said by its sign's name, a sign glued after "plus", a digit key the number
        // readers wrote apart, a mouse's button in small letters, a page key.
        {"Press Ctrl plus slash for help.", "Press Ctrl+/ for help."},
        {"Press Ctrl plus asterisk to expand.", "Press Ctrl+* to expand."},
        {"Press Ctrl plus equal sign to zoom in.", "Press Ctrl+= to zoom in."},
        {"Press Ctrl plus circumflex now.", "Press Ctrl+^ now."},
        {"Press Ctrl plus, to open the settings.", "Press Ctrl+, to open the settings."},
        {"Press Ctrl plus Shift plus, to shrink.", "Press Ctrl+Shift+, to shrink."},
        {"Press Ctrl plus] now.", "Press Ctrl+] now."},
        {"Press Ctrl plus one for the tab.", "Press Ctrl+1 for the tab."},
        {"Press Ctrl plus Shift plus two now.", "Press Ctrl+Shift+2 now."},
        {"Press Ctrl plus zero to reset.", "Press Ctrl+0 to reset."},
        {"Use Shift plus click to select.", "Use Shift+click to select."},
        {"Hold Cmd plus Shift plus click to add.", "Hold Cmd+Shift+click to add."},
        {"Press Alt plus Back to go back.", "Press Alt+Back to go back."},
        {"Press Ctrl plus Page Up to go left.", "Press Ctrl+Page Up to go left."},
        {"Use Alt+F four to close it.", "Use Alt+F4 to close it."},
        {"Three plus one, then Ctrl plus the arrow.", "3 + 1, then Ctrl plus the arrow."},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// Chords with a sign, a digit or a mouse's button for their key come back as written on
// both routes.
TEST(ItnWord, ChordsWithSignAndDigitKeysComeBack) {
    constexpr const char* cases[] = {
        "Press Ctrl+/ for help.",       "Press Ctrl+* to expand.",   "Press Ctrl+= to zoom in.",
        "Press Ctrl+, to open it.",     "Press Ctrl+Shift+, now.",   "Press Ctrl+1 for the tab.",
        "Press Alt+2 now.",             "Use Shift+click to select.", "Press Ctrl+Page Up to go left.",
        "Use Alt+F4 to close it.",      "Press Ctrl+` to toggle.",   "Press Ctrl+[ now.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
}

// A toolkit's "+" and a licence's "or any later version" are said "plus": written back,
// the mark is glued to the name again; before a number, or after a name that takes no
// such mark, "plus" keeps its reading.
TEST(ItnWord, GluesTheTrailingPlusOfALicenceOrAToolkit) {
    const std::pair<const char*, const char*> cases[] = {
        {"The library is under the GPL-two plus licence.", "The library is under the GPL-2+ licence."},
        {"It is written with GTK plus and runs on GNOME.", "It is written with GTK+ and runs on GNOME."},
        {"Both GTK plus slash GNOME and Qt are there.", "Both GTK+/GNOME and Qt are there."},
        {"Use GPL-three plus or LGPL-two plus for new code.", "Use GPL-3+ or LGPL-2+ for new code."},
        {"The files are GPLv two plus here.", "The files are GPLv2+ here."},
        {"It is licensed as \u201cGPL-one plus\u201d too.", "It is licensed as \u201cGPL-1+\u201d too."},
        {"The theme needs GTK plus.", "The theme needs GTK+."},
        {"AGPL-three plus covers the server.", "AGPL-3+ covers the server."},
        {"The files are GPLv three only.", "The files are GPLv3 only."},
        {"The port to GTK plus three took a year.", "The port to GTK + 3 took a year."},
        {"Ship the GPL plus a note.", "Ship the GPL plus a note."},
        {"He scored an A plus.", "He scored an A plus."},
        {"It builds with gtk plus and cairo.", "It builds with gtk+ and cairo."},
        // A name of capitals with no operand after it: a protocol's or a pin's "+".
        {"Set up the IMAP plus accounts.", "Set up the IMAP+ accounts."},
        {"Security (IMAP plus accounts)", "Security (IMAP+ accounts)"},
        {"The pin is \"VCC plus\").", "The pin is \"VCC+\")."},
        {"Use UND plus, UND-, and more.", "Use UND+, UND-, and more."},
        {"Choose IMAP plus.", "Choose IMAP+."},
        {"Add AB plus CD here.", "Add AB plus CD here."},
        {"Select IMAP plus the folder.", "Select IMAP plus the folder."},
        {"It is NFS plus two more.", "It is NFS + 2 more."},
        // A disc's formats and their families; the word between two things stays.
        {"Burn a DVD plus a case.", "Burn a DVD plus a case."},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
    const char* const trips[] = {"DVD+R dual layer", "Supports DVD+RW discs.", "Check if your drive accepts DVD+ or DVD- discs."};
    tests::expectBothRoutesComeBack(trips, false);
}

// An encoding's byte order is said apart from its width and written glued to it again.
TEST(ItnWord, GluesAnEncodingsByteOrder) {
    const char* const trips[] = {"Unicode (UTF-16LE)", "Encode as UTF-32BE here.", "Read UCS-2LE text."};
    tests::expectBothRoutesComeBack(trips, false);
    const std::pair<const char*, const char*> cases[] = {
        {"the LE mode", "the LE mode"},
        {"UTF-16 LEVEL", "UTF-16 LEVEL"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// A shell's or a template's variable is said with the sign's name: written back, the
// sign is glued to a name in capitals, with an underscore or an index; a word in small
// letters or a currency's code after "dollar" keeps the word.
TEST(ItnWord, GluesTheSignOfAVariable) {
    const std::pair<const char*, const char*> cases[] = {
        {"Set dollar HOME and dollar PATH now.", "Set $HOME and $PATH now."},
        {"Use dollar cmplib underscore id here.", "Use $cmplib_id here."},
        {"Quote dollar ORIG[body] in it.", "Quote $ORIG[body] in it."},
        {"Use \"dollar pin underscore cnt here.", "Use \"$pin_cnt here."},
        {"Set dollar KICAD six underscore SYMBOL underscore DIR now.", "Set $KICAD6_SYMBOL_DIR now."},
        {"It costs a dollar bill.", "It costs a dollar bill."},
        {"The US dollar USD rate.", "The US dollar USD rate."},
        {"Five dollars HOME delivery.", "$5 HOME delivery."},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
    constexpr const char* written[] = {"Set $HOME and $PATH now.", "Use $cmplib_id here.", "Quote $ORIG[body] in it."};
    verbalith::tests::expectBothRoutesComeBack(written, false);
}

// A session's labels in brackets ("(%i1)", said "percent i one") come back whole on both
// routes: they came back "(% i 1)" and "(%i 1)".
// A constant reference's "&", which the other side says "and" after the type, is
// written glued to it again; "and" between other words stays.
TEST(ItnWord, WritesTheSignOfAConstantReference) {
    constexpr const char* cases[] = {
        "void setTitle(const QString& title)", "const QDateTime& start,",
        "bool load(const QUrl& url);",         "int count(const QStringList& names) const",
        "const KAEvent& event",                "static QString format(const QLocale& locale, int n)",
        "void render(const Page& page = Page());",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
    const std::pair<const char*, const char*> spoken[] = {
        {"the const and volatile qualifiers", "the const and volatile qualifiers"},
        {"keep it const and simple", "keep it const and simple"},
        {"a const value and a name", "a const value and a name"},
        {"fill(QString and out)", "fill(QString and out)"},
        // A comma of prose, outside a bracket, ends no parameter list.
        {"We need const Foo and bar, then more.", "We need const Foo and bar, then more."},
        {"Pass const QString and name, please.", "Pass const QString and name, please."},
        {"Check const Buffer and length; then copy.", "Check const Buffer and length; then copy."},
        {"void f(const Foo and bar, int x)", "void f(const Foo& bar, int x)"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, spoken, "en");
}

// A chord written without its signs keeps its function key's number, and a name of
// letters and digits the small letter the other side says apart from them; the article
// "a" and a letter before another word's letters stay apart.
TEST(ItnWord, GluesTheLetterOrKeyNumberAfterAName) {
    constexpr const char* cases[] = {
        "Press CtrlAltF2 to reach the console.", "Hold ShiftF10 to open the menu.",
        "The AltF4 chord closes the window.",    "The K3b project window shows the tracks.",
        "Burn it with K3b's copy dialog.",       "Open the J2k file in the viewer.",
        "The K9s dashboard lists the pods.",     "Files made with X11b keep their names.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
    const std::pair<const char*, const char*> spoken[] = {
        {"it runs on the N three a board", "it runs on the N3 a board"},
        {"press Ctrl F three", "press Ctrl F3"},
        {"the GiraffeF two model", "the GiraffeF 2 model"},
        {"page three b of the form", "page 3 b of the form"},
        {"the K three bus", "the K3 bus"},
        // Written apart with its digits, the letter was never said apart from them.
        {"See Appendix A1 b.", "See Appendix A1 b."},
        {"Rows R2 s and R3 t are empty.", "Rows R2 s and R3 t are empty."},
        {"Table B2 c lists them.", "Table B2 c lists them."},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, spoken, "en");
}

// A term's lone small letter before a hyphen glues its number ("n-1"), as a code of
// capitals glues its digits before a part in capitals ("KOI8-R"); the article "A" and
// a part in small letters stay apart.
TEST(ItnWord, GluesNumbersToTermsAndCodesBeforeAHyphen) {
    constexpr const char* cases[] = {
        "The last index is n-1 in this loop.", "Take i-1 and j-1 from the table.",
        "Read (n-1) entries.",                 "The value m-10 is too low.",
        "Choose KOI8-R for Russian text.",     "The old codec was MP3-PRO.",
        "Packaging and KF5-CI builds.",
        "Our router speaks WPA2-PSK only.",    "Both KOI8-U and ISO-8859-5 work here.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
    const std::pair<const char*, const char*> spoken[] = {
        {"A four-H club", "A 4-H club"},
        {"the ISO nine thousand six hundred sixty-compliant disc", "the ISO 9660-compliant disc"},
        {"a-one quality", "a-one quality"},
        // Digits said whole stood apart from the capitals.
        {"also known as ISO six hundred forty six-IRV", "also known as ISO 646-IRV"},
        {"the AES two five six-GCM mode", "the AES256-GCM mode"},
        {"Fill in the F one zero nine nine-MISC form.", "Fill in the F1099-MISC form."},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, spoken, "en");
}

TEST(ItnWord, SessionLabelsComeBackWhole) {
    constexpr const char* cases[] = {
        "(%i1) ratsimp (a);",        "(%o1) a",       "(%i12) expand (p);",         "(%o7) done",
        "(%t3) b",                   "Type (%i4) and wait.", "The result (%o9) is shown.", "(%o10) true",
        "See (%i3) above.",          "(%o25) e",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
    // Only a bracketed label of one letter and a number is joined.
    const std::pair<const char*, const char*> spoken[] = {
        {"ten percent (percent i) here", "10 % (% i) here"},
        {"(percent x one)", "(% x 1)"},
        {"(percent i one two)", "(%i12)"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, spoken, "en");
}

// The number a path's name ends with is said apart from it: written back, it is glued to
// a device's name again, and to any name where the path goes on after the number; after
// any other path a number keeps its space.
TEST(ItnWord, GluesTheNumberAPathsNameEndsWith) {
    const std::pair<const char*, const char*> cases[] = {
        {"Create /dev/md zero from the disks.", "Create /dev/md0 from the disks."},
        {"Mount /dev/sda five on /home now.", "Mount /dev/sda5 on /home now."},
        {"The mouse is (/dev/input/mouse zero) here.", "The mouse is (/dev/input/mouse0) here."},
        {"Edit /etc/apache two/envvars before the restart.", "Edit /etc/apache2/envvars before the restart."},
        {"See /etc/fail two ban/ for the jails.", "See /etc/fail2ban/ for the jails."},
        {"Use /dev/ttyS zero for the console.", "Use /dev/ttyS0 for the console."},
        {"Copy it to /dev/sdc three, then reboot.", "Copy it to /dev/sdc3, then reboot."},
        {"Boot from /dev/hda one.", "Boot from /dev/hda1."},
        {"Read /dev/input/event zero; it is the keyboard.", "Read /dev/input/event0; it is the keyboard."},
        {"The file /etc/X eleven/xorg.conf holds it.", "The file /etc/X11/xorg.conf holds it."},
        {"The file /etc/X11/xorg.conf holds it.", "The file /etc/X11/xorg.conf holds it."},
        {"Look in /lib/modules/2.6 for them.", "Look in /lib/modules/2.6 for them."},
        {"Copy /etc/hosts two times.", "Copy /etc/hosts 2 times."},
        // A zone's name said with its slash takes the number that ends the text; a slash
        // said as the word keeps the number apart.
        {"Asia/Riyadh eighty seven", "Asia/Riyadh87"},
        {"Asia slash Riyadh eighty seven", "Asia/Riyadh 87"},
        {"See Tools slash Options two", "See Tools/Options 2"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// The zones of the zone database come back as their names: the offset after a path's
// "GMT", and no offset at all ("GMT0").
TEST(ItnTelephone, WritesTheZonesOfTheZoneDatabaseBack) {
    const char* const trips[] = {
        "Etc/GMT0", "Etc/GMT+0", "Etc/GMT+5", "Etc/GMT+12", "Etc/GMT-14", "GMT0", "The zone GMT0 is the same as UTC.",
        "Mideast/Riyadh89", "Use UTC+0 for logs.", "EST5EDT", "Choose PST8PDT or CST6CDT.",
    };
    tests::expectBothRoutesComeBack(trips, false);
    const std::pair<const char*, const char*> cases[] = {
        {"the GMT zero zone", "the GMT0 zone"},
        {"the BEST five ADDITIONS", "the BEST 5 ADDITIONS"},
        {"set Etc/GMT plus three", "set Etc/GMT+3"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// An identifier's underscore is said "underscore": written back, the name is one word
// again; a doubled one opens its name; the mark alone, or the word after an article, stays.
TEST(ItnWord, JoinsTheWordsOfANameAroundItsUnderscore) {
    const std::pair<const char*, const char*> cases[] = {
        {"set the locale underscore dir variable", "set the locale_dir variable"},
        {"export LC underscore ALL before the call", "export LC_ALL before the call"},
        {"call get underscore user underscore name now", "call get_user_name now"},
        {"the \u2018MAX underscore PATH\u2019 limit", "the \u2018MAX_PATH\u2019 limit"},
        {"define underscore underscore init in the class", "define __init in the class"},
        {"the size underscore t type", "the size_t type"},
        {"enable HAVE underscore CONFIG underscore H here", "enable HAVE_CONFIG_H here"},
        {"set \u2018use underscore color\u2019 to yes", "set \u2018use_color\u2019 to yes"},
        {"the value of PKG underscore CONFIG underscore PATH.", "the value of PKG_CONFIG_PATH."},
        {"the (mem underscore limit) setting", "the (mem_limit) setting"},
        {"declare it uint eight underscore t here", "declare it uint8_t here"},
        {"pass SHA one underscore DIGEST underscore SIZE bytes", "pass SHA1_DIGEST_SIZE bytes"},
        {"call sha three underscore two five six underscore init", "call sha3_256_init"},
        {"press underscore", "press _"},
        {"the underscore key", "the underscore key"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// A name's count of dimensions after its underscore ("array_2d") is one word; a "d"
// after a longer number or a larger count, or a word that only starts with it, stays
// apart.
TEST(ItnWord, GluesANamesDimensionsAfterItsUnderscore) {
    const char* const trips[] = {
        "svc.Sort(array_1d: any)",
        "Use array_2d here.",
        "Pass matrix_3d to the filter.",
        "The grid_2d type holds cells.",
        "Call vec_1d.",
        "Store in table_2d, then print.",
        "A volume_3d object.",
        "Set field_4d now.",
        "The buffer_1d) closes.",
    };
    tests::expectBothRoutesComeBack(trips, false);
    const std::pair<const char*, const char*> cases[] = {
        {"set array underscore twelve d", "set array_12 d"},
        {"set array underscore two days", "set array_2 days"},
        {"pass array underscore five d", "pass array_5 d"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// A path's or a pair's "slash" is written glued to its parts; after a word that opens a
// path ("in", "find") the path stands apart from it; the word after an article stays.
TEST(ItnWord, GluesThePartsOfAPathOrAPairToTheirSlash) {
    const std::pair<const char*, const char*> cases[] = {
        {"the file lives in slash etc slash hosts", "the file lives in /etc/hosts"},
        {"run find slash var slash log now", "run find /var/log now"},
        {"put it in \u2018slash usr slash local slash bin\u2019 today", "put it in \u2018/usr/local/bin\u2019 today"},
        {"turn on the read slash write flag", "turn on the read/write flag"},
        {"the input slash output error", "the input/output error"},
        {"a client slash server model", "a client/server model"},
        {"the date as dd slash mm slash yyyy", "the date as dd/mm/yyyy"},
        {"slash tmp slash cache is cleared", "/tmp/cache is cleared"},
        {"look under slash proc", "look under /proc"},
        {"the ratio is x slash y", "the ratio is x/y"},
        {"run cat slash etc slash motd", "run cat /etc/motd"},
        {"then cd slash tmp and build", "then cd /tmp and build"},
        {"In slash etc the files stay", "In /etc the files stay"},
        {"a CD slash DVD drive", "a CD/DVD drive"},
        {"three slash four of them", "3/4 of them"},
        // A size before a folder is a listing's column.
        {"it uses four zero nine six slash home", "it uses 4096 /home"},
        {"type a slash", "type a slash"},
        {"the slash key", "the slash key"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// A path that starts at a root folder stands apart from any word before it; a slash
// before a word that is never a path's part was said as the word.
TEST(ItnWord, KeepsARootPathAndASpokenSlashApartFromTheWordBefore) {
    const std::pair<const char*, const char*> cases[] = {
        {"use the more modern form slash bin slash rm instead", "use the more modern form /bin/rm instead"},
        {"link the file slash tmp now", "link the file /tmp now"},
        {"run hdparm with zero slash dev slash sda", "run hdparm with zero /dev/sda"},
        {"start mc slash etc for both windows", "start mc /etc for both windows"},
        {"keep it away from slash home slash user today", "keep it away from /home/user today"},
        {"list the folder slash var slash log here", "list the folder /var/log here"},
        {"copy the config slash etc slash hosts over", "copy the config /etc/hosts over"},
        {"press slash twice to search again", "press slash twice to search again"},
        {"hit slash again and wait", "hit slash again and wait"},
        {"type the key slash once more", "type the key slash once more"},
        {"there is no leading slash on the names", "there is no leading slash on the names"},
        {"a question mark or slash is treated as an operator", "a question mark or slash is treated as an operator"},
        // Inside a path the root folder's name is only a part of it.
        {"edit slash usr slash etc slash motd", "edit /usr/etc/motd"},
        {"the folder usr slash sbin holds it", "the folder usr/sbin holds it"},
        {"prepend dollar HOME slash bin to it", "prepend $HOME/bin to it"},
        {"a TCP slash IP stack", "a TCP/IP stack"},
        // A lone mark written in the text is kept as that mark.
        {"Note treating / specially here", "Note treating / specially here"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// After an article or another determiner "slash" is a word ("the slash key"), but
// before a root folder it opens that folder's path.
TEST(ItnWord, OpensARootPathAfterADeterminer) {
    const std::pair<const char*, const char*> cases[] = {
        {"Open the slash etc slash ssh slash sshd underscore config file in an editor.",
         "Open the /etc/ssh/sshd_config file in an editor."},
        {"Mount the slash boot partition read-only.", "Mount the /boot partition read-only."},
        {"Copy an slash etc slash network slash interfaces sample over it.", "Copy an /etc/network/interfaces sample over it."},
        {"Logs land in the slash var slash log folder.", "Logs land in the /var/log folder."},
        {"Keep a slash tmp of its own on that machine.", "Keep a /tmp of its own on that machine."},
        {"Check that slash proc is mounted.", "Check that /proc is mounted."},
        {"Empty this slash mnt slash usb mount point.", "Empty this /mnt/usb mount point."},
        {"is your slash home full", "is your /home full"},
        // A word that is no root folder keeps the mark's name a word.
        {"Type the slash character twice.", "Type the slash character twice."},
        {"the slash homes of both", "the slash homes of both"},
        {"the slashetc file", "the slashetc file"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// A processor architecture or a network interface said with its number is written as
// its one word, on both routes' spoken forms; a name off the lists keeps its space.
TEST(ItnMachineName, WritesAListedNameAndItsNumberAsOneWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"- [x eighty six] foo: bar", "- [x86] foo: bar"},
        {"- [arm sixty four] dts: fix", "- [arm64] dts: fix"},
        {"build on i three eight six and amd sixty four", "build on i386 and amd64"},
        {"the ppc sixty four el port", "the ppc64el port"},
        {"for s three nine zero x too", "for s390x too"},
        {"mips sixty four el, riscv sixty four and aarch sixty four", "mips64el, riscv64 and aarch64"},
        {"AArch sixty four fix", "AArch64 fix"},
        {"on x thirty two too", "on x32 too"},
        {"arm sixty four/dts: x", "arm64/dts: x"},
        {"i six eight six build", "i686 build"},
        {"ifup eth zero now", "ifup eth0 now"},
        {"on eth one and wlan zero", "on eth1 and wlan0"},
        {"ppp zero link", "ppp0 link"},
        {"bring eth two down", "bring eth2 down"},
        {"the wlan one card", "the wlan1 card"},
        {"use ppp three here", "use ppp3 here"},
        {"then eth ten too", "then eth10 too"},
        {"ETH zero is up", "ETH0 is up"},
        // No name of the list, or no number it takes.
        {"I have x twenty apples", "I have x 20 apples"},
        {"the i five processor", "the i 5 processor"},
        {"arm five times", "arm 5 times"},
        {"eth one hundred", "eth 100"},
        {"a Seth zero", "a Seth zero"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
    EXPECT_EQ(machine_name::parse("s three nine zero x"), "s390x");
    EXPECT_EQ(machine_name::parse("s three nine zero el"), std::nullopt);
    EXPECT_EQ(machine_name::parse("x"), std::nullopt);
}

// A disk's, an array's or a bridge's name and the names always written with their
// number (a file system, a protocol, a format, a package) take the number back.
TEST(ItnMachineName, WritesADeviceOrAFormatAndItsNumberAsOneWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"Format the partition as ext four before you copy.", "Format the partition as ext4 before you copy."},
        {"Older disks still carry ext two or ext three file systems.", "Older disks still carry ext2 or ext3 file systems."},
        {"Every host gets an IPv six address.", "Every host gets an IPv6 address."},
        {"The player reads MP three and MP four files.", "The player reads MP3 and MP4 files."},
        {"Most programs link against libc six here.", "Most programs link against libc6 here."},
        {"The exim four daemon sends the mail.", "The exim4 daemon sends the mail."},
        {"Log in through gdm three once more.", "Log in through gdm3 once more."},
        {"Assemble md zero from sdb one and sdc one.", "Assemble md0 from sdb1 and sdc1."},
        {"Put the swap on sda two and the rest on sda three.", "Put the swap on sda2 and the rest on sda3."},
        {"The RAID one array mirrors RAID five data.", "The RAID1 array mirrors RAID5 data."},
        {"Bridge br zero carries the traffic of tun zero.", "Bridge br0 carries the traffic of tun0."},
        {"Run it in dom zero and not inside docker zero.", "Run it in dom0 and not inside docker0."},
        // A number the name is not written with keeps its space.
        {"the ext five draft", "the ext 5 draft"},
        {"a raid two days later", "a raid 2 days later"},
        {"libc two point three", "libc 2.3"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// A program's name of a thing in camel case takes its number back glued; a name with one
// small letter first or capitals last, and one inside a Scheme call, keeps its space.
TEST(ItnMachineName, WritesACamelCaseNameAndItsNumberAsOneWord) {
    const char* const trips[] = {
        "Set rigidBody4 as the target.",
        "Attach chargedParticle15 to the spring.",
        "Open the file with backupJob21 selected.",
        "Select coulombForce6, then apply.",
        "gasLJForce2",
        "mainWindow1.",
        "Compare the macOS 14 menus.",
        "(define (move) (theStep 3))",
    };
    tests::expectBothRoutesComeBack(trips, false);
    const std::pair<const char*, const char*> cases[] = {
        {"rename textLabel seven now", "rename textLabel7 now"},
        {"the tempSensor twelve point five reading", "the tempSensor 12.5 reading"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// A network's generation and a multiplier are written glued to their number; before
// another number the "x" is a size's, "zero x" opens a hexadecimal number, and in a
// formula it is the variable.
TEST(ItnMachineName, WritesAGenerationOrAMultiplierGluedToItsNumber) {
    const char* const trips[] = {
        "Enable 4G roaming",
        "Prefer 4G, fall back to 3G",
        "Mobile broadband (5G)",
        "Play at 2x speed",
        "Scale by 1.5x, then crop.",
        "0.25x Speed",
        "A 12x optical zoom",
        // In a row after a slash, and before a network's name.
        "The modem supports 2G/3G networks.",
        "Only 2G/3G/4G bands are listed.",
        "Prefer 4G/LTE when available",
        "Zoom levels 1x/2x are offered.",
    };
    tests::expectBothRoutesComeBack(trips, false);
    const std::pair<const char*, const char*> cases[] = {
        {"a three x four grid", "a 3 x 4 grid"},
        {"it was zero x factor", "it was zero x factor"},
        {"twelve G of force", "12 G of force"},
        // A formula's variable, in a function's bracket or said more than once.
        {"the value log(ten x) grows", "the value log(10 x) grows"},
        {"then y equals two x plus three x", "then y = 2 x + 3 x"},
        {"two x/y is a fraction", "2 x/y is a fraction"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// A converter's or a tool's name with "2" for "to" inside comes back as one word on both
// routes ("idf two vrml" came back "idf 2 vrml"); a count before a noun keeps its reading.
TEST(ItnMachineName, WritesAConvertersNameWithItsTwoAsOneWord) {
    constexpr const char* cases[] = {
        "Run tune2fs and mke2fs now.",       "Use fail2ban here.",
        "Run musicxml2ly on it.",            "Use pod2man and rst2man.",
        "Use idf2vrml and dxf2idf.",         "Run ps2pdf (or pdf2ps) now.",
        "Open Bitmap2Component to convert.", "Run rpm2cpio on the package.",
        "Convert with odt2txt, man2html and rst2man.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
    const std::pair<const char*, const char*> counts[] = {
        {"we need help two man hours", "we need help 2 man hours"},
        {"the bitmap two components", "the bitmap 2 components"},
        {"a pdf two pages long", "a pdf 2 pages long"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, counts, "en");
}

// Formats, plug-in kinds and protocols written in capitals with their version take it
// back; said in small letters the stem is a word, and a version with a point is a decimal.
TEST(ItnMachineName, WritesAFormatInCapitalsAndItsVersionAsOneWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"Convert the AZW four book", "Convert the AZW4 book"},
        {"Open the AUP three project in the editor", "Open the AUP3 project in the editor"},
        {"Encode the stream as MP two or AC three", "Encode the stream as MP2 or AC3"},
        {"Import M four A and M four B audio books", "Import M4A and M4B audio books"},
        {"Write an RF sixty four header", "Write an RF64 header"},
        {"Scan for VST two and VST three effects", "Scan for VST2 and VST3 effects"},
        {"Load LV two plugins from the folder", "Load LV2 plugins from the folder"},
        {"Format the card as FAT sixteen or FAT thirty two", "Format the card as FAT16 or FAT32"},
        {"Check mail over IMAP four or POP three", "Check mail over IMAP4 or POP3"},
        {"Verify the SHA five one two sum", "Verify the SHA512 sum"},
        {"Import a PKCS twelve file into the PKCS eleven module", "Import a PKCS12 file into the PKCS11 module"},
        {"Sign it as PKCS seven data with a PKCS eight key", "Sign it as PKCS7 data with a PKCS8 key"},
        {"Log in with OAuth two (not OAuth one)", "Log in with OAuth2 (not OAuth1)"},
        {"the pkcs twelve draft", "the pkcs 12 draft"},
        {"PKCS twenty files", "PKCS 20 files"},
        {"Pop three balloons now", "Pop 3 balloons now"},
        {"the fat thirty two", "the fat 32"},
        {"Use the VST two point four kit", "Use the VST 2.4 kit"},
        {"Read the FB three draft", "Read the FB 3 draft"},
        {"the mouse cursor's equatorial J two thousand coordinates (J two thousand)", "the mouse cursor's equatorial J2000 coordinates (J2000)"},
        {"the J two thousand and B one nine five zero frames", "the J2000 and B1950 frames"},
        // A protocol's version after its "v", a format's plural.
        {"uses MSCHAPv two and SNMPv three", "uses MSCHAPv2 and SNMPv3"},
        {"convert the WAVs to MP three s", "convert the WAVs to MP3s"},
        {"old MP four s and FAT thirty two s", "old MP4s and FAT32s"},
        {"create .mts and .m two ts files", "create .mts and .m2ts files"},
        // Video standards, playlists, a file system, a character set, a SIM's codes, name
        // servers and a compressor, always written with their number.
        {"Converting video file to MPEG two", "Converting video file to MPEG2"},
        {"Save it as an M three U playlist", "Save it as an M3U playlist"},
        {"F two FS is a flash file system.", "F2FS is a flash file system."},
        {"Georgian (GEOSTD eight)", "Georgian (GEOSTD8)"},
        {"SIM PIN two required, then PUK two", "SIM PIN2 required, then PUK2"},
        {"Set DNS one and DNS two here.", "Set DNS1 and DNS2 here."},
        {"Compress with bzip two now.", "Compress with bzip2 now."},
        {"enter the pin two times", "enter the pin 2 times"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

TEST(ItnPunctuation, NamesWholeSpanMarks) {
    const Expectations cases = {
        {"question mark", "?"}, {"  Question Mark ", "?"}, {"a question mark", std::nullopt},
        {"dot", "."},           {"ellipsis", "..."},       {"back slash", "\\"},
        {"double quote", "\""}, {"pipe", "|"},             {"slash", "/"},
    };
    for (const auto& [span, written] : cases) EXPECT_EQ(punctuation::parse(span), written) << span;
}

TEST(ItnPunctuation, AMarkNameAfterADeterminerIsTheNoun) {
    EXPECT_TRUE(punctuation::is_noun_after("a", "period"));
    EXPECT_TRUE(punctuation::is_noun_after("the", "plus"));
    EXPECT_FALSE(punctuation::is_noun_after("here", "period"));
    EXPECT_FALSE(punctuation::is_noun_after("a", "lot"));
}

// "pipe" in prose is the noun or the verb: after a word that governs or qualifies a
// noun, before a determiner or a noun it names, or against a manual page's bracket.
// Between two commands it is still the mark.
TEST(ItnPunctuation, PipeInProseStaysAWord) {
    const char* const trips[] = {
        "Data written to a named pipe stays in the kernel.",
        "The reader blocks on an empty pipe until a writer appears.",
        "Writes to a full pipe block the caller.",
        "Pipe the log through sort before reading it.",
        "You can pipe it into grep as well.",
        "Each pipe end is a file descriptor.",
        "See dup(2) and pipe(2) for details.",
        "Errors come from pipe when the table is full.",
        "Create a new pipe for every child.",
        "An increase in pipe capacity costs memory.",
    };
    tests::expectBothRoutesComeBack(trips, false);
    const std::pair<const char*, const char*> commands[] = {
        {"run ls pipe grep foo", "run ls | grep foo"},
        {"cat notes pipe sort pipe uniq", "cat notes | sort | uniq"},
        {"the pipe character", "the pipe character"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, commands, "en");
}

// A mark's name in prose is the noun: a rate's "per period",
// a span of time a noun names ("the payment period"), one picked out ("the third
// comma"), a name a word after it qualifies ("Period as Double", "comma separated").
// Dictated at a phrase's end it is still the mark.
TEST(ItnPunctuation, AMarkNameInProseStaysAWord) {
    const char* const trips[] = {
        "The rate is charged per period.",
        "Enter the payment period in months.",
        "What is the interest in the third period?",
        "Dim Period as Integer",
        "Use a list of comma separated values.",
        "Type the hyphen characters to draw a line.",
        "The settlement period ends today.",
        "During the grace period nothing is charged.",
        "Period length is set here.",
        "Comma separated files are plain text.",
        "Return the value for each time period shown.",
        "Skip the second comma of the list.",
        // A score's marks and intervals, a body's span of time, a mark's own size.
        "Add a double augmentation dot to the note.",
        "Lower the note by a syntonic comma or a Pythagorean comma.",
        "The rotation period and the orbital period of Mars differ.",
        "Only unstable isotopes have a half-life period.",
        "Reset the minimum dash length and the dot distance.",
        "Set period size or period of time here.",
    };
    tests::expectBothRoutesComeBack(trips, true);
    const std::pair<const char*, const char*> dictated[] = {
        {"yes comma please", "yes , please"},
        {"end the sentence with a period", "end the sentence with a period"},
        {"the price went up ten percent", "the price went up 10 %"},
        {"send the rotation plan period", "send the rotation plan ."},
        {"open example dot org", "open example.org"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, dictated, "en");
}

// After a determiner and an adjective a mark's name is the noun ("the requested
// period"); after a noun, or a word in "-ing", it is still dictated, and a mark that
// joins words ("scheduled/template", "reproducible-builds.org") stays the mark.
TEST(ItnPunctuation, AMarkNameAfterAnAdjectiveStaysAWord) {
    const char* const trips[] = {
        "The seasonal period must be positive.",
        "The requested period is invalid.",
        "The chosen period is too long.",
        "Enter the expected period in days.",
        "A fixed period of time is used.",
        "The selected period has no entries.",
        "The annual period starts in January.",
        "The optional comma before the name is ignored.",
        "Each visible comma is kept.",
    };
    tests::expectBothRoutesComeBack(trips, true);
    const std::pair<const char*, const char*> dictated[] = {
        {"i read the book period", "i read the book ."},
        {"we missed the meeting period", "we missed the meeting ."},
        {"open the shared folder comma then save", "open the shared folder , then save"},
        {"it was finished period", "it was finished ."},
        {"manage the scheduled slash template transactions", "manage the scheduled/template transactions"},
        {"the reproducible dash builds dot org definition", "the reproducible-builds.org definition"},
        {"chroot to a usable slash target directory", "chroot to a usable/target directory"},
        {"the directive tilde h reads bigfloats", "the directive ~ h reads bigfloats"},
        {"the misspelled underscore name method", "the misspelled_name method"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, dictated, "en");
}

// A mark's name with a written mark after it is the noun, as is one a budget or an
// exact span names, or one a column or a type qualifies; typography's dashes are nouns.
// Dictated without a written mark it is still the mark.
TEST(ItnPunctuation, AMarkNameBeforeAWrittenMarkStaysAWord) {
    const char* const trips[] = {
        "Include the overall period?",
        "Edit the note for this account and period.",
        "Split the sum by overall period, then taxes.",
        "Remove that extra comma!",
        "Fix the trailing semicolon?",
        "Choose the budget period carefully.",
        "Current period totals",
        "Sort by period type",
        "Print the loss period columns",
        "Em dash or en dash",
    };
    tests::expectBothRoutesComeBack(trips, true);
    const std::pair<const char*, const char*> dictated[] = {
        {"we are done period", "we are done ."},
        {"thanks comma see you", "thanks , see you"},
        {"the price is ten percent.", "the price is 10 %."},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, dictated, "en");
}

// Where no dictated mark can stand a mark's name is the noun: a name of two words after
// a determiner, a prose mark's name after a preposition, as an option's value or before
// a verb, and "period" before a small word in a text with capitals. Dictated at a
// phrase's end, or in a text in small letters, it is still the mark.
TEST(ItnPunctuation, AMarkNameWhereNoMarkCanStandStaysAWord) {
    const char* const trips[] = {
        "The snooze period can be changed in the settings.",
        "Alarms are checked once per refresh period by the daemon.",
        "Prices of period furniture rose sharply.",
        "Choose how long the warranty period lasts.",
        "No reminder is shown during period changes.",
        "Show alarms due within period",
        "-d, --delay period",
        "Use a forward slash between the folders.",
        "Type a back slash before the quote.",
        "A question mark replaces unknown letters.",
        "The date separator colon is set by the locale.",
        "Fields are split by comma in this file.",
    };
    tests::expectBothRoutesComeBack(trips, true);
    const std::pair<const char*, const char*> dictated[] = {
        {"the snooze ends period then we leave", "the snooze ends . then we leave"},
        {"We are done period", "We are done ."},
        {"We are done period See you", "We are done . See you"},
        {"is it done question mark", "is it done ?"},
        {"hello comma how are you", "hello , how are you"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, dictated, "en");
}

// Everyday dictation still writes the mark: a verb with its subject after the name
// opens a question or a clause, a preposition that ends a clause has no object, and a
// new sentence starts after a phrase no determiner opens; "no" that answers before a
// clause's subject is no determiner. The noun keeps its own verb, its preposition and
// its determiner.
TEST(ItnPunctuation, EverydayDictationBesideTheNounRulesWritesTheMark) {
    const std::pair<const char*, const char*> rows[] = {
        {"Okay comma can you send it today", "Okay , can you send it today"},
        {"If so comma will you come with us", "If so , will you come with us"},
        {"Honestly comma does it matter", "Honestly , does it matter"},
        {"So comma has anyone called", "So , has anyone called"},
        {"That is what it is for period", "That is what it is for ."},
        {"I know where you are from period", "I know where you are from ."},
        {"Tell me what you are looking for period", "Tell me what you are looking for ."},
        {"This is the house we came from period", "This is the house we came from ."},
        {"We are done period see you tomorrow", "We are done . see you tomorrow"},
        {"Call me later period thanks", "Call me later . thanks"},
        {"No comma I am not sure", "No , I am not sure"},
        {"No comma we cannot come tomorrow", "No , we cannot come tomorrow"},
        {"no comma thanks", "no , thanks"},
        {"Well no comma they left early", "Well no , they left early"},
        {"It works. No period I checked", "It works. No . I checked"},
        {"No comma is needed here", "No comma is needed here"},
        {"There is no comma in this line", "There is no comma in this line"},
        {"No period was given", "No period was given"},
        {"The reminder period is too short", "The reminder period is too short"},
        {"The billing period can be changed", "The billing period can be changed"},
        {"a semicolon was expected here", "a semicolon was expected here"},
        {"Group them by period", "Group them by period"},
        {"Values are split by period", "Values are split by period"},
        {"The period it covers is short", "The period it covers is short"},
        {"a limited period once they expire", "a limited period once they expire"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, rows, "en");
}

// A mark's name alone in quotes or brackets glued to it is the name mentioned, and so
// is one before its own mark in brackets.
TEST(ItnPunctuation, AMentionedMarkNameStaysAWord) {
    const char* const trips[] = {
        "Type a \"_\" (underscore) here.",
        "The \"~\" (tilde) opens a home path.",
        "The attributes \"dot\" and \"tilde\" are fixed.",
        "Values are split by comma (,) signs.",
        "Its name is (colon).",
        "Write 'slash' in the field.",
        "Name it (underscore) or [dot].",
    };
    tests::expectBothRoutesComeBack(trips, true);
    const std::pair<const char*, const char*> marks[] = {
        {"x equals five", "x = 5"},
        {"x equals y", "x = y"},
        {"quote tilde quote", "quote ~ quote"},
        {"open parenthesis tilde close parenthesis", "( ~ )"},
        // A sign alone in brackets is said by its name, and comes back the sign.
        {"a (percent) b \"hash\" c", "a (%) b \"#\" c"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, marks, "en");
}

// A mark's name that labels something is the name: before a colon glued to it, written
// with a capital inside a sentence, or opening a title before another word. Dictated
// in lower case it is still the mark, and a name alone is the mark.
TEST(ItnPunctuation, AMarkNameInALabelStaysAWord) {
    const char* const trips[] = {
        "Thousands separator: Comma",
        "Decimal Separator: Period",
        "Percent Complete",
        "Hash Algorithm:",
        "Use Tilde for home folder",
        "Sampling period:",
        "Colon Cancer Awareness Month",
        "Dash Pattern",
        "Replace Underscore With Space",
        "Question Mark Icon",
        "Show Exclamation Point Style",
        "Thousands separator comma:",
        "Hyphen:",
        "Done. Asterisk Server Settings follow.",
    };
    tests::expectBothRoutesComeBack(trips, true);
    const std::pair<const char*, const char*> dictated[] = {
        {"hello comma how are you question mark", "hello , how are you ?"},
        {"dear team colon the meeting is at noon period", "dear team : the meeting is at noon ."},
        {"Comma", ","},
        {"Hash five", "# 5"},
        {"Last round hash:", "Last round #:"},
        {"percent: a share", "%: a share"},
        {"IFS equals: set", "IFS =: set"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, dictated, "en");
}

// A number word or ordinal with capitals and small letters mixed ("TWo INitial
// CApitals", an autocorrect option's example) stays as written; in any usual case it
// is read.
TEST(ItnEnglish, ANumberWordInMixedCaseStaysAWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"TWo words", "TWo words"},           {"Correct THree letters", "Correct THree letters"},
        {"ONe more time", "ONe more time"},   {"fIVe apples", "fIVe apples"},
        {"tWO cups", "tWO cups"},             {"SEven days", "SEven days"},
        {"a FIrst look", "a FIrst look"},     {"the SEcond try", "the SEcond try"},
        {"NINe lives", "NINe lives"},         {"TEn rows", "TEn rows"},
        {"One more", "1 more"},               {"ONE more", "1 more"},
        {"two words", "2 words"},             {"six CApitals", "6 CApitals"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

// A note of LilyPond said with its length after its octave marks comes back with the
// length in digits, on both routes ("c'four" stayed); other words keep their numbers' words.
TEST(ItnEnglishWord, WritesANotesLengthInDigits) {
    const char* const trips[] = {
        "Play c'4 d'8 e'2 f'16 then.", "The tie a'4 a'8 holds.",        "Write bes'4 fis''8 here.",
        "A run c'32 d'64 is fast.",    "Enter {a'8} to start.",         "Then c'4. d'8 follow.",
        "The chord g'2 b'2 d''2 sounds.", "Type e'1 for a whole note.", "Use ees'4 and aes''16 instead.",
        "It's c'4, not c'8.",
    };
    tests::expectBothRoutesComeBack(trips, false);
    EXPECT_EQ(word::join_note_durations("h'four and ad'eight and c'fourteen"), "h'four and ad'eight and c'fourteen");
}

// A set phrase's numeral counts nothing, and its words come back as said; the same
// numerals outside the phrase are numbers still.
TEST(ItnEnglish, ASetPhraseKeepsItsNumeralAWord) {
    const std::pair<const char*, const char*> rows[] = {
        {"they were killing two birds with one stone", "they were killing two birds with one stone"},
        {"she felt like she was on cloud nine", "she felt like she was on cloud nine"},
        {"his cooking is second to none", "his cooking is second to none"},
        {"One day, he simply left", "One day, he simply left"},
        {"we are back to square one", "we are back to square one"},
        {"first of all we need a plan", "first of all we need a plan"},
        {"a one off payment", "a one off payment"},
        {"nine times out of ten it works", "nine times out of ten it works"},
        {"it is a one way street", "it is a one way street"},
        {"it is one thing to say it, another to do it", "it is one thing to say it, another to do it"},
        {"one thing at a time", "one thing at a time"},
        {"there is one thing to do", "there is 1 thing to do"},
        {"it lasted one day", "it lasted 1 day"},
        {"one day", "1 day"},
        {"one day ago", "1 day ago"},
        {"One day later the results came", "1 day later the results came"},
        {"One day of rest is enough", "1 day of rest is enough"},
        {"One day or two", "1 day or 2"},
        {"One day we will win", "One day we will win"},
        {"nine times ten", "9 times 10"},
        {"he came second", "he came 2nd"},
        {"cloud nine hundred", "cloud 900"},
    };
    tests::expectEachGives(roro_normalize_sentence_lang, rows, "en");
}

}  // namespace
}  // namespace verbalith::itn::en
