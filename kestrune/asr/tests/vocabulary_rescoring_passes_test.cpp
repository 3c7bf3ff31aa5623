#include <gtest/gtest.h>

#include <cmath>

#include "kestrune/asr/shared/encoder_frames.hpp"
#include "kestrune/asr/tests/rescorer_fixture.hpp"

namespace kestrune::asr {
namespace {

using Rescorer = VocabularyRescorer;
using Origin = Rescorer::CandidateOrigin;
using Outcome = Rescorer::LegacyApplicationOutcome;
using testing::RescorerFixture;


// "please call jon smith now", 0.4 s a word, over audio that says "john smith" from 0.8 to 1.6 s.
struct Transcript {
    std::string text = "please call jon smith now";
    std::vector<Rescorer::WordTiming> words;
    CtcKeywordSpotter::LogProbs logProbs;

    Transcript() {
        const char* texts[] = {"please", "call", "jon", "smith", "now"};
        for (std::int64_t i = 0; i < 5; ++i)
            words.push_back({texts[i], 0.4 * static_cast<double>(i), 0.4 * static_cast<double>(i + 1), IndexRange{i, i + 1}});
        for (int t = 0; t < 30; ++t) {
            std::vector<float> frame(testing::ctcClasses, std::log(0.02f));
            frame[t >= 10 && t < 15 ? 1 : t >= 15 && t < 20 ? 2 : testing::ctcBlank] = std::log(0.9f);
            logProbs.push_back(frame);
        }
    }
};

CustomVocabularyTerm johnSmithTerm() {
    return CustomVocabularyTerm("John Smith", std::nullopt, std::nullopt, std::nullopt, std::vector<std::int64_t>{1, 2});
}

Rescorer::CandidateEvidenceCollector collector(const Transcript& t) {
    Rescorer::CandidateEvidenceCollector c;
    c.baseText = t.text;
    for (const auto& w : t.words) c.baseWords.push_back(w.word);
    c.baseWordUTF8Ranges = Rescorer::alignBaseWordsToUTF8Ranges(c.baseText, c.baseWords);
    return c;
}

TEST(VocabularyRescoringPassesTest, TermCentricReplacesTheMisheardName) {
    RescorerFixture fixture({johnSmithTerm()});
    const Transcript t;
    auto evidence = collector(t);
    const auto output = fixture.rescorer->rescoreWithConstrainedCTCTermCentric(t.text, t.words, t.logProbs, encoderFrameSeconds,
                                                                               3.0f, 0.5, 0.5f, &evidence);
    EXPECT_EQ(output.text, "please call John Smith now");
    ASSERT_EQ(output.replacements.size(), 1u);
    EXPECT_EQ(output.replacements[0].originalWord, "jon smith");
    EXPECT_EQ(output.replacements[0].replacementWord, "John Smith");
    bool applied = false, rescue = false;
    for (const auto& record : evidence.candidates) {
        if (record.legacyOutcome == Outcome::applied) {
            EXPECT_EQ(record.basePhrase, "jon smith");
            EXPECT_EQ(record.wordRange, (IndexRange{2, 4}));
            applied = true;
        }
        rescue = rescue || record.origin == Origin::spotterRescue;
        if (record.comparisonPassed && record.basePhrase != "jon smith") {
            EXPECT_EQ(record.legacyOutcome, Outcome::supersededByOverlap) << record.basePhrase;
        }
    }
    EXPECT_TRUE(applied);
    EXPECT_TRUE(rescue) << "a small vocabulary gets the spotter's rescue";
}

TEST(VocabularyRescoringPassesTest, RescueOnlyForSmallVocabulariesWithRescueOn) {
    const Transcript t;
    auto config = Rescorer::Config::defaultConfig();
    config.spotterRescueEnabled = false;
    std::vector<CustomVocabularyTerm> eleven = {johnSmithTerm()};
    for (int i = 0; i < 10; ++i) eleven.emplace_back("zzqv" + std::to_string(i));
    for (const auto& [terms, rescueConfig] : {std::pair{std::vector{johnSmithTerm()}, config},
                                              std::pair{eleven, Rescorer::Config::defaultConfig()}}) {
        RescorerFixture fixture(terms, rescueConfig);
        auto evidence = collector(t);
        fixture.rescorer->rescoreWithConstrainedCTCTermCentric(t.text, t.words, t.logProbs, encoderFrameSeconds, 3.0f, 0.5, 0.5f,
                                                               &evidence);
        EXPECT_FALSE(evidence.candidates.empty());
        for (const auto& record : evidence.candidates) EXPECT_NE(record.origin, Origin::spotterRescue) << terms.size();
    }
}

TEST(VocabularyRescoringPassesTest, SpotterRescueOncePerPlaceAndShortSpansOnly) {
    // Two spellings of one term are detected at the same place: one candidate.
    RescorerFixture fixture({johnSmithTerm(), CustomVocabularyTerm("john smith", std::nullopt, std::nullopt, std::nullopt,
                                                               std::vector<std::int64_t>{1, 2})});
    const Transcript t;
    const auto vocabularySet = fixture.rescorer->buildVocabularyNormalizedSet();
    auto evidence = collector(t);
    std::vector<Rescorer::PendingReplacement> pending;
    fixture.rescorer->collectSpotterAnchoredCandidates(t.words, t.logProbs, encoderFrameSeconds, 3.0f, 0.5, {}, pending, &evidence);
    ASSERT_EQ(evidence.candidates.size(), 1u);
    EXPECT_EQ(evidence.candidates[0].origin, Origin::spotterRescue);
    EXPECT_EQ(evidence.candidates[0].basePhrase, "jon smith");
    EXPECT_EQ(pending.size(), 1u);

    // The same stretch of audio under twenty short words: more than four, too many to replace.
    Transcript crowded;
    crowded.words.clear();
    for (std::int64_t i = 0; i < 20; ++i)
        crowded.words.push_back({"w" + std::to_string(i), 0.8 + 0.04 * double(i), 0.8 + 0.04 * double(i + 1), IndexRange{i, i + 1}});
    auto none = collector(crowded);
    pending.clear();
    fixture.rescorer->collectSpotterAnchoredCandidates(crowded.words, crowded.logProbs, encoderFrameSeconds, 3.0f, 0.5,
                                                       vocabularySet, pending, &none);
    EXPECT_TRUE(none.candidates.empty());
    EXPECT_TRUE(pending.empty());
}

TEST(VocabularyRescoringPassesTest, SplitWordIsTriedAsACompound) {
    auto kubernetes = CustomVocabularyTerm("Kubernetes", std::nullopt, std::nullopt, std::nullopt,
                                           std::vector<std::int64_t>{1, 2});
    RescorerFixture fixture({kubernetes});
    Transcript t;
    t.words[2].word = "cooper";
    t.words[3].word = "netes";  // neither word alone reads as the term
    t.text = "please call cooper netes now";
    auto evidence = collector(t);
    fixture.rescorer->rescoreWithConstrainedCTCTermCentric(t.text, t.words, t.logProbs, encoderFrameSeconds, 3.0f, 0.5, 0.5f,
                                                           &evidence);
    bool compound = false;
    for (const auto& record : evidence.candidates)
        compound = compound || (record.basePhrase == "cooper netes" && record.origin == Origin::termCentricSingleWord);
    EXPECT_TRUE(compound);
}

TEST(VocabularyRescoringPassesTest, MultiWordSpanLengthsFollowTheForms) {
    struct Case { std::vector<std::string> aliases; std::set<std::int64_t> spans; };
    // Every span from the first word resembles the forms closely enough to be evaluated.
    const Case cases[] = {
        {{}, {2, 3}},
        {{"abcd efgh ijkl"}, {2, 3, 4}},
        {{"abcd efgh i j k l"}, {2, 3, 4}},
    };
    Transcript t;
    const char* texts[] = {"abcd", "efgx", "i", "j", "k"};
    for (std::size_t i = 0; i < 5; ++i) t.words[i].word = texts[i];
    for (const auto& c : cases) {
        RescorerFixture fixture({CustomVocabularyTerm("abcd efgh", std::nullopt, c.aliases, std::nullopt,
                                                      std::vector<std::int64_t>{1, 2}, 0.0f)},
                                [] { auto config = Rescorer::Config::defaultConfig(); config.spotterRescueEnabled = false; return config; }());
        auto evidence = collector(t);
        fixture.rescorer->rescoreWithConstrainedCTCTermCentric("", t.words, t.logProbs, encoderFrameSeconds, 3.0f, 0.5, 0.0f,
                                                               &evidence);
        std::set<std::int64_t> spans;
        for (const auto& record : evidence.candidates)
            if (record.origin == Origin::termCentricMultiWord) spans.insert(record.wordRange.upperBound - record.wordRange.lowerBound);
        EXPECT_EQ(spans, c.spans) << c.aliases.size();
    }
    RescorerFixture five({CustomVocabularyTerm("abcd efgh ijkl mnop qrst", std::nullopt, std::nullopt, std::nullopt,
                                               std::vector<std::int64_t>{1, 2}, 0.0f)});
    auto evidence = collector(t);
    five.rescorer->rescoreWithConstrainedCTCTermCentric("", t.words, t.logProbs, encoderFrameSeconds, 3.0f, 0.5, 0.0f, &evidence);
    for (const auto& record : evidence.candidates) EXPECT_NE(record.origin, Origin::termCentricMultiWord);
}

TEST(VocabularyRescoringPassesTest, WordCentricWithAndWithoutTree) {
    for (bool indexed : {false, true}) {
        RescorerFixture fixture({johnSmithTerm()});
        auto rescorer = indexed ? std::move(*fixture.rescorer).withBKTree(3) : std::move(*fixture.rescorer);
        const Transcript t;
        auto evidence = collector(t);
        const auto output =
            rescorer.rescoreWithConstrainedCTCWordCentric(t.text, t.words, t.logProbs, encoderFrameSeconds, 3.0f, 0.5, 0.5f, &evidence);
        EXPECT_EQ(output.text, "please call John Smith now") << indexed;
        for (const auto& record : evidence.candidates) EXPECT_EQ(record.origin, Origin::wordCentric);
    }
}

TEST(VocabularyRescoringPassesTest, EmptyInputAndUnchangedTranscripts) {
    // A term that asks for near-identity: only the words as they are would do.
    RescorerFixture fixture({CustomVocabularyTerm("John Smith", std::nullopt, std::nullopt, std::nullopt,
                                                  std::vector<std::int64_t>{1, 2}, 0.95f)});
    const Transcript t;
    for (bool termCentric : {false, true}) {
        auto run = [&](const std::string& text, const std::vector<Rescorer::WordTiming>& words,
                       const CtcKeywordSpotter::LogProbs& logProbs) {
            return termCentric
                       ? fixture.rescorer->rescoreWithConstrainedCTCTermCentric(text, words, logProbs, encoderFrameSeconds, 3.0f, 0.5, 0.5f, nullptr)
                       : fixture.rescorer->rescoreWithConstrainedCTCWordCentric(text, words, logProbs, encoderFrameSeconds, 3.0f, 0.5, 0.5f, nullptr);
        };
        EXPECT_EQ(run("as  is", {}, t.logProbs).text, "as  is");
        EXPECT_EQ(run("as  is", t.words, {}).text, "as  is");
        // Already the term: nothing to do; the text is rebuilt from the words.
        auto said = t.words;
        said[2].word = "john";
        const auto output = run("please  call john smith now", said, t.logProbs);
        EXPECT_EQ(output.text, "please call john smith now") << termCentric;
        EXPECT_FALSE(output.wasModified) << termCentric;
    }
}

}  // namespace
}  // namespace kestrune::asr
