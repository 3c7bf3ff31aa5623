// A prediction's bits do not depend on the size of the worker pool: a narrow
// Whisper-shaped encoder and decoder (every loop long enough to be split;
// cross-attention keys of more than a megabyte, which are cut into blocks)
// give the same bits with 1, 2, 3 and 8 workers, with and without values
// kept across predictions, in fp16 and compressed as the application's
// download is (palettes, which the products decode where they read them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ml/model.hpp"
#include "platform/ml/op_context.hpp"
#include "test_support/ml/model_builder.hpp"
#include "test_support/ml/transformer_layers.hpp"
#include "test_support/ml/whisper_shaped_models.hpp"

using namespace platform::ml;
using namespace test_support::ml;
namespace shaped = test_support::ml::whisper::shaped;

namespace {

constexpr shaped::WhisperShape narrow{"narrow", 16, 192, 3, 2, 2, 700};

// Every output's values as bits, per prediction.
using Bits = std::vector<std::map<std::string, std::vector<uint32_t>>>;

void collect(const FeatureProvider& out, const std::vector<std::string>& names, Bits& bits) {
    auto& one = bits.emplace_back();
    for (const auto& name : names) {
        const auto values = out.featureValue(name)->multiArrayValue()->toFloats();
        std::vector<uint32_t> b(values.size());
        std::memcpy(b.data(), values.data(), values.size() * 4);
        one[name] = std::move(b);
    }
}

struct Folders {
    TempDir dir;
    explicit Folders(bool compressed) {
        std::optional<WeightPalettes> palettes;
        if (compressed) palettes.emplace(shaped::compressedWeights);
        shaped::writeAudioEncoder(dir.path(), narrow);
        shaped::writeTextDecoder(dir.path(), narrow);
    }
};

const Folders& folders(bool compressed) {
    static const Folders dense(false), packed(true);
    return compressed ? packed : dense;
}

ModelConfiguration reuse(bool on) {
    ModelConfiguration c;
    c.reuseAcrossPredictions = on;
    return c;
}

// Two windows, the first twice (its second pass may take kept values).
Bits encode(bool compressed, int64_t workers, bool keep) {
    PoolWidthForTesting width(workers);
    auto model = Model::load(folders(compressed).dir.path() / "AudioEncoder.mlmodelc", reuse(keep));
    if (compressed) {
        EXPECT_GT(model->packedWeightBytes(), 0u) << "the encoder's weights were folded dense";
    }
    Bits bits;
    for (uint32_t seed : {1u, 1u, 2u}) {
        DictionaryFeatureProvider in;
        in.set("melspectrogram_features", randomHalfArray({1, narrow.mels, 1, shaped::melFrames}, seed));
        collect(*model->prediction(in), {"encoder_output_embeds"}, bits);
    }
    return bits;
}

// Three steps of one window: the caches filled to the step's position, the
// update mask at it, the encoder output the same at every step.
Bits decode(bool compressed, int64_t workers, bool keep) {
    PoolWidthForTesting width(workers);
    auto model = Model::load(folders(compressed).dir.path() / "TextDecoder.mlmodelc", reuse(keep));
    if (compressed) {
        EXPECT_GT(model->packedWeightBytes(), 0u) << "the decoder's weights were folded dense";
    }
    const int64_t E = narrow.decoderLayers * narrow.d, S = shaped::S;
    const MultiArray encoded = randomHalfArray({1, narrow.d, 1, shaped::frames}, 7);
    Bits bits;
    for (int64_t t : {3, 4, 5}) {
        DictionaryFeatureProvider in;
        MultiArray ids({1}, MultiArrayDataType::Int32), length({1}, MultiArrayDataType::Int32);
        ids.setValue(0, double(100 + t));
        length.setValue(0, double(t));
        MultiArray update({1, S}, MultiArrayDataType::Int32), padding({1, S}, MultiArrayDataType::Float16);
        for (int64_t s = 0; s < S; ++s) {
            update.setValue(s, s == t ? 1 : 0);
            padding.setValue(s, s <= t ? 0 : -10000);
        }
        in.set("input_ids", ids);
        in.set("cache_length", length);
        in.set("key_cache", randomHalfArray({1, E, 1, S}, uint32_t(10 + t)));
        in.set("value_cache", randomHalfArray({1, E, 1, S}, uint32_t(20 + t)));
        in.set("kv_cache_update_mask", update);
        in.set("encoder_output_embeds", encoded);
        in.set("decoder_key_padding_mask", padding);
        collect(*model->prediction(in), {"logits", "key_cache_updates", "value_cache_updates"}, bits);
    }
    return bits;
}

TEST(PoolWidth, EncoderAndDecoderGiveTheSameBitsForEveryPoolSize) {
    for (bool compressed : {false, true}) {
        const char* form = compressed ? "compressed" : "fp16";
        for (bool keep : {false, true}) {
            const Bits encoder = encode(compressed, 1, keep), decoder = decode(compressed, 1, keep);
            for (int64_t workers : {2, 3, 8}) {
                EXPECT_TRUE(encode(compressed, workers, keep) == encoder) << form << " encoder, " << workers << " workers, reuse " << keep;
                EXPECT_TRUE(decode(compressed, workers, keep) == decoder) << form << " decoder, " << workers << " workers, reuse " << keep;
            }
        }
    }
}

TEST(PoolWidth, LoopsCutTheirWorkAsThePoolOfThatSizeWould) {
    std::vector<std::pair<int64_t, int64_t>> cuts;
    {
        PoolWidthForTesting width(3);
        EXPECT_EQ(parallelWorkers(), 3);
        std::mutex m;
        parallelFor(30, 1, [&](int64_t b, int64_t e) {
            std::lock_guard<std::mutex> lock(m);
            cuts.emplace_back(b, e);
        });
    }
    std::sort(cuts.begin(), cuts.end());
    EXPECT_EQ(cuts, (std::vector<std::pair<int64_t, int64_t>>{{0, 10}, {10, 20}, {20, 30}}));
}

}  // namespace
