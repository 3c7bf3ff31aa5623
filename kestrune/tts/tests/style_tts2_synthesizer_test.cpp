#include "kestrune/tts/style_tts2/pipeline/synthesize/style_tts2_synthesizer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/tts/style_tts2/pipeline/preprocess/style_tts2_mel_extractor.hpp"
#include "kestrune/tts/style_tts2/pipeline/tokenizer/style_tts2_text_cleaner.hpp"
#include "kestrune/tts/style_tts2/style_tts2_error.hpp"
#include "kestrune/tts/tests/style_tts2_failure.hpp"
#include "kestrune/tts/tests/tiny_style_tts2_models.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using platform::ml::ComputeUnits;

using testing::styleTTS2Failure;

// A reference of 0.1 s: a quiet 220 Hz tone, 9 mel frames.
std::pair<std::vector<float>, std::int64_t> referenceMel() {
    std::vector<float> tone(2400);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.2f * std::sin(0.0576f * float(i));
    StyleTTS2MelExtractor extractor;
    return extractor.compute(tone);
}

std::vector<std::int32_t> ids(std::size_t count) {
    std::vector<std::int32_t> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = std::int32_t(1 + i % 170);
    return values;
}

class StyleTTS2SynthesizerTest : public kestrune::testing::HubFixture {
protected:
    // A loaded store over tiny stages (and every bucket) in a folder of its own.
    std::shared_ptr<StyleTTS2ModelStore> store(const testing::TinyStyleTTS2Stages& stages = {},
                                               const std::function<void(const fs::path&)>& edit = {}) {
        const fs::path root = temp.path() / ("root" + std::to_string(roots++));
        const fs::path repository = root / "styletts2";
        fs::create_directories(repository);
        testing::writeStyleTTS2Stages(repository, stages);
        for (const int t : StyleTTS2Constants::bucketTokenSizes) testing::writeStyleTTS2Bucket(repository, t);
        if (edit) edit(repository);
        auto loaded = std::make_shared<StyleTTS2ModelStore>(root, ComputeUnits::cpuOnly);
        loaded->loadIfNeeded();
        return loaded;
    }
    std::vector<float> speak(const std::shared_ptr<StyleTTS2ModelStore>& models, const std::vector<std::int32_t>& tokens,
                             std::uint64_t seed = 7, float alpha = 0.3f, float beta = 0.7f) {
        return StyleTTS2Synthesizer(models).synthesize(tokens, mel.first, mel.second, alpha, beta, seed);
    }

    int roots = 0;
    const std::pair<std::vector<float>, std::int64_t> mel = referenceMel();
};

TEST_F(StyleTTS2SynthesizerTest, SpeaksTwoFramesPerTokenWithTheFrameShiftAndTheTailCut) {
    const auto models = store();
    const auto tokens = StyleTTS2TextCleaner::encode("h\u025b\u02c8lo\u028a", true);
    ASSERT_EQ(tokens.size(), 7u);
    const auto samples = speak(models, tokens);
    ASSERT_EQ(samples.size(), 14u * 300u - 50u);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float s) { return std::isfinite(s); }));
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "StyleTTS2 alignment: 7 tokens \u2192 14 frames"),
              messages.end());

    // Decoder frames of 150 samples: the first token's two frames plus the repeated first frame
    // speak alike, the fourth frame is the second token's.
    const auto block = [&](int frame) { return samples[std::size_t(frame) * 150 + 75]; };
    EXPECT_EQ(block(0), block(1));
    EXPECT_EQ(block(1), block(2));
    EXPECT_NE(block(2), block(3));

    EXPECT_EQ(speak(models, tokens), samples);
    EXPECT_NE(speak(models, tokens, 8), samples);
    EXPECT_EQ(speak(models, tokens, 0), speak(models, tokens, 0xDEADBEEFCAFEBABEull));
    // The blend decides which style conditions the stages: the reference's alone leaves the
    // seeded noise no say, though the sampler still runs.
    EXPECT_NE(speak(models, tokens, 7, 1.0f, 1.0f), speak(models, tokens, 8, 1.0f, 1.0f));
    const auto sampled = models->fusedDiffusionSampler()->predictionCount();
    EXPECT_EQ(speak(models, tokens, 7, 0.0f, 0.0f), speak(models, tokens, 8, 0.0f, 0.0f));
    EXPECT_EQ(models->fusedDiffusionSampler()->predictionCount(), sampled + 2);
    EXPECT_NE(speak(models, tokens, 7, 0.0f, 0.0f), speak(models, tokens, 7, 1.0f, 1.0f));

    // Only BERT and the sampler see the padding: the 57-token defaults here, a bucket beyond.
    EXPECT_EQ(models->bert()->predictionCount(), models->textEncoder()->predictionCount());
    EXPECT_EQ(speak(models, ids(60)).size(), 120u * 300u - 50u);
    EXPECT_EQ(models->bert(64)->predictionCount(), 1);
    EXPECT_EQ(models->sampler(64)->predictionCount(), 1);
}

TEST_F(StyleTTS2SynthesizerTest, PadsToTheSmallestLengthThatHoldsTheTokens) {
    const std::pair<int, int> lengths[] = {{1, 57}, {57, 57}, {58, 64}, {64, 64}, {65, 128}, {200, 256}, {256, 256}};
    for (const auto& [tokens, padded] : lengths) EXPECT_EQ(StyleTTS2Synthesizer::paddedLength(tokens), padded) << tokens;
    EXPECT_EQ(styleTTS2Failure([] { StyleTTS2Synthesizer::paddedLength(257); }),
              "No StyleTTS2 token-axis bucket fits 257 tokens (max bucket = 256).");

    const auto [bertIds, mask] = StyleTTS2Synthesizer::bertInputs(ids(10), 57);
    std::vector<std::int32_t> expectedIds = ids(10), expectedMask(10, 1);
    expectedIds.resize(57, 0);
    expectedMask.resize(57, 0);
    EXPECT_EQ(bertIds, expectedIds);
    EXPECT_EQ(mask, expectedMask);
}

TEST_F(StyleTTS2SynthesizerTest, RefusesTokenListsNoModelTakesBeforeAnyStage) {
    const auto models = store();
    const std::pair<std::size_t, std::string> cases[] = {
        {0, "StyleTTS2 text_encoder inference failed: empty token list"},
        {257, "No StyleTTS2 token-axis bucket fits 257 tokens (max bucket = 256)."},
    };
    for (const auto& [count, text] : cases) EXPECT_EQ(styleTTS2Failure([&] { speak(models, ids(count)); }), text) << count;
    EXPECT_EQ(styleTTS2Failure([&] { StyleTTS2Synthesizer(models).synthesize(ids(3), std::vector<float>(100), 2, 0.3f, 0.7f, 1); }),
              "StyleTTS2 ref_encoder tensor shape mismatch: expected [1, 1, 80, 2], got [100]");
    EXPECT_EQ(models->textEncoder()->predictionCount(), 0);
}

// Blend weights that are no number are refused by name before any stage; a last decoder that
// answers with values that are no number is refused instead of spoken.
TEST_F(StyleTTS2SynthesizerTest, RefusesBlendWeightsAndWaveformsThatAreNotNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const auto models = store();
    const struct {
        float alpha, beta;
        std::string error;
    } weights[] = {{nan, 0.7f, "StyleTTS2 invalid parameter: alpha nan is not a finite number"},
                   {0.3f, inf, "StyleTTS2 invalid parameter: beta inf is not a finite number"},
                   {-inf, 0.7f, "StyleTTS2 invalid parameter: alpha -inf is not a finite number"}};
    for (const auto& c : weights)
        EXPECT_EQ(styleTTS2Failure([&] { speak(models, ids(4), 7, c.alpha, c.beta); }), c.error) << c.alpha << " " << c.beta;
    // Weights outside 0...1 blend past the two styles, which the stages still take.
    EXPECT_EQ(speak(models, ids(4), 7, -0.5f, 1.5f).size(), 4u * 2 * 300 - 50);
    for (const double factor : {std::nan(""), HUGE_VAL}) {
        const auto broken = store({}, [&](const fs::path& repository) {
            test_support::ml::scaleOutput(repository / "decoder_upsample_fp16.mlmodelc", "waveform", factor);
        });
        EXPECT_EQ(styleTTS2Failure([&] { speak(broken, ids(4)); }),
                  "StyleTTS2 decoder_upsample inference failed: non-finite values in 'waveform'")
            << factor;
    }
}

TEST_F(StyleTTS2SynthesizerTest, ModelsOutsideTheStageContractsAreThrownErrors) {
    using Stages = testing::TinyStyleTTS2Stages;
    const auto with = [](std::function<void(Stages&)> change) {
        Stages stages;
        change(stages);
        return stages;
    };
    const struct {
        Stages stages;
        std::function<void(const fs::path&)> edit;
        std::size_t tokens;
        std::string text;
    } cases[] = {
        {{}, [](const fs::path& repository) { testing::writeStyleTTS2Bucket(repository, 64, 57, 512); }, 60,
         "StyleTTS2 bert.d_en tensor shape mismatch: expected [1, C, 64], got [1, 512, 57]"},
        {with([](Stages& s) { s.thirdDurationOutput = true; }), {}, 7,
         "StyleTTS2 duration_predictor inference failed: expected 2 outputs, got 3"},
        {with([](Stages& s) { s.flatDurationLogits = true; }), {}, 7,
         "StyleTTS2 duration_logits tensor shape mismatch: expected [1, T, C], got [1, 7]"},
        {with([](Stages& s) { s.styleLength = 255; }), {}, 7,
         "StyleTTS2 fused_diffusion_sampler tensor shape mismatch: expected [1, 256], got [1, 255]"},
        {with([](Stages& s) { s.decoderPreChannels = 256; }), {}, 7,
         "StyleTTS2 decoder_pre tensor shape mismatch: expected [1, 512, 28], got [1, 256, 28]"},
    };
    for (const auto& c : cases) EXPECT_EQ(styleTTS2Failure([&] { speak(store(c.stages, c.edit), ids(c.tokens)); }), c.text);

    // A bucket model of the wrong length: its prediction fails and says why.
    const auto wrongBucket = store({}, [](const fs::path& repository) {
        fs::remove_all(repository / "bert_fp16_t128.mlmodelc");
        fs::rename(repository / "bert_fp16_t64.mlmodelc", repository / "bert_fp16_t128.mlmodelc");
    });
    const std::string text = styleTTS2Failure([&] { speak(wrongBucket, ids(100)); });
    EXPECT_TRUE(text.starts_with("StyleTTS2 bert inference failed: ")) << text;
    EXPECT_NE(text.find("[1, 128]"), std::string::npos) << text;

    const auto unloaded = store();
    unloaded->unload();
    EXPECT_EQ(styleTTS2Failure([&] { speak(unloaded, ids(3)); }), StyleTTS2Error::notInitialized().what());
}

TEST_F(StyleTTS2SynthesizerTest, CutsTheLastFiftySamples) {
    const std::pair<int, std::size_t> lengths[] = {{50, 0}, {51, 1}, {49, 0}};
    for (const auto& [produced, kept] : lengths) {
        testing::TinyStyleTTS2Stages stages;
        stages.waveformSamples = produced;
        EXPECT_EQ(speak(store(stages), ids(3)).size(), kept) << produced;
    }
}

}  // namespace
}  // namespace kestrune::tts
