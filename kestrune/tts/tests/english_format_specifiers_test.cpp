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
        {"Print %5.2f or %.3e.", "Print  percent 5.2 f  or  percent .3 e ."},
        {"Group with %'d or pad with %-10s.", "Group with  percent d  or pad with  percent 10 s ."},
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
