#include <gtest/gtest.h>

#include "kestrune/asr/parakeet/sliding_window/tdt/chunk_processor.hpp"

namespace kestrune::asr {
namespace {

const std::string mark = "\u2581";

ChunkProcessor processor(double overlapSeconds = 2.0) {
    return ChunkProcessor(std::make_shared<ArrayAudioSampleSource>(std::vector<float>()), overlapSeconds);
}

// Tokens at the given frames, confidence 0.9, duration 1.
TokenTuples tokens(std::vector<std::pair<std::int64_t, std::int64_t>> idsAndFrames) {
    TokenTuples result;
    for (const auto& [id, frame] : idsAndFrames) result.push_back({id, frame, 0.9f, 1});
    return result;
}

std::vector<std::int64_t> ids(const TokenTuples& list) {
    std::vector<std::int64_t> result;
    for (const auto& token : list) result.push_back(token.token);
    return result;
}

TEST(ChunkMergingTest, VocabularyTables) {
    const Vocabulary vocabulary = {{1, mark + "a"}, {2, " b"}, {3, "c"}, {4, ","}, {5, "+"}, {6, ""}, {7, "c,"}};
    EXPECT_EQ(ChunkProcessor::spliceSafeTokenIds(vocabulary), (std::set<std::int64_t>{1, 2, 4, 5}));
    EXPECT_FALSE(ChunkProcessor::spliceSafeTokenIds({}));

    const Vocabulary cased = {{1, mark + "Word"}, {2, mark + "word"}, {3, mark + "WORD"},
                              {4, mark + "Hello"}, {5, mark + "HELLO"}, {6, "x"}, {7, "\u00c9t\u00e9"}, {8, "\u00e9t\u00e9"}};
    EXPECT_EQ(ChunkProcessor::caseVariantCanonicalIds(cased),
              (std::map<std::int64_t, std::int64_t>{{1, 2}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {7, 8}, {8, 8}}));
    EXPECT_FALSE(ChunkProcessor::caseVariantCanonicalIds({{1, "a"}, {2, "b"}}));
    EXPECT_FALSE(ChunkProcessor::caseVariantCanonicalIds({}));
}

TEST(ChunkMergingTest, ListsWithoutOverlapAreJoined) {
    const auto left = tokens({{1, 100}, {2, 124}});
    const auto right = tokens({{3, 125}, {4, 130}});
    EXPECT_EQ(processor().mergeChunks(left, right, std::nullopt, std::nullopt), tokens({{1, 100}, {2, 124}, {3, 125}, {4, 130}}));
    EXPECT_EQ(processor().mergeChunks({}, right, std::nullopt, std::nullopt), right);
    EXPECT_EQ(processor().mergeChunks(left, {}, std::nullopt, std::nullopt), left);
}

TEST(ChunkMergingTest, MatchesWithinHalfTheOverlap) {
    // The right chunk saw the same three tokens 12 frames (0.96 s) later: a run; 13 frames
    // (1.04 s) is beyond the tolerance, and the midpoint cut decides.
    const auto left = tokens({{1, 100}, {2, 110}, {3, 120}});
    const auto near = tokens({{1, 112}, {2, 122}, {3, 132}, {4, 150}});
    EXPECT_EQ(processor().mergeChunks(left, near, std::nullopt, std::nullopt),
              tokens({{1, 100}, {2, 110}, {3, 120}, {4, 150}}));
    const auto far = tokens({{1, 113}, {2, 123}, {3, 133}, {4, 150}});
    // Cut at (121 x 0.08 + 113 x 0.08) / 2: left keeps frames below 117, right from 117 on.
    EXPECT_EQ(processor().mergeChunks(left, far, std::nullopt, std::nullopt),
              tokens({{1, 100}, {2, 110}, {2, 123}, {3, 133}, {4, 150}}));
}

TEST(ChunkMergingTest, RequiredRunAndCommonSubsequence) {
    // Six tokens in the left window: a run of three is enough and takes the right's tail.
    const auto left = tokens({{1, 100}, {2, 101}, {3, 102}, {4, 103}, {5, 104}, {6, 105}});
    EXPECT_EQ(ids(processor().mergeChunks(left, tokens({{4, 103}, {5, 104}, {6, 105}, {7, 106}}), std::nullopt,
                                          std::nullopt)),
              (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7}));
    // A run of two is not: the common subsequence 2, 3, 5 aligns, and between 3 and 5 the
    // longer gap wins, the left one on a tie.
    EXPECT_EQ(ids(processor().mergeChunks(left, tokens({{2, 101}, {3, 102}, {9, 103}, {8, 104}, {5, 105}, {7, 106}}),
                                          std::nullopt, std::nullopt)),
              (std::vector<std::int64_t>{1, 2, 3, 9, 8, 5, 7}));
    EXPECT_EQ(ids(processor().mergeChunks(left, tokens({{2, 101}, {3, 102}, {9, 103}, {5, 105}, {7, 106}}),
                                          std::nullopt, std::nullopt)),
              (std::vector<std::int64_t>{1, 2, 3, 4, 5, 7}));
}

TEST(ChunkMergingTest, CaseVariantsMatchThroughTheMap) {
    const Vocabulary vocabulary = {{1, mark + "a"}, {2, mark + "Paris"}, {3, mark + "paris"}, {4, mark + "b"}};
    const auto variants = ChunkProcessor::caseVariantCanonicalIds(vocabulary);
    const auto left = tokens({{1, 100}, {2, 101}});
    const auto right = tokens({{1, 100}, {3, 101}, {4, 102}});
    // Matched tokens come from the left list.
    EXPECT_EQ(ids(processor().mergeChunks(left, right, std::nullopt, variants)), (std::vector<std::int64_t>{1, 2, 4}));
    // Without the map only the first pair matches, and the right list goes on after it.
    EXPECT_EQ(ids(processor().mergeChunks(left, right, std::nullopt, std::nullopt)), (std::vector<std::int64_t>{1, 3, 4}));
}

TEST(ChunkMergingTest, SeamsAreCutAtWordStarts) {
    const Vocabulary vocabulary = {{1, mark + "new"}, {2, mark + "yo"}, {3, "rk"},   {4, mark + "city"},
                                   {5, mark + "the"}, {6, "ing"},       {7, mark + "go"}};
    const auto safe = ChunkProcessor::spliceSafeTokenIds(vocabulary);
    // The last match is "▁yo" and the right list goes on inside that word: the word is taken
    // whole from the right list.
    const auto left = tokens({{5, 100}, {1, 101}, {2, 102}});
    const auto right = tokens({{1, 101}, {2, 103}, {3, 104}, {4, 105}});
    EXPECT_EQ(processor().mergeChunks(left, right, safe, std::nullopt),
              tokens({{5, 100}, {1, 101}, {2, 103}, {3, 104}, {4, 105}}));

    // No common token: a cut at the midpoint (frame 108.5). The left part runs on to the end of
    // its word; the right part starts at its next word start, or at the plain cut without one.
    const auto leftWords = tokens({{5, 100}, {2, 108}, {3, 110}});
    EXPECT_EQ(processor().mergeChunks(leftWords, tokens({{1, 106}, {6, 111}, {7, 112}}), safe, std::nullopt),
              tokens({{5, 100}, {2, 108}, {3, 110}, {7, 112}}));
    EXPECT_EQ(ids(processor().mergeChunks(leftWords, tokens({{1, 106}, {6, 111}, {6, 112}}), safe, std::nullopt)),
              (std::vector<std::int64_t>{5, 2, 3, 6, 6}));
    // Without word starts both cuts are plain.
    EXPECT_EQ(ids(processor().mergeChunks(leftWords, tokens({{1, 106}, {6, 111}, {7, 112}}), std::nullopt, std::nullopt)),
              (std::vector<std::int64_t>{5, 2, 6, 7}));
}

TEST(ChunkMergingTest, TimestampsBecomeNonDecreasing) {
    EXPECT_EQ(ChunkProcessor::enforceMonotonicTimestamps(tokens({{1, 5}, {2, 7}, {3, 6}, {4, 9}})),
              tokens({{1, 5}, {2, 7}, {3, 7}, {4, 9}}));
}

TEST(SeamWordDuplicateCollapseTest, CaseVariantsOnTheSeam) {
    // 1 "▁word", 2 "▁Word", 3 "▁WORD", 4 "▁word.", 5 "▁word,", 6 "▁3d", 7 "▁3D", 8 "▁next"
    const Vocabulary vocabulary = {{1, mark + "word"}, {2, mark + "Word"}, {3, mark + "WORD"}, {4, mark + "word."},
                                   {5, mark + "word,"}, {6, mark + "3d"}, {7, mark + "3D"}, {8, mark + "next"}};
    struct Case {
        const char* name;
        std::vector<std::pair<std::int64_t, std::int64_t>> input;
        std::vector<std::int64_t> kept;
    };
    const Case cases[] = {
        {"lower then capitalised", {{1, 10}, {2, 20}}, {1}},
        {"capitalised then lower", {{2, 10}, {1, 20}}, {1}},
        {"identical words stay", {{1, 10}, {1, 20}}, {1, 1}},
        {"capitalised then capitals", {{2, 10}, {3, 20}}, {2}},
        {"a full stop ends the sentence", {{4, 10}, {2, 20}}, {4, 2}},
        {"a comma does not", {{5, 10}, {2, 20}}, {5}},
        {"25 frames apart", {{1, 10}, {2, 35}}, {1}},
        {"26 frames apart", {{1, 10}, {2, 36}}, {1, 2}},
        {"a digit first is never dropped", {{6, 10}, {7, 20}}, {6, 7}},
        {"capitalised, lower, capitalised", {{2, 10}, {1, 15}, {2, 20}}, {1}},
        {"another word between", {{1, 10}, {8, 12}, {2, 20}}, {1, 8, 2}},
    };
    const auto collapse = processor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(collapse.collapseSeamWordDuplicates(tokens(c.input), vocabulary)), c.kept);
    }
    EXPECT_EQ(collapse.collapseSeamWordDuplicates(tokens({{1, 10}, {2, 20}}), {}), tokens({{1, 10}, {2, 20}}));
}

TEST(SeamWordDuplicateCollapseTest, WordsSpanSeveralPieces) {
    // "▁Ne" "w" then "▁new": the two-piece word is dropped whole.
    const Vocabulary vocabulary = {{1, mark + "Ne"}, {2, "w"}, {3, mark + "new"}};
    EXPECT_EQ(ids(processor().collapseSeamWordDuplicates(tokens({{1, 10}, {2, 11}, {3, 14}}), vocabulary)),
              (std::vector<std::int64_t>{3}));
}

}  // namespace
}  // namespace kestrune::asr
