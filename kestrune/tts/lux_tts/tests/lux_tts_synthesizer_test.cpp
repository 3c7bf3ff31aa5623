#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kestrune/shared/tests/recording_system_log.hpp"
#include "kestrune/tts/lux_tts/lux_tts_error.hpp"
#include "kestrune/tts/lux_tts/pipeline/lux_tts_solver.hpp"
#include "kestrune/tts/lux_tts/pipeline/lux_tts_synthesizer.hpp"
#include "kestrune/tts/lux_tts/tests/tiny_lux_tts_models.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using namespace test_support::ml;

TEST(LuxTtsSolver, SchedulesDurationsAndUpdates) {
    const auto times = LuxTtsSolver::timeSteps(4, 0.5);
    const double expected[] = {0, 1.0 / 7, 1.0 / 3, 0.6, 1.0};
    ASSERT_EQ(times.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(times[i], expected[i], 1e-12);
    EXPECT_EQ(LuxTtsSolver::timeSteps(4, 1.0), (std::vector<double>{0, 0.25, 0.5, 0.75, 1.0}));

    EXPECT_EQ(LuxTtsSolver::featuresLength(60, 20, 30, 1.0), 150);
    EXPECT_EQ(LuxTtsSolver::featuresLength(60, 20, 30, 2.0), 105);
    EXPECT_EQ(LuxTtsSolver::featuresLength(60, 20, 31, 2.0), 107);  // 46.5 rounds up
    EXPECT_EQ(LuxTtsSolver::featuresLength(60, 20, 30, 1e-300), std::numeric_limits<std::int64_t>::max());

    EXPECT_EQ(LuxTtsSolver::tokensIndex(4, 10), (std::vector<std::int64_t>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
    try {
        LuxTtsSolver::tokensIndex(5, 4);
        FAIL();
    } catch (const LuxTtsError& error) {
        EXPECT_EQ(error.errorDescription(), LuxTtsError::degenerateDuration(4, 5).errorDescription());
    }

    // x = 1, v = 2 at tCur 0.5: x0 = 2, xn = 0; halfway to the end the state is 0.5 × 0 + 0.5 × 2.
    EXPECT_EQ(LuxTtsSolver::anchorEulerUpdate({1}, {2}, 0.5, 0.5, false), (std::vector<double>{1.0}));
    EXPECT_EQ(LuxTtsSolver::anchorEulerUpdate({1}, {2}, 0.5, 1.0, true), (std::vector<double>{2.0}));
}

TEST(LuxTtsSolver, NoiseIsSeededNormalAndSeedZeroIsRemapped) {
    EXPECT_EQ(LuxTtsSolver::gaussianNoise(0, 64), LuxTtsSolver::gaussianNoise(0xDEADBEEFCAFEBABEull, 64));
    EXPECT_NE(LuxTtsSolver::gaussianNoise(1, 64), LuxTtsSolver::gaussianNoise(2, 64));
    const auto prefix = LuxTtsSolver::gaussianNoise(42, 10);
    const auto longer = LuxTtsSolver::gaussianNoise(42, 20);
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), longer.begin()));
    const auto many = LuxTtsSolver::gaussianNoise(7, 20000);
    double sum = 0, squares = 0;
    for (const float value : many) {
        ASSERT_TRUE(std::isfinite(value));
        sum += value;
        squares += static_cast<double>(value) * value;
    }
    EXPECT_NEAR(sum / many.size(), 0.0, 0.05);
    EXPECT_NEAR(squares / many.size(), 1.0, 0.05);
}

class LuxTtsSynthesizerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempDir;
        TinyLuxTts::writeRepository(folder->path() / "luxtts");
        TinyLuxTts::writeRepository(folder->path() / "luxtts", "half", "fp16");
    }
    static void TearDownTestSuite() { delete folder; }

    std::shared_ptr<LuxTtsModelStore> loadedStore(const std::string& variant = "gpu") {
        auto store = std::make_shared<LuxTtsModelStore>(folder->path(), variant, std::nullopt);
        store->loadIfNeeded();
        return store;
    }
    static std::vector<std::int64_t> ids(std::size_t count) { return std::vector<std::int64_t>(count, 1); }
    // A 1 kHz tone of the given RMS.
    static std::vector<float> prompt(std::size_t samples, double rms = 0.2) {
        std::vector<float> audio(samples);
        for (std::size_t i = 0; i < samples; ++i)
            audio[i] = static_cast<float>(rms * std::sqrt(2.0) * std::sin(2 * M_PI * 1000.0 * i / 24000.0));
        return audio;
    }

    static TempDir* folder;
    kestrune::testing::CapturedLog log;
};
TempDir* LuxTtsSynthesizerTest::folder = nullptr;

TEST_F(LuxTtsSynthesizerTest, SpeaksTheTextAfterThePromptFrames) {
    const auto store = loadedStore();
    const LuxTtsSynthesizer synthesizer(store);
    const auto result = synthesizer.synthesize(ids(20), ids(30), prompt(15360), 1.0f, 42);
    EXPECT_EQ(result.promptFrames, 60);
    EXPECT_EQ(result.generatedFrames, 90);
    EXPECT_EQ(result.featuresLength, 150);
    EXPECT_EQ(result.sampleRate, 48000);
    EXPECT_EQ(result.samples.size(), 89u * 512u);
    EXPECT_EQ(result.redraws, 0);
    EXPECT_EQ(store->vocoder(282)->predictionCount(), 1);
    EXPECT_EQ(store->fmDecoder()->predictionCount(), 4);
    EXPECT_EQ(log.log().messages().back(), "LuxTTS synth: prompt 60 frames, generated 90 frames (bucket 282), 45568 samples @48kHz");
    EXPECT_EQ(synthesizer.synthesize(ids(20), ids(30), prompt(15360), 1.0f, 42).samples, result.samples);
    EXPECT_NE(synthesizer.synthesize(ids(20), ids(30), prompt(15360), 1.0f, 43).samples, result.samples);

    const auto faster = synthesizer.synthesize(ids(20), ids(30), prompt(15360), 2.0f, 42);
    EXPECT_EQ(faster.generatedFrames, 45);
    EXPECT_EQ(faster.featuresLength, 105);
    EXPECT_EQ(faster.samples.size(), 44u * 512u);
    for (const float sample : faster.samples) ASSERT_LE(std::abs(sample), 1.0f);
}

TEST_F(LuxTtsSynthesizerTest, PicksTheVocoderBucketAndCutsLongPrompts) {
    const auto store = loadedStore();
    const LuxTtsSynthesizer synthesizer(store);
    EXPECT_EQ(synthesizer.synthesize(ids(20), ids(94), prompt(15360), 1.0f, 1).generatedFrames, 282);
    EXPECT_EQ(store->vocoder(282)->predictionCount(), 1);
    const auto longer = synthesizer.synthesize(ids(20), ids(94), prompt(15360), 282.0f / 282.5f, 1);
    EXPECT_EQ(longer.generatedFrames, 283);
    EXPECT_EQ(store->vocoder(555)->predictionCount(), 1);
    EXPECT_EQ(longer.samples.size(), 282u * 512u);

    // Six seconds: only the first five condition the model.
    EXPECT_EQ(synthesizer.synthesize(ids(200), ids(10), prompt(144000), 1.0f, 1).promptFrames, 469);
}

// The tiny decoder's generated frames do not depend on the prompt's level, so what shows is the
// output gain alone.
TEST_F(LuxTtsSynthesizerTest, AQuietPromptsOutputIsScaledBackToItsLevel) {
    const LuxTtsSynthesizer synthesizer(loadedStore());
    const auto normal = synthesizer.synthesize(ids(20), ids(30), prompt(15360, 0.1), 1.0f, 5);
    const auto quiet = synthesizer.synthesize(ids(20), ids(30), prompt(15360, 0.05), 1.0f, 5);
    ASSERT_EQ(quiet.samples.size(), normal.samples.size());
    for (std::size_t i = 0; i < quiet.samples.size(); i += 997)
        EXPECT_NEAR(quiet.samples[i], 0.5f * normal.samples[i], 1e-4f) << i;
    const auto loud = synthesizer.synthesize(ids(20), ids(30), prompt(15360, 0.2), 1.0f, 5);
    EXPECT_EQ(loud.samples, normal.samples);  // at or above the target level nothing is scaled
}

TEST_F(LuxTtsSynthesizerTest, ChecksInputsInOrderBeforeAnyModel) {
    struct Case {
        std::size_t promptTokens, textTokens, samples;
        float speed;
        double rms;
        std::string expected;
    } cases[] = {
        {0, 0, 0, 0, 0, "LuxTTS tokenizer failure: prompt produced no tokens"},
        {1, 0, 0, 0, 0, "LuxTTS tokenizer failure: text produced no tokens"},
        {1, 1, 0, 0, 0, "LuxTTS prompt audio invalid: no samples"},
        {1, 1, 10, -0.5f, 0, "LuxTTS prompt audio invalid: speed must be > 0 (got -0.5)"},
        {1, 1, 10, 0, 0, "LuxTTS prompt audio invalid: speed must be > 0 (got 0.0)"},
        {1, 1, 10, std::nanf(""), 0, "LuxTTS prompt audio invalid: speed must be > 0 (got nan)"},
        {1, 1, 10, INFINITY, 0, "LuxTTS prompt audio invalid: speed inf is not a positive finite number of at most 10.0"},
        {1, 1, 10, 1e30f, 0, "LuxTTS prompt audio invalid: speed 1e+30 is not a positive finite number of at most 10.0"},
        {1, 1, 10, 1, 0, "LuxTTS prompt audio invalid: prompt audio is silent"},
        {1, 1, 100, 1, 0.2, "LuxTTS prompt audio invalid: prompt too short for one mel frame"},
        {128, 128, 15360, 1, 0.2, "LuxTTS input exceeds the fixed CoreML shape bucket: prompt + text tokens 256 + pad slot > 256"},
        {1, 20, 15360, 1, 0.2,
         "LuxTTS input exceeds the fixed CoreML shape bucket: features length 1260 > 1024 frames (shorter text or shorter "
         "prompt required)"},
        {60, 1, 15360, 1, 0.2, "LuxTTS tokenizer failure: estimated only 1 generated frames \u2014 text too short"},
        // 1e31 frames to generate: more than any count holds, never "too short".
        {1, 20, 15360, 1e-30f, 0.2,
         "LuxTTS input exceeds the fixed CoreML shape bucket: features length 9223372036854775807 > 1024 frames "
         "(shorter text or shorter prompt required)"},
        {10, 100, 15360, 1, 0.2,
         "LuxTTS input exceeds the fixed CoreML shape bucket: generated frames 600 exceed the largest vocoder bucket (555)"},
        {10, 10, 256, 0.1f, 0.2, LuxTtsError::degenerateDuration(11, 20).errorDescription()},
        {20, 30, 15360, 1, 0.2, "LuxTTS is not initialized. Call initialize() first."},
    };
    const LuxTtsSynthesizer synthesizer(std::make_shared<LuxTtsModelStore>(folder->path(), "gpu", std::nullopt));
    for (const auto& c : cases) {
        try {
            synthesizer.synthesize(ids(c.promptTokens), ids(c.textTokens), prompt(c.samples, c.rms), c.speed, 1);
            ADD_FAILURE() << c.expected;
        } catch (const LuxTtsError& error) {
            EXPECT_EQ(error.errorDescription(), c.expected);
        }
    }
}

TEST_F(LuxTtsSynthesizerTest, RefusesOutputsItCannotReadAsFloatRows) {
    const LuxTtsSynthesizer synthesizer(loadedStore("half"));
    try {
        synthesizer.synthesize(ids(20), ids(30), prompt(15360), 1.0f, 1);
        FAIL();
    } catch (const LuxTtsError& error) {
        EXPECT_EQ(error.errorDescription(),
                  "LuxTTS inference failed at TextEncoder: unexpected output layout: shape [1, 256, 100] strides "
                  "[25600, 100, 1] dtype 65552 for 51\u00D7100 read");
    }
}

}  // namespace
}  // namespace kestrune::tts
