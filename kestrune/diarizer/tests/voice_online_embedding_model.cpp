#include "kestrune/diarizer/tests/voice_online_embedding_model.hpp"

#include "kestrune/diarizer/tests/voice_embedding_models.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::diarizer::testing {

using namespace test_support::ml;

std::shared_ptr<platform::ml::Model> voiceOnlineEmbeddingModel(const std::filesystem::path& folder,
                                                               const std::string& name) {
    constexpr std::int64_t samples = 160000;
    constexpr std::int64_t F = onlineMaskFrames;
    ModelBuilder builder(name);
    auto& main = builder.function("main");
    main.input("waveform", {"fp32", {3, samples}});
    main.input("mask", {"fp32", {3, F}});
    main.op("slice_by_size", {{"x", var("waveform")}, {"begin", i32s({0, 0})}, {"size", i32s({1, samples})}},
            {"fp32", {1, samples}}, "first_row");
    main.op("reshape", {{"x", var("first_row")}, {"shape", i32s({1, 1, samples})}}, {"fp32", {1, 1, samples}}, "audio");
    addVoiceEnergies(main, "audio", samples, "energies");
    main.op("slice_by_size", {{"x", var("mask")}, {"begin", i32s({0, 0})}, {"size", i32s({1, F})}},
            {"fp32", {1, F}}, "first_mask");
    main.op("reshape", {{"x", var("first_mask")}, {"shape", i32s({1, 1, F})}}, {"fp32", {1, 1, F}}, "weights");
    main.op("matmul", {{"x", var("weights")}, {"y", var("energies")}}, {"fp32", {1, 1, 3}}, "pooled");
    addVoiceEmbeddingProjection(main, "pooled", "embedding");
    main.output("embedding");
    return platform::ml::Model::load(builder.write(folder));
}

}  // namespace kestrune::diarizer::testing
