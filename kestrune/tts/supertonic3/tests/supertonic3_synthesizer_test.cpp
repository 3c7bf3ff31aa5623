#include "kestrune/tts/supertonic3/pipeline/supertonic3_synthesizer.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/supertonic3/supertonic3_error.hpp"
#include "kestrune/tts/supertonic3/tests/supertonic3_failure.hpp"
#include "kestrune/tts/supertonic3/pipeline/supertonic3_multi_array.hpp"
#include "platform/ml/multi_array.hpp"
#include "kestrune/tts/supertonic3/tests/tiny_supertonic3_models.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using namespace test_support::ml;
using Kind = Supertonic3Error::Kind;

class Supertonic3SynthesizerTest : public ::testing::Test {
protected:
    void SetUp() override { layRepository(2.0f); }
    void layRepository(float seconds) {
        fs::remove_all(repository());
        writeTinySupertonic3Repository(repository(), seconds);
    }
    fs::path repository() const { return temp.path() / "supertonic-3"; }

    std::shared_ptr<Supertonic3ModelStore> loadedStore() {
        auto store = std::make_shared<Supertonic3ModelStore>(temp.path(), platform::ml::ComputeUnits::cpuOnly,
                                                             Supertonic3VectorEstimator::defaultEstimator());
        store->loadIfNeeded();
        return store;
    }
    static Supertonic3UnicodeProcessor processor() { return Supertonic3UnicodeProcessor(tinySupertonic3Indexer()); }
    static Supertonic3VoiceStyle style() {
        Supertonic3VoiceStyle style;
        style.name = "M1";
        style.ttlDims = {1, 50, 256};
        style.ttlValues.assign(50 * 256, 0.1f);
        style.dpDims = {1, 8, 16};
        style.dpValues.assign(8 * 16, 0.2f);
        return style;
    }
    static Supertonic3LatentSampler::UniformSource half() {
        return [] { return 0.5f; };
    }

    TempDir temp;
};

// Noise of 0.5 everywhere is -1.17741 in every latent value; each of 8 steps halves it.
TEST_F(Supertonic3SynthesizerTest, DenoisesScaledDurationIntoTrimmedSamples) {
    const Supertonic3Synthesizer synthesizer(loadedStore(), processor(), half());
    const struct {
        int steps;
        float value;
    } cases[] = {{0, -1.17741f}, {8, -0.0045993f}};
    for (const auto& c : cases) {
        const auto result = synthesizer.infer("Hello world.", "en", style(), c.steps, 1.05f);
        EXPECT_NEAR(result.duration, 1.904762f, 1e-5f);
        ASSERT_EQ(result.samples.size(), 84000u) << "28 frames of 3,072 cut to the duration";
        EXPECT_NEAR(result.samples.front(), c.value, 1e-5f);
        EXPECT_NEAR(result.samples.back(), c.value, 1e-5f);
    }
    EXPECT_EQ(synthesizer.infer("Hello world.", "en", style(), 1, 1.0f).samples.size(), 88200u);
}

TEST_F(Supertonic3SynthesizerTest, ShortestDurationAndSlowestSpeed) {
    layRepository(0.01f);
    const Supertonic3Synthesizer tiny(loadedStore(), processor(), half());
    const auto result = tiny.infer("Hi.", "en", style(), 2, 1.0f);
    EXPECT_NEAR(result.duration, 0.05f, 1e-7f);
    EXPECT_EQ(result.samples.size(), 2205u);

    layRepository(2.0f);
    const Supertonic3Synthesizer slow(loadedStore(), processor(), half());
    // Speed 0 counts as 0.05: 40 s is 575 frames, beyond the largest bucket.
    EXPECT_EQ(supertonic3Failure([&] { slow.infer("Hi.", "en", style(), 1, 0.0f); }, Kind::inferenceFailed),
              "Supertonic3 vector_estimator inference failed: latent length 575 exceeds largest ANE bucket 512; use a "
              "dynamic VectorEstimator");
}

// A short vocoder output is kept whole; its length shows that 28 frames reached it, not the bucket's 128.
TEST_F(Supertonic3SynthesizerTest, VocoderReceivesTheCroppedLatent) {
    fs::remove_all(repository() / "Vocoder.mlmodelc");
    writeTinySupertonic3Vocoder(repository(), 1000);
    const Supertonic3Synthesizer synthesizer(loadedStore(), processor(), half());
    const auto result = synthesizer.infer("Hello world.", "en", style(), 8, 1.05f);
    EXPECT_EQ(result.samples.size(), 28000u);
    EXPECT_NEAR(result.duration, 1.904762f, 1e-5f);
}

TEST_F(Supertonic3SynthesizerTest, RejectsBadInputsAndUnloadedModels) {
    auto store = loadedStore();
    const Supertonic3Synthesizer synthesizer(store, processor(), half());
    auto handMade = style();
    handMade.ttlDims = {50, 256};
    EXPECT_EQ(supertonic3Failure([&] { synthesizer.infer("Hello.", "en", handMade, 1, 1.0f); }, Kind::invalidTensorShape),
              "Supertonic3 tensor tensor shape mismatch: expected [1, 256], got len=12800 (Supertonic3 makeFloat32 "
              "tensor shape mismatch: expected 256 (shape [1, 256]), got 12800)");
    supertonic3Failure([&] { synthesizer.infer("Hello.", "zh", style(), 1, 1.0f); }, Kind::unsupportedLanguage);
    store->unload();
    EXPECT_EQ(supertonic3Failure([&] { synthesizer.infer("Hello.", "en", style(), 1, 1.0f); }, Kind::notInitialized),
              "Supertonic3 manager has not been initialized. Call initialize() first.");
}

// Values no model takes are refused before any model runs; a vocoder that answers with values that
// are not numbers is refused, not passed on as audio.
TEST_F(Supertonic3SynthesizerTest, RefusesStepsSpeedsAndAudioThatAreNotUsableNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::string steps = "Supertonic3 invalid parameter: totalSteps ";
    const std::string notAudio = "Supertonic3 vocoder inference failed: non-finite values in 'wav'";
    const struct {
        int steps;
        float speed;
        float vocoderGain;
        Kind kind;
        std::string error;
    } cases[] = {
        {-1, 1.0f, 1.0f, Kind::invalidParameter, steps + "-1 is not within 0...100"},
        {101, 1.0f, 1.0f, Kind::invalidParameter, steps + "101 is not within 0...100"},
        {std::numeric_limits<int>::max(), 1.0f, 1.0f, Kind::invalidParameter, steps + "2147483647 is not within 0...100"},
        {8, nan, 1.0f, Kind::invalidParameter, "Supertonic3 invalid parameter: speed nan is not a finite number"},
        {8, inf, 1.0f, Kind::invalidParameter, "Supertonic3 invalid parameter: speed inf is not a finite number"},
        {8, -inf, 1.0f, Kind::invalidParameter, "Supertonic3 invalid parameter: speed -inf is not a finite number"},
        {8, 1.0f, nan, Kind::inferenceFailed, notAudio},
        {8, 1.0f, inf, Kind::inferenceFailed, notAudio},
        {0, 1.0f, -inf, Kind::inferenceFailed, notAudio},
    };
    for (const auto& c : cases) {
        fs::remove_all(repository() / "Vocoder.mlmodelc");
        writeTinySupertonic3Vocoder(repository(), 3072);
        scaleOutput(repository() / "Vocoder.mlmodelc", "wav", c.vocoderGain);
        const Supertonic3Synthesizer synthesizer(loadedStore(), processor(), half());
        EXPECT_EQ(supertonic3Failure([&] { synthesizer.infer("Hello.", "en", style(), c.steps, c.speed); }, c.kind),
                  c.error)
            << c.steps << " steps at speed " << c.speed << ", gain " << c.vocoderGain;
    }
    // The bounds themselves are steps a caller may ask for.
    fs::remove_all(repository() / "Vocoder.mlmodelc");
    writeTinySupertonic3Vocoder(repository(), 3072);
    const Supertonic3Synthesizer synthesizer(loadedStore(), processor(), half());
    EXPECT_EQ(synthesizer.infer("Hello.", "en", style(), 100, 1.0f).samples.size(), 88200u);
}

// A predictor that answers one value per text position instead of one per text.
TEST_F(Supertonic3SynthesizerTest, DurationOutputMustHoldOneValue) {
    fs::remove_all(repository() / "DurationPredictor.mlmodelc");
    ModelBuilder builder("DurationPredictor");
    auto& f = builder.function("main");
    f.input("text_ids", {"int32", {1, 128}}).input("text_mask", {"fp32", {1, 1, 128}}).input("style_dp", {"fp32", {1, 8, 16}});
    f.op("reduce_sum", {{"x", var("text_mask")}, {"axes", i32s({1})}, {"keep_dims", boolean(false)}}, {"fp32", {1, 128}},
         "duration");
    f.output("duration");
    builder.write(repository());
    const Supertonic3Synthesizer synthesizer(loadedStore(), processor(), half());
    EXPECT_EQ(supertonic3Failure([&] { synthesizer.infer("Hello.", "en", style(), 1, 1.0f); }, Kind::inferenceFailed),
              "Supertonic3 duration_predictor inference failed: expected 1 duration, got 128");
}

TEST(Supertonic3SynthesizerReshape, ChecksTheCountAndConvertsToFloat) {
    platform::ml::MultiArray short_({100}, platform::ml::MultiArrayDataType::Float32);
    EXPECT_EQ(supertonic3Failure([&] { Supertonic3Synthesizer::reshape(short_, {1, 144, 128}); },
                                                  Kind::invalidTensorShape),
              "Supertonic3 vector_estimator tensor shape mismatch: expected [1, 144, 128], got count=100");
    platform::ml::MultiArray half({2, 3}, platform::ml::MultiArrayDataType::Float16);
    half.setValue(5, 1.5);
    const auto reshaped = Supertonic3Synthesizer::reshape(half, {1, 2, 3});
    EXPECT_EQ(reshaped.dataType(), platform::ml::MultiArrayDataType::Float32);
    EXPECT_EQ(reshaped.valueAt({0, 1, 2}), 1.5);
    const auto same = Supertonic3MultiArray::makeFloat32({1, 2}, {1, 2});
    EXPECT_EQ(Supertonic3Synthesizer::reshape(same, {1, 2}).dataPointer(), same.dataPointer());
}

}  // namespace
}  // namespace kestrune::tts
