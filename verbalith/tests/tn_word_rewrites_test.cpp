// The word around a byte with its marks peeled, and a text rebuilt from rewrites of its bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "verbalith/tn/shared/word_rewrites.hpp"

namespace verbalith::tn {
namespace {

constexpr std::string_view opening[] = {"(", "[", "\"", "\u201C"};
constexpr std::string_view closing[] = {".", ",", ")", "]", "\"", "\u201D"};
constexpr WordMarks marks(opening, closing);

struct WordAtCase {
    const char* text;
    std::size_t at;
    const char* core;
    const char* lead;
    const char* trail;
};

TEST(MarkedWordAt, PeelsTheMarksOfTheWordAroundTheByte) {
    const WordAtCase rows[] = {
        {"x^2", 1, "x^2", "", ""},
        {"so ((x^2)). and", 6, "x^2", "((", "))."},
        {"\u201Cpica^2\u201D,", 7, "pica^2", "\u201C", "\u201D,"},
        {"a\tm/s\nb", 3, "m/s", "", ""},
        // Only the marks the caller names: a brace stays in the core.
        {"{x^2}", 2, "{x^2}", "", ""},
        // A word of marks alone: its openings first, the rest closes it.
        {"a (.) b", 3, "", "(", ".)"},
    };
    for (const WordAtCase& row : rows) {
        const MarkedWord word = marked_word_at(row.text, row.at, marks);
        EXPECT_EQ(word.core, row.core) << row.text;
        EXPECT_EQ(word.lead, row.lead) << row.text;
        EXPECT_EQ(word.trail, row.trail) << row.text;
    }
}

TEST(MarkedWordAt, MatchesTheWordOfTheWholeText) {
    const std::string text = "\"(1920\u00D71080)\", x^2. [meters/second]";
    for (const MarkedWord& word : marked_words(text, marks)) {
        for (std::size_t at = word.begin; at < word.end; ++at) {
            const MarkedWord around = marked_word_at(text, at, marks);
            EXPECT_EQ(around.begin, word.begin) << at;
            EXPECT_EQ(around.coreBegin, word.coreBegin) << at;
            EXPECT_EQ(around.coreEnd, word.coreEnd) << at;
            EXPECT_EQ(around.end, word.end) << at;
        }
    }
}

TEST(Rewritten, MakesRewritesInTheirTextOrderAndDropsAnOverlap) {
    const std::string text = "x^2 in meters/second";
    const std::vector<Rewrite> rewrites = {
        {7, 20, "meters per second"}, {0, 3, "x squared"}, {10, 14, "dropped"}, {4, 4, "only "}};
    EXPECT_EQ(rewritten(text, rewrites), "x squared only in meters per second");
    EXPECT_EQ(rewritten(text, {}), text);
}

}  // namespace
}  // namespace verbalith::tn
