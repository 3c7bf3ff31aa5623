// Hexadecimal literals in English text: said "zero x" and digit by digit on both routes,
// and written back as the one literal they are.
#include <gtest/gtest.h>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/en/hex_number.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace {

using verbalith::tests::take;

TEST(HexNumber, SaysLiteralsDigitByDigitAndTheyComeBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"the mask 0xff00 is", "the mask zero x f f zero zero is"},
        {"write 0xDEADBEEF there", "write zero x D E A D B E E F there"},
        {"returns 0x80000000 on error", "returns zero x eight zero zero zero zero zero zero zero on error"},
        {"flag 0x0 means off", "flag zero x zero means off"},
        {"(0x1f)", "(zero x one f)"},
        {"values 0x1, 0x2 and 0x4.", "values zero x one, zero x two and zero x four."},
        {"at 0x00007fff5fbff8a0 it", "at zero x zero zero zero zero seven f f f five f b f f eight a zero it"},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(cases);
}

// A literal glued to a mark is said as one alone is, on both routes; the marks keep the
// readings each route gives them.
TEST(HexNumber, SaysLiteralsGluedToMarksDigitByDigit) {
    struct Case {
        const char* written;
        const char* sentence;
        const char* grammar;
    };
    const Case cases[] = {
        {"a = b+0x21;", "a equals b plus zero x two one;", "a = b+zero x two one;"},
        {"./prog(myfunc+0x21) [0x8048894]", ".slash prog(myfunc plus zero x two one) [zero x eight zero four eight eight nine four]",
         "./prog(myfunc+zero x two one) [zero x eight zero four eight eight nine four]"},
        {"the value -0x10 is", "the value -zero x one zero is", "the value -zero x one zero is"},
        {"range 0x10-0x20 here", "range zero x one zero-zero x two zero here", "range zero x one zero-zero x two zero here"},
        {"ptr *0xdeadbeef now", "ptr asterisk zero x d e a d b e e f now", "ptr *zero x d e a d b e e f now"},
        {"addr 0x7fff/0x10 now", "addr zero x seven f f f slash zero x one zero now", "addr zero x seven f f f/zero x one zero now"},
        // Already said so: literals of one digit, or whose digits no number reader takes ("2c").
        {"flags 0x1|0x2 are", "flags zero x one vertical bar zero x two are", "flags zero x one|zero x two are"},
        {"at _start+0x2c here", "at underscore start plus zero x two c here", "at _start+zero x two c here"},
        // A setting's value and a device's id pair stay as written; a literal glued to a name
        // is part of the name.
        {"mask=0xff00 set", "mask=0xff00 set", "mask=0xff00 set"},
        {"USB id 0x17EF:0x3098 is", "USB id 0x17EF:0x3098 is", "USB id 0x17EF:0x3098 is"},
        {"call syscall_0xbad now", "call syscall underscore zero xbad now", "call syscall underscore zero xbad now"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(take(roro_tn_normalize_sentence_lang(c.written, "en")), c.sentence) << c.written;
        EXPECT_EQ(take(roro_tn_fst(c.written, "en")), c.grammar) << c.written;
    }
}

TEST(HexNumber, ReadsOnlyZeroXAndHexDigits) {
    using verbalith::itn::en::hex_number::parse;
    EXPECT_EQ(parse("zero x one f"), "0x1f");
    EXPECT_EQ(parse("zero x A zero"), "0xA0");
    EXPECT_EQ(parse("zero x"), std::nullopt);
    EXPECT_EQ(parse("zero x factor"), std::nullopt);
    EXPECT_EQ(parse("zero x g"), std::nullopt);
    EXPECT_EQ(parse("one x two"), std::nullopt);
    EXPECT_EQ(take(roro_normalize_sentence_lang("it was zero x factor", "en")), "it was zero x factor");
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("a 0xg typo and the 2x4 board", "en")), "a zero xg typo and the two by four board");
}

// A code point after "U plus", its digits said one by one or as numbers and its letters
// as written, is written back whole; four to six digits, and a lone "a" after four of
// them before a word is the article.
TEST(HexNumber, ReadsCodePointsAfterUPlus) {
    const std::pair<const char*, const char*> rows[] = {
        {"Thinner than U plus two zero zero nine.", "Thinner than U+2009."},
        {"The no-break space U plus zero zero A zero is kept", "The no-break space U+00A0 is kept"},
        {"U plus zero zero four one is the letter A", "U+0041 is the letter A"},
        {"U plus zero three zero zero combines", "U+0300 combines"},
        {"and U plus FEFF)", "and U+FEFF)"},
        {"the character U plus two four two three, open box", "the character U+2423, open box"},
        {"U plus zero zero e nine and U plus zero zero E eight", "U+00e9 and U+00E8"},
        {"Use U plus one F six hundred for the smile", "Use U+1F600 for the smile"},
        {"U plus two zero zero nine a thin space", "U+2009 a thin space"},
        {"ends at U plus two zero three A", "ends at U+203A"},
        {"U plus five is a sum", "U + 5 is a sum"},
        {"a U plus a face card", "a U plus a face card"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, rows, "en");
    using verbalith::itn::en::hex_number::parse_code_point;
    EXPECT_EQ(parse_code_point("U plus one zero F F F F"), "U+10FFFF");
    EXPECT_EQ(parse_code_point("U plus one zero F F F F F"), std::nullopt);
    EXPECT_EQ(parse_code_point("U plus two zero"), std::nullopt);
    EXPECT_EQ(take(roro_normalize_sentence_lang("with U+zero zero a zero).", "en")), "with U+00a0).");
    EXPECT_EQ(parse_code_point("u plus two zero zero nine"), std::nullopt);
}

}  // namespace
