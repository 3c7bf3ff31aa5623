#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/custom_vocabulary_context.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::asr {
namespace {

using Strings = std::vector<std::string>;

class CustomVocabularyContextTest : public ::testing::Test {
protected:
    std::filesystem::path write(const std::string& text) {
        const auto path = folder_.path() / ("vocabulary" + std::to_string(files_++));
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    platform::TemporaryFolder folder_{"vocabulary-test"};
    int files_ = 0;
};

using kestrune::testing::errorOf;

TEST_F(CustomVocabularyContextTest, SanitizerWarnings) {
    const struct {
        std::string text;
        std::string sanitized;
        Strings warnings;
    } cases[] = {
        {"Anne\tMarie", "AnneMarie", {"contains control characters"}},
        // A format character is no white space: it stays, and is unusual.
        {"a\nb c\u200Bd", "ab c\u200Bd", {"contains control characters", "contains unusual characters"}},
        {"Bj\u00f6rk", "Bj\u00f6rk", {"contains diacritics - consider adding ASCII alias"}},
        {"GPT-4", "GPT-4", {"contains numbers", "contains unusual characters"}},
        {"Mary-Jane O'Neil", "Mary-Jane O'Neil", {}},
        {"AT&T", "AT&T", {"contains unusual characters"}},
        {"Dr. No", "Dr. No", {"contains unusual characters"}},
        {"don\u2019t", "don\u2019t", {"contains unusual characters"}},
        {"\t", "", {"contains control characters"}},
    };
    for (const auto& c : cases) {
        const auto [sanitized, warnings] = CustomVocabularyContext::sanitizeVocabularyTerm(c.text);
        EXPECT_EQ(sanitized, c.sanitized) << c.text;
        EXPECT_EQ(warnings, c.warnings) << c.text;
    }
}

TEST_F(CustomVocabularyContextTest, JsonDocument) {
    kestrune::testing::CapturedLog captured;
    const auto vocabulary = CustomVocabularyContext::load(write(R"({
        "alpha": 0.7, "minTermLength": 4, "unknown": true, "minCtcScore": null,
        "terms": [
            {"text": "Kubernetes", "aliases": ["k8s", "\t", ""], "weight": -5, "minSimilarity": -0.2,
             "tokenIds": [1, 2], "ctcTokenIds": [3]},
            {"text": "Bj\u00f6rk", "aliases": ["\t"], "minSimilarity": 1.7},
            {"text": ""},
            {"text": "\t"},
            {"text": " "}
        ]})"));
    EXPECT_FLOAT_EQ(vocabulary.alpha, 0.7f);
    EXPECT_FLOAT_EQ(vocabulary.minCtcScore, -12.0f);
    EXPECT_FLOAT_EQ(vocabulary.minSimilarity, 0.52f);
    EXPECT_FLOAT_EQ(vocabulary.minCombinedConfidence, 0.54f);
    EXPECT_EQ(vocabulary.minTermLength, 4);
    ASSERT_EQ(vocabulary.terms.size(), 3u);
    EXPECT_EQ(vocabulary.terms[0], CustomVocabularyTerm("Kubernetes", -5.0f, Strings{"k8s"}, std::vector<std::int64_t>{1, 2},
                                                        std::vector<std::int64_t>{3}, 0.0f));
    EXPECT_EQ(vocabulary.terms[0].textLowercased, "kubernetes");
    EXPECT_EQ(vocabulary.terms[1].minSimilarity, 1.0f);
    EXPECT_FALSE(vocabulary.terms[1].aliases);
    EXPECT_EQ(vocabulary.terms[2].text, " ");  // no trimming in the JSON path
    EXPECT_EQ(captured.log().messages(),
              (Strings{"Term 'Bj\u00f6rk': contains diacritics - consider adding ASCII alias",
                       "Term '' is empty after sanitization, skipping", "Term '\t': contains control characters",
                       "Term '\t' is empty after sanitization, skipping"}));
}

TEST_F(CustomVocabularyContextTest, JsonDefaultsAndFailures) {
    const auto empty = CustomVocabularyContext::load(write(R"({"terms": []})"));
    EXPECT_TRUE(empty.terms.empty());
    EXPECT_FLOAT_EQ(empty.alpha, 0.5f);
    EXPECT_FLOAT_EQ(empty.minCtcScore, -12.0f);
    EXPECT_FLOAT_EQ(empty.minSimilarity, 0.52f);
    EXPECT_FLOAT_EQ(empty.minCombinedConfidence, 0.54f);
    EXPECT_EQ(empty.minTermLength, 3);
    for (const char* document : {R"({"alpha": 1})", R"({"terms": [{"weight": 1}]})", R"({"terms": [{"text": 5}]})",
                                 R"({"terms": [], "minTermLength": 2.5})", R"({"terms": [], "alpha": 1e300})", "{",
                                 // past the largest 64-bit integer: read as it was, it wrapped to a negative length
                                 R"({"terms": [], "minTermLength": 9223372036854775808})",
                                 R"({"terms": [], "minTermLength": 18446744073709551615})"}) {
        EXPECT_NE(errorOf([&] { CustomVocabularyContext::load(write(document)); }), "(no error)") << document;
    }
    EXPECT_THROW(CustomVocabularyContext::load(folder_.path() / "missing.json"), platform::FileError);
}

TEST_F(CustomVocabularyContextTest, JsonCodingRoundTrip) {
    CustomVocabularyConfig config;
    config.alpha = 0.25f;
    config.terms = {CustomVocabularyTerm("Quorvane", std::nullopt, Strings{"corvane"}),
                    CustomVocabularyTerm("x", 2.0f, std::nullopt, std::nullopt, std::vector<std::int64_t>{7}, 0.5f)};
    const nlohmann::json written = config;
    EXPECT_EQ(written.dump(), R"({"alpha":0.25,"terms":[{"aliases":["corvane"],"text":"Quorvane"},)"
                              R"({"ctcTokenIds":[7],"minSimilarity":0.5,"text":"x","weight":2.0}]})");
    const auto read = written.get<CustomVocabularyConfig>();
    EXPECT_EQ(read.terms, config.terms);
    EXPECT_EQ(read.alpha, config.alpha);
    EXPECT_FALSE(read.minTermLength);
}

TEST_F(CustomVocabularyContextTest, SimpleFormat) {
    const auto vocabulary = CustomVocabularyContext::loadFromSimpleFormat(write(
        "# people\r\n\r\n   \r\n  Anne Marie  \r\nKubernetes: k8s, , kube \r\na:b:c\r\nLonely:\r\n: orphan\r\nGPT-4.5\u2028x\tY"));
    const std::vector<CustomVocabularyTerm> expected = {
        CustomVocabularyTerm("Anne Marie", 10.0f),
        CustomVocabularyTerm("Kubernetes", 10.0f, Strings{"k8s", "kube"}),
        CustomVocabularyTerm("a", 10.0f, Strings{"b:c"}),
        CustomVocabularyTerm("Lonely", 10.0f),
        CustomVocabularyTerm("GPT-4.5", 10.0f),
        CustomVocabularyTerm("xY", 10.0f),
    };
    EXPECT_EQ(vocabulary.terms, expected);
    EXPECT_FLOAT_EQ(vocabulary.minSimilarity, 0.52f);
    EXPECT_EQ(vocabulary.minTermLength, 3);
    EXPECT_THROW(CustomVocabularyContext::loadFromSimpleFormat(write("a\xff\n")), std::runtime_error);
}

TEST_F(CustomVocabularyContextTest, FormatDetection) {
    const struct {
        std::string text;
        Strings terms;
    } cases[] = {
        {" \t\r\n{\"terms\": [{\"text\": \"Json\"}]}", {"Json"}},
        {"\xEF\xBB\xBF{\"terms\": [{\"text\": \"Marked\"}]}", {"Marked"}},  // the mark before "{" is skipped
        {"\xEF\xBB\xBFSimple\nTerms", {"Simple", "Terms"}},
        {"", {}},
        {" \n\r\t ", {}},
        {"[\"not an object\"]", {"[\"not an object\"]"}},
    };
    for (const auto& c : cases) {
        const auto vocabulary = CustomVocabularyContext::loadVocabularyFile(write(c.text));
        Strings texts;
        for (const auto& term : vocabulary.terms) texts.push_back(term.text);
        EXPECT_EQ(texts, c.terms) << c.text;
        EXPECT_FLOAT_EQ(vocabulary.alpha, 0.5f);
    }
}

}  // namespace
}  // namespace kestrune::asr
