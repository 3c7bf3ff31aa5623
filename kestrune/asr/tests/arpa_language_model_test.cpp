#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/ctc/arpa_language_model.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/files/on_first_read.hpp"

namespace kestrune::asr {
namespace {

using Entry = ARPALanguageModel::Entry;

class ARPALanguageModelTest : public ::testing::Test {
protected:
    ARPALanguageModel loadText(const std::string& content) {
        std::ofstream(path_, std::ios::binary) << content;
        return ARPALanguageModel::load(path_);
    }
    // The model of `content` and the messages its reading logged.
    std::pair<ARPALanguageModel, std::vector<std::string>> loadTextLogged(const std::string& content) {
        kestrune::testing::CapturedLog captured;
        ARPALanguageModel lm = loadText(content);
        return {std::move(lm), captured.log().messages()};
    }
    platform::TemporaryFolder folder_;
    std::filesystem::path path_ = folder_.path() / "words.arpa";
};

TEST_F(ARPALanguageModelTest, ReadsUnigramsAndBigramsInNaturalLogarithms) {
    const auto lm = loadText("\\data\\\nngram 1=2\nngram 2=1\n\n\\1-grams:\n-1.0 the -0.5\n-1.0\tcat\n"
                             "\\2-grams:\n-2.0\tthe cat\t-0.3\n\\3-grams:\n-1 the cat sat\n\\end\\\n-9 late\n");
    ASSERT_NE(lm.unigram("the"), nullptr);
    EXPECT_FLOAT_EQ(lm.unigram("the")->logProb, -2.3025851f);
    EXPECT_FLOAT_EQ(lm.unigram("the")->backoff, -1.1512926f);
    EXPECT_EQ(lm.unigram("cat")->backoff, 0);
    ASSERT_NE(lm.bigram("the", "cat"), nullptr);
    EXPECT_FLOAT_EQ(lm.bigram("the", "cat")->logProb, -4.6051702f);
    EXPECT_FLOAT_EQ(lm.bigram("the", "cat")->backoff, -0.6907756f);
    EXPECT_EQ(lm.unigram("late"), nullptr);
    EXPECT_EQ(lm.unigrams.size(), 2u);
    EXPECT_EQ(lm.bigrams.size(), 1u);
}

TEST_F(ARPALanguageModelTest, ScoresWithBackOff) {
    const auto lm = loadText("\\1-grams:\n-1.0 the -0.5\n-1.0 cat\n\\2-grams:\n-2.0 the cat -0.3\n");
    EXPECT_FLOAT_EQ(lm.score("cat", "the"), -4.6051702f);
    EXPECT_FLOAT_EQ(lm.score("the", "cat"), -2.3025851f);
    EXPECT_FLOAT_EQ(lm.score("dog", std::nullopt), -23.026f);
    EXPECT_FLOAT_EQ(lm.score("dog", "the"), -24.177292f);
    EXPECT_FLOAT_EQ(ARPALanguageModel().score("the", std::nullopt), -23.026f);
}

TEST_F(ARPALanguageModelTest, LineEndsAndSeparatorsDoNotChangeTheModel) {
    const auto lf = loadText("\\1-grams:\n-1 a\n\\2-grams:\n-2\ta b\t-0.3\n");
    const auto crlf = loadText("\\1-grams:\r\n-1 a\r\n\\2-grams:\r\n-2 a  b -0.3");
    const auto tabs = loadText("\\1-grams:\n-1\ta\n\\2-grams:\n-2\ta\tb\t-0.3\n");
    for (const auto* lm : {&crlf, &tabs}) {
        EXPECT_EQ(lm->unigrams, lf.unigrams);
        EXPECT_EQ(lm->bigrams, lf.bigrams);
    }
}

// The file is read in 64 KiB parts: lines cut by a part's end, a line longer than a part and a
// last line without its line feed all read whole.
TEST_F(ARPALanguageModelTest, LinesCutByAReadOfTheFileReadWhole) {
    std::string text = "\\1-grams:\n";
    std::vector<std::string> words;
    for (int i = 0; text.size() < 300000; ++i) {
        words.push_back("w" + std::to_string(i));
        text += "-1.5 " + words.back() + " -0.25\n";
        if (i == 5000) {
            words.push_back(std::string(70000, 'x'));
            text += "-2 " + words.back() + "\n";
        }
    }
    words.push_back("last");
    text += "-3 last";
    const auto lm = loadText(text);
    EXPECT_EQ(lm.unigrams.size(), words.size());
    for (const auto& word : words) ASSERT_NE(lm.unigram(word), nullptr) << word.substr(0, 12);
    EXPECT_FLOAT_EQ(lm.unigram("w7000")->backoff, -0.25f * 2.3025851f);
    EXPECT_FLOAT_EQ(lm.unigram(std::string(70000, 'x'))->logProb, -2 * 2.3025851f);
    EXPECT_FLOAT_EQ(lm.unigram("last")->logProb, -3 * 2.3025851f);
}

TEST_F(ARPALanguageModelTest, MalformedLinesAreSkippedWithAWarningAndReadingGoesOn) {
    const auto [lm, messages] = loadTextLogged("\\1-grams:\n-1 a\nabc word\n-1 caf\xC3\n-1 \xC3\xA9t\xC3\xA9\n-1 b\n");
    EXPECT_NE(lm.unigram("a"), nullptr);
    EXPECT_NE(lm.unigram("b"), nullptr);
    EXPECT_NE(lm.unigram("e\xCC\x81t\xC3\xA9"), nullptr) << "canonically equivalent spellings are one word";
    EXPECT_EQ(lm.unigrams.size(), 3u);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Skipping malformed ARPA line: abc word");
    EXPECT_EQ(messages[1], "Skipping malformed ARPA line: -1 caf\xEF\xBF\xBD");
}

// A line longer than any a model holds (a file without line feeds) is skipped with its length,
// never held whole; the lines around it still read.
TEST_F(ARPALanguageModelTest, AnOverlongLineIsSkippedWithoutBeingKept) {
    const std::string vast(std::size_t(3) << 20, 'x');
    const auto [lm, messages] = loadTextLogged("\\1-grams:\n-1 a\n-1 " + vast + "\n-1 b\n-2 " + vast);
    EXPECT_NE(lm.unigram("a"), nullptr);
    EXPECT_NE(lm.unigram("b"), nullptr);
    EXPECT_EQ(lm.unigrams.size(), 2u);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Skipping an ARPA line of 3145731 bytes, more than the 1048576 a line may hold");
    EXPECT_EQ(messages[1], "Skipping an ARPA line of 3145731 bytes, more than the 1048576 a line may hold");
}

// Another program writing on at the end of the file while it is read: the model is the file as
// it was opened, and the reading ends.
TEST_F(ARPALanguageModelTest, AFileThatGrowsWhileItIsReadIsReadAsItWasOpened) {
    std::string text = "\\1-grams:\n";
    for (int i = 0; text.size() < (std::size_t(2) << 20); ++i) text += "-1.5 w" + std::to_string(i) + "\n";
    const auto file = folder_.path() / "growing.arpa";
    std::ofstream(file, std::ios::binary) << text;
    std::string grown;
    for (int i = 0; grown.size() < (std::size_t(8) << 20); ++i) grown += "-1 grown" + std::to_string(i) + "\n";
    std::size_t unigrams = 0;
    bool readGrowth = false;
    {
        const test_support::files::OnFirstRead append(
            file, [&] { std::ofstream(file, std::ios::binary | std::ios::app) << grown; }, IN_ACCESS);
        const auto lm = ARPALanguageModel::load(file);
        unigrams = lm.unigrams.size();
        readGrowth = lm.unigram("grown0") != nullptr;
    }
    EXPECT_FALSE(readGrowth) << "read what was written after the file was opened";
    EXPECT_GT(unigrams, 100000u);
}

TEST_F(ARPALanguageModelTest, AFileThatCannotBeOpenedIsAnError) {
    try {
        ARPALanguageModel::load("/nonexistent/words.arpa");
        FAIL() << "no error";
    } catch (const ARPAError& error) {
        EXPECT_STREQ(error.what(), "Cannot open ARPA file: /nonexistent/words.arpa");
    }
}

}  // namespace
}  // namespace kestrune::asr
