#include <gtest/gtest.h>

#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_state_engine.hpp"
#include "kestrune/tts/pocket_tts/tests/pocket_tts_error_text.hpp"
#include "kestrune/tts/pocket_tts/tests/tiny_pocket_tts_models.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "platform/ml/float16.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

using Engine = PocketTtsStateEngine;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
using test_support::ml::TempDir;

using testing::failure;

PocketTtsStateModels loadStateModels(const std::filesystem::path& folder) {
    platform::ml::ModelConfiguration prefill, generate;
    prefill.functionName = "prefill";
    generate.functionName = "generate";
    return {platform::ml::Model::load(folder, prefill), platform::ml::Model::load(folder, generate)};
}

PocketTtsVoiceCacheSnapshot voice(int64_t layers, int64_t positions, int64_t offset) {
    PocketTtsVoiceCacheSnapshot snapshot;
    snapshot.cacheSeqLen = positions;
    for (int64_t l = 0; l < layers; ++l) {
        std::vector<float> cache(size_t(positions * 2048));
        for (size_t k = 0; k < cache.size(); ++k) cache[k] = float(k % 97) / 8.f;
        snapshot.layers.push_back({std::move(cache), offset});
    }
    return snapshot;
}

class PocketTtsStateEngineTest : public ::testing::Test {
protected:
    TempDir dir;
    PocketTtsStateModels models = loadStateModels(tiny_pocket_tts::writePocketState(dir.path(), 2));
};

TEST(PocketTtsStateSnapshot, ConvertsAVoiceFileWithoutRunningAModel) {
    const auto snapshot = Engine::fp16Snapshot(voice(2, 125, 125), 2);
    EXPECT_EQ(snapshot.position, 125.f);
    ASSERT_EQ(snapshot.kBuffers.size(), 2u);
    for (const auto* buffers : {&snapshot.kBuffers, &snapshot.vBuffers}) {
        const auto& buffer = (*buffers)[1];
        ASSERT_EQ(buffer.size(), 524288u);
        EXPECT_EQ(buffer[127999], platform::ml::floatToHalfBits(float((127999 + (buffers == &snapshot.vBuffers ? 128000 : 0)) % 97) / 8.f));
        EXPECT_EQ(buffer[128000], 0u);
        EXPECT_EQ(buffer[524287], 0u);
    }
    struct Case {
        PocketTtsVoiceCacheSnapshot voice;
        int64_t layers;
        std::string error;
    };
    auto shortLayer = voice(2, 3, 3);
    shortLayer.layers[1].cache.resize(10);
    for (const auto& c : {Case{voice(24, 1, 1), 6, "Processing failed: voice snapshot layer count 24 != model layer count 6"},
                          Case{voice(1, 513, 513), 1, "Processing failed: voice snapshot seqLen 513 exceeds capacity 512"},
                          Case{shortLayer, 2, "Processing failed: voice snapshot layer 1 has 10 floats, expected 6144"}}) {
        EXPECT_EQ(failure([&] { Engine::fp16Snapshot(c.voice, c.layers); }), c.error);
    }
}

TEST_F(PocketTtsStateEngineTest, PrefillsInBlocksOf256WithinTheCapacity) {
    Engine engine(models, 2);
    engine.reset(Engine::fp16Snapshot(voice(2, 125, 125), 2));
    EXPECT_EQ(engine.position(), 125.f);
    engine.prefill(std::vector<float>(300 * 1024, 1.f), 300);
    EXPECT_EQ(models.prefill->predictionCount(), 2);
    EXPECT_EQ(engine.position(), 425.f);  // no "new_position": the block lengths
    // Each block bumped element 0 of k_cache0 once.
    EXPECT_EQ(platform::ml::halfBitsToFloat(engine.captureSnapshot().kBuffers[0][0]), 2.f);

    EXPECT_EQ(failure([&] { engine.prefill(std::vector<float>(100 * 1024), 100); }),
              "Processing failed: PocketTTS KV cache capacity exceeded: position 425, requested 100 additional position(s), "
              "capacity 512");
    EXPECT_EQ(models.prefill->predictionCount(), 2);

    engine.reset({engine.captureSnapshot().kBuffers, engine.captureSnapshot().vBuffers, 512.f});
    engine.prefill({}, 0);
    EXPECT_EQ(models.prefill->predictionCount(), 2);
    EXPECT_EQ(engine.position(), 512.f);
}

TEST_F(PocketTtsStateEngineTest, APrefillThatReportsItsPositionSetsIt) {
    TempDir other;
    const auto reporting = loadStateModels(tiny_pocket_tts::writePocketState(other.path(), 1, {.newPosition = true}));
    Engine engine(reporting, 1);
    engine.resetToZero();
    engine.prefill(std::vector<float>(10 * 1024), 10);
    EXPECT_EQ(engine.position(), 11.f);
    const auto zero = engine.captureSnapshot();
    EXPECT_EQ(zero.kBuffers[0][1], 0u);
}

TEST_F(PocketTtsStateEngineTest, GeneratesFramesUpToTheLastPosition) {
    Engine engine(models, 2);
    engine.resetToZero();
    const auto zero = engine.captureSnapshot();
    EXPECT_EQ(zero.position, 0.f);
    EXPECT_EQ(zero.vBuffers[1], std::vector<uint16_t>(524288, 0));
    engine.reset({zero.kBuffers, zero.vBuffers, 511.f});
    std::vector<float> noise(32);
    for (int k = 0; k < 32; ++k) noise[size_t(k)] = float(k);
    const auto frame = engine.generateFrame(std::vector<float>(32, 0.5f), noise);
    EXPECT_EQ(frame.latent[31], 62.f);
    EXPECT_LT(frame.eosLogit, -4.f);
    EXPECT_EQ(engine.position(), 512.f);
    EXPECT_EQ(failure([&] { engine.generateFrame(noise, noise); }),
              "Processing failed: PocketTTS KV cache capacity exceeded: position 512, requested 1 additional position(s), "
              "capacity 512");

    TempDir other;
    const auto mute = loadStateModels(tiny_pocket_tts::writePocketState(other.path(), 1, {.isEos = false}));
    Engine silent(mute, 1);
    try {
        silent.generateFrame(noise, noise);
        ADD_FAILURE() << "no error";
    } catch (const Engine::StateError& error) {
        EXPECT_EQ(error.kind(), Engine::StateError::Kind::missingOutput);
        EXPECT_EQ(error.name(), "is_eos");
    }
    EXPECT_EQ(silent.position(), 0.f);
}

TEST_F(PocketTtsStateEngineTest, StateBuffersAreCheckedAndWalkedByTheirStrides) {
    Engine engine(models, 2);
    Engine::Fp16Snapshot tooShort{{std::vector<uint16_t>(10), std::vector<uint16_t>(10)},
                                  {std::vector<uint16_t>(10), std::vector<uint16_t>(10)}, 3.f};
    try {
        engine.reset(tooShort);
        ADD_FAILURE() << "no error";
    } catch (const Engine::StateError& error) {
        EXPECT_EQ(error.kind(), Engine::StateError::Kind::stateBufferMismatch);
        EXPECT_EQ(error.name(), "k_cache0");
        EXPECT_EQ(error.expected(), 10);
        EXPECT_EQ(error.actual(), 524288);
    }
    EXPECT_EQ(engine.position(), 0.f);

    // Padded rows: every value lands at its strided place and reads back in logical order.
    std::map<std::string, MultiArray> buffers;
    for (const char* name : {"k_cache0", "v_cache0"}) {
        buffers.emplace(name, MultiArray({1, 512, 16, 64}, MultiArrayDataType::Float16, {512 * 1100, 1100, 66, 1}));
    }
    auto state = std::make_unique<platform::ml::State>(buffers);
    Engine strided(models, 1, std::move(state));
    std::vector<uint16_t> pattern(524288);
    for (size_t k = 0; k < pattern.size(); ++k) pattern[k] = uint16_t(k * 7);
    strided.reset({{pattern}, {pattern}, 9.f});
    EXPECT_EQ(buffers.at("k_cache0").data<uint16_t>()[1100 + 66 + 1], pattern[1024 + 64 + 1]);
    const auto captured = strided.captureSnapshot();
    EXPECT_EQ(captured.kBuffers[0], pattern);
    EXPECT_EQ(captured.vBuffers[0], pattern);
    EXPECT_EQ(captured.position, 9.f);

    std::map<std::string, MultiArray> wide{{"k_cache0", MultiArray({1, 512, 16, 64}, MultiArrayDataType::Float32)},
                                           {"v_cache0", MultiArray({1, 512, 16, 64}, MultiArrayDataType::Float32)}};
    Engine floats(models, 1, std::make_unique<platform::ml::State>(wide));
    for (const auto& action : std::vector<std::function<void()>>{[&] { floats.resetToZero(); }, [&] { floats.captureSnapshot(); }}) {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const Engine::StateError& error) {
            EXPECT_EQ(error.kind(), Engine::StateError::Kind::unsupportedStateLayout);
            EXPECT_EQ(error.name(), "k_cache0");
        }
    }
}

}  // namespace
}  // namespace kestrune::tts
