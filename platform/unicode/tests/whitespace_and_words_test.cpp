// Trimming, word splitting and stepping through UTF-8 in both directions.
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "platform/unicode/words.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform::unicode {
namespace {

const std::string nbsp = "\xC2\xA0";        // U+00A0
const std::string thin = "\xE2\x80\x89";    // U+2009
const std::string ideo = "\xE3\x80\x80";    // U+3000
const std::string lineSep = "\xE2\x80\xA8";  // U+2028
const std::string nel = "\xC2\x85";          // U+0085

struct TrimCase {
    std::string text;
    std::string whiteSpace;      // trimmingWhiteSpace
    std::string spacesAndTabs;   // trimmingSpacesAndTabs
    std::string ascii;           // trimmingAscii with its default set
};

TEST(Trimming, EachSetTrimsItsOwnCharactersAtBothEndsOnly) {
    const TrimCase cases[] = {
        {"", "", "", ""},
        {"   ", "", "", ""},
        {" \t\n\v\f\r", "", "\n\v\f\r", ""},
        {"  a b  ", "a b", "a b", "a b"},
        {nbsp + "x" + nbsp, "x", "x", nbsp + "x" + nbsp},
        {ideo + thin + "mitte" + thin + ideo, "mitte", "mitte", ideo + thin + "mitte" + thin + ideo},
        {ideo + nbsp + thin, "", "", ideo + nbsp + thin},
        {"a" + nbsp + "b", "a" + nbsp + "b", "a" + nbsp + "b", "a" + nbsp + "b"},
        {"\nx" + lineSep, "x", "\nx" + lineSep, "x" + lineSep},
        {nel + "x" + nel, "x", nel + "x" + nel, nel + "x" + nel},
        {"\t\xC2\xA0 x y \xE3\x80\x80", "x y", "x y", "\xC2\xA0 x y \xE3\x80\x80"},
        {"\x1C" "x\x1F", "\x1C" "x\x1F", "\x1C" "x\x1F", "\x1C" "x\x1F"},  // separators, not white space
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        // Ill-formed bytes at either end are no white space and stay.
        {" x" + nbsp + "\x80", "x" + nbsp + "\x80", "x" + nbsp + "\x80", "x" + nbsp + "\x80"},
        {"x \xE2\x80", "x \xE2\x80", "x \xE2\x80", "x \xE2\x80"},
        {"\xC3 x ", "\xC3 x", "\xC3 x", "\xC3 x"},
        {" \xF0\x9F\x98", "\xF0\x9F\x98", "\xF0\x9F\x98", "\xF0\x9F\x98"},
        // A truncated U+3000 before a space: the space goes, the two bytes stay.
        {"\xE3\x80 ", "\xE3\x80", "\xE3\x80", "\xE3\x80"},
        // Continuation bytes after a whole U+3000 are strays, not part of it.
        {"x" + ideo + "\x80", "x" + ideo + "\x80", "x" + ideo + "\x80", "x" + ideo + "\x80"},
        {"\x80" + ideo, "\x80", "\x80", "\x80" + ideo},
    };
    for (const TrimCase& c : cases) {
        const std::string row = testing::PrintToString(c.text);
        EXPECT_EQ(trimmingWhiteSpace(c.text), c.whiteSpace) << row;
        EXPECT_EQ(trimmingSpacesAndTabs(c.text), c.spacesAndTabs) << row;
        EXPECT_EQ(trimmingAscii(c.text), c.ascii) << row;
    }
}

TEST(Trimming, AsciiTrimsOnlyTheBytesItIsGiven) {
    EXPECT_EQ(trimmingAscii(" \t\"etag\"\r\n", " \t\r\n"), "\"etag\"");
    EXPECT_EQ(trimmingAscii("\"etag\"", "\""), "etag");
    EXPECT_EQ(trimmingAscii("\v x \v", " \t"), "\v x \v");
    EXPECT_EQ(trimmingAscii("\"\"", "\""), "");
}

TEST(Trimming, TrailingAsciiTrimsTheEndOnly) {
    struct Case {
        std::string text, characters, trimmed;
    };
    const Case cases[] = {
        {"", " ", ""},
        {"   ", " ", ""},
        {"  a b  ", " ", "  a b"},
        {"item,;:", ",;:", "item"},
        {",;a,;", ",;", ",;a"},
        {"l'", "'", "l"},
        {"''", "'", ""},
        {"word\r \r", "\r ", "word"},
        {"x \t", " ", "x \t"},
        {"a", "", "a"},
        {ideo + " ", " ", ideo},  // a character outside the set stays, whatever its bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trimmingTrailingAscii(c.text, c.characters), c.trimmed) << testing::PrintToString(c.text);
    }
    EXPECT_EQ(trimmingTrailingAscii(" \tx \n\v\f\r"), " \tx");
    const std::string text = " kept ";
    EXPECT_EQ(trimmingTrailingAscii(text).data(), text.data());
}

TEST(Spaces, EachRunOfSpacesBecomesOneAndNothingElseChanges) {
    struct Case {
        std::string text, collapsed;
    };
    const Case cases[] = {
        {"", ""},
        {"a", "a"},
        {"a  b", "a b"},
        {"   a    b   ", " a b "},
        {" ", " "},
        {"a\t\tb\n\nc", "a\t\tb\n\nc"},
        {"a \u00A0 \u00A0b", "a \u00A0 \u00A0b"},  // a no-break space is not a space here
        {ideo + ideo + "  x", ideo + ideo + " x"},
    };
    for (const Case& c : cases) EXPECT_EQ(collapsingSpaces(c.text), c.collapsed) << testing::PrintToString(c.text);
}

TEST(Trimming, ResultIsAViewIntoTheText) {
    const std::string text = "\xE3\x80\x80 word \t";
    const std::string_view trimmed = trimmingWhiteSpace(text);
    ASSERT_EQ(trimmed, "word");
    EXPECT_EQ(trimmed.data(), text.data() + 4);
}

struct SplitCase {
    std::string text;
    std::vector<std::string> words;
};

TEST(Words, SplitAtAnyWhiteSpaceWithoutEmptyWords) {
    const SplitCase cases[] = {
        {"", {}},
        {" \t\n ", {}},
        {ideo + nbsp + thin, {}},
        {"one", {"one"}},
        {ideo + "one\ttwo" + nbsp + "three  ", {"one", "two", "three"}},
        {"a" + thin + "b" + lineSep + "c", {"a", "b", "c"}},
        {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", {"caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC"}},
        // Every ASCII space control parts words; the separators 0x1C to 0x1F do not.
        {"a\vb\fc\rd\x1F" "e\x1C", {"a", "b", "c", "d\x1F" "e\x1C"}},
        // Ill-formed bytes belong to the word they touch.
        {"\x80 x\xE2\x80 \xC3", {"\x80", "x\xE2\x80", "\xC3"}},
        // White space of each lead that can begin one; its neighbours with the same lead are letters or signs.
        {"a\xE1\x9A\x80" "b\xE2\x81\x9F" "c" + nel + "d", {"a", "b", "c", "d"}},
        {"\xE3\x80\x81x\xE3\x81\x82" + ideo + "\xE3\x81\x84", {"\xE3\x80\x81x\xE3\x81\x82", "\xE3\x81\x84"}},
        {"\xE0\xA4\xA6\xE0\xA5\x8B \xE0\xA4\xB8\xE0\xA5\x8C", {"\xE0\xA4\xA6\xE0\xA5\x8B", "\xE0\xA4\xB8\xE0\xA5\x8C"}},
        // A lead cut short before white space, or a lone lead before U+3000, ends its word there.
        {"\xE0 \xE3\x80 \xE4\xB8" + thin + "\xF0\x9F", {"\xE0", "\xE3\x80", "\xE4\xB8", "\xF0\x9F"}},
        {"\xE3" + ideo + "\x80\x80" + ideo + "\xE0\x80\x80", {"\xE3", "\x80\x80", "\xE0\x80\x80"}},
    };
    for (const SplitCase& c : cases) {
        const auto words = splitWords(c.text);
        EXPECT_EQ(std::vector<std::string>(words.begin(), words.end()), c.words) << testing::PrintToString(c.text);
    }
}

TEST(Words, SplitAtOneByteDropsEmptyPiecesOnly) {
    const SplitCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"a", {"a"}},
        {" a  b ", {"a", "b"}},
        {"a\tb" + nbsp + "c d", {"a\tb" + nbsp + "c", "d"}},  // only the separator splits
    };
    for (const SplitCase& c : cases) {
        const auto pieces = splitDroppingEmpty(c.text, ' ');
        EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), c.words) << testing::PrintToString(c.text);
    }
    const auto pieces = splitDroppingEmpty("1/2//3", '/');
    EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), (std::vector<std::string>{"1", "2", "3"}));
}

// Steps through the text with decodeNext and decodePrevious; both must meet the same
// characters at the same boundaries, U+FFFD parts included.
TEST(Utf8Stepping, PreviousMirrorsNext) {
    const std::string texts[] = {
        "",
        "abc",
        "\xC3\xB1" + ideo + "\xF0\x9F\x98\x80",
        "\x80",
        "\x80\x80\x80\x80\x80",
        "a\xC3",
        "\xE2\x80",
        "\xE2\x80x",
        "\xF0\x9F\x98",
        ideo + "\x80",
        "\xC3\x80\x80\x80\x80\x80",
        "\xED\xA0\x80",
        "\xC0\xAF",
        "\xF4\x90\x80\x80",
        "\xFF\xFE",
        "\xEF\xBF\xBD",
        "\xE3\xE3\x80\x80",
    };
    for (const std::string& text : texts) {
        std::vector<std::pair<std::size_t, char32_t>> forward, backward;
        for (std::size_t position = 0; position < text.size();) {
            const std::size_t start = position;
            forward.emplace_back(start, decodeNext(text, position));
        }
        for (std::size_t position = text.size(); position > 0;) {
            const char32_t c = decodePrevious(text, position);
            backward.emplace_back(position, c);
        }
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, forward) << testing::PrintToString(text);
    }
}

TEST(Utf8Stepping, PreviousReadsTheCharacterEndingAtThePosition) {
    const std::string text = "a" + nbsp + "\xF0\x9F\x98\x80";
    std::size_t position = text.size();
    EXPECT_EQ(decodePrevious(text, position), U'\U0001F600');
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(decodePrevious(text, position), U'\u00A0');
    EXPECT_EQ(position, 1u);
    // From inside a character, the bytes before the position read as a truncated one.
    position = 5;
    EXPECT_EQ(decodePrevious(text, position), U'\uFFFD');
    EXPECT_EQ(position, 3u);
}

}  // namespace
}  // namespace platform::unicode
