#include <gtest/gtest.h>

#include "kestrune/asr/tests/rescorer_fixture.hpp"

namespace kestrune::asr {
namespace {

using Rescorer = VocabularyRescorer;
using testing::RescorerFixture;

struct Found {
    std::string term;
    float similarity;
    std::int64_t span;
};

std::vector<Found> found(const std::vector<Rescorer::CandidateMatch>& matches) {
    std::vector<Found> out;
    for (const auto& m : matches) out.push_back({m.term.text, m.similarity, m.spanLength});
    return out;
}

void expectFound(const std::vector<Found>& actual, const std::vector<Found>& expected, const std::string& label) {
    ASSERT_EQ(actual.size(), expected.size()) << label;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].term, expected[i].term) << label << " #" << i;
        EXPECT_NEAR(actual[i].similarity, expected[i].similarity, 1e-4) << label << " #" << i;
        EXPECT_EQ(actual[i].span, expected[i].span) << label << " #" << i;
    }
}

std::vector<CustomVocabularyTerm> terms(std::initializer_list<const char*> texts) {
    std::vector<CustomVocabularyTerm> out;
    for (const auto* text : texts) out.emplace_back(text);
    return out;
}

// The indexed path compares every term a search returns, whatever its number of words, so a
// one-word term also meets the spaced phrase and a phrase term the run-together words.
TEST(VocabularyCandidateMatchingTest, RunTogetherWordsAndPhrases) {
    struct Case {
        std::vector<CustomVocabularyTerm> vocabulary;
        std::string word;
        std::vector<std::string> next;
        float minimum;
        std::vector<Found> linear;
        std::vector<Found> indexed;
    };
    const std::vector<Case> cases = {
        {terms({"blockchain"}), "block", {"chain"}, 0.6f, {{"blockchain", 1.0f, 2}},
         {{"blockchain", 1.0f, 2}, {"blockchain", 10.0f / 11.0f, 2}}},
        {terms({"blockchain"}), "block", {"chain"}, 0.5f, {{"blockchain", 1.0f, 2}, {"blockchain", 0.5f, 1}},
         {{"blockchain", 1.0f, 2}, {"blockchain", 10.0f / 11.0f, 2}}},
        {terms({"machine learning"}), "machine", {"learning", "is"}, 0.6f,
         {{"machine learning", 1.0f, 2}, {"machine learning", 16.0f / 19.0f, 3}},
         {{"machine learning", 1.0f, 2}, {"machine learning", 0.9077f, 2}, {"machine learning", 16.0f / 19.0f, 3},
          {"machine learning", 0.7989f, 3}}},
        {terms({"machine learning"}), "machine", {}, 0.1f, {}, {}},  // a phrase needs following words
        {terms({"blockchain"}), "block", {"ch", "ain"}, 0.6f, {{"blockchain", 1.0f, 3}},
         {{"blockchain", 1.0f, 3}, {"blockchain", 10.0f / 12.0f, 3}}},
        // Three words of fewer than 6 characters are not run together (the spaced phrase still is
        // compared on the indexed path).
        {terms({"abc"}), "a", {"b", "c"}, 0.5f, {{"abc", 0.5443f, 2}}, {{"abc", 0.6f, 3}, {"abc", 0.5443f, 2}}},
        {terms({"oslo"}), "", {"oslo"}, 0.1f, {}, {}},
    };
    for (bool indexed : {false, true}) {
        for (const auto& c : cases) {
            RescorerFixture fixture(c.vocabulary);
            auto rescorer = indexed ? std::move(*fixture.rescorer).withBKTree(20) : std::move(*fixture.rescorer);
            const auto label = c.word + "/" + std::to_string(c.minimum) + (indexed ? " indexed" : " linear");
            expectFound(found(rescorer.findCandidateTermsForWord(c.word, c.next, c.minimum, std::nullopt)),
                        indexed ? c.indexed : c.linear, label);
        }
    }
}

TEST(VocabularyCandidateMatchingTest, TermThresholdTakesPrecedence) {
    auto vocabulary = terms({"oslo"});
    vocabulary.emplace_back("osla", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0.9f);
    RescorerFixture fixture(vocabulary);
    // 'osla' would pass the default 0.7 at 0.75 but asks for 0.9 itself.
    expectFound(found(fixture.rescorer->findCandidateTermsForWord("oslo", {}, 0.7f, std::nullopt)), {{"oslo", 1.0f, 1}}, "own");
}

TEST(VocabularyCandidateMatchingTest, IndexedSearchRadiusFollowsTheFloor) {
    // With a floor of 0.6 a word of 5 characters is searched within 1 edit, 6 within 2, 10 within 3,
    // although the linear scan accepts each of these terms.
    struct Case { const char* word; const char* near; const char* far; };
    const Case cases[] = {
        {"abcde", "abcdex", "abcdexy"},
        {"abcdef", "abcdefxy", "abcdefxyz"},
        {"abcdefghij", "abcdefghijxyz", "abcdefghijwxyz"},
    };
    for (const auto& c : cases) {
        RescorerFixture fixture(terms({c.near, c.far}));
        EXPECT_EQ(fixture.rescorer->findCandidateTermsForWord(c.word, {}, 0.6f, std::nullopt).size(), 2u) << c.word;
        const auto rescorer = std::move(*fixture.rescorer).withBKTree(10);
        expectFound(found(rescorer.findCandidateTermsForWord(c.word, {}, 0.6f, 0.7f)),
                    {{c.near, Rescorer::stringSimilarity(c.word, c.near), 1}}, c.word);
    }
}

}  // namespace
}  // namespace kestrune::asr
