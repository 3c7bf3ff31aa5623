// Codes whose letters and digits are one word (a hash's, a codec's, a type's name): read
// aloud on both routes, they come back as the one word, while a word before a number of
// its own keeps its space.
#include <gtest/gtest.h>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/en/spelled_code.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace {

using verbalith::tests::take;

TEST(SpelledCode, CodesComeBackAsOneWordOnBothRoutes) {
    const char* const cases[] = {
        // Digits said one by one after the letters.
        "Check the sha512 digest before you unpack it.",
        "The h265 decoder needs a newer card.",
        "Tag the release as rel2024 today.",
        "Use sha256 to check it.",
        "The field is __u32 here.",
        "__u64 stx_size;",
        "Store it as an aac128 stream.",
        // After a name in capitals: a number spaced from it is said whole.
        "Connect the RS232 jack to the serial port.",
        "The MT940 file sets the balance of AFB120 accounts.",
        "AES128 encryption is not supported (NGC224 is, in HD1234).",
        // Widths, encodings and standards whose number is said whole.
        "Read the int64 field once.",
        "Apply the uint16 cast here.",
        "Pick the utf8 locale for it.",
        "Compare the crc32 of both files.",
        "Use the base64 codec there.",
        "The win32 build is gone.",
        "The name is defined by C99.",
        "Ask the i18n team and the l10n list.",
        "The k8s cluster is down.",
        // The checksum tools named after their hash.
        "Run md5sum on it.",
        "Check the MD5SUMS file.",
        "Run sha256sum and sha1sum too.",
        // Two codes a slash apart, the slash glued to the first one's last digit.
        "The JMB582/JMB585 chips are fine.",
        "Use RS232/RS485 ports.",
        "Pick the sha256/sha512 digest.",
        "The NGC224/NGC598 pair.",
        "Set h264/h265 streams.",
        // Digits that go on as an address's keep their space after the word.
        "Route via gw 62.3.3.25 now.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
}

// Digits said one by one after a word that is said before a number of its own, a
// capitalised word, a mark's word, or a number of its own said so (a leading zero, five
// digits or more) keep their space.
TEST(SpelledCode, AWordBeforeANumberOfItsOwnKeepsItsSpace) {
    const std::pair<const char*, const char*> cases[] = {
        {"the room four zero two is near", "the room 402 is near"},
        {"Flight two one three leaves", "Flight 213 leaves"},
        {"he scored three six nine in a row", "he scored 369 in a row"},
        {"see RFC two six one six now", "see RFC 2616 now"},
        {"Jason (kstars AT three zero doradus dot org)", "Jason (kstars AT 30doradus.org)"},
        {"compare the MD five sum of both", "compare the MD5 sum of both"},
        {"set the mask zero seven seven seven", "set the mask 0777"},
        {"the zip one two three four five", "the zip 12345"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
    using verbalith::itn::en::spelled_code::parse;
    EXPECT_EQ(parse("h two six four"), "h264");
    EXPECT_EQ(parse("h two"), std::nullopt);
    EXPECT_EQ(parse("h zero two"), std::nullopt);
    EXPECT_EQ(parse("h one two three four five"), std::nullopt);
    EXPECT_EQ(parse("Call one two"), std::nullopt);
    EXPECT_EQ(parse("CR two zero three two"), "CR2032");
    EXPECT_EQ(parse("RFC two six one six"), std::nullopt);
    EXPECT_EQ(parse("NGc two two four"), std::nullopt);
    EXPECT_EQ(parse("h two sixty"), std::nullopt);
    EXPECT_EQ(parse("hash two five six"), std::nullopt);
    EXPECT_EQ(parse("JMB five eight two/JMB five eight five"), "JMB582/JMB585");
    EXPECT_EQ(parse("JMB five eight two/slash"), std::nullopt);
    EXPECT_EQ(parse("room four zero two/RS two three two"), std::nullopt);
    EXPECT_EQ(parse("JMB five eight two/JMB five eight five six seven"), std::nullopt);
}


// A part number's capitals after its digits (package, grade, temperature range) stay
// glued to it; after fewer than three digits, after the pronoun "I", or a model's name
// after one letter and its number, the capitals are a word of their own.
TEST(SpelledCode, APartNumbersLettersAfterItsDigitsComeBackGlued) {
    const char* const cases[] = {
        "Replace the LM358M with a new one.",
        "The NE555P timer and the LM317T regulator.",
        "Order the MAX232N and the CD4017BE.",
        "Mount the LM7805CT on a heatsink.",
        "The ULN2003A drives the relays.",
        "An ESP8266EX module (the U2270B too).",
        "The TL7702BID, the LP2985LV and the DS1302N.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
    const std::pair<const char*, const char*> apart[] = {
        {"the AMD sixty four CPU is fast", "the AMD64 CPU is fast"},
        {"I said LM three five eight I think", "I said LM358 I think"},
        {"the B seven three seven MAX is grounded", "the B737 MAX is grounded"},
        {"use DS one three zero two chips", "use DS1302 chips"},
        {"the LM three five eight Mx here", "the LM358 Mx here"},
        {"MT nine four zero MT nine four zero", "MT940 MT940"},
        {"MOUNT TAPE U one four three nine ON B three, NO RING", "MOUNT TAPE U1439 ON B3, NO RING"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, apart, "en");
    using verbalith::itn::en::spelled_code::parse;
    EXPECT_EQ(parse("LM three five eight M"), "LM358M");
    EXPECT_EQ(parse("TL seven seven zero two BID"), "TL7702BID");
    EXPECT_EQ(parse("U two two seven zero BID"), std::nullopt);
    EXPECT_EQ(parse("AB one two C"), std::nullopt);
}

}  // namespace
