#include <gtest/gtest.h>

#include "kestrune/tts/shared/english_initialisms.hpp"
#include "kestrune/tts/shared/phoneme_chunker.hpp"

namespace kestrune::tts {
namespace {

struct ChunkCase {
    std::string text;
    int maxLength;
    bool scalars;
    std::vector<std::string> expected;
};

TEST(PhonemeChunker, CutsAtWhitespaceOrBoundaryElseHard) {
    const ChunkCase cases[] = {
        {"", 10, true, {}},
        {"            ", 10, true, {}},
        {"  abc  ", 10, true, {"abc"}},
        {" abcdefghij", 10, true, {"abcdefghij"}},  // exactly the limit, trimmed
        {"abc def ghi jkl", 10, true, {"abc def", "ghi jkl"}},
        {"abcde,fghijklm", 10, true, {"abcde,", "fghijklm"}},
        {"abcdefghijklmnopqrstuvwxy", 10, true, {"abcdefghij", "klmnopqrst", "uvwxy"}},
        {"   abcdefgh ij", 10, true, {"abcdefgh", "ij"}},  // leading blanks skipped first
        {"abcdefgh\u2026ijkl", 10, false, {"abcdefgh\u2026", "ijkl"}},
        {"abcdefgh\u2014ijkl", 10, false, {"abcdefgh\u2014", "ijkl"}},
        {"abcd-efgh'ijkl", 10, true, {"abcd-efgh'", "ijkl"}},  // hyphen and apostrophe are not boundaries
        {",bcdefghijkl", 10, true, {",bcdefghij", "kl"}},      // a boundary at a window's start is never the cut
        // "e" + combining acute: two scalars, one character.
        {"abcdefghie\u0301", 10, true, {"abcdefghie", "\u0301"}},
        {"abcdefghie\u0301", 10, false, {"abcdefghie\u0301"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PhonemeChunker::chunk(c.text, c.maxLength, PhonemeChunker::defaultBoundaryPunctuation(), c.scalars),
                  c.expected)
            << c.text;
    }
}

TEST(PhonemeChunker, CountsScalarsSoCombiningMarksTakeRoom) {
    const auto chunks = PhonemeChunker::chunk("e\u0301", 1, PhonemeChunker::defaultBoundaryPunctuation(), true);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0], "e");
}

TEST(PhonemeChunker, LengthBelowOneIsACallerBugThatNeverLoops) {
    const auto& marks = PhonemeChunker::defaultBoundaryPunctuation();
#ifdef NDEBUG
    EXPECT_EQ(PhonemeChunker::chunk("ab c", 0, marks, true), (std::vector<std::string>{"a", "b", "c"}));
#else
    EXPECT_DEATH(PhonemeChunker::chunk("ab c", 0, marks, true), "caller bug");
#endif
}

TEST(EnglishInitialisms, OverridesAreCaseSensitive) {
    const auto& words = EnglishInitialisms::letterNameOverrides();
    for (const char* word : {"AI", "US"}) EXPECT_TRUE(words.contains(word)) << word;
    for (const char* word : {"Ai", "us", "USA"}) EXPECT_FALSE(words.contains(word)) << word;
}

}  // namespace
}  // namespace kestrune::tts
