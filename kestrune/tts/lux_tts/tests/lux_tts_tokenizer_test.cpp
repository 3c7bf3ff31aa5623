#include <gtest/gtest.h>

#include <functional>

#include "kestrune/shared/tests/recording_system_log.hpp"
#include "kestrune/tts/lux_tts/lux_tts_error.hpp"
#include "kestrune/tts/lux_tts/pipeline/lux_tts_tokenizer.hpp"
#include "kestrune/tts/lux_tts/tests/lux_tts_test_files.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

using test_support::ml::TempDir;

LuxTtsTokenizer load(const TempDir& dir, const std::string& content) {
    testing_files::writeFile(dir.path() / "tokens.txt", content);
    return LuxTtsTokenizer(dir.path() / "tokens.txt");
}

// Only tokenizer failures are expected here.
std::string tokenizerFailureText(const std::function<void()>& run) {
    try {
        run();
    } catch (const LuxTtsError& error) {
        EXPECT_EQ(error.kind(), LuxTtsError::Kind::tokenizerFailed);
        return error.errorDescription();
    }
    return "no error";
}

TEST(LuxTtsTokenizer, ReadsTheTableSkippingEmptyLines) {
    TempDir dir;
    const auto tokenizer = load(dir, "_\t0\n\na\t1\n\t5\nb\t-7\nc\t+3\n");
    EXPECT_EQ(tokenizer.padId(), 0);
    EXPECT_EQ(tokenizer.tokenToId().at(""), 5);
    EXPECT_EQ(tokenizer.tokenToId().at("b"), -7);
    EXPECT_EQ(tokenizer.tokenToId().at("c"), 3);
    EXPECT_EQ(tokenizer.tokenToId().size(), 5u);
}

TEST(LuxTtsTokenizer, RefusesBadTablesAsAWhole) {
    const std::pair<std::string, std::string> cases[] = {
        {"_\t0\r\na\t1\r\n", "LuxTTS tokenizer failure: malformed tokens.txt line: _\t0\r"},
        {"_\t0\na 1\n", "LuxTTS tokenizer failure: malformed tokens.txt line: a 1"},
        {"_\t0\na\t1\t2\n", "LuxTTS tokenizer failure: malformed tokens.txt line: a\t1\t2"},
        {"_\t0\na\t\n", "LuxTTS tokenizer failure: malformed tokens.txt line: a\t"},
        {"_\t0\na\t 1\n", "LuxTTS tokenizer failure: malformed tokens.txt line: a\t 1"},
        {"_\t0\na\t1\na\t1\n", "LuxTTS tokenizer failure: duplicate token: a"},
        {"a\t1\nb\t2\n", "LuxTTS tokenizer failure: tokens.txt has no pad token '_'"},
        {"_\t0\nx\t\xff\n", ""},  // not UTF-8: checked below by prefix
    };
    for (const auto& testCase : cases) {
        const std::string& expected = testCase.second;
        TempDir dir;
        const auto text = tokenizerFailureText([&] { load(dir, testCase.first); });
        if (expected.empty())
            EXPECT_EQ(text.rfind("LuxTTS tokenizer failure: cannot read " + (dir.path() / "tokens.txt").string(), 0), 0u)
                << text;
        else
            EXPECT_EQ(text, expected);
    }
    TempDir dir;
    EXPECT_EQ(tokenizerFailureText([&] { LuxTtsTokenizer(dir.path() / "missing.txt"); }),
              "LuxTTS tokenizer failure: cannot read " + (dir.path() / "missing.txt").string() +
                  ": No such file or directory");
}

TEST(LuxTtsTokenizer, MapsPhonemesScalarByScalarAndLogsUnknownSymbolsOnce) {
    TempDir dir;
    const auto tokenizer = load(dir, "_\t0\ny\t1\ne\t2\n\xCC\x81\t3\nab\t9\n");
    testing::CapturedLog log;
    EXPECT_TRUE(tokenizer.tokenIds(std::string_view("")).empty());
    EXPECT_TRUE(log.log().messages().empty());

    EXPECT_EQ(tokenizer.tokenIds(std::string_view("xyx")), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(log.log().messages(), (std::vector<std::string>{"Skipped OOV phoneme tokens: x"}));
    // "é" written as e + combining acute is two symbols; a multi-scalar token is never produced.
    EXPECT_EQ(tokenizer.tokenIds(std::string_view("e\xCC\x81zab")), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(log.log().messages().back(), "Skipped OOV phoneme tokens: a b z");
    EXPECT_EQ(log.log().entries().back().category, "LuxTtsTokenizer");

    EXPECT_EQ(tokenizer.tokenIds(std::vector<std::string>{"ab", "zz", "_"}), (std::vector<std::int64_t>{9, 0}));
    EXPECT_EQ(log.log().messages().size(), 2u);
}

}  // namespace
}  // namespace kestrune::tts
