#include <gtest/gtest.h>

#include <algorithm>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_band_models.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_probe.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::asr {
namespace {

using namespace testing;
using Bias = NemotronVocabularyBias;

std::map<std::int64_t, float> table(Bias& bias) {
    std::map<std::int64_t, float> out;
    for (const auto& candidate : bias.candidates()) out[candidate.tokenId] = candidate.boost;
    return out;
}

std::map<std::int64_t, std::string> pieces() {
    return {{0, "<en>"},  {1, "<blank>"}, {2, "\u2581ku"}, {3, "\u2581k"},  {4, "b"},   {5, "be"},
            {6, "ber"},   {7, "ernetes"}, {8, "\u2581"},   {9, "\u2581KU"}, {10, "e"},  {11, "\u6771\u4eac"},
            {12, "\u6771"}, {13, "\u4eac"}, {14, "\u2581the"}};
}

CustomVocabularyTerm term(std::string text, std::optional<float> weight = std::nullopt,
                          std::optional<std::vector<std::string>> aliases = std::nullopt) {
    return CustomVocabularyTerm(std::move(text), weight, std::move(aliases));
}

TEST(NemotronVocabularyBias, BoostsATermPieceByPiece) {
    auto bias = Bias::make({term("kubernetes")}, pieces(), 4.5f);
    ASSERT_TRUE(bias);
    // At the start only the mark with two letters, in either case.
    EXPECT_EQ(table(*bias), (std::map<std::int64_t, float>{{2, 4.5f}, {9, 4.5f}}));
    bias->observe(2);
    EXPECT_EQ(table(*bias), (std::map<std::int64_t, float>{{2, 4.5f}, {9, 4.5f}, {4, 4.5f}, {5, 4.5f}, {6, 4.5f}}));
    // Blanks and tags do not break the match.
    bias->observe(1);
    bias->observe(0);
    bias->observe(99);
    EXPECT_TRUE(table(*bias).contains(5));
    bias->observe(4);
    EXPECT_EQ(table(*bias), (std::map<std::int64_t, float>{{2, 4.5f}, {9, 4.5f}, {10, 4.5f}, {7, 4.5f}}));
    // Any other piece does.
    bias->observe(14);
    EXPECT_EQ(table(*bias), (std::map<std::int64_t, float>{{2, 4.5f}, {9, 4.5f}}));
    bias->observe(2);
    bias->resetMatchState();
    EXPECT_EQ(table(*bias), (std::map<std::int64_t, float>{{2, 4.5f}, {9, 4.5f}}));
}

TEST(NemotronVocabularyBias, KeepsTheLargestBonusNeverTheSum) {
    auto bias = Bias::make({term("kubernetes", 3.0f), term("kubectl", 5.0f)}, pieces(), 4.5f);
    EXPECT_EQ(table(*bias).at(2), 5.0f);
    auto heavy = Bias::make({term("kubernetes", 10.0f), term("kubelet", 6.0f)}, pieces(), 4.5f);
    EXPECT_EQ(table(*heavy).at(2), 6.0f);
    EXPECT_EQ(Bias::boostOf(term("kubernetes", 10.0f), 4.5f), 4.5f);
}

struct SurfaceCase {
    CustomVocabularyTerm term;
    std::vector<std::string> expected;
};

class UsableSurfaces : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(UsableSurfaces, NeedThreeCharactersOrTwoWithCjk) {
    EXPECT_EQ(Bias::usableSurfaces(GetParam().term, 4.5f), GetParam().expected) << GetParam().term.text;
}

INSTANTIATE_TEST_SUITE_P(
    Terms, UsableSurfaces,
    ::testing::Values(SurfaceCase{term("ok"), {}}, SurfaceCase{term("\u6771\u4eac"), {"\u6771\u4eac"}},
                      SurfaceCase{term("a b c"), {"a b c"}}, SurfaceCase{term("ok", std::nullopt, {{"okay"}}), {"okay"}},
                      SurfaceCase{term("kubernetes", 0.0f), {}}, SurfaceCase{term("kubernetes", -1.0f), {}},
                      SurfaceCase{term("k8s", std::nullopt, {{"kube", "x"}}), {"k8s", "kube"}}));

TEST(NemotronVocabularyBias, SpellsSurfacesTheWayTheVocabularyDoes) {
    EXPECT_EQ(Bias::pieceForm("Big  Data"), U"\u2581big\u2581data");
    EXPECT_EQ(Bias::pieceForm("\u6771\u4eac \u99c5"), U"\u6771\u4eac\u99c5");
    EXPECT_EQ(Bias::pieceForm(" \u6771\u4eac"), U"\u2581\u6771\u4eac");
    EXPECT_EQ(Bias::pieceForm("Cafe\u0301"), U"\u2581caf\u00e9");
}

TEST(NemotronVocabularyBias, CjkTermsContinueFromAnySuffix) {
    auto bias = Bias::make({term("\u6771\u4eac")}, pieces(), 4.5f);
    EXPECT_EQ(table(*bias), (std::map<std::int64_t, float>{{11, 4.5f}, {12, 4.5f}}));
    bias->observe(14);
    bias->observe(12);
    EXPECT_EQ(table(*bias).at(13), 4.5f);
}

TEST(NemotronVocabularyBias, NeedsAUsableTerm) {
    EXPECT_FALSE(Bias::make({term("ok"), term("kubernetes", -2.0f)}, pieces(), 4.5f));
    EXPECT_FALSE(Bias::make({}, pieces(), 4.5f));
}

TEST(NemotronVocabularyBias, WritesTheFlipInShortestForms) {
    EXPECT_EQ(Manager::biasFlipLine("<blank>", 6.0f, "b", -1.25f), "bias-flip: '<blank>'(6.0) -> 'b'(-1.25)\n");
    for (const char* off : {"", "0", "false", "FALSE"}) EXPECT_FALSE(Manager::parseBiasLog(off)) << off;
    EXPECT_FALSE(Manager::parseBiasLog(nullptr));
    for (const char* on : {"1", "yes", "true"}) EXPECT_TRUE(Manager::parseBiasLog(on)) << on;
}

class RecognizerBias : public ::testing::Test {
protected:
    ScopedEnvironment speculative{"KESTRUNE_ENABLE_SMART_SPECULATIVE", "0"};
    kestrune::testing::CapturedLog log;
    test_support::ml::TempDir folder;
    bool logged(const std::string& message) { return testing::logged(log, message); }
};

// Logits of 17 tokens: `greedy` scores 10, token 8 ("▁ku") scores 6.
MultiArray logits(std::int64_t greedy) {
    MultiArray array({1, 1, 1, 17}, platform::ml::MultiArrayDataType::Float32);
    array.fill(-5);
    array.setValue(greedy, 10);
    array.setValue(8, 6);
    return array;
}

TEST_F(RecognizerBias, ACandidateMustBeatTheGreedyScore) {
    testing::band::writeModels(folder.path(), {.steps = {Step::fused}});
    ManagerProbe manager;
    EXPECT_EQ(manager.selectTokenOf(logits(3)), 3);
    manager.loadModels(folder.path());
    manager.setCustomVocabulary({term("kubernetes", 4.5f)});
    EXPECT_EQ(manager.selectTokenOf(logits(3)), 8);
    manager.setCustomVocabulary({term("kubernetes", 4.0f)});
    EXPECT_EQ(manager.selectTokenOf(logits(3)), 3);
    manager.setCustomVocabulary({term("kubernetes", 10.0f)});
    EXPECT_TRUE(logged("Custom vocabulary: 1 term(s) with weight > 6.0 use the 4.5 default instead (a weight that "
                       "large is a CTC rescoring value, not a per-token logit bonus)"));
    EXPECT_EQ(manager.selectTokenOf(logits(3)), 8);
    manager.setCustomVocabulary({term("ok")});
    EXPECT_TRUE(logged("Custom vocabulary: no usable terms after length/weight guards"));
    EXPECT_EQ(manager.selectTokenOf(logits(3)), 3);
}

TEST_F(RecognizerBias, TheArgmaxModelAloneCannotBeBiased) {
    testing::band::writeModels(folder.path(), {.steps = {Step::argmax}});
    ManagerProbe manager;
    manager.setCustomVocabulary({term("kubernetes")});
    manager.loadModels(folder.path());
    EXPECT_TRUE(logged("Custom vocabulary requires a logits-producing step decoder, but only the fused-argmax "
                       "(decoder_joint_argmax) asset is loaded. Vocabulary biasing is DISABLED. Ship the "
                       "decoder_joint_noencproj or decoder_joint asset to enable it."));
    EXPECT_FALSE(manager.biasActive());
    // Decoding goes on unbiased.
    manager.process(testing::band::speak({{2, 14}}));
    EXPECT_EQ(manager.finish(), "hel");
}

TEST_F(RecognizerBias, BringsInTheLogitsModelForBiasing) {
    testing::band::writeModels(folder.path(), {.steps = {Step::argmax}});
    testing::band::writeFusedStep(folder.path(), Step::fused, {.packages = true});
    ManagerProbe manager;
    manager.loadModels(folder.path());
    EXPECT_FALSE(manager.decoderJoint());
    manager.process(testing::band::speak({{2, 14}}));
    const auto argmaxRuns = manager.decoderJointArgmax()->predictionCount();
    manager.setCustomVocabulary({term("kubernetes")});
    EXPECT_TRUE(logged("Loaded decoder_joint for custom vocabulary \u2014 the fused-argmax (B2) path exposes no logits, "
                       "so biased decoding uses B1"));
    EXPECT_TRUE(logged("Custom vocabulary active: preferring the logits-producing step decoder over the fused-argmax "
                       "(decoder_joint_argmax) asset so emissions can be biased"));
    ASSERT_TRUE(manager.decoderJoint());
    const auto fusedRuns = manager.decoderJoint()->predictionCount();
    manager.process(testing::band::speak({{3, 14}}));
    EXPECT_EQ(manager.decoderJointArgmax()->predictionCount(), argmaxRuns);
    EXPECT_GT(manager.decoderJoint()->predictionCount(), fusedRuns);
    EXPECT_EQ(manager.finish(), "hello");
    // Without terms, back to the argmax model.
    manager.setCustomVocabulary({});
    manager.process(testing::band::speak({{4, 14}}));
    EXPECT_GT(manager.decoderJointArgmax()->predictionCount(), argmaxRuns);
}

}  // namespace
}  // namespace kestrune::asr
