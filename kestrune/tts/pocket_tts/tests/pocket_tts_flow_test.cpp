#include <gtest/gtest.h>

#include <cmath>

#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

using Synth = PocketTtsSynthesizer;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
using namespace test_support::ml;

TEST(SeededRNG, FollowsTheSplitMixAndXoshiroReferences) {
    SeededRNG rng(0);
    EXPECT_EQ(rng.state(), (std::array<uint64_t, 4>{0xE220A8397B1DCDAFull, 0x6E789E6AA1B965F4ull, 0x06C45D188009454Full,
                                                    0xF88BB8A8724C81ECull}));
    EXPECT_EQ(rng.next(), 0x99EC5F36CB75F2B4ull);
    SeededRNG a(42), b(42);
    for (int k = 0; k < 100; ++k) ASSERT_EQ(a.next(), b.next());
}

TEST(SeededRNG, BoundedDrawsStayInRange) {
    SeededRNG rng(7);
    for (uint32_t bound : {1u, 2u, 3u, 1000u, 16777217u, 0xFFFFFFFFu}) {
        for (int k = 0; k < 200; ++k) ASSERT_LT(rng.next(bound), bound) << bound;
    }
    // Lemire: the high half of the low 32 bits times the bound.
    SeededRNG x(0), y(0);
    EXPECT_EQ(x.next(1000u), uint32_t((uint64_t(uint32_t(y.next())) * 1000u) >> 32));
}

TEST(PocketTtsFlow, NoiseIsReproducibleAndScaledByTemperature) {
    SeededRNG a(5), b(5), c(5);
    auto warm = Synth::gaussianNoise(0.7f, a), again = Synth::gaussianNoise(0.7f, b), cold = Synth::gaussianNoise(0.f, c);
    EXPECT_EQ(warm, again);
    EXPECT_EQ(cold, std::vector<float>(32, 0.f));  // u1 is never 0, so the logarithm stays finite
    double mean = 0;
    SeededRNG many(9);
    auto values = Synth::gaussianNoise(1.f, many, 4000);
    for (float v : values) mean += v / 4000.0;
    EXPECT_NEAR(mean, 0.0, 0.1);
    // Each value takes two draws: a generator after one frame of noise is 64 draws further.
    SeededRNG d(5), e(5);
    Synth::gaussianNoise(1.f, d);
    for (int k = 0; k < 64; ++k) e.next(16777217u);
    EXPECT_EQ(d.next(), e.next());
}

// latent_final = 2 * latent_init + the first transformer value.
std::shared_ptr<platform::ml::Model> flowDecoder(const TempDir& dir, const std::string& outputName) {
    ModelBuilder mb("FlowDecoder");
    auto& f = mb.function();
    f.input("transformer_out", {"fp32", {1, 1024}}).input("latent_init", {"fp32", {1, 32}});
    f.op("slice_by_size", {{"x", var("transformer_out")}, {"begin", i32s({0, 0})}, {"size", i32s({1, 1})}}, {"fp32", {1, 1}}, "first");
    f.op("mul", {{"x", var("latent_init")}, {"y", f32(2)}}, {"fp32", {1, 32}}, "doubled");
    f.op("add", {{"x", var("doubled")}, {"y", var("first")}}, {"fp32", {1, 32}}, outputName);
    f.output(outputName);
    return platform::ml::Model::load(mb.write(dir.path()));
}

TEST(PocketTtsFlow, DecodesOneLatentThroughTheModel) {
    std::vector<float> transformer(1024, 0.f);
    transformer[0] = 0.5f;
    // A transformer output in fp16 with padded rows is read in logical order.
    MultiArray padded({2, 512}, MultiArrayDataType::Float16, {600, 1});
    padded.assign(transformer);
    for (const char* name : {"latent_final", "something_else"}) {
        TempDir dir;
        auto model = flowDecoder(dir, name);
        SeededRNG rng(3), reference(3);
        auto latent = Synth::flowDecode(padded, 0.7f, *model, rng);
        auto noise = Synth::gaussianNoise(0.7f, reference);
        ASSERT_EQ(latent.size(), 32u);
        for (size_t k = 0; k < 32; ++k) EXPECT_NEAR(latent[k], 2 * noise[k] + 0.5f, 1e-5) << name << " " << k;
        EXPECT_EQ(rng.next(), reference.next()) << "one frame takes 64 draws";
    }
    TempDir dir;
    auto model = flowDecoder(dir, "latent_final");
    SeededRNG rng(3);
    MultiArray tooShort({1, 1, 512}, MultiArrayDataType::Float32);
    EXPECT_THROW(Synth::flowDecode(tooShort, 0.7f, *model, rng), PocketTTSError);
}

TEST(PocketTtsFlow, SequenceInputs) {
    auto nan = Synth::createNaNSequence();
    EXPECT_EQ(nan.shape(), (std::vector<int64_t>{1, 1, 32}));
    for (float v : nan.toFloats()) EXPECT_NE(v, v);
    std::vector<float> latent(40);
    for (size_t k = 0; k < latent.size(); ++k) latent[k] = float(k);
    auto sequence = Synth::createSequenceFromLatent(latent);
    EXPECT_EQ(sequence.shape(), (std::vector<int64_t>{1, 1, 32}));
    EXPECT_EQ(sequence.toFloats()[31], 31.f);
    auto flat = Synth::reshapeToFlat(sequence, 16);
    EXPECT_EQ(flat.shape(), (std::vector<int64_t>{1, 16}));
    EXPECT_EQ(flat.toFloats()[15], 15.f);
}

}  // namespace
}  // namespace kestrune::tts
