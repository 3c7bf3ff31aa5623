#include <gtest/gtest.h>

#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_layer_keys.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_mimi_keys.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

using platform::ml::FeatureDescription;
using platform::ml::ModelDescription;
using platform::ml::MultiArrayConstraint;
using Shape = std::vector<int64_t>;
using Kind = PocketTtsLayerKeys::ModelKind;

const Shape cache = {2, 1, 512, 16, 64}, position = {1}, transformer = {1, 1, 1024}, eos = {1, 1, 1};

FeatureDescription feature(std::string name, Shape shape) {
    FeatureDescription f;
    f.name = std::move(name);
    MultiArrayConstraint c;
    c.shape = std::move(shape);
    f.multiArrayConstraint = c;
    return f;
}

ModelDescription outputs(std::vector<std::pair<std::string, Shape>> list) {
    ModelDescription d;
    for (auto& [name, shape] : list) d.outputs.push_back(feature(name, shape));
    return d;
}

std::string discoveryError(const ModelDescription& d, Kind kind, int64_t layers) {
    try {
        PocketTtsLayerKeys::discover(d, kind, layers, "flowlm_step");
    } catch (const PocketTtsLayerKeys::DiscoveryError& e) {
        return e.what();
    }
    return "discovered";
}

TEST(PocketTtsLayerKeys, OrdersCachesAndPositionsByTheirNumbers) {
    auto d = outputs({{"new_cache_11_f", cache}, {"new_cache_3_b", cache}, {"new_cache_1_a", cache}, {"new_cache_7_d", cache},
                      {"new_cache_5_c", cache}, {"new_cache_9_e", cache}, {"pos10", position}, {"pos2", position},
                      {"pos1", position}, {"position_x", position}, {"p4", position}, {"p3", position}, {"hidden", transformer},
                      {"logit", eos}, {"ignored", {3}}});
    auto keys = PocketTtsLayerKeys::discover(d, Kind::flowLM, 6, "flowlm_step");
    EXPECT_EQ(keys.cacheKeys, (std::vector<std::string>{"new_cache_1_a", "new_cache_3_b", "new_cache_5_c", "new_cache_7_d",
                                                        "new_cache_9_e", "new_cache_11_f"}));
    EXPECT_EQ(keys.positionKeys, (std::vector<std::string>{"pos1", "pos2", "p3", "p4", "pos10", "position_x"}));
    EXPECT_EQ(keys.transformerOut, "hidden");
    EXPECT_EQ(keys.eosLogit, "logit");
    EXPECT_FALSE(keys.vCacheKeys);
    auto conditioner = PocketTtsLayerKeys::discover(d, Kind::conditioner, 6, "cond_prefill");
    EXPECT_FALSE(conditioner.transformerOut);
    EXPECT_FALSE(conditioner.eosLogit);
}

TEST(PocketTtsLayerKeys, ReportsTheFirstFault) {
    std::vector<std::pair<std::string, Shape>> five, six;
    for (int k = 0; k < 6; ++k) {
        six.push_back({"new_cache_" + std::to_string(2 * k + 1) + "_x", cache});
        if (k < 5) five.push_back({"position" + std::to_string(k), position});
    }
    auto fiveCaches = six;
    fiveCaches.pop_back();
    EXPECT_EQ(discoveryError(outputs(fiveCaches), Kind::flowLM, 6),
              "PocketTTS layer-key discovery on flowlm_step: expected 6 cache outputs, found 5");
    auto mismatch = six;
    mismatch.insert(mismatch.end(), five.begin(), five.end());
    EXPECT_EQ(discoveryError(outputs(mismatch), Kind::flowLM, 6),
              "PocketTTS layer-key discovery on flowlm_step: 6 cache outputs but 5 position outputs");
    auto noEos = mismatch;
    noEos.push_back({"position5", position});
    noEos.push_back({"hidden", transformer});
    EXPECT_EQ(discoveryError(outputs(noEos), Kind::flowLM, 6), "PocketTTS flowlm_step missing flowlm outputs (transformer=true, eos=false)");
    EXPECT_EQ(discoveryError(outputs(noEos), Kind::conditioner, 6), "discovered");
}

TEST(PocketTtsLayerKeys, NeuralEngineNamesAndTrailingNumbers) {
    auto keys = PocketTtsLayerKeys::aneKeys(2, Kind::flowLM);
    EXPECT_EQ(keys.cacheKeys, (std::vector<std::string>{"new_k_cache0", "new_k_cache1"}));
    EXPECT_EQ(keys.vCacheKeys, (std::vector<std::string>{"new_v_cache0", "new_v_cache1"}));
    EXPECT_EQ(keys.positionKeys, (std::vector<std::string>{"new_position0", "new_position1"}));
    EXPECT_EQ(keys.transformerOut, "transformer_out");
    EXPECT_EQ(keys.eosLogit, "is_eos");
    auto none = PocketTtsLayerKeys::aneKeys(0, Kind::conditioner);
    EXPECT_TRUE(none.vCacheKeys && none.vCacheKeys->empty());
    EXPECT_FALSE(none.transformerOut);
    EXPECT_EQ(PocketTtsLayerKeys::trailingNumber("position12"), 12);
    EXPECT_EQ(PocketTtsLayerKeys::trailingNumber("position"), std::nullopt);
    EXPECT_EQ(PocketTtsLayerKeys::trailingNumber("pos\u0661\u0662"), std::nullopt);  // Arabic-Indic digits do not parse
    EXPECT_EQ(PocketTtsLayerKeys::trailingNumber("p99999999999999999999"), std::nullopt);
}

ModelDescription mimi(std::vector<std::pair<std::string, Shape>> in, std::vector<std::pair<std::string, Shape>> out) {
    ModelDescription d = outputs(std::move(out));
    for (auto& [name, shape] : in) d.inputs.push_back(feature(name, shape));
    return d;
}

std::string mimiError(const ModelDescription& d) {
    try {
        PocketTtsMimiKeys::discover(d);
    } catch (const PocketTtsMimiKeys::DiscoveryError& e) {
        return e.what();
    }
    return "discovered";
}

TEST(PocketTtsMimiKeys, PairsStatesByShapeInCanonicalOrder) {
    const Shape a = {1, 512, 6}, audio = {1, 1, 1920};
    auto keys = PocketTtsMimiKeys::discover(mimi(
        {{"latent", {1, 1, 32}}, {"res0_conv1_prev", a}, {"res0_conv0_prev", a}, {"attn0_offset", {1}}, {"extra", {4}}},
        {{"out_12", a}, {"audio", audio}, {"out_7", a}, {"attn0_offset", {1}}}));
    EXPECT_EQ(keys.audioOutput, "audio");
    using P = PocketTtsMimiKeys::StatePair;
    EXPECT_EQ(keys.stateMapping, (std::vector<P>{{"attn0_offset", "attn0_offset"}, {"res0_conv0_prev", "out_7"}, {"res0_conv1_prev", "out_12"}}));
    EXPECT_EQ(keys.stateShapes.size(), 4u);  // "extra" too, though it gets no pair
    EXPECT_FALSE(keys.stateShapes.count("latent"));

    EXPECT_EQ(mimiError(mimi({{"res0_conv0_prev", a}, {"res0_conv1_prev", a}, {"res1_conv0_prev", a}},
                             {{"audio", audio}, {"o1", a}, {"o2", a}})),
              "PocketTTS Mimi decoder: no output of shape [1, 512, 6] for state input 'res1_conv0_prev'");
    EXPECT_EQ(mimiError(mimi({{"conv0_prev", a}}, {{"o1", a}})), "PocketTTS Mimi decoder is missing a [1, 1, 1920] audio output");
}

TEST(PocketTtsMimiKeys, ReadsALoadedModel) {
    using namespace test_support::ml;
    TempDir dir;
    ModelBuilder mb("Mimi");
    auto& f = mb.function();
    f.input("latent", {"fp32", {1, 1, 32}}).input("frame", {"fp32", {1, 1, 1920}}).input("conv0_prev", {"fp32", {1, 8}});
    f.op("identity", {{"x", var("frame")}}, {"fp32", {1, 1, 1920}}, "audio_out");
    f.op("mul", {{"x", var("conv0_prev")}, {"y", f32(2)}}, {"fp32", {1, 8}}, "next_conv0");
    f.output("next_conv0").output("audio_out");
    auto model = platform::ml::Model::load(mb.write(dir.path()));
    auto keys = PocketTtsMimiKeys::discover(*model);
    EXPECT_EQ(keys.audioOutput, "audio_out");
    EXPECT_EQ(keys.stateMapping, (std::vector<PocketTtsMimiKeys::StatePair>{{"conv0_prev", "next_conv0"}}));
    EXPECT_EQ(keys.stateShapes.at("frame"), (Shape{1, 1, 1920}));
}

}  // namespace
}  // namespace kestrune::tts
