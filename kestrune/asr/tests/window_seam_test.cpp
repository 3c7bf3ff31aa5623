// Where a sliding window meets the tokens before it: word pieces, the final-window seam, and one
// window decoded after the previous ones with the tone test models.
#include <gtest/gtest.h>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/window_seam.hpp"
#include "kestrune/asr/tests/tone_models.hpp"

namespace kestrune::asr {
namespace {

using Pieces = std::vector<std::string>;
const std::string m = "\u2581";

TEST(WindowSeamTest, WordPieces) {
    EXPECT_EQ(WindowSeam::trailingWordStartIndex({m + "a", "b", "c", m + "d", "e"}), 3u);
    EXPECT_EQ(WindowSeam::trailingWordStartIndex({m + "a", "b", "c"}), std::nullopt);
    EXPECT_EQ(WindowSeam::trailingWordStartIndex({"a", "b"}), std::nullopt);

    const Pieces hello = {m + "hello"}, stop = {m + "."}, possessive = {m + "'", "s"}, plain = {"hello"};
    EXPECT_TRUE(WindowSeam::startsWordPiece(hello, 0));
    EXPECT_FALSE(WindowSeam::startsWordPiece(stop, 0));
    EXPECT_TRUE(WindowSeam::startsWordPiece(possessive, 0));
    EXPECT_FALSE(WindowSeam::startsWordPiece(plain, 0));
    EXPECT_TRUE(WindowSeam::isPunctuationPiece(m + "."));
    EXPECT_FALSE(WindowSeam::isPunctuationPiece(m));

    const Pieces dont = {m + "don", "'", "t", m + "go"};
    EXPECT_EQ(WindowSeam::wordExtent(dont, 0), 3u);
    const Pieces hiComma = {m + "hi", ","};
    EXPECT_EQ(WindowSeam::wordExtent(hiComma, 0), 1u);
    const Pieces curly = {m + "Don", "\u2019", "T", "."};
    EXPECT_EQ(WindowSeam::wordCore(curly), "don't");
    EXPECT_EQ(WindowSeam::wordCore(Pieces{}), "");

    const Pieces sentence = {m + "we", m + "don", "'", "t", "."};
    const std::vector<std::int64_t> frames = {1, 2, 3, 4, 5};
    EXPECT_TRUE(WindowSeam::words(sentence, frames, 0).empty());
    EXPECT_EQ(WindowSeam::words(sentence, frames, 3),
              (std::vector<WindowSeam::Word>{{"we", 1}, {"don", 2}}));
    EXPECT_EQ(WindowSeam::words(sentence, frames, 5), (std::vector<WindowSeam::Word>{{"we", 1}, {"don't", 2}}));
    EXPECT_EQ(WindowSeam::firstWordPieces(Pieces{".", m + "don", "'", "t", m + "go"}), (Pieces{m + "don", "'", "t"}));
}

TEST(WindowSeamTest, ANewerVersionOfTheTrailingWordReplacesIt) {
    WindowSeam::Inputs in;
    in.previousTokens = {1, 2};
    in.previousTimestamps = {10, 20};
    in.previousPieces = {m + "say", m + "hel"};
    in.trailingWordStart = 1;
    in.currentTokens = {3, 4};
    in.currentTimestamps = {21, 30};
    in.currentPieces = {m + "hello", m + "world"};
    EXPECT_EQ(WindowSeam::reconcileFinalWindowSeam(in), (std::pair<std::int64_t, std::int64_t>{1, 0}));
    // A window that does not reach past the previous end never takes the word back.
    in.currentTimestamps = {21, 24};
    EXPECT_EQ(WindowSeam::reconcileFinalWindowSeam(in), (std::pair<std::int64_t, std::int64_t>{0, 0}));
    // Inconsistent inputs change nothing.
    in.currentTimestamps = {21};
    EXPECT_EQ(WindowSeam::reconcileFinalWindowSeam(in), (std::pair<std::int64_t, std::int64_t>{0, 0}));
}

TEST(WindowSeamTest, ASecondCopyOfTheTrailingWordIsDropped) {
    WindowSeam::Inputs in;
    in.previousTokens = {1, 2, 9};
    in.previousTimestamps = {10, 20, 22};
    in.previousPieces = {m + "say", m + "hello", "."};
    in.trailingWordStart = 1;
    in.currentTokens = {2, 9, 5};
    in.currentTimestamps = {21, 23, 40};
    in.currentPieces = {m + "hello", ".", m + "next"};
    EXPECT_EQ(WindowSeam::reconcileFinalWindowSeam(in), (std::pair<std::int64_t, std::int64_t>{0, 2}));
    // The same word under another id is dropped by its core; unless the window's suppressed
    // tokens spell it at the previous frame.
    in.currentTokens = {7, 8, 5};
    in.currentPieces = {m + "Hello", "!", m + "next"};
    EXPECT_EQ(WindowSeam::reconcileFinalWindowSeam(in), (std::pair<std::int64_t, std::int64_t>{0, 2}));
    in.suppressedPieces = {m + "hello"};
    in.suppressedTimestamps = {20};
    EXPECT_EQ(WindowSeam::reconcileFinalWindowSeam(in), (std::pair<std::int64_t, std::int64_t>{0, 0}));
}

TEST(WindowTranscriptionTest, AWindowDecodedAgainAddsNothing) {
    using namespace test_support::ml;
    const auto manager = AsrManager::make(ASRConfig(), testing::loadToneModels(tdt::ToneModelSet::v2));
    const auto script = tdt::speak(tdt::ToneModelSet::v2, {"\u2581hel", "lo", "\u2581world", "\u2581alpha"});
    auto state = TdtDecoderState::make(2);
    const auto first = manager->transcribeChunk(script.samples, state, {}, std::nullopt, 0, false);
    EXPECT_EQ(first.tokens, script.tokenIds);
    EXPECT_EQ(first.droppedPreviousTokens, 0);
    ASSERT_EQ(first.timestamps.size(), first.tokens.size());
    // The same audio again as the next window: everything repeats the previous windows.
    const auto again = manager->transcribeChunk(script.samples, state, first.tokens, first.timestamps, 0, true);
    EXPECT_TRUE(again.tokens.empty()) << again.tokens.size();
    EXPECT_EQ(again.droppedPreviousTokens, 0);
    EXPECT_EQ(again.timestamps.size(), again.tokens.size());
}

}  // namespace
}  // namespace kestrune::asr
