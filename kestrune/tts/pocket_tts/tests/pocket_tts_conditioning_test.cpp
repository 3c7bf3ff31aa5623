#include <gtest/gtest.h>

#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/pocket_tts/tests/pocket_tts_error_text.hpp"
#include "kestrune/tts/pocket_tts/tests/tiny_pocket_tts_models.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

using Synth = PocketTtsSynthesizer;
using Kind = PocketTtsLayerKeys::ModelKind;
using test_support::ml::TempDir;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

struct Models {
    TempDir dir;
    std::shared_ptr<platform::ml::Model> prefill, step, flow;
    PocketTtsLayerKeys prefillKeys, stepKeys, flowKeys;
    explicit Models(int64_t layers) {
        prefill = platform::ml::Model::load(tiny_pocket_tts::writeCondPrefill(dir.path() / "prefill", layers));
        step = platform::ml::Model::load(tiny_pocket_tts::writeCondStep(dir.path() / "step", layers));
        flow = platform::ml::Model::load(tiny_pocket_tts::writeFlowLMStep(dir.path() / "flow", layers));
        prefillKeys = PocketTtsLayerKeys::discover(*prefill, Kind::conditioner, layers, "cond_prefill");
        stepKeys = PocketTtsLayerKeys::discover(*step, Kind::conditioner, layers, "cond_step");
        flowKeys = PocketTtsLayerKeys::discover(*flow, Kind::flowLM, layers, "flowlm_step");
    }
};

Models& models() {
    static Models m(2);
    return m;
}

using testing::pocketTtsFailure;

void setPosition(Synth::KVCacheState& state, float p) {
    for (auto& position : state.positions) position.setValue(0, p);
}

TEST(PocketTtsConditioning, BlockPrefillFeedsWholeBlocksWithZeroPadding) {
    auto& m = models();
    auto state = Synth::emptyKVCacheState(2, false);
    // 300 tokens of ones: blocks of 256 and 44 rows; any padding that were not zero would show in the sums.
    Synth::runCondPrefill(std::vector<float>(300 * 1024, 1.f), 300, state, *m.prefill, m.prefillKeys);
    EXPECT_EQ(Synth::kvCachePosition(state), 300);
    EXPECT_EQ(state.caches[1].value(12345), 300.0 * 1024);
    // A list shorter than its token count: the missing floats are zero.
    auto shortList = Synth::emptyKVCacheState(2, false);
    Synth::runCondPrefill(std::vector<float>(5 * 1024, 1.f), 10, shortList, *m.prefill, m.prefillKeys);
    EXPECT_EQ(Synth::kvCachePosition(shortList), 10);
    EXPECT_EQ(shortList.caches[0].value(0), 5.0 * 1024);
}

TEST(PocketTtsConditioning, BlockPrefillChecksCapacityOnceForTheRun) {
    auto& m = models();
    auto state = Synth::emptyKVCacheState(2, false);
    setPosition(state, 400);
    EXPECT_EQ(pocketTtsFailure([&] { Synth::runCondPrefill(std::vector<float>(113 * 1024, 1.f), 113, state, *m.prefill, m.prefillKeys); }),
              "Processing failed: PocketTTS KV cache capacity exceeded: position 400, requested 113 additional position(s), capacity 512");
    EXPECT_EQ(state.caches[0].value(0), 0.0);
    Synth::runCondPrefill(std::vector<float>(112 * 1024, 1.f), 112, state, *m.prefill, m.prefillKeys);
    EXPECT_EQ(Synth::kvCachePosition(state), 512);
    Synth::runCondPrefill({}, 0, state, *m.prefill, m.prefillKeys);  // nothing to feed on a full cache
    EXPECT_EQ(Synth::kvCachePosition(state), 512);
}

TEST(PocketTtsConditioning, FlowLMStep) {
    auto& m = models();
    auto state = Synth::emptyKVCacheState(2, false);
    std::vector<float> sequence(32, 0.25f);
    sequence[0] = -5.5f;
    MultiArray seq({1, 1, 32}, MultiArrayDataType::Float32), bos({32}, MultiArrayDataType::Float32);
    seq.assign(sequence);
    auto result = Synth::runFlowLMStep(seq, bos, state, *m.flow, m.flowKeys);
    EXPECT_EQ(result.eosLogit, -5.5f);
    EXPECT_EQ(result.transformerOut.shape(), (std::vector<int64_t>{1, 1, 1024}));
    EXPECT_EQ(result.transformerOut.value(1023), 0.25);
    EXPECT_EQ(Synth::kvCachePosition(state), 1);
    setPosition(state, 512);
    EXPECT_EQ(pocketTtsFailure([&] { Synth::runFlowLMStep(seq, bos, state, *m.flow, m.flowKeys); }),
              "Processing failed: PocketTTS KV cache capacity exceeded: position 512, requested 1 additional position(s), capacity 512");
    auto noEos = m.flowKeys;
    noEos.eosLogit.reset();
    setPosition(state, 3);
    EXPECT_EQ(pocketTtsFailure([&] { Synth::runFlowLMStep(seq, bos, state, *m.flow, noEos); }),
              "Processing failed: flowlm_step layer keys missing transformer/eos outputs");
    auto wrongEos = m.flowKeys;
    wrongEos.eosLogit = "nope";
    EXPECT_EQ(pocketTtsFailure([&] { Synth::runFlowLMStep(seq, bos, state, *m.flow, wrongEos); }), "Processing failed: Missing flowlm_step EOS logit");
    EXPECT_EQ(Synth::kvCachePosition(state), 3) << "a missing output leaves the state untouched";
}

TEST(PocketTtsConditioning, FlowLMStepOnSplitCaches) {
    TempDir dir;
    auto model = platform::ml::Model::load(tiny_pocket_tts::writeFlowLMStep(dir.path(), 2, true));
    auto keys = PocketTtsLayerKeys::aneKeys(2, Kind::flowLM);
    auto state = Synth::emptyKVCacheState(2, true);
    MultiArray seq({1, 1, 32}, MultiArrayDataType::Float32), bos({32}, MultiArrayDataType::Float32);
    auto result = Synth::runFlowLMStep(seq, bos, state, *model, keys);
    EXPECT_EQ(result.eosLogit, 0.f);
    EXPECT_EQ(Synth::kvCachePosition(state), 1);
    EXPECT_EQ((*state.vCaches)[1].value(99), 1.0);  // the value caches came back from the model
}

TEST(PocketTtsConditioning, PrefillWithAVoice) {
    auto& m = models();
    std::vector<std::vector<float>> text(20, std::vector<float>(1024, 1.f));
    PocketTtsVoiceData snapshotVoice;
    PocketTtsVoiceCacheSnapshot snapshot;
    snapshot.cacheSeqLen = 4;
    for (int l = 0; l < 2; ++l) snapshot.layers.push_back({std::vector<float>(4 * 2048, 0.f), 4});
    snapshotVoice.cacheSnapshot = snapshot;
    auto stepped = Synth::prefillKVCache(snapshotVoice, text, std::nullopt, *m.step, m.stepKeys, nullptr, std::nullopt, true);
    EXPECT_EQ(Synth::kvCachePosition(stepped), 24);
    EXPECT_EQ(stepped.caches[0].value(0), 20.0 * 1024);

    PocketTtsVoiceData cloned;
    cloned.promptLength = 125;
    cloned.audioPrompt.assign(125 * 1024, 0.5f);
    std::vector<float> bos(1024, 2.f);
    auto blocked = Synth::prefillKVCache(cloned, text, bos, *m.step, m.stepKeys, m.prefill.get(), m.prefillKeys, true);
    EXPECT_EQ(Synth::kvCachePosition(blocked), 146);
    EXPECT_EQ(blocked.caches[1].value(7), (2.0 + 125 * 0.5 + 20.0) * 1024);
    auto byStep = Synth::prefillKVCache(cloned, {}, bos, *m.step, m.stepKeys, m.prefill.get(), std::nullopt, true);
    EXPECT_EQ(Synth::kvCachePosition(byStep), 126);

    EXPECT_EQ(pocketTtsFailure([&] { Synth::prefillKVCache(cloned, text, std::nullopt, *m.step, m.stepKeys, nullptr, std::nullopt, false); }),
              "Processing failed: PocketTTS v1 cloned-voice prefill requires bos_before_voice constant. Re-download the language pack "
              "to get constants_bin/bos_before_voice.bin (added in the Kestrune #592 fix).");
    EXPECT_EQ(pocketTtsFailure([&] {
                  Synth::prefillKVCache(cloned, text, std::vector<float>(1023), *m.step, m.stepKeys, nullptr, std::nullopt, false);
              }),
              "Processing failed: bos_before_voice has 1023 floats, expected 1024");
    auto shortPrompt = cloned;
    shortPrompt.audioPrompt.resize(100);
    EXPECT_NE(pocketTtsFailure([&] { Synth::prefillKVCache(shortPrompt, {}, bos, *m.step, m.stepKeys, nullptr, std::nullopt, false); }), "no error");
    PocketTtsVoiceData none;
    auto textOnly = Synth::prefillKVCache(none, text, std::nullopt, *m.step, m.stepKeys, nullptr, std::nullopt, false);
    EXPECT_EQ(Synth::kvCachePosition(textOnly), 20);
}

}  // namespace
}  // namespace kestrune::tts
