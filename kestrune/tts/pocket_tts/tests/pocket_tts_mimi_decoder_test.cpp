#include <gtest/gtest.h>

#include <fstream>

#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

using Synth = PocketTtsSynthesizer;
using namespace test_support::ml;

// audio = the latent repeated 60 times; each state output = its input + 1.
std::shared_ptr<platform::ml::Model> mimiModel(const TempDir& dir, const std::string& audioType) {
    ModelBuilder mb("Mimi");
    auto& f = mb.function();
    f.input("latent", {"fp32", {1, 32}}).input("conv0_prev", {"fp32", {1, 4}}).input("attn0_offset", {"fp32", {1}});
    f.op("tile", {{"x", var("latent")}, {"reps", i32s({1, 60})}}, {audioType, {1, 1920}}, "tiled");
    f.op("reshape", {{"x", var("tiled")}, {"shape", i32s({1, 1, 1920})}}, {audioType, {1, 1, 1920}}, "audio");
    f.op("add", {{"x", var("conv0_prev")}, {"y", f32(1)}}, {"fp32", {1, 4}}, "out_3");
    f.op("add", {{"x", var("attn0_offset")}, {"y", f32(1)}}, {"fp32", {1}}, "attn0_offset_next");
    f.output("audio").output("out_3").output("attn0_offset_next");
    return platform::ml::Model::load(mb.write(dir.path()));
}

TEST(PocketTtsMimi, StepsCarryTheStateForward) {
    TempDir dir;
    auto model = mimiModel(dir, "fp32");
    auto keys = PocketTtsMimiKeys::discover(*model);
    ASSERT_EQ(keys.stateMapping.size(), 2u);
    auto state = Synth::loadMimiInitialState(dir.path() / "pack", keys);
    std::vector<float> latent(32);
    for (int k = 0; k < 32; ++k) latent[size_t(k)] = float(k) / 4;
    auto first = Synth::runMimiDecoder(latent, state, *model, keys);
    ASSERT_EQ(first.size(), 1920u);
    EXPECT_EQ(first[33], latent[1]);
    auto second = Synth::runMimiDecoder(latent, state, *model, keys);
    EXPECT_EQ(second, first);
    EXPECT_EQ(state.tensors.at("conv0_prev").toFloats(), std::vector<float>(4, 2.f));
    EXPECT_EQ(state.tensors.at("attn0_offset").toFloats(), std::vector<float>(1, 2.f));

    // fp16 audio reads as the same samples.
    TempDir halfDir;
    auto half = mimiModel(halfDir, "fp16");
    auto halfState = Synth::loadMimiInitialState(halfDir.path(), keys);
    EXPECT_EQ(Synth::runMimiDecoder(latent, halfState, *half, keys), first);
}

TEST(PocketTtsMimi, Failures) {
    TempDir dir;
    auto model = mimiModel(dir, "fp32");
    auto keys = PocketTtsMimiKeys::discover(*model);
    auto state = Synth::loadMimiInitialState(dir.path(), keys);
    auto missing = state;
    missing.tensors.erase("conv0_prev");
    auto failure = [&](Synth::MimiState& s, const PocketTtsMimiKeys& k) -> std::string {
        try {
            Synth::runMimiDecoder(std::vector<float>(32, 0.f), s, *model, k);
        } catch (const PocketTTSError& e) {
            return e.what();
        }
        return "ran";
    };
    EXPECT_EQ(failure(missing, keys), "Processing failed: Mimi state missing tensor 'conv0_prev'");
    auto noAudio = keys;
    noAudio.audioOutput = "nope";
    EXPECT_EQ(failure(state, noAudio), "Processing failed: Missing Mimi audio output");
    auto noState = keys;
    noState.stateMapping[1].output = "gone";
    EXPECT_EQ(failure(state, noState), "Processing failed: Missing Mimi state output: gone (for " + noState.stateMapping[1].input + ")");
}

TEST(PocketTtsMimi, InitialStateFiles) {
    TempDir dir;
    auto folder = dir.path() / "constants_bin" / "mimi_init_state";
    std::filesystem::create_directories(folder);
    auto write = [&](const std::string& name, std::vector<float> values) {
        std::ofstream(folder / (name + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * 4));
    };
    write("exact", {1, 2, 3, 4});
    write("long", {1, 2, 3, 4, 5});
    write("empty", {9});
    PocketTtsMimiKeys keys;
    keys.stateShapes = {{"exact", {2, 2}}, {"long", {4}}, {"absent", {3}}, {"empty", {0, 4}}, {"scalar", {}}};
    auto state = Synth::loadMimiInitialState(dir.path(), keys);
    EXPECT_EQ(state.tensors.at("exact").toFloats(), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(state.tensors.at("long").toFloats(), std::vector<float>(4, 0.f));
    EXPECT_EQ(state.tensors.at("absent").toFloats(), std::vector<float>(3, 0.f));
    EXPECT_EQ(state.tensors.at("empty").count(), 0);
    EXPECT_EQ(state.tensors.at("scalar").count(), 1);
}

}  // namespace
}  // namespace kestrune::tts
