// Trimming and word splitting, which every tagger runs on its span.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"

namespace verbalith {
namespace {

TEST(Text, TrimRemovesUnicodeWhiteSpaceAtBothEndsOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"  a b  ", "a b"},
        {"\t\n\r\v\f x \t", "x"},
        {"\xE3\x80\x80" "\xC2\xA0" "mitte\xE2\x80\xA8", "mitte"},  // U+3000, U+00A0, U+2028
        {"a\xC2\xA0" "b", "a\xC2\xA0" "b"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {" \xE2\x80\x83 ", ""},  // U+2003 only
        {"", ""},
        // A stray continuation byte after white space is no white space itself.
        {" x\xC2\xA0\x80", "x\xC2\xA0\x80"},
        {"x \xE2\x80", "x \xE2\x80"},
        // One end printable ASCII, the other white space beyond it; control bytes are no space.
        {"x\xC2\xA0", "x"},
        {"\xE2\x80\x83" "x", "x"},
        {"\x1F" "x\x7F", "\x1F" "x\x7F"},
    };
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(trim(text), trimmed) << text;
}

TEST(Text, WordsAreRunsWithoutWhiteSpace) {
    std::vector<std::string> words;
    forEachWord("\xE3\x80\x80one\ttwo\xC2\xA0three  ", [&](std::string_view word) { words.emplace_back(word); });
    EXPECT_EQ(words, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(countWords(" a  b\nc "), 3u);
}

TEST(Text, AStretchOfWordsJoinsWithSingleSpacesAndStopsAtTheEnd) {
    const std::vector<std::string_view> words = splitWords(" zwei  drei\tviertel ");
    const struct {
        std::size_t first, last;
        std::string joined;
    } cases[] = {
        {0, 3, "zwei drei viertel"}, {1, 3, "drei viertel"}, {1, 2, "drei"},
        {2, 9, "viertel"},           {3, 5, ""},             {2, 1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(joinWords(words, c.first, c.last), c.joined) << c.first << ".." << c.last;
}

// The first word told by ASCII bytes alone is the first of splitWords; a byte beyond ASCII
// before the first blank may be white space itself (U+00A0), and leaves it to splitWords.
TEST(Text, AsciiFirstWordIsSplitWordsFirstOrNothing) {
    const struct {
        std::string text;
        std::optional<std::string_view> first;
    } cases[] = {
        {"null eins zwei", "null"},
        {"null\teins", "null"},
        {"null\r\neins", "null"},
        {"null", "null"},
        {"\x1F" "x y", "\x1F" "x"},  // a control byte is no white space
        {"null\xC2\xA0" "eins", std::nullopt},
        {"f\xC3\xBCnf eins", std::nullopt},
        {"\xE2\x80\x83" "null", std::nullopt},
        {" null", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asciiFirstWord(c.text), c.first) << c.text;
        if (c.first) {
            EXPECT_EQ(splitWords(c.text).front(), *c.first) << c.text;
        }
    }
}

// Split at its spaces, a text keeps an empty piece for each doubled or outer space.
TEST(Text, SplitAtSpacesKeepsAnEmptyPieceForEachExtraSpace) {
    const struct {
        const char* text;
        std::vector<std::string_view> words;
    } cases[] = {
        {"15 . acht vier", {"15", ".", "acht", "vier"}},
        {" zwei  drei ", {"", "zwei", "", "drei", ""}},
        {"", {""}},
        {"eins	zwei", {"eins	zwei"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitAtSpaces(c.text), c.words) << c.text;
}

}  // namespace
}  // namespace verbalith
