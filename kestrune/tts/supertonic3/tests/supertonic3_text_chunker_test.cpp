#include <gtest/gtest.h>

#include "kestrune/tts/supertonic3/text/supertonic3_text_chunker.hpp"

namespace kestrune::tts {
namespace {

struct ChunkCase {
    const char* text;
    int64_t maxLen;
    std::vector<std::string> chunks;
};

class Supertonic3Chunking : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(Supertonic3Chunking, Chunks) {
    const auto& c = GetParam();
    EXPECT_EQ(Supertonic3TextChunker::chunk(c.text, c.maxLen), c.chunks) << c.text << " at " << c.maxLen;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Supertonic3Chunking,
    ::testing::Values(
        ChunkCase{"", 70, {}}, ChunkCase{" \n \n", 70, {}}, ChunkCase{"Hello world.", 70, {"Hello world."}},
        ChunkCase{"Dr. Smith arrived. He sat.", 20, {"Dr. Smith arrived.", "He sat."}},
        ChunkCase{"Dr. Smith arrived. He sat.", 26, {"Dr. Smith arrived. He sat."}},
        ChunkCase{"Dr. Smith arrived. He sat.", 25, {"Dr. Smith arrived.", "He sat."}},
        ChunkCase{"one, two, three", 9, {"one, two", "three"}},
        ChunkCase{"abcdefghijkl", 5, {"abcdefghijkl"}},
        ChunkCase{"Go now. Stop it.", 10, {"Go now.", "Stop it."}},
        ChunkCase{"Go now. Stop it.", 16, {"Go now. Stop it."}},
        ChunkCase{"I like Devs. They code.", 20, {"I like Devs. They", "code."}},
        ChunkCase{"Mr. and Mrs. Smith left. Then rain.", 26, {"Mr. and Mrs. Smith left.", "Then rain."}},
        ChunkCase{"He said \u201CHi.\u201D Then left.", 20, {"He said \u201CHi.\u201D Then", "left."}},
        ChunkCase{"a\n\nb", 70, {"a", "b"}}, ChunkCase{"a\nb", 70, {"a\nb"}},
        ChunkCase{"a\n \t\nb", 70, {"a", "b"}},
        // A sentence split at commas loses the comma where a chunk ends and gets ", " inside.
        ChunkCase{"alpha,beta,gamma delta epsilon. Short.", 12, {"alpha, beta", "gamma delta", "epsilon.", "Short."}}));

TEST(Supertonic3Chunking, CountsCharactersNotBytes) {
    // Thumbs up with a skin-tone modifier is one character: 5 + 1 + 1 = 7 fits.
    EXPECT_EQ(Supertonic3TextChunker::chunk("Hello \U0001F44D\U0001F3FD", 7).size(), 1u);
    EXPECT_EQ(Supertonic3TextChunker::chunk("Hello \U0001F44D\U0001F3FD", 6).size(), 2u);
}

}  // namespace
}  // namespace kestrune::tts
