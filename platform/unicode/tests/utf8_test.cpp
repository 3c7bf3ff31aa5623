#include "platform/unicode/utf8.hpp"

#include <gtest/gtest.h>

namespace platform::unicode {
namespace {

struct LossyCase {
    const char* name;
    std::string bytes;
    std::string text;
};

class LossyDecoding : public testing::TestWithParam<LossyCase> {};

TEST_P(LossyDecoding, ReplacesEachMaximalInvalidSubpartOnce) {
    EXPECT_EQ(decodeUtf8Lossy(GetParam().bytes), GetParam().text) << GetParam().name;
}

const std::string fffd = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Bytes, LossyDecoding,
    testing::Values(LossyCase{"ascii", "abc", "abc"}, LossyCase{"two-byte", "\xC3\xB1", "\xC3\xB1"},
                    LossyCase{"emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                    LossyCase{"lone lead byte", "\xC3", fffd},
                    LossyCase{"truncated three-byte", "\xE2\x82x", fffd + "x"},
                    LossyCase{"truncated four-byte is one subpart", "\xF0\x9F\x98", fffd},
                    LossyCase{"surrogate encoding is three subparts", "\xED\xA0\x80", fffd + fffd + fffd},
                    LossyCase{"overlong form", "\xC0\xAF", fffd + fffd},
                    LossyCase{"stray continuation", "a\x80" "b", "a" + fffd + "b"},
                    LossyCase{"real replacement character kept", fffd, fffd}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The three-byte characters at the edges of their range, and the ill-formed ones that
// share their lead bytes: each ill-formed part reads as U+FFFD over its maximal subpart.
TEST(Utf8Decoding, ThreeByteEdgesAndIllFormedPartsOfThem) {
    const struct {
        std::string bytes;
        char32_t codePoint;
        std::size_t length;
    } cases[] = {
        {"\xE0\xA0\x80", U'\u0800', 3}, {"\xED\x9F\xBF", U'\uD7FF', 3}, {"\xEE\x80\x80", U'\uE000', 3},
        {"\xEF\xBF\xBF" "a", U'\uFFFF', 3}, {"\xE4\xB8\x80", U'\u4E00', 3},
        {"\xE0\x80\x80", U'\uFFFD', 1},  // overlong
        {"\xE0\x9F\xBF", U'\uFFFD', 1},  // overlong
        {"\xED\xA0\x80", U'\uFFFD', 1},  // a surrogate
        {"\xE4\xB8", U'\uFFFD', 2},      // cut short at the end
        {"\xE4\xB8" "a", U'\uFFFD', 2},  // cut short before ASCII
        {"\xE4" "ab", U'\uFFFD', 1},
        {"\xE4\xC3\xB1", U'\uFFFD', 1},
    };
    for (const auto& c : cases) {
        std::size_t position = 0;
        EXPECT_EQ(decodeNext(c.bytes, position), c.codePoint) << testing::PrintToString(c.bytes);
        EXPECT_EQ(position, c.length) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8Validity, AcceptsWellFormedAndRejectsEachKindOfIllFormedSequence) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {{"", true},
                          {"plain", true},
                          {"\xC3\xB1\xE2\x80\x93\xF0\x9F\x98\x80", true},
                          {fffd, true},
                          {"\xF4\x8F\xBF\xBF", true},
                          {"a\xFF", false},
                          {"\200abc", false},
                          {"\xC3", false},
                          {"\xE2\x80", false},
                          {"\xC0\xAF", false},
                          {"\xED\xA0\x80", false},
                          {"\xF4\x90\x80\x80", false},
                          {"\xF5\x80\x80\x80", false},
                          // Long ASCII stretches, then a character across the eighth byte or a bad byte after it.
                          {"abcdefghijklmno\xE3\x81\x82pqrstuvwxyz", true},
                          {"abcdefg\xE3\x81\x82hijklmnop", true},
                          {"abcdefghijklmnop\xFF", false},
                          {"abcdefghijklmnopq\xE3\x81", false},
                          {"abcdefghijklmnopq\xE3\x81" "a", false},
                          {"\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82", true},
                          {"\xF0\x9F\x98" "abcdefgh", false},
                          {"\xE0\x9F\xBF", false},
                          {"\xEF\xBF\xBD\xBD", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
    }
}

TEST(WholeCharactersWithin, EndsBetweenCharactersAtOrBelowTheBound) {
    struct Case {
        std::string text;
        std::size_t bytes;
        std::size_t length;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {"abc", 10, 3},
        {"abc", 2, 2},
        {"a\xC3\xB1", 2, 1},            // ñ would end past the bound
        {"a\xC3\xB1", 3, 3},
        {"\xE4\xBC\x9A\xE4\xBC\x9A", 5, 3},
        {"\xF0\x9F\x98\x80x", 3, 0},  // no whole character fits
        {"\xF0\x9F\x98\x80x", 4, 4},
        {"a\x80\x80" "b", 2, 2},        // a stray byte is a part of its own
        {"a\xF0\x9F\x98" "b", 3, 1},   // a truncated sequence is one part
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wholeCharactersWithin(c.text, c.bytes), c.length) << testing::PrintToString(c.text) << " " << c.bytes;
    }
}

TEST(Utf16, RoundTripsAstralCharactersAsSurrogatePairs) {
    const std::string text = "e\xCC\x81 \xF0\x9F\x98\x80";
    const std::u16string units = toUtf16(text);
    EXPECT_EQ(units, (std::u16string{u'e', 0x0301, u' ', 0xD83D, 0xDE00}));
    EXPECT_EQ(toUtf8(units), text);
}

TEST(Utf16, LoneSurrogateBecomesReplacementCharacter) {
    EXPECT_EQ(toUtf8(std::u16string{u'a', 0xD800, u'b'}), "a" + fffd + "b");
}

}  // namespace
}  // namespace platform::unicode
