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
    for (const auto& [written, spoken] : cases) {
        EXPECT_EQ(take(roro_tn_normalize_sentence_lang(written, "en")), spoken) << written;
        EXPECT_EQ(take(roro_tn_fst(written, "en")), spoken) << written;
        EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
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

}  // namespace
