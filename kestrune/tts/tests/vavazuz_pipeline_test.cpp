#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/tts/tests/error_text.hpp"
#include "kestrune/tts/tests/tiny_vavazuz_models.hpp"
#include "kestrune/tts/vavazuz/assets/vavazuz_model_store.hpp"
#include "kestrune/tts/vavazuz/pipeline/vavazuz_synthesizer.hpp"
#include "kestrune/tts/vavazuz/vavazuz_error.hpp"
#include "kestrune/tts/vavazuz/vavazuz_symbols.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using Ids = std::vector<std::int32_t>;
using testing::failure;

TEST(VavazuzSymbols, MapsScalarsToIdsAndInsertsBlanks) {
    const std::pair<const char*, Ids> cases[] = {
        {"h\u025b\u02c8lo\u028a", {50, 86, 156, 54, 57, 135}},
        {"h\u025b\u02c8lo\u028a 1", {50, 86, 156, 54, 57, 135, 16}},
        {"g\u0261'", {49, 92, 176}},
        {"_\u1d7b\u0329", {0, 177, 175}},
        {"", {}},
        {"19(", {}},
    };
    for (const auto& [text, ids] : cases) EXPECT_EQ(VavazuzSymbols::sequence(text), ids) << text;
    EXPECT_EQ(VavazuzSymbols::symbols().size(), 178u);
    EXPECT_EQ(VavazuzSymbols::intersperse({50, 86}), (Ids{0, 50, 0, 86, 0}));
    EXPECT_EQ(VavazuzSymbols::intersperse({}), Ids{0});
}

TEST(VavazuzConstants, VariantsAndErrorTexts) {
    EXPECT_EQ(vavazuzVariant("nano"), VavazuzVariant::nano);
    EXPECT_FALSE(vavazuzVariant("Micro"));
    EXPECT_EQ(VavazuzConstants::interChannels(VavazuzVariant::micro), 192);
    EXPECT_EQ(VavazuzConstants::interChannels(VavazuzVariant::nano), 128);
    EXPECT_STREQ(VavazuzError::durationOverflow(3000, 2048).what(),
                 "Predicted duration 3000 frames exceeds the largest bucket (2048); shorten the input chunk.");
    EXPECT_STREQ(VavazuzError::notInitialized().what(), "Vavazuz backend is not initialized; call initialize() first.");
}

TEST(VavazuzModelStore, PicksTheSmallestBucketThatHoldsTheFrames) {
    const std::pair<long long, int> cases[] = {{1, 256},    {256, 256},   {257, 384}, {1024, 1024},
                                               {1025, 2048}, {2048, 2048}, {0, 256},   {-5, 256}};
    for (const auto& [frames, bucket] : cases) EXPECT_EQ(VavazuzModelStore::bucket(frames), bucket) << frames;
    try {
        VavazuzModelStore::bucket(2049);
        FAIL();
    } catch (const VavazuzError& error) {
        EXPECT_EQ(error.kind(), VavazuzError::Kind::durationOverflow);
        EXPECT_STREQ(error.what(), VavazuzError::durationOverflow(2049, 2048).what());
    }
}

TEST(VavazuzGaussianNoise, SeedZeroIsTheFixedDefaultAndDrawsComeInPairs) {
    VavazuzGaussianNoise zero(0), golden(0x9E3779B97F4A7C15ull), other(1);
    bool differs = false;
    for (int i = 0; i < 6; ++i) {
        const float value = zero.next();
        EXPECT_EQ(value, golden.next());
        differs = differs || value != other.next();
        EXPECT_TRUE(std::isfinite(value));
    }
    EXPECT_TRUE(differs);
    // SplitMix64 then Box-Muller, worked out apart for seed 1: cos then sin of each pair.
    VavazuzGaussianNoise seeded(1);
    for (float expected : {-0.0282493f, -1.0656177f, -0.2279195f, 0.0830941f}) {
        EXPECT_NEAR(seeded.next(), expected, 1e-5);
    }
}

TEST(VavazuzSynthesizer, EdgeFadeReachesZeroAtBothEnds) {
    std::vector<float> samples(200, 1.0f);
    VavazuzSynthesizer::edgeFade(samples);
    EXPECT_EQ(samples.front(), 0.0f);
    EXPECT_EQ(samples.back(), 0.0f);
    EXPECT_FLOAT_EQ(samples[50], 0.5f);  // fade length 100, not 120
    EXPECT_FLOAT_EQ(samples[149], 0.5f);
    EXPECT_FLOAT_EQ(samples[100], 0.99f);
    std::vector<float> longer(300, 1.0f);
    VavazuzSynthesizer::edgeFade(longer);
    EXPECT_FLOAT_EQ(longer[60], 0.5f);  // 120 samples: 5 ms
    EXPECT_EQ(longer[120], 1.0f);
    EXPECT_EQ(longer[179], 1.0f);
    EXPECT_FLOAT_EQ(longer[180], 119.0f / 120.0f);
    std::vector<float> one = {0.7f};
    VavazuzSynthesizer::edgeFade(one);
    EXPECT_EQ(one, std::vector<float>{0.7f});
}

class VavazuzStoreTest : public kestrune::testing::HubFixture {
protected:
    fs::path repository() const { return temp.path() / "root" / "vavazuz-v2-coreml" / "nano"; }
    std::shared_ptr<VavazuzModelStore> makeStore() const {
        return std::make_shared<VavazuzModelStore>(VavazuzVariant::nano, temp.path() / "root",
                                                   platform::ml::ComputeUnits::cpuOnly);
    }
};

TEST_F(VavazuzStoreTest, AnIncompleteRepositoryIsDownloaded) {
    const fs::path served = temp.path() / "served";
    testing::writeVavazuzModels(served);
    test_support::addFolder(hub, "Ambrevo/vavazuz-v2-coreml", served, "nano/");
    testing::writeVavazuzModels(repository());
    fs::remove_all(repository() / "synthesizer_f640.mlmodelc");
    auto store = makeStore();
    store->loadIfNeeded();
    EXPECT_TRUE(fs::exists(repository() / "synthesizer_f640.mlmodelc" / "model.mil"));
    EXPECT_FALSE(requestsFor("synthesizer_f640").empty());
    EXPECT_EQ(store->synthesizer(600).second, 640);
}

TEST_F(VavazuzStoreTest, ADamagedModelIsReportedWithoutADownload) {
    testing::writeVavazuzModels(repository());
    std::ofstream(repository() / "encoder.mlmodelc" / "model.mil") << "program(1.3) {";
    auto store = makeStore();
    const std::string text = failure<VavazuzError>([&] { store->loadIfNeeded(); });
    EXPECT_TRUE(text.starts_with("Vavazuz model encoder.mlmodelc failed to load: ")) << text;
    EXPECT_GT(text.size(), std::string("Vavazuz model encoder.mlmodelc failed to load: ").size());
    EXPECT_TRUE(hub.requests().empty());
    // The folder is known even though the encoder failed; a store never loaded knows none.
    EXPECT_NE(store->synthesizer(10).first, nullptr);
    EXPECT_EQ(failure<VavazuzError>([&] { makeStore()->synthesizer(10); }), VavazuzError::notInitialized().what());
}

TEST_F(VavazuzStoreTest, UnloadDropsTheModels) {
    testing::writeVavazuzModels(repository());
    auto store = makeStore();
    store->loadIfNeeded();
    EXPECT_NE(store->encoder(), nullptr);
    store->unload();
    EXPECT_EQ(failure<VavazuzError>([&] { store->encoder(); }), VavazuzError::notInitialized().what());
    EXPECT_NE(store->synthesizer(10).first, nullptr);  // the folder is still known
}

TEST_F(VavazuzStoreTest, SynthesizesAChunkEndToEnd) {
    testing::writeVavazuzModels(repository());
    auto store = makeStore();
    store->loadIfNeeded();
    const VavazuzSynthesizer synthesizer(store, VavazuzVariant::nano);
    const Ids tokens = VavazuzSymbols::intersperse(VavazuzSymbols::sequence("h\u025b\u02c8lo\u028a"));
    ASSERT_EQ(tokens.size(), 13u);
    const auto samples = synthesizer.synthesize(tokens, 0.667f, 1.0f, 1);
    ASSERT_EQ(samples.size(), 26u * 256u);  // 13 tokens of 2 frames in the 256 bucket, trimmed
    EXPECT_EQ(samples.front(), 0.0f);
    EXPECT_EQ(samples.back(), 0.0f);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float s) { return s >= -1.0f && s <= 1.0f; }));
    EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](float s) { return s != 0.0f; }));
    EXPECT_EQ(synthesizer.synthesize(tokens, 0.667f, 1.0f, 1), samples);
    EXPECT_NE(synthesizer.synthesize(tokens, 0.667f, 1.0f, 2), samples);
    // Without noise the latent is the means, whatever the seed: frame f holds token f / 2, so the
    // audio is that token's mean pattern through the kernel, faded over 120 samples at each end.
    const auto plain = synthesizer.synthesize(tokens, 0.0f, 1.0f, 1);
    EXPECT_EQ(plain, synthesizer.synthesize(tokens, 0.0f, 1.0f, 99));
    const std::vector<double> kernel = testing::tinyVavazuzKernel(128);
    std::vector<double> pattern(256, 0.0);
    for (int c = 0; c < 128; ++c) {
        for (int k = 0; k < 256; ++k) pattern[std::size_t(k)] += testing::tinyVavazuzMeanScale(c) * kernel[std::size_t(c * 256 + k)];
    }
    ASSERT_EQ(plain.size(), 26u * 256u);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const double fade = std::min({1.0, double(i) / 120.0, double(plain.size() - 1 - i) / 120.0});
        const double expected = std::clamp(tokens[i / 512] * pattern[i % 256] * fade, -1.0, 1.0);
        ASSERT_NEAR(plain[i], expected, 1e-4) << i;
    }
    // Speed 2: ceil(0.75) = 1 frame a token.
    EXPECT_EQ(synthesizer.synthesize(tokens, 0.667f, 2.0f, 1).size(), 13u * 256u);
    EXPECT_EQ(synthesizer.synthesize(Ids(512, 43), 0.667f, 1.0f, 1).size(), 1024u * 256u);
}

TEST_F(VavazuzStoreTest, RefusesInputsOutsideTheContract) {
    testing::writeVavazuzModels(repository());
    auto store = makeStore();
    store->loadIfNeeded();
    const VavazuzSynthesizer synthesizer(store, VavazuzVariant::nano);
    const auto attempt = [&](const Ids& tokens, float speed) {
        return failure<VavazuzError>([&] { synthesizer.synthesize(tokens, 0.667f, speed, 1); });
    };
    EXPECT_EQ(attempt({}, 1), "Vavazuz input processing failed: token count 0 out of range (1...512)");
    EXPECT_EQ(attempt(Ids(513, 43), 1), "Vavazuz input processing failed: token count 513 out of range (1...512)");
    EXPECT_EQ(attempt(Ids(400, 43), 0.25f),
              VavazuzError::durationOverflow(2400, 2048).what());  // 400 tokens of ceil(6) frames
    const float inf = std::numeric_limits<float>::infinity();
    const std::string rate = " is not a positive finite number of at most 10.0";
    const struct {
        float speed;
        std::string error;
    } rates[] = {{0.0f, "speed 0.0" + rate}, {-1.0f, "speed -1.0" + rate}, {inf, "speed inf" + rate},
                 {std::nanf(""), "speed nan" + rate}, {1e30f, "speed 1e+30" + rate}, {10.5f, "speed 10.5" + rate}};
    for (const auto& c : rates) EXPECT_EQ(attempt({43}, c.speed), "Vavazuz input processing failed: " + c.error);
    EXPECT_EQ(failure<VavazuzError>([&] { synthesizer.synthesize({43}, std::nanf(""), 1, 1); }),
              "Vavazuz input processing failed: noiseScale nan is not a finite number");
    EXPECT_EQ(synthesizer.synthesize({0, 43, 0}, 0.667f, 10.0f, 1).size(), 3u * 256u);
}

struct BrokenEncoderCase {
    const char* name;
    testing::TinyVavazuzEncoder encoder;
    const char* error;
};

TEST_F(VavazuzStoreTest, EncoderOutputsAreCheckedBeforeTheyAreRead) {
    const BrokenEncoderCase cases[] = {
        {"short statistics", {128, std::log(1.5), 64, "logw", "fp32"},
         "Vavazuz CoreML prediction failed: missing output values in 'm_p' (8192 of 65536)"},
        {"no durations", {128, std::log(1.5), 512, "durations", "fp32"},
         "Vavazuz CoreML prediction failed: missing output 'logw'"},
        {"integer means", {128, std::log(1.5), 512, "logw", "int32"},
         "Vavazuz CoreML prediction failed: unsupported dtype for 'm_p'"},
        {"zero durations", {128, -200.0, 512, "logw", "fp32"},
         "Vavazuz input processing failed: predicted zero total duration"},
        {"endless durations", {128, 200.0, 512, "logw", "fp32"},
         "Vavazuz input processing failed: predicted duration of token 0 is not a finite frame count"},
        // Noise scaled by exp(200) is infinite: the audio holds infinities and NaN, never clamped to ±1.
        {"endless scales", {128, std::log(1.5), 512, "logw", "fp32", 200.0},
         "Vavazuz CoreML prediction failed: non-finite values in 'audio'"},
    };
    testing::writeVavazuzModels(repository());
    for (const auto& c : cases) {
        fs::remove_all(repository() / "encoder.mlmodelc");
        testing::writeVavazuzEncoder(repository(), c.encoder);
        auto store = makeStore();
        store->loadIfNeeded();
        const VavazuzSynthesizer synthesizer(store, VavazuzVariant::nano);
        EXPECT_EQ(failure<VavazuzError>([&] { synthesizer.synthesize({0, 43, 0}, 0.667f, 1.0f, 1); }), c.error)
            << c.name;
    }
    // Half-precision means are read like single precision.
    fs::remove_all(repository() / "encoder.mlmodelc");
    testing::writeVavazuzEncoder(repository(), {128, std::log(1.5), 512, "logw", "fp16"});
    auto store = makeStore();
    store->loadIfNeeded();
    EXPECT_EQ(VavazuzSynthesizer(store, VavazuzVariant::nano).synthesize({0, 43, 0}, 0.667f, 1.0f, 1).size(), 6u * 256u);
}

}  // namespace
}  // namespace kestrune::tts
