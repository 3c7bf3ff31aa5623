#include "kestrune/tts/supertonic3/pipeline/supertonic3_synthesizer.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/supertonic3/supertonic3_error.hpp"
#include "kestrune/tts/supertonic3/pipeline/supertonic3_multi_array.hpp"
#include "platform/ml/multi_array.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using namespace test_support::ml;
using Kind = Supertonic3Error::Kind;

const std::vector<std::pair<int64_t, int64_t>> noRange;

// "duration" is a constant; the mask only anchors it to an input.
void writeDurationPredictor(const fs::path& folder, float seconds) {
    ModelBuilder builder("DurationPredictor");
    auto& f = builder.function("main");
    f.input("text_ids", {"int32", {1, 128}}).input("text_mask", {"fp32", {1, 1, 128}}).input("style_dp", {"fp32", {1, 8, 16}});
    f.op("mul", {{"x", var("text_mask")}, {"y", f32(0)}}, {"fp32", {1, 1, 128}}, "zeros");
    f.op("reduce_sum", {{"x", var("zeros")}, {"axes", i32s({1, 2})}, {"keep_dims", boolean(false)}}, {"fp32", {1}}, "zero");
    f.op("add", {{"x", var("zero")}, {"y", f32(seconds)}}, {"fp32", {1}}, "duration");
    f.output("duration");
    builder.write(folder);
}

void writeTextEncoder(const fs::path& folder) {
    ModelBuilder builder("TextEncoder");
    auto& f = builder.function("main");
    f.input("text_ids", {"int32", {1, 128}}).input("text_mask", {"fp32", {1, 1, 128}}).input("style_ttl", {"fp32", {1, 50, 256}});
    f.op("tile", {{"x", var("text_mask")}, {"reps", i32s({1, 256, 1})}}, {"fp32", {1, 256, 128}}, "text_emb");
    f.output("text_emb");
    builder.write(folder);
}

// Each step halves the latent.
void writeBucket(const fs::path& folder, int64_t length) {
    ModelBuilder builder("VectorEstimator_L" + std::to_string(length) + "_int4");
    auto& f = builder.function("main");
    f.input("noisy_latent", {"fp32", {1, 144, length}}).input("text_emb", {"fp32", {1, 256, 128}});
    f.input("style_ttl", {"fp32", {1, 50, 256}}).input("latent_mask", {"fp32", {1, 1, length}});
    f.input("text_mask", {"fp32", {1, 1, 128}}).input("current_step", {"fp32", {1}}).input("total_step", {"fp32", {1}});
    f.op("mul", {{"x", var("noisy_latent")}, {"y", f32(0.5)}}, {"fp32", {1, 144, length}}, "denoised_latent");
    f.output("denoised_latent");
    builder.write(folder / "VectorEstimatorVariants");
}

// `perFrame` samples a frame, each the mean of the frame's channels.
void writeVocoder(const fs::path& folder, int64_t perFrame = 3072) {
    ModelBuilder builder("Vocoder");
    auto& f = builder.function("main");
    f.input("latent", {"fp32", {1, 144, -1}}, {{1, 1}, {144, 144}, {1, -1}});
    f.op("reduce_mean", {{"x", var("latent")}, {"axes", i32s({1})}, {"keep_dims", boolean(false)}}, {"fp32", {1, -1}}, "mean");
    f.op("expand_dims", {{"x", var("mean")}, {"axes", i32s({2})}}, {"fp32", {1, -1, 1}}, "frames");
    f.op("tile", {{"x", var("frames")}, {"reps", i32s({1, 1, perFrame})}}, {"fp32", {1, -1, perFrame}}, "wav");
    f.output("wav");
    builder.write(folder);
}

class Supertonic3SynthesizerTest : public ::testing::Test {
protected:
    void SetUp() override { layRepository(2.0f); }
    void layRepository(float seconds) {
        fs::remove_all(repository());
        fs::create_directories(repository());
        writeDurationPredictor(repository(), seconds);
        writeTextEncoder(repository());
        writeVocoder(repository());
        for (const int64_t length : {128, 256, 512}) writeBucket(repository(), length);
        std::ofstream(repository() / "tts.json") << Supertonic3Config::defaults.encode();
        std::ofstream(repository() / "unicode_indexer.json") << "[]";
    }
    fs::path repository() const { return temp.path() / "supertonic-3"; }

    std::shared_ptr<Supertonic3ModelStore> loadedStore() {
        auto store = std::make_shared<Supertonic3ModelStore>(temp.path(), platform::ml::ComputeUnits::cpuOnly,
                                                             Supertonic3VectorEstimator::defaultEstimator());
        store->loadIfNeeded();
        return store;
    }
    static Supertonic3UnicodeProcessor processor() {
        std::vector<int64_t> indexer(0x3100);
        for (size_t p = 0; p < indexer.size(); ++p) indexer[p] = static_cast<int64_t>(p % 200);
        return Supertonic3UnicodeProcessor(indexer);
    }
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
public:
    static std::string failure(const std::function<void()>& call, Kind expected) {
        try {
            call();
        } catch (const Supertonic3Error& error) {
            EXPECT_EQ(error.kind(), expected) << error.what();
            return error.errorDescription();
        }
        return "no error";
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
    EXPECT_EQ(failure([&] { slow.infer("Hi.", "en", style(), 1, 0.0f); }, Kind::inferenceFailed),
              "Supertonic3 vector_estimator inference failed: latent length 575 exceeds largest ANE bucket 512; use a "
              "dynamic VectorEstimator");
}

// A short vocoder output is kept whole; its length shows that 28 frames reached it, not the bucket's 128.
TEST_F(Supertonic3SynthesizerTest, VocoderReceivesTheCroppedLatent) {
    fs::remove_all(repository() / "Vocoder.mlmodelc");
    writeVocoder(repository(), 1000);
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
    EXPECT_EQ(failure([&] { synthesizer.infer("Hello.", "en", handMade, 1, 1.0f); }, Kind::invalidTensorShape),
              "Supertonic3 tensor tensor shape mismatch: expected [1, 256], got len=12800 (Supertonic3 makeFloat32 "
              "tensor shape mismatch: expected 256 (shape [1, 256]), got 12800)");
    failure([&] { synthesizer.infer("Hello.", "zh", style(), 1, 1.0f); }, Kind::unsupportedLanguage);
    store->unload();
    EXPECT_EQ(failure([&] { synthesizer.infer("Hello.", "en", style(), 1, 1.0f); }, Kind::notInitialized),
              "Supertonic3 manager has not been initialized. Call initialize() first.");
}

TEST(Supertonic3SynthesizerReshape, ChecksTheCountAndConvertsToFloat) {
    platform::ml::MultiArray short_({100}, platform::ml::MultiArrayDataType::Float32);
    EXPECT_EQ(Supertonic3SynthesizerTest::failure([&] { Supertonic3Synthesizer::reshape(short_, {1, 144, 128}); },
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
