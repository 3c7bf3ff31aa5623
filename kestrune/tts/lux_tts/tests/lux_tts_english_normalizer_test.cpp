#include <gtest/gtest.h>

#include "kestrune/tts/lux_tts/g2p/lux_tts_english_normalizer.hpp"

namespace kestrune::tts {
namespace {

struct NormalizeCase {
    const char* input;
    const char* expected;  // spaces exactly as the passes insert them
};

class LuxTtsNormalize : public testing::TestWithParam<NormalizeCase> {};

TEST_P(LuxTtsNormalize, SpellsOutWhatTheFrontEndCannotRead) {
    EXPECT_EQ(LuxTtsEnglishNormalizer::normalize(GetParam().input), GetParam().expected) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(Cases, LuxTtsNormalize, testing::Values(
    NormalizeCase{"1,234", " twelve thirty-four "},
    NormalizeCase{"1,000", " one thousand "},
    NormalizeCase{"1,000,000", " one million "},
    NormalizeCase{"2000", " two thousand "},
    NormalizeCase{"2005", " two thousand five "},
    NormalizeCase{"2010", " twenty ten "},
    NormalizeCase{"1001", " ten oh one "},
    NormalizeCase{"1900", " nineteen hundred "},
    NormalizeCase{"3000", " three thousand "},
    NormalizeCase{"1234567", " one million, two hundred thirty-four thousand, five hundred sixty-seven "},
    NormalizeCase{"$5.50", "  five  dollars,  fifty  cents "},
    NormalizeCase{"$1", "  one  dollar "},
    NormalizeCase{"$0.00", " zero dollars "},
    NormalizeCase{"£10", " ten  pounds"},
    NormalizeCase{"1/2", " one half "},
    NormalizeCase{"3/4", " three quarters "},
    NormalizeCase{"2/3", " two third "},
    NormalizeCase{"3/5", " three fifth "},
    NormalizeCase{"3.14", " three  point  fourteen "},
    NormalizeCase{"12.5%", " twelve  point  five  percent"},
    NormalizeCase{"21st", " twenty-first "},
    NormalizeCase{"2nd", " second "},
    NormalizeCase{"12th", " twelfth "},
    NormalizeCase{"100th", " one hundredth "},
    NormalizeCase{"30th", " thirtieth "},
    NormalizeCase{"21ST", " twenty-one ST"},
    NormalizeCase{"-7", "- seven "},
    NormalizeCase{"Dr. Smith", "doctor. Smith"},
    NormalizeCase{"MR Jones and mrs Jones", "mister Jones and missus Jones"},
    NormalizeCase{"St Louis", "saint Louis"},
    // After a capitalised word St is a street, unless a capitalised word follows it as a saint's name does.
    NormalizeCase{"Main St. is closed", "Main Street is closed"},
    NormalizeCase{"I live on Baker St.", "I live on Baker Street."},
    NormalizeCase{"Main St, then", "Main Street, then"},
    NormalizeCase{"Visit St. Louis", "Visit saint. Louis"},
    NormalizeCase{"near st. Paul", "near saint. Paul"},
    NormalizeCase{"1st", " first "},
    NormalizeCase{"Wait...", "Wait…"},
    NormalizeCase{"“Hi”，you。", "\"Hi\",you."},
    NormalizeCase{"btw", "by the way"}));

TEST(LuxTtsNormalizer, ReadsADigitRunTooLongForSixtyFourBitsDigitByDigit) {
    EXPECT_EQ(LuxTtsEnglishNormalizer::normalize("order 9223372036854775808"),
              "order  nine two two three three seven two zero three six eight five four seven seven five eight zero eight ");
    const std::string spoken = LuxTtsEnglishNormalizer::normalize(std::string(25, '4'));
    std::string expected = " four";
    for (int k = 1; k < 25; ++k) expected += " four";
    EXPECT_EQ(spoken, expected + " ");
}

TEST(LuxTtsNormalizer, OrdinalizesTheLastWordOnly) {
    EXPECT_EQ(LuxTtsEnglishNormalizer::ordinalize("twenty-one"), "twenty-first");
    EXPECT_EQ(LuxTtsEnglishNormalizer::ordinalize("one hundred"), "one hundredth");
    EXPECT_EQ(LuxTtsEnglishNormalizer::ordinalize("thirty"), "thirtieth");
    EXPECT_EQ(LuxTtsEnglishNormalizer::ordinalWords("st"), "st");
    EXPECT_EQ(LuxTtsEnglishNormalizer::cardinalWords(-42), "minus forty-two");
    EXPECT_EQ(LuxTtsEnglishNormalizer::cardinalWords(1001), "one thousand, one");
    EXPECT_EQ(LuxTtsEnglishNormalizer::cardinalWords(INT64_MIN),
              "minus nine million, two hundred twenty-three thousand, three hundred seventy-two trillion, thirty-six "
              "billion, eight hundred fifty-four million, seven hundred seventy-five thousand, eight hundred eight");
}

}  // namespace
}  // namespace kestrune::tts
