#include "kestrune/text_normalization/text_normalizer.hpp"

#include <gtest/gtest.h>

#include <map>

namespace kestrune {
namespace {

const std::string pua0 = "\xEE\x80\x80";  // U+E000
const std::string pua1 = "\xEE\x80\x81";  // U+E001

// Classes words by their text; every other word has no class.
class StubTagger final : public PartOfSpeechTagger {
public:
    explicit StubTagger(std::map<std::string, LexicalClass> classes) : classes_(std::move(classes)) {}
    LexicalClass lexicalClass(std::string_view text, std::size_t position) const override {
        std::size_t end = text.find(' ', position);
        if (end == std::string_view::npos) end = text.size();
        const auto found = classes_.find(std::string(text.substr(position, end - position)));
        return found == classes_.end() ? LexicalClass::none : found->second;
    }

private:
    std::map<std::string, LexicalClass> classes_;
};

TextNormalizer withClasses(std::map<std::string, LexicalClass> classes) {
    return TextNormalizer(std::make_shared<StubTagger>(std::move(classes)));
}

using Restore = std::map<std::string, std::string>;

class Facade : public ::testing::Test {
protected:
    void SetUp() override { TextNormalizer::shared().clearRules(); }
    void TearDown() override { TextNormalizer::shared().clearRules(); }
};

TEST_F(Facade, HidesAContentWordFromSentenceNormalizationAndPutsItBack) {
    const TextNormalizer nouns = withClasses({{"period", LexicalClass::noun}});
    const TextNormalizer::MaskingResult masking = nouns.maskAmbiguousWords("the period of time");
    EXPECT_EQ(masking.masked, "the " + pua0 + " of time");
    EXPECT_EQ(masking.restore, (Restore{{pua0, "period"}}));
    EXPECT_EQ(nouns.normalizeSentence("the period of time"), "the period of time");

    // What ITN sees is the placeholder: a rule on it shows through.
    nouns.addRule(pua0, "<hidden>");
    EXPECT_EQ(nouns.normalizeSentence("the period of time"), "the <hidden> of time");
    nouns.clearRules();

    // Without a class the word is spoken punctuation, unless a determiner stands before it.
    EXPECT_EQ(withClasses({}).normalizeSentence("it ends here period"), "it ends here .");
    EXPECT_EQ(withClasses({}).normalizeSentence("the period of time"), "the period of time");
}

TEST_F(Facade, NeverHidesTheOnlyWord) {
    const TextNormalizer nouns = withClasses({{"period", LexicalClass::noun}});
    const TextNormalizer::MaskingResult masking = nouns.maskAmbiguousWords("period");
    EXPECT_EQ(masking.masked, "period");
    EXPECT_TRUE(masking.restore.empty());
    EXPECT_EQ(nouns.normalizeSentence("period"), ".");
}

TEST_F(Facade, EveryOccurrenceTakesItsOwnPlaceholderAndComesBackAsWritten) {
    const TextNormalizer nouns = withClasses({{"Dash", LexicalClass::noun}});
    const TextNormalizer::MaskingResult masking = nouns.maskAmbiguousWords("Dash met Dash");
    EXPECT_EQ(masking.masked, pua0 + " met " + pua1);
    EXPECT_EQ(masking.restore, (Restore{{pua0, "Dash"}, {pua1, "Dash"}}));
    EXPECT_EQ(nouns.normalizeSentence("Dash met Dash"), "Dash met Dash");
}

TEST_F(Facade, TextWithAnAmbiguousWordComesBackWithSingleSpaces) {
    const TextNormalizer others = withClasses({{"dot", LexicalClass::other}});
    EXPECT_EQ(others.maskAmbiguousWords("a  dot b ").masked, "a dot b");
    // Only U+0020 separates: a tab stays inside its word.
    EXPECT_EQ(others.maskAmbiguousWords("x\ty  plain").masked, "x\ty  plain");
}

TEST_F(Facade, PlaceholdersSkipPrivateUseCharactersOfTheText) {
    const TextNormalizer nouns = withClasses({{"plus", LexicalClass::noun}});
    const std::string text = "keep " + pua0 + " the plus";
    const TextNormalizer::MaskingResult masking = nouns.maskAmbiguousWords(text);
    EXPECT_EQ(masking.masked, "keep " + pua0 + " the " + pua1);
    EXPECT_EQ(nouns.normalizeSentence(text), text);
}

TEST_F(Facade, LongestWindowZeroMeansSixteen) {
    const TextNormalizer facade = withClasses({});
    // Sixteen words that are no numbers, so no spoken number stretches the window.
    const std::string sixteen = "red orange yellow green blue indigo violet black white grey pink brown gold silver "
                                "bronze copper";
    const std::string text = sixteen + " seventeen and twenty one";
    facade.addRule(sixteen, "<sixteen>");
    EXPECT_EQ(facade.normalizeSentence(text, 0), facade.normalizeSentence(text, 16));
    EXPECT_EQ(facade.normalizeSentence(text, 0), "<sixteen> 17 and 21");
    EXPECT_NE(facade.normalizeSentence(text, 1), facade.normalizeSentence(text, 0));
}

TEST_F(Facade, PassesSpansStraightThrough) {
    const TextNormalizer facade = withClasses({{"period", LexicalClass::noun}});
    EXPECT_EQ(facade.normalize("period"), ".");
    EXPECT_EQ(facade.normalize(" twenty one "), "21");
    EXPECT_EQ(facade.tnNormalize("Dr."), "doctor");
    EXPECT_EQ(facade.tnNormalizeSentence("Dr. Who"), "doctor Who");
}

TEST_F(Facade, NormalizesARecognitionResultsTextAndKeepsItsOtherFields) {
    const TextNormalizer facade = withClasses({});
    asr::ASRResult result{"i paid twenty one dollars", 0.75f, 3.5, 0.25,
                          std::vector<asr::TokenTiming>{{"\u2581i", 7, 0.0, 0.2, 0.9f}}, ASRPerformanceMetrics{},
                          std::vector<std::string>{"dollars"}, std::vector<std::string>{}};
    const auto normalized = facade.normalize(result);
    EXPECT_EQ(normalized.text, "i paid $21");
    EXPECT_EQ(normalized.confidence, 0.75f);
    EXPECT_EQ(normalized.duration, 3.5);
    EXPECT_EQ(normalized.processingTime, 0.25);
    EXPECT_EQ(normalized.tokenTimings, result.tokenTimings) << "timings are kept as they were";
    EXPECT_FALSE(normalized.performanceMetrics) << "the metrics no longer describe this text";
    EXPECT_EQ(normalized.ctcDetectedTerms, result.ctcDetectedTerms);
    EXPECT_EQ(normalized.ctcAppliedTerms, result.ctcAppliedTerms);

    result.text = "hello there";
    EXPECT_EQ(facade.normalize(result), result) << "an unchanged text keeps the whole result, metrics too";
}

TEST_F(Facade, TextTheLibraryCannotTakeComesBackUnchanged) {
    const TextNormalizer facade = withClasses({});
    EXPECT_EQ(facade.normalize("bad \xFF twenty"), "bad \xFF twenty");
    EXPECT_EQ(facade.normalizeSentence("bad \xFF twenty"), "bad \xFF twenty");
    // C would see only the text before U+0000 and lose the rest.
    const std::string withNul("twenty one\0 apples", 18);
    EXPECT_EQ(facade.normalize(withNul), withNul);
    EXPECT_EQ(facade.normalizeSentence(withNul), withNul);
    EXPECT_EQ(facade.normalizeSentence(withNul, 4), withNul);
    EXPECT_EQ(facade.tnNormalize(withNul), withNul);
    EXPECT_EQ(facade.tnNormalizeSentence(withNul), withNul);
    facade.addRule(std::string("a\0b", 3), "x");
    EXPECT_EQ(facade.ruleCount(), 0);
}

TEST_F(Facade, RulesAndVersion) {
    const TextNormalizer& facade = TextNormalizer::shared();
    EXPECT_TRUE(facade.isNativeAvailable);
    EXPECT_TRUE(facade.isTnAvailable());
    EXPECT_EQ(facade.version(), "0.3.0");
    EXPECT_FALSE(facade.removeRule("never added"));
    facade.addRule("Gonna", "going to");
    EXPECT_EQ(facade.ruleCount(), 1);
    EXPECT_EQ(facade.normalizeSentence("we are gonna win"), "we are going to win");
    EXPECT_TRUE(facade.removeRule("GONNA"));
    EXPECT_EQ(facade.ruleCount(), 0);
}

}  // namespace
}  // namespace kestrune
