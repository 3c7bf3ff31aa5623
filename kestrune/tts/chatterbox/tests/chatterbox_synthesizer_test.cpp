#include "kestrune/tts/chatterbox/pipeline/chatterbox_synthesizer.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "kestrune/tts/chatterbox/pipeline/chatterbox_speech_decoder.hpp"
#include "kestrune/tts/chatterbox/tests/chatterbox_fixtures.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using namespace chatterbox_test;

TEST(SplitMix64, IsThePublishedGeneratorSeededUnchanged) {
    SplitMix64 rng{0};
    EXPECT_EQ(rng.next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(rng.next(), 0x6E789E6AA1B965F4ull);
    SplitMix64 unit{0};
    EXPECT_EQ(unit.nextUnit(), double(0xE220A8397B1DCDAFull >> 11) * 0x1.0p-53);
    // A Gaussian draw takes exactly two steps, whatever the values.
    SplitMix64 gauss{7}, twoSteps{7};
    gauss.nextGaussian();
    twoSteps.next();
    twoSteps.next();
    EXPECT_EQ(gauss.state, twoSteps.state);
}

// What the sampler must pick for the generator's next unit value `u`: walks `p` in index order.
int64_t pickFor(float u, const std::vector<float>& p) {
    int64_t last = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] <= 0) continue;
        u -= p[i];
        last = int64_t(i);
        if (u <= 0) break;
    }
    return last;
}

TEST(ChatterboxSampler, PenaltyTemperatureMinPAndTopPShapeTheDraw) {
    struct Case {
        const char* what;
        std::vector<float> logits;
        std::vector<int64_t> history;
        float temperature, penalty, minP, topP;
        std::vector<float> expected;  // the distribution the draw walks
    } cases[] = {
        // Penalised history: 2 / 2 = 1 falls below 1.5; a negative logit is multiplied.
        {"penalty", {2.0f, 1.5f, -1.0f}, {0, 0, 2}, 1e-7f, 2.0f, 0, 1, {0, 1, 0}},
        {"temperature at or below zero is nearly greedy", {0.1f, 0.3f, 0.2f}, {}, -1.0f, 1.0f, 0, 1, {0, 1, 0}},
        {"min-p drops what falls under the share of the largest",
         {std::log(0.9f), std::log(0.06f), std::log(0.04f)},
         {},
         1.0f,
         1.0f,
         0.05f,
         1,
         {0.9f / 0.96f, 0.06f / 0.96f, 0}},
        {"top-p keeps the token that crosses the threshold",
         {std::log(0.5f), std::log(0.3f), std::log(0.2f)},
         {},
         1.0f,
         1.0f,
         0,
         0.6f,
         {0.625f, 0.375f, 0}},
        {"top-p keeps lower ids first among equals", {0, 0, 0, 0}, {}, 1.0f, 1.0f, 0, 0.5f, {0.5f, 0.5f, 0, 0}},
    };
    for (const auto& c : cases) {
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            SplitMix64 rng{seed}, replay{seed};
            auto logits = c.logits;
            const int64_t token =
                ChatterboxSynthesizer::sample(logits, c.history, c.temperature, c.penalty, c.minP, c.topP, rng);
            EXPECT_EQ(token, pickFor(float(replay.nextUnit()), c.expected)) << c.what << ", seed " << seed;
            EXPECT_EQ(rng.state, replay.state) << c.what << ": one step per draw";
        }
    }
}

// The flow and vocoder stages on tiny models of the real shapes: mel = 0.5·z + 10000·band +
// frame, audio = mel band 0 held for 480 samples + 0.01 × noise of harmonic 0.
class ChatterboxSpeechDecoding : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new test_support::ml::TempDir();
        writeFlowModel(folder_->path(), "Flow", 500);
        writeVocoderModel(folder_->path(), "Vocoder", 500);
    }
    static void TearDownTestSuite() { delete folder_; }

    static ChatterboxTables::Voice voice(int32_t promptTokens) {
        ChatterboxTables::Voice v;
        for (int32_t k = 0; k < promptTokens; ++k) v.promptTokens.push_back(k + 1);
        v.promptFeat = {2 * promptTokens, 80, std::vector<float>(size_t(160 * promptTokens), 1.0f)};
        v.embedding.assign(192, 0.5f);
        return v;
    }

    static test_support::ml::TempDir* folder_;
};
test_support::ml::TempDir* ChatterboxSpeechDecoding::folder_ = nullptr;

TEST_F(ChatterboxSpeechDecoding, CutsThePromptFramesAndShapesTheStart) {
    const auto flow = platform::ml::Model::load(folder_->path() / "Flow.mlmodelc");
    const auto vocoder = platform::ml::Model::load(folder_->path() / "Vocoder.mlmodelc");
    const auto v = voice(3);
    const std::vector<int64_t> tokens{5, 6, 7, 8};
    const int64_t T = 7, F = 8;
    SplitMix64 rng{42}, replay{42};
    const auto mel = ChatterboxSpeechDecoder::runFlow(*flow, v, tokens, rng, 500);
    const auto samples = ChatterboxSpeechDecoder::runVocoder(*vocoder, mel, F, v, rng, 500);

    // The draws in their order: z band-major over 2T frames, 8 phases, 9 × 480,000 noise values.
    std::vector<float> z0;
    for (int64_t t = 0; t < 2 * T; ++t) z0.push_back(replay.nextGaussian());
    for (int64_t k = 2 * T; k < 80 * 2 * T; ++k) replay.nextGaussian();
    for (int k = 0; k < 8; ++k) replay.nextUnit();
    std::vector<float> noise0;
    for (int64_t k = 0; k < 480 * F; ++k) noise0.push_back(replay.nextGaussian());
    for (int64_t k = 480 * F; k < 9 * 480000; ++k) replay.nextGaussian();
    EXPECT_EQ(rng.state, replay.state);

    ASSERT_EQ(samples.size(), size_t(480 * F));
    for (size_t i = 0; i < 480; ++i) ASSERT_EQ(samples[i], 0.0f) << i;
    EXPECT_EQ(samples[480], 0.0f);
    // Frame 2P = 6 of the flow output is frame 0 of the vocoder input.
    const auto held = [&](int64_t frame) { return 0.5f * z0[size_t(6 + frame)] + float(6 + frame); };
    EXPECT_NEAR(samples[959], held(1) + 0.01f * noise0[959], 1e-4);
    EXPECT_NEAR(samples[960], held(2) + 0.01f * noise0[960], 1e-4);
    EXPECT_NEAR(samples[480 * F - 1], held(F - 1) + 0.01f * noise0[size_t(480 * F - 1)], 1e-4);
    const float w = (std::cos(240.0f * 3.1415925f / -479.0f + 3.1415925f) + 1.0f) * 0.5f;
    EXPECT_NEAR(samples[720], (held(1) + 0.01f * noise0[720]) * w, 1e-4);

    // The same seed gives the same values.
    SplitMix64 again{42};
    const auto mel2 = ChatterboxSpeechDecoder::runFlow(*flow, v, tokens, again, 500);
    EXPECT_EQ(ChatterboxSpeechDecoder::runVocoder(*vocoder, mel2, F, v, again, 500), samples);
}

TEST(ChatterboxSpeechStart, ShortOutputsAreSilencedAndFadedAsFarAsTheyReach) {
    for (size_t count : {0u, 100u, 480u, 481u, 700u, 960u}) {
        std::vector<float> samples(count, 1.0f);
        ChatterboxSpeechDecoder::shapeStart(samples);
        ASSERT_EQ(samples.size(), count);
        for (size_t i = 0; i < std::min<size_t>(count, 481); ++i) EXPECT_EQ(samples[i], 0.0f) << count << " @" << i;
        if (count > 700) {
            EXPECT_GT(samples[700], 0.0f);
        }
        if (count == 960) {
            EXPECT_EQ(samples[959], 1.0f);
        }
    }
}

TEST_F(ChatterboxSpeechDecoding, RefusesAFlowOutputShorterThanItsBucket) {
    // A mel of 80 × 500 frames read with the 1000-frame stride would run past its end.
    const auto vocoder = platform::ml::Model::load(folder_->path() / "Vocoder.mlmodelc");
    platform::ml::MultiArray mel({1, 80, 500}, platform::ml::MultiArrayDataType::Float32);
    SplitMix64 rng{1};
    try {
        ChatterboxSpeechDecoder::runVocoder(*vocoder, mel, 4, voice(1), rng, 500);
        FAIL();
    } catch (const ChatterboxError& error) {
        EXPECT_EQ(error.errorDescription(),
                  "Chatterbox synthesis failed: flow output holds 40000 values, 80000 needed");
    }
}

}  // namespace
}  // namespace kestrune::tts
