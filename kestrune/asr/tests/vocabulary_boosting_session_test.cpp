#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/vocabulary_boosting_session.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "kestrune/asr/tests/ctc_test_models.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::asr {
namespace {

using Session = VocabularyBoostingSession;

// The tiny CTC pair in the model cache, where the session looks for its tokenizer; blank = the
// vocabulary's size (5).
CtcModels installedModels() {
    const auto folder = CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m);
    testing::writeCtcModels(folder);
    return CtcModels::loadDirect(folder, CtcModelVariant::ctc110m);
}

// "▁john" from 1.0 to 1.5 s, "▁smith" from 1.7 to 2.2 s.
std::vector<float> johnSmithAudio() {
    return testing::bandAudio({{0.0f, 10}, {0.2f, 5}, {0.0f, 2}, {0.4f, 5}, {0.0f, 10}});
}

std::vector<TokenTiming> timings(const std::vector<std::tuple<const char*, double, double>>& words) {
    std::vector<TokenTiming> out;
    for (const auto& [word, start, end] : words) out.push_back({std::string(" ") + word, 0, start, end, 0.9f});
    return out;
}

const auto pleaseCallJonSmithNow = [] {
    return timings({{"please", 0.0, 0.4}, {"call", 0.4, 0.8}, {"jon", 1.0, 1.5}, {"smith", 1.7, 2.2}, {"now", 2.4, 2.7}});
};

CustomVocabularyContext context(std::vector<CustomVocabularyTerm> terms, float minSimilarity = 0.52f) {
    CustomVocabularyContext vocabulary;
    vocabulary.terms = std::move(terms);
    vocabulary.minSimilarity = minSimilarity;
    return vocabulary;
}

struct RecordedLog {
    RecordedLog() : log(std::make_shared<kestrune::testing::RecordingSystemLog>()) {
        previous = AppLogger::setSystemLog(log);
        previousLevel = AppLogger::minimumLevel();
        AppLogger::setMinimumLevel(AppLogger::Level::debug);
    }
    ~RecordedLog() {
        AppLogger::setSystemLog(previous);
        AppLogger::setMinimumLevel(previousLevel);
    }
    bool has(const std::string& message) const {
        const auto messages = log->messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    std::shared_ptr<kestrune::testing::RecordingSystemLog> log;
    std::shared_ptr<SystemLog> previous;
    AppLogger::Level previousLevel;
};

TEST(VocabularyBoostingSessionTest, ReplacesTheMisheardNameHeardInTheAudio) {
    const auto models = installedModels();
    RecordedLog log;
    const Session session(context({CustomVocabularyTerm("John Smith")}), models, std::nullopt);
    EXPECT_EQ(session.vocabulary().terms.at(0).ctcTokenIds, (std::vector<std::int64_t>{1, 2}));
    const auto output = session.rescore("please call jon smith now", pleaseCallJonSmithNow(), johnSmithAudio());
    ASSERT_TRUE(output);
    EXPECT_EQ(output->text, "please call John Smith now");
    EXPECT_TRUE(output->wasModified);
    EXPECT_EQ(output->detectedTerms, (std::vector<std::string>{"John Smith"}));
    ASSERT_EQ(output->replacements.size(), 1u);
    EXPECT_EQ(output->replacements[0].replacementWord, "John Smith");
    EXPECT_TRUE(log.has("Tokenized 1 vocabulary term(s) with the CTC tokenizer"));
    EXPECT_TRUE(log.has("Vocabulary rescoring applied 1 replacement(s)"));
    EXPECT_TRUE(log.has("  'jon smith' \u2192 'John Smith'"));
}

TEST(VocabularyBoostingSessionTest, VocabularyThresholdAboveTheTierHolds) {
    const auto models = installedModels();
    // 'jon smith' is 0.9 like 'John Smith': enough for the 0.5 tier, not for the vocabulary's 0.95.
    // (The spotter's rescue has floors of its own, so it is off here.)
    auto config = VocabularyRescorer::Config::defaultConfig();
    config.spotterRescueEnabled = false;
    const Session session(context({CustomVocabularyTerm("John Smith")}, 0.95f), models, config);
    const auto output = session.rescore("please call jon smith now", pleaseCallJonSmithNow(), johnSmithAudio());
    ASSERT_TRUE(output);
    EXPECT_EQ(output->text, "please call jon smith now");
    EXPECT_FALSE(output->wasModified);
    EXPECT_EQ(output->detectedTerms, (std::vector<std::string>{"John Smith"}));
}

TEST(VocabularyBoostingSessionTest, HeardButNotChangedAndNothingToSay) {
    const auto models = installedModels();
    // Asks for near-identity, so the words already written stay.
    const Session session(context({CustomVocabularyTerm("John Smith", std::nullopt, std::nullopt, std::nullopt,
                                                        std::vector<std::int64_t>{1, 2}, 0.95f)}),
                          models, std::nullopt);
    const auto said = timings({{"please", 0.0, 0.4}, {"call", 0.4, 0.8}, {"john", 1.0, 1.5}, {"smith", 1.7, 2.2}});
    const auto heard = session.rescore("Please call  john smith", said, johnSmithAudio());
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->text, "Please call  john smith");  // the input, not the rebuilt words
    EXPECT_FALSE(heard->wasModified);
    EXPECT_EQ(heard->detectedTerms, (std::vector<std::string>{"John Smith"}));

    EXPECT_FALSE(session.rescore("please call", said, testing::bandAudio({{0.0f, 30}})));  // nothing heard
    EXPECT_FALSE(session.rescore("please call", said, {}));
    EXPECT_FALSE(session.rescore("please call", {}, johnSmithAudio()));
}

TEST(VocabularyBoostingSessionTest, TermsWithoutTokensAreTokenized) {
    const auto models = installedModels();
    RecordedLog log;
    // An empty id list counts as none; a term with ids keeps them.
    const Session session(context({CustomVocabularyTerm("John"),
                                   CustomVocabularyTerm("Smith", std::nullopt, std::nullopt, std::nullopt,
                                                        std::vector<std::int64_t>{}),
                                   CustomVocabularyTerm("C", std::nullopt, std::nullopt, std::nullopt,
                                                        std::vector<std::int64_t>{3}, 2.0f)}),
                          models, std::nullopt);
    ASSERT_EQ(session.vocabulary().terms.size(), 3u);
    EXPECT_EQ(session.vocabulary().terms[0].ctcTokenIds, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(session.vocabulary().terms[1].ctcTokenIds, (std::vector<std::int64_t>{2}));
    EXPECT_EQ(session.vocabulary().terms[2].ctcTokenIds, (std::vector<std::int64_t>{3}));
    EXPECT_EQ(session.vocabulary().terms[2].minSimilarity, 1.0f);
    EXPECT_TRUE(log.has("Tokenized 2 vocabulary term(s) with the CTC tokenizer"));

    RecordedLog none;
    const Session empty(context({}), models, std::nullopt);
    EXPECT_TRUE(none.has("Vocabulary boosting configured with no usable terms; rescoring will be a no-op"));
    EXPECT_FALSE(none.has("Tokenized 0 vocabulary term(s) with the CTC tokenizer"));
    EXPECT_EQ(empty.vocabSizeConfig().minSimilarity, 0.5f);
}

TEST(VocabularyBoostingSessionTest, ThresholdTierFollowsTheUsableTerms) {
    const auto models = installedModels();
    for (const auto& [count, minimum] : {std::pair{10, 0.5f}, {11, 0.55f}, {100, 0.55f}, {101, 0.6f}}) {
        std::vector<CustomVocabularyTerm> terms;
        for (int i = 0; i < count; ++i)
            terms.emplace_back("term" + std::to_string(i), std::nullopt, std::nullopt, std::nullopt, std::vector<std::int64_t>{3});
        const Session session(context(terms), models, std::nullopt);
        EXPECT_EQ(session.vocabSizeConfig().minSimilarity, minimum) << count;
        EXPECT_EQ(session.vocabSizeConfig().cbw, 4.5f) << count;
    }
}

TEST(VocabularyBoostingSessionTest, DetectedTermsByStartTimeFirstSpellingWins) {
    auto detection = [](const char* text, double start) {
        CtcKeywordSpotter::KeywordDetection d{CustomVocabularyTerm(text)};
        d.startTime = start;
        return d;
    };
    EXPECT_EQ(Session::detectedTermTexts({detection("Oslo", 2.0), detection("oslo", 1.0)}), (std::vector<std::string>{"oslo"}));
    EXPECT_EQ(Session::detectedTermTexts({detection("B", 1.0), detection("A", 1.0), detection("b", 0.5)}),
              (std::vector<std::string>{"b", "A"}));
    EXPECT_TRUE(Session::detectedTermTexts({}).empty());
    EXPECT_EQ(Session::itnDefaultConfig().spotterRescueMinSimilarity, 0.3f);
    EXPECT_EQ(Session::itnDefaultConfig().spotterRescueMultiWordMinSimilarity, 0.5f);
}

TEST(VocabularyBoostingSessionTest, EvidenceEntryPointReportsEveryEvaluatedCandidate) {
    const auto models = installedModels();
    const Session session(context({CustomVocabularyTerm("John Smith")}), models, std::nullopt);
    const CtcKeywordSpotter spotter(models, testing::ctcBlank);
    const auto spotted = spotter.spotKeywordsWithLogProbs(johnSmithAudio(), session.vocabulary(), std::nullopt);
    const auto evidence = session.rescorer().ctcTokenEvaluateCandidates(
        "please call jon smith now", pleaseCallJonSmithNow(), spotted.logProbs, spotted.frameDuration, 4.5f, 0.5, 0.52f);
    EXPECT_EQ(evidence.baseWords, (std::vector<std::string>{"please", "call", "jon", "smith", "now"}));
    int applied = 0;
    bool rescue = false;
    for (const auto& record : evidence.candidates) {
        applied += record.legacyOutcome == VocabularyRescorer::LegacyApplicationOutcome::applied;
        rescue = rescue || record.origin == VocabularyRescorer::CandidateOrigin::spotterRescue;
    }
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(rescue);
    EXPECT_TRUE(session.rescorer()
                    .ctcTokenEvaluateCandidates("x", {}, spotted.logProbs, spotted.frameDuration, 4.5f, 0.5, 0.52f)
                    .candidates.empty());
}

}  // namespace
}  // namespace kestrune::asr
