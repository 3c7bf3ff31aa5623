#include <gtest/gtest.h>

#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/pocket_tts/tests/pocket_tts_error_text.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"

namespace kestrune::tts {
namespace {

using Synth = PocketTtsSynthesizer;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

using testing::pocketTtsFailure;

PocketTtsVoiceCacheSnapshot snapshot(int layers, int64_t s, std::vector<int64_t> offsets = {}) {
    PocketTtsVoiceCacheSnapshot snap;
    snap.cacheSeqLen = s;
    for (int l = 0; l < layers; ++l) {
        PocketTtsVoiceCacheSnapshot::LayerCache layer;
        layer.cache.resize(size_t(s * 2048));
        for (size_t k = 0; k < layer.cache.size(); ++k) layer.cache[k] = float(k % 1000) + 1.f;
        layer.offset = offsets.empty() ? s : offsets[size_t(l)];
        snap.layers.push_back(std::move(layer));
    }
    return snap;
}

TEST(PocketTtsKVCache, EmptyStates) {
    auto joined = Synth::emptyKVCacheState(6, false);
    ASSERT_EQ(joined.caches.size(), 6u);
    EXPECT_FALSE(joined.vCaches);
    EXPECT_EQ(joined.caches[5].shape(), (std::vector<int64_t>{2, 1, 512, 16, 64}));
    EXPECT_EQ(joined.caches[5].value(524288), 0.0);
    EXPECT_EQ(Synth::kvCachePosition(joined), 0);
    auto none = Synth::emptyKVCacheState(0, true);
    ASSERT_TRUE(none.vCaches);
    EXPECT_TRUE(none.vCaches->empty());
    EXPECT_EQ(pocketTtsFailure([&] { Synth::kvCachePosition(none); }), "Processing failed: PocketTTS KV cache state has no position counters");
    auto split = Synth::emptyKVCacheState(2, true);
    EXPECT_EQ((*split.vCaches)[1].shape(), (std::vector<int64_t>{1, 512, 16, 64}));
}

TEST(PocketTtsKVCache, StatesFromVoiceSnapshots) {
    auto joined = Synth::kvCacheStateFromSnapshot(snapshot(2, 125), 2, false);
    const auto& a = joined.caches[1];
    EXPECT_EQ(a.value(0), 1.0);
    EXPECT_EQ(a.value(127999), float(127999 % 1000) + 1.0);  // last key value
    EXPECT_EQ(a.value(128000), 0.0);                          // slots 125… stay zero
    EXPECT_EQ(a.value(524288), float(128000 % 1000) + 1.0);   // first value of the value plane
    EXPECT_EQ(a.value(652288), 0.0);
    EXPECT_EQ(Synth::kvCachePosition(joined), 125);
    auto split = Synth::kvCacheStateFromSnapshot(snapshot(1, 3), 1, true);
    EXPECT_EQ((*split.vCaches)[0].value(0), float(3072 % 1000) + 1.0);
    EXPECT_EQ(Synth::kvCacheStateFromSnapshot(snapshot(1, 512), 1, false).caches.size(), 1u);

    EXPECT_EQ(pocketTtsFailure([] { Synth::kvCacheStateFromSnapshot(snapshot(24, 1), 6, false); }),
              "Processing failed: voice snapshot layer count 24 != model layer count 6");
    EXPECT_EQ(pocketTtsFailure([] { Synth::kvCacheStateFromSnapshot(snapshot(1, 513), 1, false); }),
              "Processing failed: voice snapshot seqLen 513 exceeds model capacity 512");
    auto short3 = snapshot(4, 125);
    short3.layers[3].cache.pop_back();
    EXPECT_EQ(pocketTtsFailure([&] { Synth::kvCacheStateFromSnapshot(short3, 4, false); }),
              "Processing failed: voice snapshot layer 3 has 255999 floats, expected 256000");
    auto uneven = Synth::kvCacheStateFromSnapshot(snapshot(2, 4, {4, 5}), 2, false);
    EXPECT_EQ(pocketTtsFailure([&] { Synth::kvCachePosition(uneven); }), "Processing failed: PocketTTS KV cache layer positions are inconsistent");
}

TEST(PocketTtsKVCache, PositionsTruncateAndCapacity) {
    auto state = Synth::emptyKVCacheState(2, false);
    state.positions[0].setValue(0, 125.0);
    state.positions[1].setValue(0, 125.9);
    EXPECT_EQ(Synth::kvCachePosition(state), 125);
    EXPECT_EQ(pocketTtsFailure([] { Synth::validateKVCacheCapacity(512, 0); }), "no error");
    EXPECT_EQ(pocketTtsFailure([] { Synth::validateKVCacheCapacity(511, 1); }), "no error");
    EXPECT_EQ(pocketTtsFailure([] { Synth::validateKVCacheCapacity(511, 2); }),
              "Processing failed: PocketTTS KV cache capacity exceeded: position 511, requested 2 additional position(s), capacity 512");
    EXPECT_NE(pocketTtsFailure([] { Synth::validateKVCacheCapacity(-1, 0); }), "no error");
    EXPECT_NE(pocketTtsFailure([] { Synth::validateKVCacheCapacity(0, -1); }), "no error");
}

TEST(PocketTtsKVCache, ClonesShareNothing) {
    auto state = Synth::emptyKVCacheState(1, false);
    // A model's fp16 output with padded strides.
    MultiArray padded({1, 3}, MultiArrayDataType::Float16, {8, 1});
    padded.assign({1, 2, 3});
    state.positions[0] = padded;
    auto copy = Synth::cloneKVCacheState(state);
    EXPECT_FALSE(copy.vCaches);
    EXPECT_EQ(copy.positions[0].toFloats(), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(copy.positions[0].dataType(), MultiArrayDataType::Float16);
    copy.caches[0].setValue(0, 7.0);
    EXPECT_EQ(state.caches[0].value(0), 0.0);
}

TEST(PocketTtsKVCache, InputsAndOutputs) {
    auto split = Synth::emptyKVCacheState(2, true);
    platform::ml::DictionaryFeatureProvider inputs;
    inputs.set("sequence", MultiArray({1}, MultiArrayDataType::Float32));
    Synth::addCacheInputs(inputs, split, 2);
    EXPECT_EQ(inputs.featureNames(), (std::set<std::string>{"k_cache0", "k_cache1", "position0", "position1", "sequence",
                                                            "v_cache0", "v_cache1"}));
    auto joined = Synth::emptyKVCacheState(1, false);
    platform::ml::DictionaryFeatureProvider joinedInputs;
    Synth::addCacheInputs(joinedInputs, joined, 1);
    EXPECT_EQ(joinedInputs.featureNames(), (std::set<std::string>{"cache0", "position0"}));

    // Outputs replace the state's arrays; value caches are required but a joined state drops them.
    auto keys = PocketTtsLayerKeys::aneKeys(1, PocketTtsLayerKeys::ModelKind::conditioner);
    MultiArray newCache({2, 1, 512, 16, 64}, MultiArrayDataType::Float16), newPosition({1}, MultiArrayDataType::Float16);
    newPosition.setValue(0, 9);
    platform::ml::DictionaryFeatureProvider outputs{{"new_k_cache0", newCache}, {"new_position0", newPosition}};
    EXPECT_EQ(pocketTtsFailure([&] { Synth::extractCacheOutputs(outputs, joined, keys, "cond_step"); }),
              "Processing failed: Missing cond_step v-cache output: new_v_cache0");
    outputs.set("new_v_cache0", newCache);
    Synth::extractCacheOutputs(outputs, joined, keys, "cond_step");
    EXPECT_EQ(Synth::kvCachePosition(joined), 9);
    EXPECT_EQ(joined.caches[0].dataType(), MultiArrayDataType::Float16);
    EXPECT_FALSE(joined.vCaches);
    platform::ml::DictionaryFeatureProvider none;
    EXPECT_EQ(pocketTtsFailure([&] { Synth::extractCacheOutputs(none, joined, keys, "flowlm_step"); }),
              "Processing failed: Missing flowlm_step cache output: new_k_cache0");
}

}  // namespace
}  // namespace kestrune::tts
