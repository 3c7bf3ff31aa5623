#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/ctc/arpa_language_model.hpp"
#include "kestrune/asr/parakeet/sliding_window/ctc/ctc_decoder.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::asr {
namespace {

using Matrix = std::vector<std::vector<float>>;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
constexpr float minusInfinity = -std::numeric_limits<float>::infinity();

// One frame per best index, over classes 0 ... 7: the best gets -0.1, the rest -5.
Matrix framesWithBest(const std::vector<int>& best, int classes = 8) {
    Matrix matrix;
    for (int index : best) {
        std::vector<float> frame(classes, -5.0f);
        frame[index] = -0.1f;
        matrix.push_back(frame);
    }
    return matrix;
}

const CtcVocabulary digits = {{3, "\u2581three"}, {5, "\u2581five"}, {7, "\u2581seven"}};

TEST(CtcDecoder, LogAddExpIsExactAtProbabilityZero) {
    EXPECT_EQ(logAddExp(minusInfinity, -2.0f), -2.0f);
    EXPECT_EQ(logAddExp(-3.0f, minusInfinity), -3.0f);
    EXPECT_EQ(logAddExp(minusInfinity, minusInfinity), minusInfinity);
    EXPECT_NEAR(logAddExp(std::log(0.25f), std::log(0.5f)), std::log(0.75f), 1e-6);
}

TEST(CtcDecoder, TokenIdsToTextJoinsPiecesAndTrimsSpaces) {
    const CtcVocabulary vocabulary = {{0, "\u2581he"}, {1, "llo"}, {2, "\u2581world"}, {3, "\u2581"}, {4, "\n"}};
    const struct {
        std::vector<std::int64_t> ids;
        const char* text;
    } cases[] = {{{0, 1, 2}, "hello world"}, {{0, 99, 1}, "hello"}, {{}, ""},
                 {{3, 0, 3, 3, 2, 3}, "he   world"}, {{0, 4}, "he\n"}};
    for (const auto& c : cases) EXPECT_EQ(decodeCtcTokenIds(c.ids, vocabulary), c.text) << c.text;
}

TEST(CtcDecoder, GreedyCollapsesRunsDropsBlanksAndSkipsEmptyFrames) {
    EXPECT_EQ(ctcGreedyDecode(framesWithBest({0, 7, 7, 0, 7, 3, 3}), digits, 0), "seven seven three");
    Matrix withEmpty = framesWithBest({5});
    withEmpty.push_back({});
    withEmpty.push_back(framesWithBest({5}).front());
    EXPECT_EQ(ctcGreedyDecode(withEmpty, digits, 0), "five");
    // Equal maxima: the lower id.
    EXPECT_EQ(ctcGreedyDecode(Matrix{{-1, -1, -1, -0.5f, -2, -0.5f}}, digits, 0), "three");
}

TEST(CtcDecoder, TensorFormsReadThroughStridesAndHalfPrecision) {
    const Matrix frames = framesWithBest({0, 7, 7, 0, 7, 3, 3});
    for (const auto type : {MultiArrayDataType::Float32, MultiArrayDataType::Float16}) {
        // Rows padded to 16 elements; the padding holds the largest value.
        MultiArray array({1, 7, 8}, type, {7 * 16, 16, 1});
        array.fill(10);
        for (std::int64_t t = 0; t < 7; ++t)
            for (std::int64_t v = 0; v < 8; ++v) array.setValueAt({0, t, v}, frames[t][v]);
        EXPECT_EQ(ctcGreedyDecode(array, digits, 0), "seven seven three") << platform::ml::dataTypeName(type);
        EXPECT_EQ(ctcBeamSearch(array, digits, nullptr, 4, 0, 0, 0, 3), "seven seven three")
            << platform::ml::dataTypeName(type);
    }
}

TEST(CtcDecoder, BeamSearchSumsAlignmentsThatGreedyKeepsApart) {
    // Greedy takes blank, blank (0.4 each); the beam sums the ways to say "five":
    // 5-5, 5-blank, blank-5 give 0.35*0.35 + 2 * 0.35*0.4 = 0.4025 > 0.16.
    const float five = std::log(0.35f), blank = std::log(0.4f), other = std::log(0.25f);
    const Matrix frames = {{blank, other, five}, {blank, other, five}};
    const CtcVocabulary vocabulary = {{1, "\u2581one"}, {2, "\u2581five"}};
    EXPECT_EQ(ctcGreedyDecode(frames, vocabulary, 0), "");
    EXPECT_EQ(ctcBeamSearch(frames, vocabulary, nullptr, 8, 0, 0, 0, 2), "five");
    // Without a model the weight and the bonus change nothing.
    EXPECT_EQ(ctcBeamSearch(frames, vocabulary, nullptr, 8, 100, -100, 0, 2), "five");
}

TEST(CtcDecoder, BeamSearchWithNothingToSearchIsEmpty) {
    const Matrix frames = framesWithBest({7, 3});
    EXPECT_EQ(ctcBeamSearch(Matrix{}, digits, nullptr, 4, 0, 0, 0, 3), "");
    EXPECT_EQ(ctcBeamSearch(Matrix{{}}, digits, nullptr, 4, 0, 0, 0, 3), "");
    EXPECT_EQ(ctcBeamSearch(frames, digits, nullptr, 0, 0, 0, 0, 3), "");
    EXPECT_EQ(ctcBeamSearch(frames, digits, nullptr, 4, 0, 0, 0, 0), "");
    EXPECT_EQ(ctcBeamSearch(frames, digits, nullptr, 4, 0, 0, 0, 3), "seven three");
}

TEST(CtcDecoder, LanguageModelChoosesBetweenAcousticallyEqualWords) {
    // "two" and "too" sound the same; the bigram after "me" prefers "too".
    const CtcVocabulary vocabulary = {{1, "\u2581me"}, {2, "\u2581two"}, {3, "\u2581too"}};
    const float sure = std::log(0.97f), rest = std::log(0.01f), half = std::log(0.49f);
    const Matrix frames = {{rest, sure, rest, rest}, {sure, rest, rest, rest}, {rest, rest, half, half}};
    EXPECT_EQ(ctcBeamSearch(frames, vocabulary, nullptr, 8, 1, 0, 0, 3), "me two");
    const platform::TemporaryFolder folder;
    std::ofstream(folder.path() / "words.arpa")
        << "\\data\\\nngram 1=3\n\n\\1-grams:\n-1 me\n-1 two\n-1 too\n\\2-grams:\n-0.1 me too\n\\end\\\n";
    const auto lm = ARPALanguageModel::load(folder.path() / "words.arpa");
    EXPECT_EQ(ctcBeamSearch(frames, vocabulary, &lm, 8, 1, 0, 0, 3), "me too");
}

}  // namespace
}  // namespace kestrune::asr
